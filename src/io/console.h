// The console: where typed lines come from and where console records go.
// A record's first character is the control column (' ', '0', '1'); the console
// renders it. Prompts leave the cursor on the line.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace korvan {

class Console {
 public:
  virtual ~Console() = default;
  // One typed line without its line end; nullopt when input is closed for good.
  virtual std::optional<std::string> read_line() = 0;
  // One record, control column first.
  virtual void write_record(std::string_view record) = 0;
  // A prompt such as " I>": its control column is rendered, no line end, flushed.
  virtual void write_prompt(std::string_view prompt) = 0;
};

// Renders records with the first-column control: ' ' the rest and a line end, '0' an
// empty line first, '1' a form feed first. Used for the console and printer devices.
std::string render_record(std::string_view record);
// The same text appended to `text`.
void append_rendered_record(std::string& text, std::string_view record);

// The real console on standard input and output.
class StdConsole : public Console {
 public:
  // input_is_terminal: when false, a read that follows a prompt ends the prompt's line,
  // so that a transcript shows every record on a line of its own.
  StdConsole(std::istream& in, std::ostream& out, bool input_is_terminal);
  std::optional<std::string> read_line() override;
  void write_record(std::string_view record) override;
  void write_prompt(std::string_view prompt) override;

 private:
  std::istream& in_;
  std::ostream& out_;
  bool input_is_terminal_;
  bool cursor_after_prompt_ = false;
  std::string text_;  // the record being written
};

}  // namespace korvan
