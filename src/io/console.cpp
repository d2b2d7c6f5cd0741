// Console rendering of the first column, the standard console and the scripted one.
#include "io/console.h"

#include <istream>
#include <ostream>

namespace korvan {

std::string render_record(std::string_view record) {
  std::string text;
  if (record.empty()) return "\n";
  switch (record[0]) {
    case '0':
      text = "\n";
      break;
    case '1':
      text = "\f";
      break;
    default:
      break;
  }
  text.append(record.substr(1));
  text.push_back('\n');
  return text;
}

StdConsole::StdConsole(std::istream& in, std::ostream& out, bool input_is_terminal)
    : in_(in), out_(out), input_is_terminal_(input_is_terminal) {}

std::optional<std::string> StdConsole::read_line() {
  out_.flush();
  std::string line;
  bool got = static_cast<bool>(std::getline(in_, line));
  if (!got && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (cursor_after_prompt_ && !input_is_terminal_) out_ << '\n';
  cursor_after_prompt_ = false;
  return line;
}

void StdConsole::write_record(std::string_view record) {
  if (cursor_after_prompt_) {
    out_ << '\n';
    cursor_after_prompt_ = false;
  }
  out_ << render_record(record);
}

void StdConsole::write_prompt(std::string_view prompt) {
  if (cursor_after_prompt_) out_ << '\n';
  std::string text = render_record(prompt);
  text.pop_back();  // the cursor stays on the line
  out_ << text;
  out_.flush();
  cursor_after_prompt_ = true;
}

}  // namespace korvan
