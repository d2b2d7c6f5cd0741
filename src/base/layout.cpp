// Field layouts, rounded as formatted Fortran output rounds them: the exact binary value of
// the number is rounded to the digits shown, an exact tie going to the even digit.
#include "base/layout.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace korvan::layout {

namespace {



constexpr uint64_t POW10[20] = {1ull,
                                10ull,
                                100ull,
                                1000ull,
                                10000ull,
                                100000ull,
                                1000000ull,
                                10000000ull,
                                100000000ull,
                                1000000000ull,
                                10000000000ull,
                                100000000000ull,
                                1000000000000ull,
                                10000000000000ull,
                                100000000000000ull,
                                1000000000000000ull,
                                10000000000000000ull,
                                100000000000000000ull,
                                1000000000000000000ull,
                                10000000000000000000ull};

// 10^n as a double; exact up to 10^22, as std::pow gives it.
double power_of_ten(int n) {
  static constexpr double EXACT[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (n >= 0 && n <= 22) return EXACT[n];
  return std::pow(10.0, n);
}

// The magnitude times 10^scale rounded to the nearest integer, an exact tie going to the
// even one, worked out exactly from the binary value; false outside the range where that is
// done in 128-bit integers (the caller then converts through the library).
bool scaled_integer(double magnitude, int scale, uint64_t& q) {
  using u128 = unsigned __int128;
  if (magnitude == 0.0) {
    q = 0;
    return true;
  }
  const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0 || biased == 0x7ff) return false;  // subnormal, infinite or NaN
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int e = biased - 1075;  // magnitude = m x 2^e exactly
  if (scale >= 0 && scale <= 3 && e < 0 && e >= -63) {
    // The usual fields: m x 10^scale stays below 2^63, so the same rounding works in 64
    // bits.
    const uint64_t p = m * POW10[scale];
    const int k = -e;
    uint64_t r = p >> k;
    const uint64_t rest = p - (r << k);
    const uint64_t half = uint64_t{1} << (k - 1);
    if (rest > half || (rest == half && (r & 1) != 0)) ++r;
    q = r;
    return true;
  }
  u128 result = 0;
  if (scale >= 0) {
    if (scale > 19) return false;
    u128 p = static_cast<u128>(m) * POW10[scale];  // below 2^117
    if (e >= 0) {
      if (e > 10) return false;
      result = p << e;
    } else {
      const int k = -e;
      if (k >= 118) {
        result = 0;  // below one half
      } else {
        result = p >> k;
        const u128 rest = p - (result << k);
        const u128 half = static_cast<u128>(1) << (k - 1);
        if (rest > half || (rest == half && (result & 1) != 0)) ++result;
      }
    }
  } else {
    const int t = -scale;
    if (t > 19) return false;
    u128 divisor = POW10[t];
    u128 n = m;
    if (e >= 0) {
      if (e > 70) return false;
      n <<= e;
    } else {
      if (-e > 60) return false;
      divisor <<= -e;
    }
    result = n / divisor;
    const u128 rest = n - result * divisor;
    if (2 * rest > divisor || (2 * rest == divisor && (result & 1) != 0)) ++result;
  }
  if ((result >> 64) != 0) return false;
  q = static_cast<uint64_t>(result);
  return true;
}

// Writes the decimal digits of q, at least `digits` of them (zeros in front); returns the end.
[[gnu::always_inline]] inline char* write_digits(char* out, uint64_t q, int digits) {
  int count = 1;
  while (count < 20 && q >= POW10[count]) ++count;
  if (count < digits) count = digits;
  char* const end = out + count;
  char* at = end;
  if (q <= 0xffffffffu) {
    // Most fields: the cheaper 32-bit arithmetic, two digits at a time, then the zeros
    // in front.
    static constexpr char PAIRS[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    uint32_t v = static_cast<uint32_t>(q);
    while (v >= 100) {
      const uint32_t pair = v % 100;
      v /= 100;
      at -= 2;
      std::memcpy(at, PAIRS + 2 * pair, 2);
    }
    if (v >= 10) {
      at -= 2;
      std::memcpy(at, PAIRS + 2 * v, 2);
    } else {
      *--at = static_cast<char>('0' + v);
    }
    while (at > out) *--at = '0';
  } else {
    do {
      *--at = static_cast<char>('0' + q % 10);
      q /= 10;
    } while (at > out);
  }
  return end;
}

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// Text of at most 400 characters built in place.
struct Text {
  char chars[400];
  int length = 0;
  void put(char c) { chars[length++] = c; }
};

// The library conversion, the same as printf's, for magnitudes beyond the integer range.
void library_convert(Text& out, char conversion, int precision, double magnitude) {
  const auto result = std::to_chars(out.chars, out.chars + sizeof out.chars, magnitude,
                                    conversion == 'f' ? std::chars_format::fixed
                                                      : std::chars_format::scientific,
                                    precision);
  if (result.ec == std::errc()) {
    out.length = static_cast<int>(result.ptr - out.chars);
    return;
  }
  const char* pattern = conversion == 'f' ? "%.*f" : "%.*e";
  const int length = std::snprintf(out.chars, sizeof out.chars, pattern, precision, magnitude);
  out.length = length < 0 ? 0 : std::min(length, static_cast<int>(sizeof out.chars) - 1);
}

// "%.*f" of a non-negative magnitude exactly: rounded from the exact binary value with
// ties to even.
void fixed_text(Text& out, int precision, double magnitude) {
  uint64_t q = 0;
  if (precision <= 19 && scaled_integer(magnitude, precision, q)) {
    const uint64_t unit = POW10[precision];
    char* end = write_digits(out.chars, q / unit, 1);
    if (precision > 0) {
      *end++ = '.';
      end = write_digits(end, q % unit, precision);
    }
    out.length = static_cast<int>(end - out.chars);
    return;
  }
  library_convert(out, 'f', precision, magnitude);
}

// The first `digits` significant digits of a positive finite magnitude, rounded as
// "%.*e" rounds them, and the decimal exponent of the first: d.ddd x 10^exponent (the
// rounding may carry it up to the next power of ten).
int significant_digits(double magnitude, int digits, char* out) {
  uint64_t q = 0;
  if (digits <= 19) {
    // The exponent estimated from the binary one, then corrected until the rounded
    // mantissa has exactly `digits` digits.
    const int binary = static_cast<int>((std::bit_cast<uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
    int exponent = static_cast<int>(std::floor(binary * 0.30102999566398120));
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!scaled_integer(magnitude, digits - 1 - exponent, q)) break;
      if (q >= POW10[digits]) {
        ++exponent;
      } else if (q < POW10[digits - 1]) {
        --exponent;
      } else {
        write_digits(out, q, digits);
        return exponent;
      }
    }
  }
  Text text;
  library_convert(text, 'e', digits - 1, magnitude);
  int k = 0;
  int i = 0;
  for (; i < text.length && text.chars[i] != 'e'; ++i)
    if (text.chars[i] != '.') out[k++] = text.chars[i];
  // The exponent after the 'e': its sign, then digits up to the end of the text.
  int exponent = 0;
  bool negative = false;
  for (++i; i < text.length; ++i) {
    if (text.chars[i] == '-') negative = true;
    if (is_decimal_digit(text.chars[i])) exponent = exponent * 10 + (text.chars[i] - '0');
  }
  return negative ? -exponent : exponent;
}

// The field: sign and body right-aligned in `width` columns, asterisks when they do not
// fit. The optional zero before the decimal point is dropped when only that makes them fit.
void append_stars(std::string& out, int width) {
  if (width > 0) out.append(width, '*');
}

// Appends the field: sign and body right-aligned in `width` columns, asterisks when they
// do not fit (then false). The optional zero before the decimal point is dropped when
// only that makes them fit.
bool append_field(std::string& out, bool negative, const char* body, int length, int width,
                  bool zero_optional) {
  if (width <= 0) return true;
  if (zero_optional && negative + length > width && length >= 2 && body[0] == '0' && body[1] == '.') {
    ++body;
    --length;
  }
  const int total = negative + length;
  if (total > width) {
    append_stars(out, width);
    return false;
  }
  // Blanks for the whole field, then the sign and the body over its right end.
  const std::size_t start = out.size();
  out.append(width, ' ');
  char* at = out.data() + start + (width - total);
  if (negative) *at++ = '-';
  std::memcpy(at, body, length);
  return true;
}

// Decimal exponent of the magnitude once rounded to `digits` significant digits.
int rounded_exponent(double magnitude, int digits) {
  char mantissa[32];
  return significant_digits(magnitude, digits, mantissa);
}

}  // namespace

void append_I(std::string& out, long value, int width) {
  char digits[24];
  const bool negative = value < 0;
  const unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : value;
  char* end = write_digits(digits, magnitude, 1);
  append_field(out, negative, digits, static_cast<int>(end - digits), width, false);
}

std::string I(long value, int width) {
  std::string text;
  append_I(text, value, width);
  return text;
}

std::string A(std::string_view text, int width) {
  if (width <= 0) return {};
  if (static_cast<int>(text.size()) >= width) return std::string(text.substr(0, width));
  std::string field(width, ' ');
  text.copy(field.data() + (width - text.size()), text.size());
  return field;
}

namespace {

bool append_fixed(std::string& out, double value, int width, int decimals) {
  // ".d...d" alone needs decimals + 1 columns, so a wider request can never fit.
  if (!std::isfinite(value) || decimals < 0 || decimals >= width) {
    append_stars(out, width);
    return false;
  }
  Text body;
  fixed_text(body, decimals, std::fabs(value));
  // The sign is written for every negative value, negative zero and values that round to
  // zero included ("-0.00"). With no decimals the point is still written and the zero
  // before it is never optional.
  if (decimals == 0) {
    body.put('.');
    return append_field(out, std::signbit(value), body.chars, body.length, width, false);
  }
  return append_field(out, std::signbit(value), body.chars, body.length, width, true);
}

}  // namespace

void append_F(std::string& out, double value, int width, int decimals) {
  append_fixed(out, value, width, decimals);
}

std::string F(double value, int width, int decimals) {
  std::string text;
  append_fixed(text, value, width, decimals);
  return text;
}

void append_E(std::string& out, double value, int width, int decimals) {
  // "0." + digits + a four-column exponent; a mantissa without digits is not a number.
  if (!std::isfinite(value) || decimals <= 0 || decimals + 5 > width) return append_stars(out, width);
  Text body;
  body.put('0');
  body.put('.');
  int exponent = 0;
  if (value != 0.0) {
    exponent = significant_digits(std::fabs(value), decimals, body.chars + 2) + 1;
  } else {
    for (int k = 0; k < decimals; ++k) body.chars[2 + k] = '0';
  }
  body.length = 2 + decimals;
  // Two exponent digits after "E"; three digits take the letter's column; more cannot be shown.
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude > 999) return append_stars(out, width);
  if (magnitude <= 99) body.put('E');
  body.put(exponent < 0 ? '-' : '+');
  char* end = write_digits(body.chars + body.length, static_cast<uint64_t>(magnitude), magnitude <= 99 ? 2 : 3);
  body.length = static_cast<int>(end - body.chars);
  append_field(out, std::signbit(value), body.chars, body.length, width, true);
}

