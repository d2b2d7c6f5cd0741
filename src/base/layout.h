// The field layouts of every output line: Iw, Aw, Fw.d, Ew.d, Gw.d and 4A4.
// Every line of the program is built from these; a value too wide for its field, NaN and
// infinity give asterisks. Negative values keep their sign even when they round to zero.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "base/layout_fields.h"

namespace korvan::layout {

// Iw: an integer right-aligned in w columns.
std::string I(long value, int width);
// A limit in a message, whose field widens with the capacities chosen at start-up:
// I_wide as I while the number fits the field, else the whole number; I_apart as I
// while a blank stays before the number, else a blank and the whole number.
std::string I_wide(long value, int width);
std::string I_apart(long value, int width);
// Aw: the first w characters of text, or text right-aligned after blanks when shorter.
std::string A(std::string_view text, int width);
// Fw.d: fixed point with d decimals; the leading zero is dropped only when the field is
// otherwise full (0.5 in F3.2 is ".50", in F4.2 "0.50").
std::string F(double value, int width, int decimals);
// Ew.d: mantissa 0.ddd with a signed two-digit exponent ("   0.123E+04" in E12.3); a
// three-digit exponent takes the column of the letter ("0.100+101").
std::string E(double value, int width, int decimals);
// Gw.d: d significant digits; fixed point followed by four blanks when 0.1 <= |v| < 10^d,
// otherwise (zero included) the exponent form of Ew.d. A value that rounds up to 10^d takes
// the exponent form too.
std::string G(double value, int width, int decimals);
// The same fields appended to a line being built, without a string of their own.
void append_I(std::string& line, long value, int width);
void append_F(std::string& line, double value, int width, int decimals);
void append_E(std::string& line, double value, int width, int decimals);
void append_G(std::string& line, double value, int width, int decimals);
// Fw.d of a listing column: a value that would fill the whole field right after a column
// that is not blank (after_blank false), or overflow the field, is written with fewer
// decimals so that one blank stays in front; asterisks only when even no decimals fit.
// A value that fits as Fw.d is written exactly as Fw.d.
std::string F_column(double value, int width, int decimals, bool after_blank);
// Whether Fw.d shows the value rather than asterisks: false for a value too wide for
// the field, NaN and infinity. Below 10^(w-d-2) - 1 in magnitude a finite value fits
// with its sign, its point and its decimals however it rounds: only larger ones are
// written out to see.
bool shows_F_written(double value, int width, int decimals);
inline bool shows_F(double value, int width, int decimals) {
  const int digits = width - decimals - 2;
  if (decimals >= 0 && digits >= 0 && digits < 20 &&
      std::fabs(value) < static_cast<double>(fields::POW10[digits]) - 1.0)
    return true;
  return shows_F_written(value, width, decimals);
}
// nX: n blanks.
std::string X(int count);
// 4A4: sixteen characters of text, blank-padded.
std::string A4x4(std::string_view text);

// A fixed-point field Fw.d.
struct FixedField {
  int width = 0;
  int decimals = 0;
};
// The fields of the batch report's results, the narrowest any listing gives them: a
// node's grade and pressure, a pipe's velocity; flows and demands take F9.d, d by the
// flow unit.
inline constexpr FixedField GRADE_FIELD{9, 2};
inline constexpr FixedField PRESSURE_FIELD{9, 1};
inline constexpr FixedField VELOCITY_FIELD{10, 2};
inline constexpr int FLOW_FIELD_WIDTH = 9;

// A line of the long tables built field by field in place: the same fields as above,
// written straight into a buffer of its own, with no string growing field by field.
// A line holds CAPACITY columns; what would go beyond them is cut off (no table line
// comes near that).
class Line {
 public:
  static constexpr int CAPACITY = 256;

  void clear() { length_ = 0; }
  std::string_view view() const { return {chars_, static_cast<std::size_t>(length_)}; }

