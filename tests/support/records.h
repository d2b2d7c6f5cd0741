// Matching the records a dialogue wrote: a line, lines one after another, and a dump of
// all of them for a failure message.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace korvan::testing {

// True when `expected` appears in `records` as consecutive lines.
inline bool has_lines(const std::vector<std::string>& records,
                      const std::vector<std::string>& expected) {
  if (expected.empty()) return true;
  return std::search(records.begin(), records.end(), expected.begin(), expected.end()) !=
         records.end();
}

inline bool has_line(const std::vector<std::string>& records, const std::string& line) {
  return std::find(records.begin(), records.end(), line) != records.end();
}

// The records one to a line, each in brackets so that blanks show.
inline std::string dump(const std::vector<std::string>& records) {
  std::string text;
  for (const auto& r : records) text += "[" + r + "]\n";
  return text;
}

}  // namespace korvan::testing
