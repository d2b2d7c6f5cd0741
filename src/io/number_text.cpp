// Number text to integers of a given range and 32-bit reals.
#include "io/number_text.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/text.h"

namespace korvan {

namespace {

// Longer number texts than this are normalised in a string of their own, not on the stack.
constexpr std::size_t MAX_REAL_TEXT = 64;

// The normalised text converted straight to the nearest single-precision real: going
// through a double first would round twice and can miss the nearest real by one unit.
// std::from_chars rounds exactly as strtof does (it takes no '+', which is skipped); a
// value it does not give (out of range, or too small for a normal real) goes to strtof.
bool nearest_real32(const char* normal, std::size_t length, float& value) {
  const char* first = length > 0 && normal[0] == '+' ? normal + 1 : normal;
  {
    float f = 0.0f;
    const auto result = std::from_chars(first, normal + length, f, std::chars_format::general);
    if (result.ec == std::errc() && result.ptr == normal + length && std::isfinite(f)) {
      value = f;
      return true;
    }
  }
  const std::string text(normal, length);
  char* end = nullptr;
  const float f = std::strtof(text.c_str(), &end);
  if (end == nullptr || *end != '\0' || !std::isfinite(f)) return false;
  value = f;
  return true;
}


// A real of at most seven significant digits and a decimal exponent within ten: its
// digits and the power of ten are exact single-precision reals, so one multiplication or
// division, rounded once, gives the nearest real to the text (as strtof would).
struct ShortReal {
  bool negative = false;
  uint32_t mantissa = 0;
  int significant = 0;   // digits in mantissa, leading zeros left out
  int decimals = 0;      // of them and of the zeros before them, those after the point
  int exponent = 0;
  bool exponent_negative = false;
  bool too_long = false;

  void add_digit(char c, bool after_point) {
    const uint32_t d = static_cast<uint32_t>(c - '0');
    if (significant == 0 && d == 0) {
      if (after_point) ++decimals;
      return;
    }
    if (significant >= 7) {
      too_long = true;
      return;
    }
    mantissa = mantissa * 10 + d;
    ++significant;
    if (after_point) ++decimals;
  }
  void add_exponent_digit(char c) {
    if (exponent < 1000) exponent = exponent * 10 + (c - '0');
  }
  bool convert(float& value) const {
    if (too_long) return false;
    const int power = (exponent_negative ? -exponent : exponent) - decimals;
    float f = static_cast<float>(mantissa);
    if (power > 10 || power < -10) {
      if (mantissa != 0) return false;
    } else if (power >= 0) {
      f = f * EXACT_POWERS_OF_TEN[power];
    } else {
      f = f / EXACT_POWERS_OF_TEN[-power];
    }
    value = negative ? -f : f;
    return true;
  }
};

}  // namespace

IntegerText convert_integer(std::string_view text, long largest) {
  IntegerText result;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && is_sign(text[i])) negative = text[i++] == '-';
  if (i == text.size()) return result;
  long magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!is_digit(text[i])) return result;
    // Past ten digits the value is out of range whatever follows.
    if (magnitude <= 1000000000L) magnitude = magnitude * 10 + (text[i] - '0');
  }
  result.well_formed = true;
  const long v = negative ? -magnitude : magnitude;
  if (v < -largest - 1 || v > largest) return result;
  result.in_range = true;
  result.value = static_cast<int32_t>(v);
  return result;
}

bool convert_real32(std::string_view text, const RealSyntax& syntax, float& value) {
  if (convert_plain_decimal(text, value)) return true;
  // The text is normalised (mantissa as written, "E", the exponent's sign and its digits
  // after leading zeros), which needs at most its own length plus two.
  const std::size_t n = text.size();
  char buffer[MAX_REAL_TEXT + 3];
  std::string long_text;
  if (n > MAX_REAL_TEXT) long_text.resize(n + 3);
  char* const normal = n > MAX_REAL_TEXT ? long_text.data() : buffer;
  std::size_t length = 0;
  std::size_t i = 0;
  // The mantissa's significant digits as an integer while they are few, and the number of
  // them after the point, for the short way below.
  ShortReal short_real;
  if (i < n && is_sign(text[i])) {
    short_real.negative = text[i] == '-';
    normal[length++] = text[i++];
  }
  bool digits = false;
  while (i < n && is_digit(text[i])) {
    short_real.add_digit(text[i], false);
    normal[length++] = text[i++];
    digits = true;
  }
  if (i < n && text[i] == '.') {
    normal[length++] = text[i++];
    while (i < n && is_digit(text[i])) {
      short_real.add_digit(text[i], true);
      normal[length++] = text[i++];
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
    normal[length++] = 'E';
    if (i < n && is_sign(text[i])) {
      short_real.exponent_negative = text[i] == '-';
      normal[length++] = text[i++];
    }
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
    for (std::size_t k = significant; k < i; ++k) {
      short_real.add_exponent_digit(text[k]);
      normal[length++] = text[k];
    }
    if (i == significant) normal[length++] = '0';
  }
  if (short_real.convert(value)) return true;
  return nearest_real32(normal, length, value);
}

}  // namespace korvan