  Line& text(std::string_view text);
  // The fields of up to SLACK columns are written inline, over blanks made by one
  // fixed-size store; wider ones and those cut at CAPACITY out of line.
  Line& blanks(int count) {
    if (!fits_inline(count)) return blanks_cut(count);
    blank_field(count);
    return *this;
  }
  Line& A(std::string_view text, int width) {
    if (!fits_inline(width)) return A_cut(text, width);
    fields::put_A(blank_field(width), width, text);
    return *this;
  }
  Line& I(long value, int width) {
    if (!fits_inline(width)) return I_cut(value, width);
    fields::put_I(blank_field(width), width, value);
    return *this;
  }
  // A node or pipe number: as I while it fits, else the whole number (its column widens
  // for the numbers a larger capacity allows).
  Line& I_wide(long value, int width) {
    // The usual case first: a number of up to four digits in a field of four or more.
    if (width >= 4 && value >= 0 && value < 10000) return I(value, width);
    int digits = value < 0 ? 2 : 1;
    for (long v = value < 0 ? -value : value; v >= 10; v /= 10) ++digits;
    if (digits <= width) return I(value, width);
    return text(layout::I_wide(value, width));
  }
  // Fw.d; the usual few decimals in place, any other through the general form.
  [[gnu::always_inline]] Line& F(double value, int width, int decimals) {
    if (!fits_inline(width)) return F_cut(value, width, decimals);
    char* const at = blank_field(width);
    if (!fields::put_fixed_few_decimals(at, width, value, decimals))
      fields::put_fixed_any(at, width, value, decimals);
    return *this;
  }
  // Fw.d of a column that keeps a blank in front (F_column): written as Fw.d, and again
  // with fewer decimals only when that would fill the field right after a column that is
  // not blank, or overflow it.
  // The field is written in place as Fw.d; only a field that needs fewer decimals is
  // written again, out of line.
  [[gnu::always_inline]] Line& F_column(double value, int width, int decimals) {
    const bool after_blank = length_ == 0 || chars_[length_ - 1] == ' ';
    const int start = length_;
    F(value, width, decimals);
    if (length_ - start != width) return *this;  // cut at the line's end
    const char first = chars_[start];
    if (first != '*' && (first == ' ' || after_blank)) return *this;
    return F_column_again(value, width, decimals, after_blank, start);
  }
  Line& E(double value, int width, int decimals);
  Line& G(double value, int width, int decimals) {
    if (!fits_inline(width)) return G_cut(value, width, decimals);
    fields::put_general(blank_field(width), width, value, decimals);
    return *this;
  }

 private:
  // The field of F_column at `start` written again with fewer decimals.
  Line& F_column_again(double value, int width, int decimals, bool after_blank, int start);
  static constexpr int SLACK = 32;
  static constexpr char SLACK_BLANKS[SLACK + 1] = "                                ";

  bool fits_inline(int width) const {
    return width > 0 && width <= SLACK && width <= CAPACITY - length_;
  }
  // The next `width` columns (fits_inline), blank; the store covers SLACK columns, which
  // the buffer has room for past CAPACITY.
  char* blank_field(int width) {
    char* const at = chars_ + length_;
    std::memcpy(at, SLACK_BLANKS, SLACK);
    length_ += width;
    return at;
  }
  // The next `width` columns made blank, or nullptr when they would pass CAPACITY.
  char* field(int width);
  // The fields where the inline form does not apply: wider, or cut at CAPACITY.
  Line& blanks_cut(int count);
  Line& A_cut(std::string_view text, int width);
  Line& I_cut(long value, int width);
  Line& F_cut(double value, int width, int decimals);
  Line& G_cut(double value, int width, int decimals);
  // A field that does not fit: its text, cut at CAPACITY.
  void cut_in(const std::string& field);
  template <class Put, class Text>
  Line& put_or_cut(int width, Put put, Text text);

  char chars_[CAPACITY + SLACK];
  int length_ = 0;
};

}  // namespace korvan::layout
