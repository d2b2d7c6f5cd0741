// The batch output file's name, asked for by a batch job at start-up and by the BATCH
// command: the question, the refusal of the system description file's own name and the
// confirmation before an existing file is overwritten. How each answer is read differs
// between the two (a fresh line at start-up, the next item of the command line for
// BATCH), and so does what follows (how the file is opened and a failure reported).
#pragma once

#include <optional>
#include <string>

#include "io/terminal.h"

namespace korvan {

// The answer to the overwrite question.
enum class Overwrite {
  CONFIRMED,       // the file is to be overwritten
  ASK_AGAIN,       // not an answer: the question is asked again
  ASK_NAME_AGAIN,  // not confirmed: the name is asked for again
  CANCELLED        // the dialogue ends without a name
};

// How the dialogue's answers are read.
class BatchFileAnswers {
 public:
  virtual ~BatchFileAnswers() = default;
  // The name as typed, whole; nullopt when the answer cancels the dialogue.
  virtual std::optional<std::string> name() = 0;
  virtual Overwrite overwrite() = 0;
};

// Asks for the name until it is not the system description file's and, when a file of
// that name exists (a printer or serial port is no file), its overwriting is confirmed.
// The name is kept in the job settings as typed; gives it trimmed, or nullopt when the
// dialogue was cancelled.
std::optional<std::string> ask_batch_file_name(TerminalAccess& session, BatchFileAnswers& answers);

}  // namespace korvan
