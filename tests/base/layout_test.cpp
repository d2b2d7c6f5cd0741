// The field layouts: every expected string is what formatted Fortran output writes for the
// same descriptor applied to a single-precision value, except where the general layout's
// own rule differs (zero, magnitudes just below 0.1) and for NaN and infinity (asterisks).
#include "base/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace korvan {
namespace {

// Values are written as float literals: the layouts receive single-precision numbers
// promoted to double, and it is that exact binary value that is rounded.
struct RealCase {
  double value;
  int width;
  int decimals;
  const char* expected;
};

void PrintTo(const RealCase& c, std::ostream* os) {
  *os << c.value << " in " << c.width << "." << c.decimals << " -> \"" << c.expected << "\"";
}

class FixedLayout : public ::testing::TestWithParam<RealCase> {};
class ExponentLayout : public ::testing::TestWithParam<RealCase> {};
class GeneralLayout : public ::testing::TestWithParam<RealCase> {};

TEST_P(FixedLayout, MatchesReference) {
  const RealCase& c = GetParam();
  EXPECT_EQ(layout::F(c.value, c.width, c.decimals), c.expected);
}

TEST_P(ExponentLayout, MatchesReference) {
  const RealCase& c = GetParam();
  EXPECT_EQ(layout::E(c.value, c.width, c.decimals), c.expected);
}

TEST_P(GeneralLayout, MatchesReference) {
  const RealCase& c = GetParam();
  EXPECT_EQ(layout::G(c.value, c.width, c.decimals), c.expected);
}

const RealCase kFixedCases[] = {
    // Exact ties go to the even digit; inexact near-ties follow the binary value.
    {0.125f, 5, 2, " 0.12"},
    {0.375f, 5, 2, " 0.38"},
    {0.25f, 5, 1, "  0.2"},
    {2.5f, 3, 0, " 2."},
    {3.5f, 3, 0, " 4."},
    {0.5f, 3, 0, " 0."},
    {0.05f, 5, 1, "  0.1"},
    {1.005f, 6, 2, "  1.00"},
    // The optional zero before the point goes only when the field is otherwise full.
    {0.5f, 3, 2, ".50"},
    {0.5f, 4, 2, "0.50"},
    {-0.5f, 4, 2, "-.50"},
    {-0.5f, 5, 2, "-0.50"},
    {-0.5f, 3, 2, "***"},
    // Negative values keep their sign when they round to zero, negative zero included.
    {-0.001f, 6, 2, " -0.00"},
    {-0.0f, 6, 2, " -0.00"},
    {0.0f, 6, 2, "  0.00"},
    {0.0f, 2, 1, ".0"},
    {-0.04f, 3, 1, "-.0"},
    {-0.04f, 2, 1, "**"},
    {-0.005f, 5, 2, "-0.00"},
    // No decimals: the point is written and the zero before it stays.
    {130.0f, 5, 0, " 130."},
    {130.0f, 4, 0, "130."},
    {130.0f, 3, 0, "***"},
    {-130.0f, 5, 0, "-130."},
    {-130.0f, 4, 0, "****"},
    {0.4f, 2, 0, "0."},
    {0.4f, 1, 0, "*"},
    {-0.4f, 3, 0, "-0."},
    {-0.6f, 4, 0, " -1."},
    // Rounding up across a power of ten, and overflow.
    {9.996f, 5, 2, "10.00"},
    {9.996f, 4, 2, "****"},
    {-0.96f, 4, 1, "-1.0"},
    {-0.96f, 3, 1, "***"},
    {1234.5f, 10, 3, "  1234.500"},
    {1234.5f, 8, 3, "1234.500"},
    {1234.5f, 7, 3, "*******"},
    {3e38f, 45, 1, "    300000000549775575777803994281145270272.0"},
    {1e-40f, 6, 3, " 0.000"},
    // A layout that cannot be honoured fills its field.
    {1.0f, 4, -1, "****"},
    {1.0f, 3, 3, "***"}};
INSTANTIATE_TEST_SUITE_P(Cases, FixedLayout, ::testing::ValuesIn(kFixedCases));

const RealCase kExponentCases[] = {
    // Mantissa 0.ddd, sign, the optional zero, overflow.
    {1234.5f, 12, 3, "   0.123E+04"},
    {-1234.5f, 12, 3, "  -0.123E+04"},
    {-1234.5f, 10, 3, "-0.123E+04"},
    {-1234.5f, 9, 3, "-.123E+04"},
    {1234.5f, 9, 3, "0.123E+04"},
    {1234.5f, 8, 3, ".123E+04"},
    {1234.5f, 7, 3, "*******"},
    // Rounding up across a power of ten; exact ties go to the even digit.
    {0.99996f, 10, 3, " 0.100E+01"},
    {-0.99996f, 10, 3, "-0.100E+01"},
    {9.9996e9f, 10, 3, " 0.100E+11"},
    {0.125f, 10, 2, "  0.12E+00"},
    {0.375f, 10, 2, "  0.38E+00"},
    {0.25f, 10, 1, "   0.2E+00"},
    // Zero keeps a zero exponent; negative zero keeps its sign.
    {0.0f, 10, 3, " 0.000E+00"},
    {-0.0f, 10, 3, "-0.000E+00"},
    {0.0f, 8, 3, ".000E+00"},
    {0.0f, 7, 3, "*******"},
    // Extreme single-precision exponents, subnormals included.
    {1e-30f, 10, 3, " 0.100E-29"},
    {3.4e38f, 10, 3, " 0.340E+39"},
    {-1e-40f, 10, 3, "-0.100E-39"},
    {1.4e-45f, 10, 3, " 0.140E-44"},
    // Three exponent digits take the letter's column.
    {1e100, 12, 3, "   0.100+101"},
    {1e-100, 12, 3, "   0.100E-99"},
    {1e-300, 9, 3, "0.100-299"},
    // A mantissa without digits is not a layout.
    {1234.5f, 10, 0, "**********"}};
INSTANTIATE_TEST_SUITE_P(Cases, ExponentLayout, ::testing::ValuesIn(kExponentCases));

const RealCase kGeneralCases[] = {
    // Fixed point with the significant digits counted after rounding, then four blanks.
    {0.1f, 10, 3, " 0.100    "},
    {0.12345f, 10, 3, " 0.123    "},
    {1.2345f, 10, 3, "  1.23    "},
    {12.345f, 10, 3, "  12.3    "},
    {123.45f, 10, 3, "  123.    "},
    {999.4f, 10, 3, "  999.    "},
    {99999.4f, 12, 5, "  99999.    "},
    {-0.5f, 10, 3, "-0.500    "},
    {-0.5f, 9, 3, "-.500    "},
    // Rounding carries the digits before the point up; exact ties go to the even digit.
    {0.99996f, 10, 3, "  1.00    "},
    {9.9996f, 10, 3, "  10.0    "},
    {-9.9996f, 10, 3, " -10.0    "},
    {99.996f, 10, 3, "  100.    "},
    {0.125f, 10, 2, "  0.12    "},
    {2.5f, 10, 1, "    2.    "},
    // The single-precision real nearest a decimal tie reaches the next digit count when
    // it reaches the boundary as worked out in single precision, not otherwise.
    {99.95f, 9, 3, " 100.    "},
    {9.995f, 9, 3, " 10.0    "},
    {0.9995f, 9, 3, " 1.00    "},
    {99.99995f, 14, 6, "   99.9999    "},
    {0.99995f, 12, 4, "   1.000    "},
    // Rounding up to 10^d, and magnitudes from 10^d up, take the exponent form.
    {999.6f, 10, 3, " 0.100E+04"},
    {99999.6f, 12, 5, " 0.10000E+06"},
    {1234.5f, 10, 3, " 0.123E+04"},
    // Below 0.1 the exponent form is used even when rounding would reach 0.100; zero too.
    {0.0123f, 10, 3, " 0.123E-01"},
    {0.09999f, 10, 3, " 0.100E+00"},
    {-0.0999996f, 10, 3, "-0.100E+00"},
    {1e-40f, 10, 3, " 0.100E-39"},
    {0.0f, 10, 3, " 0.000E+00"},
    {-0.0f, 10, 3, "-0.000E+00"},
    // A fixed-point part too wide fills the whole field.
    {-0.5f, 8, 3, "********"},
    {0.5f, 7, 3, "*******"},
    {1.0f, 4, 1, "****"},
    {1.0f, 10, 0, "**********"}};
INSTANTIATE_TEST_SUITE_P(Cases, GeneralLayout, ::testing::ValuesIn(kGeneralCases));

// The digits of Fw.d and Ew.d are those of C's "%.*f" and "%.*e" on the same double (the
// exact binary value rounded, ties to even), whichever way the formatter works them out:
// compared here on random reals of every kind, wide fields so that nothing is dropped.
std::string trimmed(const std::string& field) { return field.substr(field.find_first_not_of(' ')); }

std::string printf_fixed(double v, int decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(v));
  return (std::signbit(v) ? "-" : "") + std::string(text) + (decimals == 0 ? "." : "");
}