std::string E(double value, int width, int decimals) {
  std::string text;
  append_E(text, value, width, decimals);
  return text;
}

void append_G(std::string& out, double value, int width, int decimals) {
  if (!std::isfinite(value) || decimals <= 0) return append_stars(out, width);
  double magnitude = std::fabs(value);
  if (magnitude >= 0.1 && magnitude < power_of_ten(decimals)) {
    // The digits before the point are counted after rounding to `decimals` significant
    // digits (9.9996 in G10.3 is "10.0"); a value that rounds up to 10^decimals cannot show
    // them in fixed point and takes the exponent form.
    int exponent = rounded_exponent(magnitude, decimals);
    int integer_digits = exponent < 0 ? 0 : exponent + 1;
    // Whether s or s + 1 digits stand before the point is decided by comparing the value
    // with the rounding boundary 10^s x (1 - 0.5 x 10^-d) worked out in single precision,
    // as the reals of the program are. A real a hair below a decimal tie (99.95 in G9.3)
    // can reach that boundary and then shows "100.".
    if (integer_digits < decimals) {
      const float below_one = 1.0f - 0.5f / static_cast<float>(power_of_ten(decimals));
      const float boundary = static_cast<float>(power_of_ten(integer_digits)) * below_one;
      if (static_cast<float>(magnitude) >= boundary) ++integer_digits;
    }
    if (integer_digits <= decimals) {
      if (width <= 4) return append_stars(out, width);
      const std::size_t start = out.size();
      if (!append_fixed(out, value, width - 4, decimals - integer_digits)) {
        out.resize(start);
        return append_stars(out, width);
      }
      out.append(4, ' ');
      return;
    }
  }
  append_E(out, value, width, decimals);
}

std::string G(double value, int width, int decimals) {
  std::string text;
  append_G(text, value, width, decimals);
  return text;
}

std::string X(int count) { return std::string(count > 0 ? count : 0, ' '); }

std::string A4x4(std::string_view text) {
  std::string s(text.substr(0, 16));
  s.resize(16, ' ');
  return s;
}

std::string F_column(double value, int width, int decimals, bool after_blank) {
  for (int d = decimals; d >= 0; --d) {
    std::string field = F(value, width, d);
    if (field.empty() || field[0] == '*') continue;
    if (after_blank || field[0] == ' ') return field;
  }
  std::string text;
  append_stars(text, width);
  return text;
}

}  // namespace korvan::layout
