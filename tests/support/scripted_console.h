// A console for tests and fuzz targets: typed lines come from a script, everything
// written is kept in order, prompts marked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/console.h"
#include "support/scripted_console.h"

namespace korvan {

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

inline ScriptedConsole::ScriptedConsole(std::vector<std::string> lines) : lines_(std::move(lines)) {}

inline void ScriptedConsole::add_lines(const std::vector<std::string>& lines) {
  lines_.insert(lines_.end(), lines.begin(), lines.end());
}

inline std::optional<std::string> ScriptedConsole::read_line() {
  if (next_ >= lines_.size()) return std::nullopt;
  return lines_[next_++];
}

inline void ScriptedConsole::write_record(std::string_view record) {
  transcript_.emplace_back(record);
  prompts_.push_back(false);
}

inline void ScriptedConsole::write_prompt(std::string_view prompt) {
  transcript_.emplace_back(prompt);
  prompts_.push_back(true);
}

inline std::vector<std::string> ScriptedConsole::records() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < transcript_.size(); ++i)
    if (!prompts_[i]) out.push_back(transcript_[i]);
  return out;
}

inline bool ScriptedConsole::is_prompt(std::size_t index) const {
  return index < prompts_.size() && prompts_[index];
}

}  // namespace korvan
