// Console input of the session and the end-of-input rule.
#include "main/session.h"

namespace korvan {

std::string Session::read_console_line() {
  std::optional<std::string> line = console.read_line();
  if (!line) throw ProgramExit{awaiting_main_command ? EXIT_NORMAL : EXIT_FATAL};
  return *line;
}

std::string Session::next_line_after_prompt() {
  out.prompt(" I>");
  return read_console_line();
}

}  // namespace korvan
