// Field layouts, rounded as formatted Fortran output rounds them: the exact binary value of
// the number is rounded to the digits shown, an exact tie going to the even digit.
//
// Every field is written in place into exactly `width` blank columns (the put_* here and
// in layout_fields.h): into the buffer of a Line, or into the end of a string grown once
// by the field's width. The digits come from one integer rounding of the binary value;
// the library conversion is kept for the magnitudes beyond the 128-bit range.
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

#include "base/layout_fields.h"

namespace korvan::layout {

using namespace fields;

namespace {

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


// The bits below the 24 of a single-precision mantissa: zero in every real of the program
// widened to double.
constexpr uint64_t BELOW_SINGLE = (uint64_t{1} << 29) - 1;
// The largest scale of the 64-bit rounding of a single-precision mantissa.
constexpr int SINGLE_SCALE_LIMIT = 11;

// scaled_integer with the common cases worked out inline: a magnitude below 2^52 (e < 0)
// and a scale up to 19. Up to three decimals as round_few_decimals. Beyond, a magnitude
// whose mantissa ends in 29 zero bits (a real widened to double) is m' x 2^e' with m' of
// 24 bits: for scales up to 11 the product m' x 10^scale stays below 2^24 x 10^11 < 2^61,
// so that it and the half added in rounding (2^(k-1), k = -e' <= 63, at most 2^62) sum
// below 2^64, and the rounding is exact in 64 bits. Other magnitudes: the product
// m x 10^scale stays below 2^117 and is rounded in 128 bits.
[[gnu::always_inline]] inline bool round_scaled(double magnitude, int scale, uint64_t& q) {
  const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const int e = biased - 1075;  // magnitude = m x 2^e exactly
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  if (scale >= 0 && scale <= 3) {
    if (round_few_decimals(magnitude, scale, q)) return true;
  } else if (scale > 3 && scale <= SINGLE_SCALE_LIMIT && biased != 0 && (m & BELOW_SINGLE) == 0 &&
             e + 29 < 0 && e + 29 >= -63) {
    q = shifted_to_even((m >> 29) * POW10[scale], -(e + 29));
    return true;
  } else if (scale > 3 && scale <= 19 && biased != 0 && e < 0 && e >= -117) {
    using u128 = unsigned __int128;
    const u128 r = shifted_to_even(static_cast<u128>(m) * POW10[scale], -e);
    if ((r >> 64) != 0) return false;
    q = static_cast<uint64_t>(r);
    return true;
  }
  return scaled_integer(magnitude, scale, q);
}

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// Text of at most 400 characters built in place.
struct Text {
  char chars[400];
  int length = 0;
  void put(char c) { chars[length++] = c; }
};

// The most significant digits an exponent field shows: its text, "0." + digits + the
// exponent, stays within a Text.
constexpr int MAX_MANTISSA_DIGITS = 300;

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

// An estimate of the decimal exponent of a positive normal magnitude, floor(log10), exact
// but for magnitudes within rounding of a power of ten (the callers correct it).
int estimated_exponent(double magnitude) {
  static constexpr double NEGATIVE[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                        1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                        1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
  const int binary = static_cast<int>((std::bit_cast<uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
  // 2^binary <= magnitude < 2^(binary + 1): the exponent is floor(binary x log10 2), here
  // in integers (78913 / 2^18 ~ log10 2), or one above.
  const int exponent = (binary * 78913) >> 18;
  const int next = exponent + 1;
  double power = 0.0;
  if (next >= 0 && next <= 22) {
    power = power_of_ten(next);
  } else if (next < 0 && next >= -22) {
    power = NEGATIVE[-next];
  } else {
    return exponent;
  }
  return magnitude >= power ? next : exponent;
}

// The first `digits` significant digits of a positive finite magnitude as an integer q,
// 10^(digits-1) <= q < 10^digits, rounded as "%.*e" rounds them, and the decimal exponent
// of the first: q x 10^(exponent - digits + 1). False where the integer rounding does not
// reach (the library then gives the digits).
[[gnu::always_inline]] inline bool significant_integer(double magnitude, int digits, uint64_t& q,
                                                       int& exponent) {
  if (digits > 19) return false;
  // The exponent estimated, then corrected until the rounded mantissa has exactly
  // `digits` digits (rounding may carry it up to the next power of ten).
  int x = estimated_exponent(magnitude);
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!round_scaled(magnitude, digits - 1 - x, q)) return false;
    if (q >= POW10[digits]) {
      ++x;
    } else if (q < POW10[digits - 1]) {
      --x;
    } else {
      exponent = x;
      return true;
    }
  }
  return false;
}

// significant_integer for a magnitude whose mantissa ends in 29 zero bits (a real widened
// to double) and whose first estimate of the exponent holds: the digits from one 64-bit
// rounding of m' x 10^scale (see round_scaled), exact as the general path, straight and
// without its retries. False where that does not apply; the general path then works it out.
[[gnu::always_inline]] inline bool single_significant_integer(double magnitude, int digits,
                                                              uint64_t& q, int& exponent) {
  const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  // magnitude = m' x 2^-k with m' the 24 mantissa bits; 0 < k <= 63 for 2^-40 <= magnitude < 2^23.
  const int k = 1046 - biased;
  if (biased == 0 || (bits & BELOW_SINGLE) != 0 || k <= 0 || k > 63 || digits > 19) return false;
  const int x = estimated_exponent(magnitude);
  const int scale = digits - 1 - x;
  if (scale < 0 || scale > SINGLE_SCALE_LIMIT) return false;
  const uint64_t single = ((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52)) >> 29;
  const uint64_t r = shifted_to_even(single * POW10[scale], k);
  if (r < POW10[digits - 1] || r >= POW10[digits]) return false;
  q = r;
  exponent = x;
  return true;
}

// significant_integer's digits as text through the library, written to `out` unless it
// is null, and their exponent. Out of line: its text buffer stays off the common path.
[[gnu::noinline, gnu::cold]] int library_significant_digits(double magnitude, int digits,
                                                            char* out) {
  Text text;
  library_convert(text, 'e', digits - 1, magnitude);
  int k = 0;
  int i = 0;
  for (; i < text.length && text.chars[i] != 'e'; ++i)
    if (text.chars[i] != '.' && out != nullptr) out[k++] = text.chars[i];
  // The exponent after the 'e': its sign, then digits up to the end of the text.
  int exponent = 0;
  bool negative = false;
  for (++i; i < text.length; ++i) {
    if (text.chars[i] == '-') negative = true;
    if (is_decimal_digit(text.chars[i])) exponent = exponent * 10 + (text.chars[i] - '0');
  }
  return negative ? -exponent : exponent;
}

// Every put_* below writes one field into `width` columns that are blank already:
// the sign and the digits right-aligned over them, or asterisks over all of them when
// those do not fit (then false).

// The field from a body built aside. The optional zero before the decimal point is
// dropped when only that makes the field fit.
bool put_body(char* field, int width, bool negative, const char* body, int length,
              bool zero_optional) {
  if (width <= 0) return true;
  if (zero_optional && negative + length > width && length >= 2 && body[0] == '0' &&
      body[1] == '.') {
    ++body;
    --length;
  }
  const int blanks = width - negative - length;
  if (blanks < 0) {
    put_stars(field, width);
    return false;
  }
  char* at = field + blanks;
  if (negative) *at++ = '-';
  std::memcpy(at, body, length);
  return true;
}

// Fw.d beyond the integer range: "%.*f" of the library, exact as well. Kept out of line
// so that the common path stays small.
[[gnu::noinline, gnu::cold]] bool put_fixed_by_library(char* field, int width, bool negative,
                                                       double magnitude, int decimals) {
  Text body;
  library_convert(body, 'f', decimals, magnitude);
  if (decimals == 0) {
    body.put('.');
    return put_body(field, width, negative, body.chars, body.length, false);
  }
  return put_body(field, width, negative, body.chars, body.length, true);
}

// Fw.d. The sign is written for every negative value, negative zero and values that
// round to zero included ("-0.00"). With no decimals the point is still written and the
// zero before it is never optional.
[[gnu::always_inline]] inline bool put_fixed(char* field, int width, double value, int decimals) {
  if (width <= 0) return false;
  // ".d...d" alone needs decimals + 1 columns, so a wider request can never fit.
  if (!std::isfinite(value) || decimals < 0 || decimals >= width) {
    put_stars(field, width);
    return false;
  }
  const double magnitude = std::fabs(value);
  const bool negative = std::signbit(value);
  uint64_t q = 0;
  if (decimals <= 19 && round_scaled(magnitude, decimals, q))
    return put_fixed_digits(field, width, negative, q, decimals);
  return put_fixed_by_library(field, width, negative, magnitude, decimals);
}

// The exponent form "0.ddd" + exponent of Ew.d around its mantissa digits, which the
// caller has written just before the last four columns. The exponent is that of the value
// (0.1 <= mantissa < 1), two digits after "E", three taking the letter's column; more
// cannot be shown, nor a field too narrow: then asterisks over the whole field.
[[gnu::always_inline]] inline void put_exponent_around(char* field, int width, bool negative,
                                                       int exponent, int decimals) {
  const int shown = exponent < 0 ? -exponent : exponent;
  if (shown > 999) return put_stars(field, width);
  // "0." + digits + four columns; the zero is dropped when the field is full without it.
  const bool zero_dropped = negative + decimals + 6 > width;
  if (negative + decimals + 6 - zero_dropped > width) return put_stars(field, width);
  char* at = field + width;
  if (shown <= 99) {
    at = put_digits_before(at, static_cast<uint64_t>(shown), 2);
    *--at = exponent < 0 ? '-' : '+';
    *--at = 'E';
  } else {
    at = put_digits_before(at, static_cast<uint64_t>(shown), 3);
    *--at = exponent < 0 ? '-' : '+';
  }
  at -= decimals;
  *--at = '.';
  if (!zero_dropped) *--at = '0';
  if (negative) at[-1] = '-';
}

// Whether Ew.d has room for its mantissa: "0." + digits + a four-column exponent, a
// mantissa without digits not being a number and one of more digits than the library
// conversion gives not being shown.
bool exponent_form_fits(int width, int decimals) {
  return decimals > 0 && decimals <= MAX_MANTISSA_DIGITS && decimals + 5 <= width;
}

// Ew.d; inline in Gw.d, whose small values take this form.
[[gnu::always_inline]] inline void put_E(char* field, int width, double value, int decimals) {
  if (!std::isfinite(value) || !exponent_form_fits(width, decimals)) return put_stars(field, width);
  char* const digits_end = field + width - 4;
  int exponent = 0;
  if (value != 0.0) {
    const double magnitude = std::fabs(value);
    uint64_t q = 0;
    if (significant_integer(magnitude, decimals, q, exponent)) {
      put_digits_before(digits_end, q, decimals);
    } else {
      exponent = library_significant_digits(magnitude, decimals, digits_end - decimals);
    }
    ++exponent;
  } else {
    std::memset(digits_end - decimals, '0', decimals);
  }
  put_exponent_around(field, width, std::signbit(value), exponent, decimals);
}

// Grows the line by the field's blank columns and writes the field over them.
template <class Put>
void append_field(std::string& out, int width, Put put) {
  if (width <= 0) return;
  const std::size_t start = out.size();
  out.append(width, ' ');
  put(out.data() + start);
}

}  // namespace

void fields::put_fixed_any(char* field, int width, double value, int decimals) {
  put_fixed(field, width, value, decimals);
}

void fields::put_general(char* field, int width, double value, int decimals) {
  if (!std::isfinite(value) || decimals <= 0) return put_stars(field, width);
  const double magnitude = std::fabs(value);
  // The significant digits of the reals of the program, in one straight 64-bit rounding.
  uint64_t q = 0;
  int exponent = 0;
  const bool single = single_significant_integer(magnitude, decimals, q, exponent);
  if (magnitude >= 0.1 && magnitude < power_of_ten(decimals)) {
    // The digits before the point are counted after rounding to `decimals` significant
    // digits (9.9996 in G10.3 is "10.0"); a value that rounds up to 10^decimals cannot show
    // them in fixed point and takes the exponent form.
    const bool integer = single || significant_integer(magnitude, decimals, q, exponent);
    if (!integer) exponent = library_significant_digits(magnitude, decimals, nullptr);
    int integer_digits = exponent < 0 ? 0 : exponent + 1;
    // Whether s or s + 1 digits stand before the point is decided by comparing the value
    // with the rounding boundary 10^s x (1 - 0.5 x 10^-d) worked out in single precision,
    // as the reals of the program are. A real a hair below a decimal tie (99.95 in G9.3)
    // can reach that boundary and then shows "100.".
    bool moved = false;
    if (integer_digits < decimals) {
      const float below_one = 1.0f - 0.5f / static_cast<float>(power_of_ten(decimals));
      const float boundary = static_cast<float>(power_of_ten(integer_digits)) * below_one;
      if (static_cast<float>(magnitude) >= boundary) {
        ++integer_digits;
        moved = true;
      }
    }
    if (integer_digits <= decimals) {
      if (width <= 4) return put_stars(field, width);
      // Fixed point in the first width - 4 columns, the last four left blank. Unless the
      // boundary moved a digit before the point, its digits are those just rounded.
      const int shown = decimals - integer_digits;
      const bool fits =
          integer && !moved ? put_fixed_digits(field, width - 4, std::signbit(value), q, shown)
                            : put_fixed(field, width - 4, value, shown);
      if (!fits) put_stars(field, width);
      return;
    }
  }
  if (single && exponent_form_fits(width, decimals)) {
    put_digits_before(field + width - 4, q, decimals);
    return put_exponent_around(field, width, std::signbit(value), exponent + 1, decimals);
  }
  put_E(field, width, value, decimals);
}

void append_I(std::string& out, long value, int width) {
  append_field(out, width, [&](char* field) { put_I(field, width, value); });
}

void append_F(std::string& out, double value, int width, int decimals) {
  append_field(out, width, [&](char* field) {
    if (!put_fixed_few_decimals(field, width, value, decimals)) put_fixed(field, width, value, decimals);
  });
}

void append_E(std::string& out, double value, int width, int decimals) {
  append_field(out, width, [&](char* field) { put_E(field, width, value, decimals); });
}

void append_G(std::string& out, double value, int width, int decimals) {
  append_field(out, width, [&](char* field) { put_general(field, width, value, decimals); });
}

std::string I(long value, int width) {
  std::string text;
  append_I(text, value, width);
  return text;
}

namespace {

// The columns of an integer written whole, its sign included.
int integer_columns(long value) {
  const unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : value;
  return (value < 0) + fields::digit_count(magnitude);
}

}  // namespace

std::string I_wide(long value, int width) { return I(value, std::max(width, integer_columns(value))); }

std::string I_apart(long value, int width) {
  const int columns = integer_columns(value);
  return I(value, columns < width ? width : columns + 1);
}

std::string A(std::string_view text, int width) {
  if (width <= 0) return {};
  if (static_cast<int>(text.size()) >= width) return std::string(text.substr(0, width));
  std::string field(width, ' ');
  text.copy(field.data() + (width - text.size()), text.size());
  return field;
}

std::string F(double value, int width, int decimals) {
  std::string text;
  append_F(text, value, width, decimals);
  return text;
}

std::string E(double value, int width, int decimals) {
  std::string text;
  append_E(text, value, width, decimals);
  return text;
}

std::string G(double value, int width, int decimals) {
  std::string text;
  append_G(text, value, width, decimals);
  return text;
}

bool shows_F_written(double value, int width, int decimals) {
  if (!std::isfinite(value)) return false;
  std::string text;
  append_F(text, value, width, decimals);
  return text.find('*') == std::string::npos;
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
  std::string text(width > 0 ? width : 0, '*');
  return text;
}

char* Line::field(int width) {
  if (width > CAPACITY - length_) return nullptr;
  char* const at = chars_ + length_;
  std::memset(at, ' ', width);
  length_ += width;
  return at;
}

void Line::cut_in(const std::string& field) {
  const int room = CAPACITY - length_;
  const int length = std::min(static_cast<int>(field.size()), room);
  std::memcpy(chars_ + length_, field.data(), length);
  length_ += length;
}

Line& Line::text(std::string_view text) {
  const int length = static_cast<int>(std::min<std::size_t>(text.size(), CAPACITY - length_));
  std::memcpy(chars_ + length_, text.data(), length);
  length_ += length;
  return *this;
}

Line& Line::blanks_cut(int count) {
  if (count <= 0) return *this;
  count = std::min(count, CAPACITY - length_);
  std::memset(chars_ + length_, ' ', count);
  length_ += count;
  return *this;
}

// A field in the next `width` columns: written in place where they fit, else its text
// cut at CAPACITY.
template <class Put, class Text>
Line& Line::put_or_cut(int width, Put put, Text text) {
  if (width <= 0) return *this;
  if (char* at = field(width)) {
    put(at);
  } else {
    cut_in(text());
  }
  return *this;
}

Line& Line::A_cut(std::string_view text, int width) {
  return put_or_cut(width, [&](char* at) { put_A(at, width, text); },
                    [&] { return layout::A(text, width); });
}

Line& Line::I_cut(long value, int width) {
  return put_or_cut(width, [&](char* at) { put_I(at, width, value); },
                    [&] { return layout::I(value, width); });
}

Line& Line::F_cut(double value, int width, int decimals) {
  return put_or_cut(width, [&](char* at) { put_fixed(at, width, value, decimals); },
                    [&] { return layout::F(value, width, decimals); });
}

Line& Line::F_column_again(double value, int width, int decimals, bool after_blank, int start) {
  const std::string field = layout::F_column(value, width, decimals, after_blank);
  std::memcpy(chars_ + start, field.data(), static_cast<std::size_t>(width));
  return *this;
}

Line& Line::E(double value, int width, int decimals) {
  return put_or_cut(width, [&](char* at) { put_E(at, width, value, decimals); },
                    [&] { return layout::E(value, width, decimals); });
}

Line& Line::G_cut(double value, int width, int decimals) {
  return put_or_cut(width, [&](char* at) { put_general(at, width, value, decimals); },
                    [&] { return layout::G(value, width, decimals); });
}

}  // namespace korvan::layout
