// The pieces every field layout is written with: exact rounding of a binary value to a
// few decimals, and digits written right to left into a field's columns. Inline, so that
// a table line formats its usual fields where the width and decimals are known (see
// Line in layout.h); layout.cpp builds every other case on the same pieces.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korvan::layout::fields {

// 10^0 .. 10^19, all that 64 bits hold.
inline constexpr uint64_t POW10[20] = {1ull,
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

// p / 2^k rounded to the nearest integer, an exact tie to the even one, for 0 < k and
// p + 2^(k-1) below the type's range: adding half less one, plus the lowest bit of the
// quotient, carries into the quotient exactly when the rest is above half, or is half
// and the quotient odd.
template <class Unsigned>
[[gnu::always_inline]] inline Unsigned shifted_to_even(Unsigned p, int k) {
  const Unsigned half = Unsigned{1} << (k - 1);
  return (p + (half - 1) + ((p >> k) & 1)) >> k;
}

// |value| x 10^decimals rounded to even, for up to three decimals: there m x 10^decimals
// stays below 2^63 and is rounded in 64 bits, and a magnitude below 2^-11 (e < -63, or
// subnormal) rounds to zero. False for magnitudes of 2^52 and more, infinity and NaN.
[[gnu::always_inline]] inline bool round_few_decimals(double magnitude, int decimals, uint64_t& q) {
  const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const int e = biased - 1075;  // magnitude = m x 2^e exactly
  if (biased == 0 || e < -63) {
    q = 0;
    return true;
  }
  if (e >= 0) return false;
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  q = shifted_to_even(m * POW10[decimals], -e);
  return true;
}

// The number of decimal digits of v, one for zero: from its bit length, which gives the
// count or one more.
[[gnu::always_inline]] inline int digit_count(uint64_t v) {
  const uint64_t u = v | 1;
  const int guess = ((64 - std::countl_zero(u)) * 1233) >> 12;  // 1233 / 4096 ~ log10(2)
  return guess + 1 - (u < POW10[guess]);
}

inline constexpr char PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

[[gnu::always_inline]] inline void put_pair(char* at, uint32_t pair) {
  std::memcpy(at, PAIRS + 2 * pair, 2);
}

// Writes the digits of v, at least one, so that they end just before `end`; returns
// where they start. Below 2^32 two digits at a time in 32-bit arithmetic.
[[gnu::always_inline]] inline char* put_digits_before(char* end, uint64_t v) {
  char* at = end;
  while (v > 0xffffffffu) {
    *--at = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  uint32_t w = static_cast<uint32_t>(v);
  while (w >= 100) {
    at -= 2;
    put_pair(at, w % 100);
    w /= 100;
  }
  if (w >= 10) {
    at -= 2;
    put_pair(at, w);
  } else {
    *--at = static_cast<char>('0' + w);
  }
  return at;
}

// Writes exactly `count` digits of v (v < 10^count, zeros in front) ending before `end`;
// returns where they start. The few decimals of the usual fields are written straight.
[[gnu::always_inline]] inline char* put_digits_before(char* end, uint64_t v, int count) {
  switch (count) {
    case 1:
      end[-1] = static_cast<char>('0' + v);
      return end - 1;
    case 2:
      put_pair(end - 2, static_cast<uint32_t>(v));
      return end - 2;
    case 3:
      put_pair(end - 2, static_cast<uint32_t>(v % 100));
      end[-3] = static_cast<char>('0' + v / 100);
      return end - 3;
    case 4:
      put_pair(end - 2, static_cast<uint32_t>(v % 100));
      put_pair(end - 4, static_cast<uint32_t>(v / 100));
      return end - 4;
    default:
      break;
  }
  // Two at a time from the right; the zeros in front come out of the pairs themselves.
  // In 32-bit arithmetic while the value fits (the mantissas of the exponent forms).
  char* at = end;
  if (v <= 0xffffffffu) {
    uint32_t w = static_cast<uint32_t>(v);
    for (; count >= 2; count -= 2) {
      at -= 2;
      put_pair(at, w % 100);
      w /= 100;
    }
    if (count == 1) *--at = static_cast<char>('0' + w);
    return at;
  }
  for (; count >= 2; count -= 2) {
    at -= 2;
    put_pair(at, static_cast<uint32_t>(v % 100));
    v /= 100;
  }
  if (count == 1) *--at = static_cast<char>('0' + v);
  return at;
}

// Every put_* writes one field into `width` columns that are blank already: the sign and
// the digits right-aligned over them, or asterisks over all of them when those do not
// fit (then false).

inline void put_stars(char* field, int width) {
  if (width > 0) std::memset(field, '*', width);
}

// Fw.d of the rounded integer q = |value| x 10^decimals (decimals <= 19), written from
// the right end of the field. The zero before the point is optional when there are
// decimals.
[[gnu::always_inline]] inline bool put_fixed_digits(char* field, int width, bool negative,
                                                    uint64_t q, int decimals) {
  const uint64_t unit = POW10[decimals];
  const uint64_t whole = q / unit;
  // The usual case, told without counting digits: all the digits of q, and at least one
  // before the point, fit beside the point and the sign.
  const int room = width - 1 - negative;
  if (decimals < room && (room >= 20 || q < POW10[room])) {
    char* at = field + width;
    if (decimals > 0) at = put_digits_before(at, q - whole * unit, decimals);
    *--at = '.';
    at = put_digits_before(at, whole);
    if (negative) at[-1] = '-';
    return true;
  }
  int length = digit_count(whole) + 1 + decimals;
  const bool zero_dropped = negative + length > width && whole == 0 && decimals > 0;
  if (zero_dropped) --length;
  if (negative + length > width) {
    put_stars(field, width);
    return false;
  }
  char* at = field + width;
  if (decimals > 0) at = put_digits_before(at, q - whole * unit, decimals);
  *--at = '.';
  if (!zero_dropped) at = put_digits_before(at, whole);
  if (negative) at[-1] = '-';
  return true;
}

// Fw.d for the usual fields: a finite value below 2^52 with up to three decimals, fewer
// than the width. False, with nothing written, for any other; the general Fw.d of
// layout.cpp takes those.
[[gnu::always_inline]] inline bool put_fixed_few_decimals(char* field, int width, double value,
                                                          int decimals) {
  if (decimals < 0 || decimals > 3 || decimals >= width) return false;
  uint64_t q = 0;
  if (!round_few_decimals(std::fabs(value), decimals, q)) return false;
  put_fixed_digits(field, width, std::signbit(value), q, decimals);
  return true;
}

// Iw: the integer right-aligned, its sign in front.
inline void put_I(char* field, int width, long value) {
  const bool negative = value < 0;
  const unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : value;
  if (negative + digit_count(magnitude) > width) return put_stars(field, width);
  char* const at = put_digits_before(field + width, magnitude);
  if (negative) at[-1] = '-';
}

// Aw: the first `width` characters of text, or all of it right-aligned.
inline void put_A(char* field, int width, std::string_view text) {
  const std::size_t length = std::min<std::size_t>(text.size(), width);
  std::memcpy(field + (width - length), text.data(), length);
}

// Fw.d of any value, decimals and width, and Gw.d, over blank columns (layout.cpp).
void put_fixed_any(char* field, int width, double value, int decimals);
void put_general(char* field, int width, double value, int decimals);

}  // namespace korvan::layout::fields