std::string printf_exponent(double v, int decimals) {
  std::string digits(decimals, '0');
  int exponent = 0;
  if (v != 0.0) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", decimals - 1, std::fabs(v));
    digits.clear();
    const char* e = std::strchr(text, 'e');
    for (const char* c = text; c < e; ++c)
      if (*c != '.') digits.push_back(*c);
    exponent = std::atoi(e + 1) + 1;
  }
  const int magnitude = std::abs(exponent);
  if (magnitude > 999) return "";
  char tail[8];
  std::snprintf(tail, sizeof tail, magnitude <= 99 ? "E%c%02d" : "%c%03d", exponent < 0 ? '-' : '+',
                magnitude);
  return (std::signbit(v) ? "-" : "") + ("0." + digits) + tail;
}

TEST(Layout, DigitsAreThoseOfPrintfOnRandomReals) {
  std::mt19937_64 random(18);
  int compared = 0;
  for (int k = 0; k < 300000; ++k) {
    double v = 0.0;
    switch (k % 4) {
      case 0: {  // any single-precision real
        const uint32_t bits = static_cast<uint32_t>(random());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        v = f;
        break;
      }
      case 1:  // decimals that sit near ties once rounded to a real
        v = static_cast<float>(static_cast<double>(random() % 20000001) / std::pow(10.0, random() % 9));
        break;
      case 2:  // exact binary fractions: true ties
        v = std::ldexp(static_cast<double>(random() % 100000), -static_cast<int>(random() % 12));
        break;
      default: {  // any double
        const uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);
        break;
      }
    }
    if (!std::isfinite(v)) continue;
    if (k % 2 == 0) v = -v;
    for (int decimals = 0; decimals <= 7; ++decimals) {
      if (std::fabs(v) < 1e30) {
        ASSERT_EQ(trimmed(layout::F(v, 60, decimals)), printf_fixed(v, decimals)) << std::hexfloat << v;
      }
      if (decimals > 0) {
        const std::string expected = printf_exponent(v, decimals);
        if (!expected.empty()) {
          ASSERT_EQ(trimmed(layout::E(v, 40, decimals)), expected) << std::hexfloat << v;
        }
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 1000000);
}

// The fields of any width built from the printf digits by the rules of the layouts: the
// sign and body right-aligned, the zero before the point dropped only when that makes
// them fit, asterisks otherwise; Gw.d choosing between the two forms as described.
std::string placed(const std::string& signed_body, int width, bool zero_optional) {
  if (width <= 0) return "";
  std::string body = signed_body;
  const bool negative = !body.empty() && body[0] == '-';
  if (zero_optional && static_cast<int>(body.size()) > width &&
      body.compare(negative ? 1 : 0, 2, "0.") == 0)
    body.erase(negative ? 1 : 0, 1);
  if (static_cast<int>(body.size()) > width) return std::string(width, '*');
  return std::string(width - body.size(), ' ') + body;
}

std::string reference_F(double v, int width, int decimals) {
  if (!std::isfinite(v) || decimals < 0 || decimals >= width) return std::string(std::max(width, 0), '*');
  return placed(printf_fixed(v, decimals), width, decimals > 0);
}

std::string reference_E(double v, int width, int decimals) {
  if (!std::isfinite(v) || decimals <= 0 || decimals + 5 > width) return std::string(std::max(width, 0), '*');
  const std::string body = printf_exponent(v, decimals);
  if (body.empty()) return std::string(width, '*');
  return placed(body, width, true);
}

std::string reference_G(double v, int width, int decimals) {
  if (!std::isfinite(v) || decimals <= 0) return std::string(std::max(width, 0), '*');
  const double magnitude = std::fabs(v);
  if (magnitude >= 0.1 && magnitude < std::pow(10.0, decimals)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", decimals - 1, magnitude);
    const int exponent = std::atoi(std::strchr(text, 'e') + 1);
    int before = exponent < 0 ? 0 : exponent + 1;
    if (before < decimals) {
      const float below_one = 1.0f - 0.5f / static_cast<float>(std::pow(10.0, decimals));
      if (static_cast<float>(magnitude) >= static_cast<float>(std::pow(10.0, before)) * below_one)
        ++before;
    }
    if (before <= decimals) {
      if (width <= 4) return std::string(std::max(width, 0), '*');
      const std::string fixed = reference_F(v, width - 4, decimals - before);
      if (fixed[0] == '*') return std::string(width, '*');
      return fixed + "    ";
    }
  }
  return reference_E(v, width, decimals);
}

// A random real of the kinds a report meets: table values of single precision, decimals
// near ties, exact binary ties, the G boundaries, and any double.
double random_real(std::mt19937_64& random, int kind) {
  double v = 0.0;
  switch (kind % 6) {
    case 0: {
      const uint32_t bits = static_cast<uint32_t>(random());
      float f;
      std::memcpy(&f, &bits, sizeof f);
      v = f;
      break;
    }
    case 1:
      v = static_cast<float>(static_cast<double>(random() % 20000001) / std::pow(10.0, random() % 9));
      break;
    case 2:
      v = std::ldexp(static_cast<double>(random() % 100000), -static_cast<int>(random() % 12));
      break;
    case 3: {  // a hair around 10^k x (1 - 0.5 x 10^-d), where G moves a digit before the point
      const double boundary = std::pow(10.0, static_cast<int>(random() % 7) - 1) *
                              (1.0 - 0.5 * std::pow(10.0, -static_cast<int>(1 + random() % 6)));
      v = static_cast<float>(boundary * (1.0 + (static_cast<double>(random() % 2001) - 1000.0) * 1e-9));
      break;
    }
    case 4:  // magnitudes of flows, heads and gradients
      v = static_cast<float>(std::ldexp(static_cast<double>(random() % (1u << 24)), -static_cast<int>(random() % 48)));
      break;
    default: {
      const uint64_t bits = random();
      std::memcpy(&v, &bits, sizeof v);
      break;
    }
  }
  if (random() % 2 == 0) v = -v;
  if (random() % 97 == 0) v = random() % 2 == 0 ? 0.0 : -0.0;
  return v;
}

// Every field in every width, narrow ones included where the zero is dropped or
// asterisks written, against the printf reference; and the same fields written into a
// Line and appended to a string after other text.
TEST(Layout, FieldsOfAnyWidthMatchPrintfOnRandomReals) {
  std::mt19937_64 random(2026);
  for (int k = 0; k < 200000; ++k) {
    const double v = random_real(random, k);
    if (!std::isfinite(v) && k % 50 != 0) continue;
    const int width = 1 + static_cast<int>(random() % 18);
    const int decimals = static_cast<int>(random() % 9);
    const std::string f = reference_F(v, width, decimals);
    const std::string e = reference_E(v, width, decimals);
    const std::string g = reference_G(v, width, decimals);
    ASSERT_EQ(layout::F(v, width, decimals), f) << std::hexfloat << v << " F" << width << "." << decimals;
    ASSERT_EQ(layout::E(v, width, decimals), e) << std::hexfloat << v << " E" << width << "." << decimals;
    ASSERT_EQ(layout::G(v, width, decimals), g) << std::hexfloat << v << " G" << width << "." << decimals;

    layout::Line line;
    line.text("X").F(v, width, decimals).E(v, width, decimals).G(v, width, decimals);
    std::string appended = "X";
    layout::append_F(appended, v, width, decimals);
    layout::append_E(appended, v, width, decimals);
    layout::append_G(appended, v, width, decimals);
    ASSERT_EQ(line.view(), "X" + f + e + g) << std::hexfloat << v;
    ASSERT_EQ(appended, "X" + f + e + g) << std::hexfloat << v;
  }
}

// Gw.d and Ew.d of reals widened from single precision take a 64-bit rounding of their
// 24-bit mantissa where it is exact (up to eleven decimal places of scaling) and the
// general rounding beyond: both against the printf reference, on every magnitude from
// below 2^-40 (where the short form stops) to above 2^23, for every number of digits
// around that limit, in fields with and without room for the zero before the point.
TEST(Layout, ExponentAndGeneralFormsOfSinglePrecisionRealsMatchPrintf) {
  std::mt19937_64 random(24);
  for (int k = 0; k < 200000; ++k) {
    const uint32_t mantissa = (1u << 23) | static_cast<uint32_t>(random() % (1u << 23));
    float f = static_cast<float>(std::ldexp(static_cast<double>(mantissa), static_cast<int>(random() % 74) - 70));
    if (k % 3 == 0) f = -f;
    const double v = f;
    const int decimals = 1 + static_cast<int>(random() % 13);
    const int width = decimals + 5 + static_cast<int>(random() % 4);
    ASSERT_EQ(layout::G(v, width, decimals), reference_G(v, width, decimals))
        << std::hexfloat << v << " G" << width << "." << decimals;
    ASSERT_EQ(layout::E(v, width, decimals), reference_E(v, width, decimals))
        << std::hexfloat << v << " E" << width << "." << decimals;
  }
}

// A Line holds its fields side by side and cuts what would pass its capacity.
TEST(Layout, LineWritesFieldsInPlaceAndCutsAtCapacity) {
  layout::Line line;
  line.text(" ").A("NODE1", 8).I(-42, 5).blanks(2).F(0.5, 4, 2).G(123.456, 13, 5).E(0.0, 10, 3);
  EXPECT_EQ(line.view(), std::string(" ") + "   NODE1" + "  -42" + "  " + "0.50" +
                             "   123.46    " + " 0.000E+00");
  line.clear();
  line.A("TOOLONGNAME", 4).I(123, 2);
  EXPECT_EQ(line.view(), "TOOL**");

  line.clear();
  line.blanks(layout::Line::CAPACITY - 3).F(1234.5, 8, 1).I(7, 3);
  EXPECT_EQ(static_cast<int>(line.view().size()), layout::Line::CAPACITY);
  EXPECT_EQ(line.view().substr(layout::Line::CAPACITY - 3), "  1");
  line.text("MORE").blanks(5);
  EXPECT_EQ(static_cast<int>(line.view().size()), layout::Line::CAPACITY);
}

// A listing column keeps one blank in front of its number: a value that would fill its
// field after a column that is not blank, or overflow it, loses decimals; one that fits
// is written as Fw.d.
struct ColumnCase {
  double value;
  int width;
  int decimals;
  bool after_blank;
  const char* expected;
};

class ColumnLayout : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnLayout, KeepsOneBlankInFront) {
  const ColumnCase& c = GetParam();
  EXPECT_EQ(layout::F_column(c.value, c.width, c.decimals, c.after_blank), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, ColumnLayout,
    ::testing::Values(ColumnCase{-82.6f, 8, 2, false, "  -82.60"},      // fits: as F8.2
                      ColumnCase{-1245.59f, 8, 2, false, " -1245.6"},   // fills F8.2 after a digit
                      ColumnCase{-1245.59f, 8, 2, true, "-1245.59"},    // after a blank it may fill
                      ColumnCase{1406.14f, 5, 1, true, "1406."},        // overflows F5.1
                      ColumnCase{1406.14f, 5, 1, false, "*****"},       // no blank even with 0 decimals
                      ColumnCase{123456.7f, 9, 4, false, " 123456.7"},  // two decimals fewer
                      ColumnCase{0.5f, 4, 2, false, " 0.5"},            // ".50" would touch
                      ColumnCase{1.0e12, 9, 2, true, "*********"}));

TEST(Layout, NanAndInfinityFillTheField) {
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
  for (double v : specials) {
    EXPECT_EQ(layout::F(v, 8, 2), "********") << v;
    EXPECT_EQ(layout::E(v, 10, 3), "**********") << v;
    EXPECT_EQ(layout::G(v, 10, 3), "**********") << v;
  }
}

TEST(Layout, IntegerRightAlignedOrAsterisks) {
  struct Case {
    long value;
    int width;
    const char* expected;
  };
  const Case cases[] = {
      {-12, 3, "-12"},   {-12, 2, "**"},        {0, 1, "0"},         {-999, 4, "-999"},
      {10, 1, "*"},      {32767, 5, "32767"},   {-32768, 6, "-32768"}, {7, 4, "   7"},
  };
  for (const Case& c : cases) EXPECT_EQ(layout::I(c.value, c.width), c.expected) << c.value;
}

TEST(Layout, TextShowsFirstCharactersOrIsRightAligned) {
  EXPECT_EQ(layout::A("ABCDEF", 3), "ABC");
  EXPECT_EQ(layout::A("ABC", 6), "   ABC");
  EXPECT_EQ(layout::A("ABC", 3), "ABC");
  EXPECT_EQ(layout::A("ABC", 0), "");
  EXPECT_EQ(layout::X(3), "   ");
  EXPECT_EQ(layout::A4x4("NETWORK"), "NETWORK         ");
  EXPECT_EQ(layout::A4x4("A TITLE OF MORE THAN SIXTEEN"), "A TITLE OF MORE ");
}

TEST(Layout, ShowsFAgreesWithTheFieldAtItsEdges) {
  // Around the largest values each sign fits, as they round, and around the bound below
  // which the field is not written out to see.
  struct Case {
    double value;
    int width, decimals;
  };
  for (const Case& c : {Case{999999.99, 9, 2}, {999999.995, 9, 2}, {1e6, 9, 2}, {-99999.99, 9, 2},
                        {-99999.995, 9, 2}, {99998.999, 9, 2}, {-99998.999, 9, 2},
                        {-99999.0, 9, 2}, {9999.9999, 9, 4}, {-999.99995, 9, 4}, {0.0, 9, 2},
                        {-0.001, 4, 2}, {12.0, 2, 0}, {123.0, 2, 0}}) {
    SCOPED_TRACE(std::to_string(c.value) + " F" + std::to_string(c.width) + "." +
                 std::to_string(c.decimals));
    const bool stars = layout::F(c.value, c.width, c.decimals).find('*') != std::string::npos;
    EXPECT_EQ(layout::shows_F(c.value, c.width, c.decimals), !stars);
  }
  for (const double v : {HUGE_VAL, -HUGE_VAL, std::nan("")}) EXPECT_FALSE(layout::shows_F(v, 20, 2));
}

}  // namespace
}  // namespace korvan

