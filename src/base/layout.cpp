// Field layouts, rounded as formatted Fortran output rounds them: the exact binary value of
// the number is rounded to the digits shown, an exact tie going to the even digit.
#include "base/layout.h"

#include <cmath>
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

// printf conversion of a non-negative magnitude with the given precision ('f' or 'e').
std::string convert(char conversion, int precision, double magnitude) {
  const char* pattern = conversion == 'f' ? "%.*f" : "%.*e";
  int length = std::snprintf(nullptr, 0, pattern, precision, magnitude);
  std::string text(length, '\0');
  std::snprintf(text.data(), text.size() + 1, pattern, precision, magnitude);
  return text;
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
  if (magnitude >= 0.1 && magnitude < std::pow(10.0, decimals)) {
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
      const float below_one = 1.0f - 0.5f / static_cast<float>(std::pow(10.0, decimals));
      const float boundary = static_cast<float>(std::pow(10.0, integer_digits)) * below_one;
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

std::string F_column(double value, int width, int decimals, bool after_blank) {
  for (int d = decimals; d >= 0; --d) {
    std::string field = F(value, width, d);
    if (field.empty() || field[0] == '*') continue;
    if (after_blank || field[0] == ' ') return field;
  }
  return stars(width);
}

}  // namespace korvan::layout
