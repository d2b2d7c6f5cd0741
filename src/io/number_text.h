// The conversion of number text, shared by the console token reader and the file field
// reader: integers within a range the caller gives (16 bits in the program of 400
// nodes), and reals converted straight to the nearest 32-bit value.
// The two readers differ only in how an exponent may be written (RealSyntax).
#pragma once

#include <cstdint>
#include <string_view>

namespace korvan {

inline bool is_sign(char c) { return c == '+' || c == '-'; }

struct IntegerText {
  bool well_formed = false;  // an optional sign, then one or more digits and nothing else
  bool in_range = false;     // well formed and within -(largest + 1)..largest
  int32_t value = 0;
};
// The largest integers the readers take: 16 bits, or nine digits in a program whose
// tables hold more than 16-bit numbers can count.
constexpr long LARGEST_SHORT_INTEGER = 32767;
constexpr long LARGEST_LONG_INTEGER = 999999999;
IntegerText convert_integer(std::string_view text, long largest);
inline IntegerText convert_integer16(std::string_view text) {
  return convert_integer(text, LARGEST_SHORT_INTEGER);
}

// How an exponent may be written after the mantissa: one of `letters` with an optional
// sign, or a sign alone, then digits. An exponent longer than its limit does not convert.
struct RealSyntax {
  std::string_view letters;
  // Limit on the exponent's sign and digits together (console), or on its digits after
  // leading zeros (file); 0 for no such limit.
  int max_written = 0;
  int max_significant = 0;
};
constexpr RealSyntax CONSOLE_REAL_SYNTAX{"E", 6, 0};
constexpr RealSyntax FILE_REAL_SYNTAX{"EeDd", 0, 4};

// The powers of ten that are exact single-precision reals.
inline constexpr float EXACT_POWERS_OF_TEN[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The usual text of a number item: a plain decimal (an optional sign, digits with at
// most one point, no exponent) of at most seven significant digits and at most ten
// decimals. Its digits and the power of ten are exact single-precision reals, so one
// division, rounded once, gives the nearest real to the text. Inline: it is the file
// reader's common case, which it takes in the same pass that finds where an item ends.
struct PlainDecimalScan {
  const char* stop;  // the first character that is not part of a plain decimal, or the end
  bool converted;    // the text before `stop` is such a decimal, of this value
  float value;
};

namespace plain_decimal {

// The value of a digit, or a value above 9 for any other character.
inline uint32_t digit_value(char c) { return static_cast<uint32_t>(static_cast<unsigned char>(c)) - '0'; }

// The scan, up to `end` (BOUNDED) or up to the first character that is neither a digit
// nor a point, which must come (a blank-padded line's items end so). The digits before
// the point and those after it are taken by a loop each, a digit at a time into the
// mantissa.
template <bool BOUNDED>
inline PlainDecimalScan scan(const char* at, const char* const end) {
  auto more = [&] { return !BOUNDED || at != end; };
  bool negative = false;
  if (more() && is_sign(*at)) negative = *at++ == '-';
  uint64_t mantissa = 0;  // may wrap past 19 digits, which are not taken the short way
  const char* const first = at;
  uint32_t d = 0;
  for (; more() && (d = digit_value(*at)) <= 9; ++at) mantissa = mantissa * 10 + d;
  long digits = at - first;
  long decimals = 0;
  // d is the value of the character that stopped the digits: a point's is '.' - '0'.
  if (more() && d == static_cast<uint32_t>('.' - '0')) {
    const char* const after_point = ++at;
    for (; more() && (d = digit_value(*at)) <= 9; ++at) mantissa = mantissa * 10 + d;
    decimals = at - after_point;
    digits += decimals;
  }
  PlainDecimalScan scan{at, false, 0.0f};
  // One to 19 digits (one unsigned comparison): the mantissa is exact, and below 10^7 it
  // has at most seven significant digits (leading zeros add none).
  if (static_cast<unsigned long>(digits - 1) >= 19 || mantissa >= 10000000) return scan;
  float f = static_cast<float>(mantissa);
  if (decimals > 10) {
    if (mantissa != 0) return scan;
  } else if (decimals > 0) {
    f = f / EXACT_POWERS_OF_TEN[decimals];
  }
  scan.converted = true;
  scan.value = negative ? -f : f;
  return scan;
}

}  // namespace plain_decimal

inline PlainDecimalScan scan_plain_decimal(const char* at, const char* const end) {
  return plain_decimal::scan<true>(at, end);
}

// The same where the text is known to be followed by a character that is neither a digit
// nor a point (a blank, or the null after the characters of a std::string): the scan
// needs no bound.
inline PlainDecimalScan scan_plain_decimal_to_stop(const char* at) {
  return plain_decimal::scan<false>(at, nullptr);
}

// The whole text as such a decimal; false for any other text, which convert_real32 then
// takes the general way.
inline bool convert_plain_decimal(std::string_view text, float& value) {
  const char* const end = text.data() + text.size();
  const PlainDecimalScan scan = scan_plain_decimal(text.data(), end);
  if (!scan.converted || scan.stop != end) return false;
  value = scan.value;
  return true;
}

// A mantissa (optional sign, digits with at most one point, at least one digit) and an
// optional exponent. False when the text does not convert or the value does not fit a
// finite 32-bit real.
bool convert_real32(std::string_view text, const RealSyntax& syntax, float& value);

}  // namespace korvan
