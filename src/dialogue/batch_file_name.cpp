// The batch output file name dialogue shared by start-up and BATCH.
#include "dialogue/batch_file_name.h"

#include <filesystem>
#include <system_error>

#include "base/text.h"
#include "io/output.h"
#include "io/whole_file.h"

namespace korvan {

namespace {

constexpr const char* NAME_QUESTION[] = {
    " ",
    " WHAT IS THE NAME OF YOUR BATCH OUTPUT DATA FILE",
    "  (BE SURE TO INCLUDE THE DRIVE NAME, FOLLOWED BY A COLON,",
    "   FOLLOWED BY THE FILE NAME):",
};
constexpr const char* SAME_FILE_1 = " BATCH OUTPUT FILE CANNOT BE THE SAME AS THE";
constexpr const char* SAME_FILE_2 = "  SYSTEM DESCRIPTION FILE.  TRY AGAIN.";
constexpr const char* OVERWRITE_1 = "INDICATED FILE ALREADY EXISTS AND WILL BE OVERWRITTEN.";
constexpr const char* OVERWRITE_2 = "  TYPE YES TO CONFIRM ENTERED FILE  NAME, NO TO CANCEL.";

// An empty name counts as no file. The error_code overload keeps a failing lookup from throwing;
// it then yields false, so the name is taken as new and no overwrite question follows.
bool file_exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::exists(name, ec);
}

}  // namespace

std::optional<std::string> ask_batch_file_name(TerminalAccess& s, BatchFileAnswers& answers) {
  JobSettings& job = s.term.job;
  for (;;) {
    for (const char* line : NAME_QUESTION) s.out.console_line(line);
    const std::optional<std::string> typed = answers.name();
    if (!typed) return std::nullopt;
    // Stored before the checks below, so a refused or cancelled name stays in the job settings
    // until another answer replaces it.
    job.batch_file_name = file_name_field(*typed);
    const std::string name = trimmed(job.batch_file_name);
    // Tested ahead of the existence check, so that the system description file is refused outright
    // and never offered for overwriting.
    if (same_file(name, trimmed(job.system_file_name))) {
      s.out.console_line(SAME_FILE_1);
      s.out.console_line(SAME_FILE_2);
      continue;
    }
    // A device name returns without the question, even if the file system reports something under
    // that name.
    if (is_device_name(name) || !file_exists(name)) return name;
    Overwrite answer = Overwrite::ASK_AGAIN;
    while (answer == Overwrite::ASK_AGAIN) {
      s.out.console_line(" " + s.alert() + OVERWRITE_1);
      s.out.console_line(OVERWRITE_2);
      answer = answers.overwrite();
    }
    if (answer == Overwrite::CONFIRMED) return name;
    // What remains is ASK_NAME_AGAIN, which falls through to the outer loop and puts the name
    // question again.
    if (answer == Overwrite::CANCELLED) return std::nullopt;
  }
}

}  // namespace korvan
