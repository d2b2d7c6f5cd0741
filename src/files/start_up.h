// Start-up and READ: the banners, the job-kind question, the system description file
// dialogue, and the reading of the file into an emptied network.
#pragma once

#include <string>

#include "files/file_state.h"

namespace korvan {

// The job-kind question of the start-up dialogue: sets batch_job.
void ask_job_kind(FileContext& context);

// Start-up (the first call) and READ (every later one). Stops the program when the
// file cannot be used.
void read_system_file(FileContext& context);

// Reads the named system description file without the start-up dialogue, writing the
// reader's messages as usual (for tools run from the command line). False when the
// file could not be used or had fatal errors. In a batch job a file with too many
// errors stops the program, as at start-up.
bool read_named_system_file(FileContext& context, const std::string& name);

// Why a file named on the command line could not be used; NONE when it was.
enum class FileRefusal : int8_t { NONE, MISSING, UNREADABLE, NOT_KORVAN, FATAL_ERRORS, OUTPUT_NOT_OPENED };
// read_named_system_file with the reason of a refusal.
FileRefusal read_system_file_named(FileContext& context, const std::string& name);
// The start of a batch job whose files are named on the command line: what start-up
// does for a batch job once its two answers are given, nothing asked and nothing on the
// console. The system file is checked, the batch output file opened (created or
// replaced: the caller decides whether it may be) with its heading, and the file read
// into it. Stops the program as start-up does when the file has too many errors.
FileRefusal start_named_batch_job(FileContext& context, const std::string& system_file,
                                  const std::string& output);
// The refusal in a few words, naming the file ("SYSTEM DESCRIPTION FILE net.dat DOES NOT
// EXIST"); empty for NONE.
std::string refusal_text(FileRefusal refusal, const std::string& system_file, const std::string& output);

}  // namespace korvan
