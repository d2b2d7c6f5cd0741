// Field layouts, rounded as formatted Fortran output rounds them: the exact binary value of
// the number is rounded to the digits shown, an exact tie going to the even digit.
#include "base/layout.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace korvan::layout {

namespace {

std::string stars(int width) { return std::string(width > 0 ? width : 0, '*'); }

std::string fit(const std::string& text, int width) {
  if (width <= 0) return {};
  if (static_cast<int>(text.size()) > width) return stars(width);
  return std::string(width - text.size(), ' ') + text;
}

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
char* write_digits(char* out, uint64_t q, int digits) {
  char reversed[24];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + q % 10);
    q /= 10;
  } while (q != 0);
  while (n < digits) reversed[n++] = '0';
  while (n > 0) *out++ = reversed[--n];
  return out;
}

// printf conversion of a non-negative magnitude with the given precision ('f' or 'e'):
// "%.*f" or "%.*e" exactly, rounded from the exact binary value with ties to even.
std::string convert(char conversion, int precision, double magnitude) {
  char buffer[64];
  char* end = nullptr;
  uint64_t q = 0;
  if (conversion == 'f') {
    if (precision <= 19 && scaled_integer(magnitude, precision, q)) {
      const uint64_t unit = POW10[precision];
      end = write_digits(buffer, q / unit, 1);
      if (precision > 0) {
        *end++ = '.';
        end = write_digits(end, q % unit, precision);
      }
      return std::string(buffer, end);
    }
  } else if (precision <= 18 && magnitude != 0.0 && std::isfinite(magnitude)) {
    // The decimal exponent estimated from the binary one, then corrected so that the
    // rounded mantissa has precision + 1 digits (rounding may carry it to the next power).
    const int binary = static_cast<int>((std::bit_cast<uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
    int exponent = static_cast<int>(std::floor(binary * 0.30102999566398120));
    bool done = false;
    for (int attempt = 0; attempt < 3 && !done; ++attempt) {
      if (!scaled_integer(magnitude, precision - exponent, q)) break;
      if (q >= POW10[precision + 1]) {
        ++exponent;
      } else if (q < POW10[precision]) {
        --exponent;
      } else {
        done = true;
      }
    }
    if (done) {
      char digits[24];
      char* digits_end = write_digits(digits, q, precision + 1);
      end = buffer;
      *end++ = digits[0];
      if (precision > 0) {
        *end++ = '.';
        for (char* d = digits + 1; d < digits_end; ++d) *end++ = *d;
      }
      *end++ = 'e';
      *end++ = exponent < 0 ? '-' : '+';
      end = write_digits(end, static_cast<uint64_t>(exponent < 0 ? -exponent : exponent), 2);
      return std::string(buffer, end);
    }
  }
  // Beyond the exact integer range: the library conversion, the same as printf's.
  char wide[400];
  const auto result = std::to_chars(wide, wide + sizeof wide, magnitude,
                                    conversion == 'f' ? std::chars_format::fixed
                                                      : std::chars_format::scientific,
                                    precision);
  if (result.ec != std::errc()) {
    const char* pattern = conversion == 'f' ? "%.*f" : "%.*e";
    int length = std::snprintf(nullptr, 0, pattern, precision, magnitude);
    std::string text(length, '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, precision, magnitude);
    return text;
  }
  return std::string(wide, result.ptr);
}

// The sign is written for every negative value, negative zero and values that round to zero
// included ("-0.00").
std::string sign_of(double value) { return std::signbit(value) ? "-" : ""; }

// Drops the optional zero before the decimal point when the field is otherwise too narrow.
std::string fit_dropping_zero(std::string sign, std::string body, int width) {
  if (static_cast<int>(sign.size() + body.size()) > width && body.rfind("0.", 0) == 0)
    body.erase(0, 1);
  return fit(sign + body, width);
}

// Decimal exponent of the magnitude once rounded to `digits` significant digits, as in
// d.ddd x 10^exponent; the rounding may carry it up to the next power of ten.
int rounded_exponent(double magnitude, int digits, std::string* mantissa_digits) {
  std::string text = convert('e', digits - 1, magnitude);
  std::size_t e = text.find('e');
  if (mantissa_digits != nullptr) {
    mantissa_digits->clear();
    for (std::size_t i = 0; i < e; ++i)
      if (text[i] != '.') mantissa_digits->push_back(text[i]);
  }
  return std::stoi(text.substr(e + 1));
}

}  // namespace

std::string I(long value, int width) { return fit(std::to_string(value), width); }

std::string A(std::string_view text, int width) {
  if (width <= 0) return {};
  if (static_cast<int>(text.size()) >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string F(double value, int width, int decimals) {
  // ".d...d" alone needs decimals + 1 columns, so a wider request can never fit.
  if (!std::isfinite(value) || decimals < 0 || decimals >= width) return stars(width);
  std::string body = convert('f', decimals, std::fabs(value));
  // With no decimals the point is still written and the zero before it is never optional.
  if (decimals == 0) return fit(sign_of(value) + body + ".", width);
  return fit_dropping_zero(sign_of(value), body, width);
}

std::string E(double value, int width, int decimals) {
  // "0." + digits + a four-column exponent; a mantissa without digits is not a number.
  if (!std::isfinite(value) || decimals <= 0 || decimals + 5 > width) return stars(width);
  std::string digits(decimals, '0');
  int exponent = 0;
  if (value != 0.0) exponent = rounded_exponent(std::fabs(value), decimals, &digits) + 1;
  // Two exponent digits after "E"; three digits take the letter's column; more cannot be shown.
  int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude > 999) return stars(width);
  char exponent_text[8];
  std::snprintf(exponent_text, sizeof exponent_text, magnitude <= 99 ? "E%c%02d" : "%c%03d",
                exponent < 0 ? '-' : '+', magnitude);
  return fit_dropping_zero(sign_of(value), "0." + digits + exponent_text, width);
}

std::string G(double value, int width, int decimals) {
  if (!std::isfinite(value) || decimals <= 0) return stars(width);
  double magnitude = std::fabs(value);
  if (magnitude >= 0.1 && magnitude < power_of_ten(decimals)) {
    // The digits before the point are counted after rounding to `decimals` significant
    // digits (9.9996 in G10.3 is "10.0"); a value that rounds up to 10^decimals cannot show
    // them in fixed point and takes the exponent form.
    int exponent = rounded_exponent(magnitude, decimals, nullptr);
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
      if (width <= 4) return stars(width);
      std::string fixed = F(value, width - 4, decimals - integer_digits);
      if (fixed.front() == '*') return stars(width);
      return fixed + "    ";
    }
  }
  return E(value, width, decimals);
}

std::string X(int count) { return std::string(count > 0 ? count : 0, ' '); }

std::string A4x4(std::string_view text) {
  std::string s(text.substr(0, 16));
  s.resize(16, ' ');
  return s;
}

}  // namespace korvan::layout
