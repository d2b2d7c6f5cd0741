// Console input of the terminal and the end-of-input rule.
#include "io/terminal.h"

#include <ostream>

#include "base/program_exit.h"
#include "base/text.h"

namespace korvan {

// Both input routes meet here, since next_line_after_prompt only adds the prompt. Closed input
// leaves as a ProgramExit, whose status depends on awaiting_main_command at that moment; main
// catches it and still calls close_outputs, which settles the final status.
std::string Terminal::read_console_line() {
  std::optional<std::string> line = console.read_line();
  if (!line) {
    if (awaiting_main_command) throw ProgramExit{EXIT_NORMAL};
    throw ProgramExit{EXIT_FATAL, "INPUT ENDED BEFORE THE QUESTIONS WERE ANSWERED"};
  }
  return *line;
}

std::string Terminal::next_line_after_prompt() {
  out.prompt(" I>");
  return read_console_line();
}

int Terminal::close_outputs(int status, std::ostream& errors) {
  std::string failure;
  if (out.close_destination(failure)) return status;
  errors << "korvan: cannot write batch output file " << trimmed(job.batch_file_name) << ": "
         << failure << std::endl;
  // A status that is already abnormal is kept, so the write failure does not replace the earlier
  // reason.
  return status == EXIT_NORMAL ? EXIT_FATAL : status;
}

}  // namespace korvan
