// Field layouts, rounded as formatted Fortran output rounds them.
#include "dialogue/layout.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace korvan::layout {

namespace {

// Lays out numbers and text in fixed-width fields in the manner of Fortran edit descriptors. The
// number layouts build their text and pass it to fit, which right-justifies it or fills the field
// with asterisks when it is too wide; G first chooses between F and E by magnitude. The text
// layouts cut what is too long instead of starring it. Nothing is kept between calls.
std::string stars(int width) { return std::string(width > 0 ? width : 0, '*'); }

// Text that exactly fills the field passes unchanged. The width test comes first, so the
// subtraction below cannot go negative: 1234 in width 3 becomes ***.
std::string fit(std::string text, int width) {
  if (static_cast<int>(text.size()) > width) return stars(width);
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string I(long value, int width) { return fit(std::to_string(value), width); }

std::string A(std::string_view text, int width) {
  if (width <= 0) return {};
  if (static_cast<int>(text.size()) >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string F(double value, int width, int decimals) {
  if (!std::isfinite(value)) return stars(width);
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // With no decimals snprintf writes no point, but the Fortran form has one: 12 becomes "12."
  if (decimals == 0) text += ".";
  // A negative value that rounds to zero keeps its sign, as Fortran writes it.
  if (static_cast<int>(text.size()) > width) {
    // The zero before the point is given up only when the field is too narrow: 0.25 in width 3
    // with two decimals becomes .25 rather than asterisks.
    if (text.rfind("0.", 0) == 0) text.erase(0, 1);
    else if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
  }
  return fit(text, width);
}

std::string E(double value, int width, int decimals) {
  if (!std::isfinite(value)) return stars(width);
  int exponent = 0;
  double mantissa = 0.0;
  std::string digits;
  if (value != 0.0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", decimals > 0 ? decimals - 1 : 0, std::fabs(value));
    // buffer: d.ddde+XX -> 0.dddd E+(XX+1)
    std::string s = buffer;
    std::size_t e = s.find('e');
    std::string m = s.substr(0, e);
    // The exponent is read from the text already rounded, so a carry is included. With three
    // decimals, 999.6 prints as 1.00e+03, and moving the point one place left gives 0.100E+04.
    exponent = std::stoi(s.substr(e + 1)) + 1;
    for (char c : m)
      if (c != '.') digits.push_back(c);
    (void)mantissa;
  } else {
    digits = std::string(decimals, '0');
  }
  digits.resize(decimals, '0');
  std::string text = value < 0 ? "-" : "";
  text += "0." + digits;
  char ex[16];
  // A three-digit exponent drops the letter E to keep the same four columns: 1e120 with three
  // decimals becomes 0.100+121.
  if (std::abs(exponent) <= 99) {
    std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  } else {
    std::snprintf(ex, sizeof ex, "%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  }
  text += ex;
  if (static_cast<int>(text.size()) > width && text.rfind("0.", 0) == 0) text.erase(0, 1);
  if (static_cast<int>(text.size()) > width && text.rfind("-0.", 0) == 0) text.erase(1, 1);
  return fit(text, width);
}

std::string G(double value, int width, int decimals) {
  double magnitude = std::fabs(value);
  if (std::isfinite(value) && value != 0.0 && magnitude >= 0.1 &&
      magnitude < std::pow(10.0, decimals)) {
    // The digits before the point are taken from the decimals, so the number of significant digits
    // stays the same. For 12.3 in width 9 with three decimals, two integer digits leave one
    // decimal: F fills five columns with " 12.3" and four blanks follow, where E would have its
    // exponent.
    int integer_digits = magnitude < 1.0 ? 0 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    int fraction = decimals - integer_digits;
    if (fraction < 0) fraction = 0;
    return F(value, width - 4, fraction) + "    ";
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
