// Console rendering of the first column, the standard console and the scripted one.
#include "io/console.h"

#include <istream>
#include <ostream>

namespace korvan {

void append_rendered_record(std::string& text, std::string_view record) {
  if (record.empty()) {
    text.push_back('\n');
    return;
  }
  if (record[0] == '0') text.push_back('\n');
  if (record[0] == '1') text.push_back('\f');
  text.append(record.substr(1));
  text.push_back('\n');
}

std::string render_record(std::string_view record) {
  std::string text;
  append_rendered_record(text, record);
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

// Each record reaches the stream in one write, built in text_, whose storage is reused.
void StdConsole::write_record(std::string_view record) {
  text_.clear();
  if (cursor_after_prompt_) text_.push_back('\n');
  cursor_after_prompt_ = false;
  append_rendered_record(text_, record);
  out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
}

void StdConsole::write_prompt(std::string_view prompt) {
  text_.clear();
  if (cursor_after_prompt_) text_.push_back('\n');
  append_rendered_record(text_, prompt);
  text_.pop_back();  // the cursor stays on the line
  out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  out_.flush();
  cursor_after_prompt_ = true;
}

}  // namespace korvan
