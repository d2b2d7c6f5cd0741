// The console: where typed lines come from and where console records go.
// A record's first character is the control column (' ', '0', '1'); the console
// renders it. Prompts leave the cursor on the line.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
};

// A console for tests: typed lines come from a script, everything written is kept.
class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(std::vector<std::string> lines = {});
  void add_lines(const std::vector<std::string>& lines);
  std::optional<std::string> read_line() override;
  void write_record(std::string_view record) override;
  void write_prompt(std::string_view prompt) override;

  // Records and prompts in the order written; a prompt is kept as written.
  const std::vector<std::string>& transcript() const { return transcript_; }
  // The records only (prompts left out).
  std::vector<std::string> records() const;
  void clear_transcript() { transcript_.clear(); prompts_.clear(); }
  std::size_t unread_lines() const { return lines_.size() - next_; }
  bool is_prompt(std::size_t index) const;

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::vector<std::string> transcript_;
  std::vector<bool> prompts_;
};

}  // namespace korvan