namespace korvan {
namespace {

// The fields of limits and of node and pipe numbers widen for the numbers a larger
// capacity allows, and stay as they were for those that fit.
TEST(Layout, WideningFieldsKeepTheNumbersThatFitInPlace) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {layout::I_wide(400, 4), " 400"},     {layout::I_wide(25, 2), "25"},
      {layout::I_wide(12345, 4), "12345"},  {layout::I_apart(400, 5), "  400"},
      {layout::I_apart(5000, 5), " 5000"},  {layout::I_apart(30000, 5), " 30000"},
      {layout::I_apart(1000, 4), " 1000"},  {layout::I_wide(-12345, 4), "-12345"},
      {layout::I_wide(123456, 5), "123456"}, {layout::I_apart(123456, 5), " 123456"},
      {layout::I_apart(-99, 3), " -99"},    {layout::I_wide(0, 1), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
  const struct {
    long value;
    std::string expected;
  } columns[] = {{7, "   7|"}, {9999, "9999|"}, {12345, "12345|"}, {-123, "-123|"}, {-1234, "-1234|"}};
  for (const auto& c : columns) {
    layout::Line line;
    EXPECT_EQ(line.I_wide(c.value, 4).text("|").view(), c.expected) << c.value;
  }
}

}  // namespace
}  // namespace korvan
