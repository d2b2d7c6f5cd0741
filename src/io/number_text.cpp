// Number text to 16-bit integers and 32-bit reals.
#include "io/number_text.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/text.h"

namespace korvan {

Integer16 convert_integer16(std::string_view text) {
  Integer16 result;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && is_sign(text[i])) negative = text[i++] == '-';
  if (i == text.size()) return result;
  long magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!is_digit(text[i])) return result;
    // Past six digits the value is out of range whatever follows.
    if (magnitude <= 100000) magnitude = magnitude * 10 + (text[i] - '0');
  }
  result.well_formed = true;
  const long v = negative ? -magnitude : magnitude;
  if (v < -32768 || v > 32767) return result;
  result.in_range = true;
  result.value = static_cast<int16_t>(v);
  return result;
}

bool convert_real32(std::string_view text, const RealSyntax& syntax, float& value) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  std::string normal;
  if (i < n && is_sign(text[i])) normal.push_back(text[i++]);
  bool digits = false;
  while (i < n && is_digit(text[i])) {
    normal.push_back(text[i++]);
    digits = true;
  }
  if (i < n && text[i] == '.') {
    normal.push_back(text[i++]);
    while (i < n && is_digit(text[i])) {
      normal.push_back(text[i++]);
      digits = true;
    }
  }
  if (!digits) return false;
  if (i < n) {
    const std::size_t marker = i;
    if (syntax.letters.find(text[i]) != std::string_view::npos) {
      ++i;
    } else if (!is_sign(text[i])) {
      return false;
    }
    normal.push_back('E');
    if (i < n && is_sign(text[i])) normal.push_back(text[i++]);
    const std::size_t first_digit = i;
    while (i < n && text[i] == '0') ++i;
    const std::size_t significant = i;
    while (i < n && is_digit(text[i])) ++i;
    if (i != n || i == first_digit) return false;
    // The exponent as written: its sign and digits, the letter left out.
    const std::size_t exponent_chars = n - (is_sign(text[marker]) ? marker : marker + 1);
    if (syntax.max_written > 0 && exponent_chars > static_cast<std::size_t>(syntax.max_written))
      return false;
    if (syntax.max_significant > 0 &&
        i - significant > static_cast<std::size_t>(syntax.max_significant))
      return false;
    normal.append(text.substr(significant, i - significant));
    if (i == significant) normal.push_back('0');
  }
  // Converted straight to the nearest single-precision real: going through a double
  // first would round twice and can miss the nearest real by one unit.
  char* end = nullptr;
  const float f = std::strtof(normal.c_str(), &end);
  if (end == nullptr || *end != '\0' || !std::isfinite(f)) return false;
  value = f;
  return true;
}

}  // namespace korvan
