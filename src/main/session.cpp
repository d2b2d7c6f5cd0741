// Console input of the session and the end-of-input rule.
#include "main/session.h"

#include <ostream>

namespace korvan {

// Console input and the closing of output share one exit status: closed input throws it in a
// ProgramExit, and close_outputs takes a status and raises only EXIT_NORMAL to EXIT_FATAL.
std::string Session::read_console_line() {
  std::optional<std::string> line = console.read_line();
  if (!line) throw ProgramExit{awaiting_main_command ? EXIT_NORMAL : EXIT_FATAL};
  return *line;
}

std::string Session::next_line_after_prompt() {
  out.prompt(" I>");
  return read_console_line();
}

// With nothing to report, the status passes through unchanged and errors stays untouched.
int Session::close_outputs(int status, std::ostream& errors) {
  std::string failure;
  if (out.close_destination(failure)) return status;
  errors << "korvan: cannot write batch output file " << trimmed(model.batch_file_name) << ": "
         << failure << std::endl;
  return status == EXIT_NORMAL ? EXIT_FATAL : status;
}

}  // namespace korvan
