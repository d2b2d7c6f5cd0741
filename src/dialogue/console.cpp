// Console rendering of the first column, the standard console and the scripted one.
#include "dialogue/console.h"

#include <istream>
#include <ostream>

namespace korvan {

// Turns control-column records into plain text and provides two consoles behind one interface. The
// stream console remembers in cursor_after_prompt_ that a prompt left its line open: write_prompt
// sets the flag, and the next successful read or written record clears it. The scripted console
// hands out its lines in order and keeps what is written unrendered, in two vectors that grow
// together, one for the text and one marking the prompts.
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
  // An empty typed line is a valid answer and comes back as an empty string; only a failed read
  // with nothing in hand counts as closed input.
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
  // Removing the last character is sound because render_record ends its result with a line end,
  // even for an empty record.
  text.pop_back();  // the cursor stays on the line
  out_ << text;
  out_.flush();
  cursor_after_prompt_ = true;
}

ScriptedConsole::ScriptedConsole(std::vector<std::string> lines) : lines_(std::move(lines)) {}

void ScriptedConsole::add_lines(const std::vector<std::string>& lines) {
  lines_.insert(lines_.end(), lines.begin(), lines.end());
}

std::optional<std::string> ScriptedConsole::read_line() {
  // The position stays put at the end of the script, so lines added later are still served.
  if (next_ >= lines_.size()) return std::nullopt;
  return lines_[next_++];
}

void ScriptedConsole::write_record(std::string_view record) {
  transcript_.emplace_back(record);
  prompts_.push_back(false);
}

void ScriptedConsole::write_prompt(std::string_view prompt) {
  transcript_.emplace_back(prompt);
  prompts_.push_back(true);
}

std::vector<std::string> ScriptedConsole::records() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < transcript_.size(); ++i)
    if (!prompts_[i]) out.push_back(transcript_[i]);
  return out;
}

bool ScriptedConsole::is_prompt(std::size_t index) const {
  return index < prompts_.size() && prompts_[index];
}

}  // namespace korvan
