// Text helpers of fixed-width fields: blank names, trailing blanks, digits, and the
// eight-column right-justified form in which node names are held.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace korvan {

constexpr int NAME_LENGTH = 8;

inline std::string blank_name() { return std::string(NAME_LENGTH, ' '); }
inline bool is_blank(std::string_view text) {
  // Eight columns at a time (a whole name in one comparison), then the rest.
  constexpr std::uint64_t EIGHT_BLANKS = 0x2020202020202020ull;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word != EIGHT_BLANKS) return false;
  }
  for (; i < text.size(); ++i)
    if (text[i] != ' ') return false;
  return true;
}
// The text without its trailing blanks (a file name as typed, from its 20 columns).
inline std::string trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The first eight characters of a name, right-justified in eight columns.
inline std::string name_field(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(NAME_LENGTH)) text = text.substr(0, NAME_LENGTH);
  std::string field(NAME_LENGTH, ' ');
  text.copy(field.data() + (NAME_LENGTH - text.size()), text.size());
  return field;
}

}  // namespace korvan
