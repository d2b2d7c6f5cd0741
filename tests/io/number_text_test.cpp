// The conversion of reals: the nearest single-precision real to the text, as strtof gives
// it, compared on random texts of every shape the readers accept (signs, points, long
// mantissas, exponents reaching overflow and the smallest reals).
#include "io/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace korvan {
namespace {

std::string random_digits(std::mt19937_64& random, int count) {
  std::string digits;
  for (int k = 0; k < count; ++k) digits.push_back(static_cast<char>('0' + random() % 10));
  return digits;
}

TEST(NumberText, RealsAreTheNearestAsStrtofGivesThem) {
  std::mt19937_64 random(18);
  int converted = 0;
  for (int k = 0; k < 400000; ++k) {
    std::string mantissa;
    if (random() % 3 == 0) mantissa.push_back(random() % 2 == 0 ? '-' : '+');
    const int before = static_cast<int>(random() % (k % 5 == 0 ? 25 : 8));
    const int after = static_cast<int>(random() % (k % 7 == 0 ? 25 : 6));
    mantissa += random_digits(random, before);
    if (after > 0 || random() % 4 == 0) mantissa += "." + random_digits(random, after);
    if (before == 0 && after == 0) mantissa += "0";
    std::string written = mantissa;   // as in the file
    std::string reference = mantissa;  // as strtof reads it
    if (random() % 2 == 0) {
      const int exponent = static_cast<int>(random() % 100) - 55;
      const char* letters[] = {"E", "e", "D", "d", ""};
      const char* letter = letters[random() % 5];
      std::string digits = std::to_string(std::abs(exponent));
      const char sign = exponent < 0 ? '-' : (*letter == '\0' || random() % 2 == 0 ? '+' : '\0');
      written += letter;
      if (sign != '\0') written.push_back(sign);
      written += digits;
      reference += "E" + std::string(exponent < 0 ? "-" : "") + digits;
    }
    char* end = nullptr;
    const float expected = std::strtof(reference.c_str(), &end);
    const bool expected_ok = std::isfinite(expected);
    float value = -1.0f;
    const bool ok = convert_real32(written, FILE_REAL_SYNTAX, value);
    ASSERT_EQ(ok, expected_ok) << written;
    if (ok) {
      ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << written << " " << value << " " << expected;
      ++converted;
    }
  }
  EXPECT_GT(converted, 300000);
}

// The short way taken by the file reader for plain decimals: where it converts, the
// value is the nearest real to the bit; where it declines (too many digits or decimals),
// the general conversion still gives the nearest.
TEST(NumberText, PlainDecimalsTakenTheShortWayAreTheNearest) {
  std::mt19937_64 random(21);
  int short_way = 0;
  for (int k = 0; k < 300000; ++k) {
    std::string text;
    if (random() % 4 == 0) text.push_back(random() % 2 == 0 ? '-' : '+');
    text += std::string(random() % 3 == 0 ? random() % 4 : 0, '0');
    text += random_digits(random, static_cast<int>(random() % 9));
    if (random() % 3 != 0) text += "." + random_digits(random, static_cast<int>(random() % 12));
    if (text.find_first_of("0123456789") == std::string::npos) text += "7";
    const float expected = std::strtof(text.c_str(), nullptr);
    float value = -1.0f;
    if (convert_plain_decimal(text, value)) {
      ++short_way;
    } else {
      ASSERT_TRUE(convert_real32(text, FILE_REAL_SYNTAX, value)) << text;
    }
    ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << " " << value << " " << expected;
  }
  EXPECT_GT(short_way, 100000);
  float value = 0.0f;
  for (const char* other : {"", "+", ".", "1.5.2", "1E5", "12345678", "0.00000000001", "1-2"})
    EXPECT_FALSE(convert_plain_decimal(other, value)) << other;
  ASSERT_TRUE(convert_plain_decimal("-0.000000000000", value));
  EXPECT_TRUE(value == 0.0f && std::signbit(value));
}

TEST(NumberText, LongTextsAndMalformedReals) {
  float value = 0.0f;
  const std::string long_text = "0." + std::string(150, '0') + "15";
  ASSERT_TRUE(convert_real32(long_text, CONSOLE_REAL_SYNTAX, value));
  EXPECT_EQ(value, std::strtof(long_text.c_str(), nullptr));
  ASSERT_TRUE(convert_real32("+.5", FILE_REAL_SYNTAX, value));
  EXPECT_EQ(value, 0.5f);
  ASSERT_TRUE(convert_real32("1.5+3", FILE_REAL_SYNTAX, value));
  EXPECT_EQ(value, 1500.0f);
  for (const char* bad : {"", "+", ".", "1E", "1.5.2", "1e+", "E5", "1x", "4e39", "-4e39", "1D12345"})
    EXPECT_FALSE(convert_real32(bad, FILE_REAL_SYNTAX, value)) << bad;
}

}  // namespace
}  // namespace korvan
