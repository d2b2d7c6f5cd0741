// The conversion of number text, shared by the console token reader and the file field
// reader: 16-bit integers, and reals converted straight to the nearest 32-bit value.
// The two readers differ only in how an exponent may be written (RealSyntax).
#pragma once

#include <cstdint>
#include <string_view>

namespace korvan {

inline bool is_sign(char c) { return c == '+' || c == '-'; }

struct Integer16 {
  bool well_formed = false;  // an optional sign, then one or more digits and nothing else
  bool in_range = false;     // well formed and within -32768..32767
  int16_t value = 0;
};
Integer16 convert_integer16(std::string_view text);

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

// A mantissa (optional sign, digits with at most one point, at least one digit) and an
// optional exponent. False when the text does not convert or the value does not fit a
// finite 32-bit real.
bool convert_real32(std::string_view text, const RealSyntax& syntax, float& value);

}  // namespace korvan
