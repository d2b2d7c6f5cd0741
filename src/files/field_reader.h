// The item scanner of the system description file and of the start-up and READ
// answers: blank-separated items of a 120-column line, taken one kind at a time where
// the caller's line policy allows; a refused item stays pending for the next call.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/text.h"
#include "files/file_state.h"
#include "io/number_text.h"
#include "io/reader.h"

namespace korvan {

// Reads one item. request: KEYWORD (number in: how many 4-character words in `words`,
// out: the 1-based position of the match), INTEGER (number out), REAL (value out), TEXT
// (field_text and field_name), ANY (skips the item). Returns true when accepted; a
// refused call leaves number and value as they were. The outcome is in field_status.
bool read_field(FileContext& session, int16_t& number, float& value, TokenClass request,
                std::string_view words, LinePolicy policy);

// The same reads one kind at a time, for the record readers. A TEXT item is not copied:
// field_item_text gives it as it stands in the line, until the next line is read.
bool read_field_keyword(FileContext& session, std::string_view words, int16_t& number,
                        LinePolicy policy);
bool read_field_integer(FileContext& session, LinePolicy policy, int16_t& number);
inline bool read_field_real(FileContext& session, LinePolicy policy, float& value);
inline bool read_field_text(FileContext& session, LinePolicy policy);
std::string_view field_item_text(const FileState& files);

// Drops the rest of the current line, showing it first when asked: on the console, and
// in the output file as well while output goes to one (a batch job); the next item is
// then taken from a new line.
void discard_field_line(FileContext& session, LineEcho echo);

// Makes the keyboard or the open system description file the source of new lines; the
// next item is then taken from a new line.
void use_field_source(FileState& files, FieldSource source);

// Goes back to the first item of the current line, so that it can be read another way.
void restart_field_line(FileState& files);

// The first 75 columns of the current line, as echoed in messages.
std::string field_line_75(const FileState& files);

// Conversions of an item exactly as wide as the item. An integer is an optional sign
// and digits within 16 bits (too_large tells a well-formed integer beyond that range);
// a real has an optional sign, digits with or without a point, and an optional exponent
// (E, D, or a sign alone before its digits); it must fit a 32-bit real.
bool convert_field_integer(std::string_view item, int16_t& number, bool& too_large);
bool convert_field_real(std::string_view item, float& value);

// --- the common case, inline ----------------------------------------------------
// Inside a record nearly every item is the next one of the current line, and most
// reals are plain decimals: the record readers take these without a call.
namespace field_reading {

// Whether the current line has an item after the current one that may be read: not
// after an item that ends in column 100 or later, which ends the line.
inline bool item_follows_in_line(const FileState& f) {
  return !f.field_new_line && !f.field_pending && f.field_end <= 100 &&
         f.field_end <= f.field_line_used;
}

// Makes the `length` columns from line index `at` the current item.
inline void set_item(FileState& f, std::ptrdiff_t at, std::ptrdiff_t length) {
  const int column = static_cast<int>(at) + 1;
  f.field_start = column;
  f.field_end = column + static_cast<int>(length);
  f.field_length = static_cast<int>(length);
}

// Where the item that follows starts. Column field_line_used is not blank, so the
// blanks before the item end inside the line.
inline const char* next_item_start(const FileState& f) {
  const char* at = f.field_line.data() + (f.field_end - 1);
  while (*at == ' ') ++at;
  return at;
}

// Where the item starting at `at` ends: at a blank or after the last used column.
inline const char* item_end(const FileState& f, const char* at) {
  const char* const after_used = f.field_line.data() + f.field_line_used;
  while (at != after_used && *at != ' ') ++at;
  return at;
}

// THIS_LINE where the line has no more items, as at the end of most records: nothing is
// read (status FIELD_NONE).
inline bool no_more_items(FileState& f) {
  f.field_status = FIELD_NONE;
  return false;
}

inline bool accept(FileState& f, int status) {
  f.field_status = status;
  f.field_pending = false;
  return true;
}

// The general reads: any policy, new lines, refusals; and the conversion of an item that
// is not a plain decimal.
bool read_real_in_general(FileContext& session, LinePolicy policy, float& value);
bool read_text_in_general(FileContext& session, LinePolicy policy);
bool convert_current_real(FileContext& session, float& value);

}  // namespace field_reading

// A look along the current line at the items that THIS_LINE reads would take next, without
// taking them. A record reader that finds its whole record in the usual form (texts and
// plain decimals) takes it in one pass with take(); otherwise it reads the line item by
// item from where it stood, as if nothing had been looked at.
class FieldLookahead {
 public:
  explicit FieldLookahead(const FileState& f)
      : line_(f.field_line.data()), after_used_(f.field_line.data() + f.field_line_used),
        end_(f.field_end), may_follow_(!f.field_new_line && !f.field_pending) {}

  // The next item as a text; false where a THIS_LINE read finds no item.
  bool text(std::string_view& item) {
    if (!item_follows()) return false;
    const char* const at = start_of_next();
    const char* end = at;
    while (end != after_used_ && *end != ' ') ++end;
    look_at(at, end);
    item = std::string_view(at, static_cast<std::size_t>(end - at));
    return true;
  }

  enum Real { NO_ITEM, PLAIN, OTHER };
  // The next item as a real: PLAIN when it is a plain decimal (read_field_real would give
  // `value`), OTHER when it is any other item (which is then not looked at).
  Real plain_real(float& value) {
    if (!item_follows()) return NO_ITEM;
    const char* const at = start_of_next();
    // The line is blank after its last used column (and null after its 120 columns).
    const PlainDecimalScan scan = scan_plain_decimal_to_stop(at);
    if (!scan.converted || (scan.stop != after_used_ && *scan.stop != ' ')) return OTHER;
    look_at(at, scan.stop);
    value = scan.value;
    return PLAIN;
  }

  // Whether a THIS_LINE read would find no more items.
  bool line_ends() const { return !item_follows(); }

  // Leaves the field reader as the reads of the items looked at would have: the last of
  // them current and accepted, and `status` that of the last read made.
  void take(FileState& f, int status) const {
    f.field_start = start_;
    f.field_end = end_;
    f.field_length = end_ - start_;
    f.field_pending = false;
    f.field_status = status;
  }

 private:
  // As item_follows_in_line: after an item ending in column 100 or later the line ends.
  bool item_follows() const {
    return may_follow_ && end_ <= 100 && line_ + (end_ - 1) < after_used_;
  }
  const char* start_of_next() const {
    const char* at = line_ + (end_ - 1);
    while (*at == ' ') ++at;
    return at;
  }
  void look_at(const char* at, const char* end) {
    start_ = static_cast<int>(at - line_) + 1;
    end_ = static_cast<int>(end - line_) + 1;
    may_follow_ = true;
  }

  const char* line_;
  const char* after_used_;
  int start_ = 0;
  int end_;
  bool may_follow_;
};

// A look at the next line of the system description file while it is still in the file's
// block, for a record that starts a line: when the line holds the whole record in the
// usual form (a short unsigned integer, texts, plain decimals), the record reader takes it
// in one pass along the block with take(), which leaves the field reader as reading the
// line and then its items would. Otherwise the line stays unread and is read item by item.
// A tab, a control character, a line of 100 columns or more, or one that goes on past the
// block, is left to the item reads: any look at it fails.
class NextFileLine {
 public:
  using Real = FieldLookahead::Real;

  // The look starts where a LINE_START read would take a new line from the file. Where
  // such a read would not, the look is at a line that no look takes.
  explicit NextFileLine(const FileState& f)
      : line_(takes_new_line(f) ? f.system_file.block_next() : NO_LINE),
        block_end_(f.system_file.block_end()), at_(line_) {}

  // The line's first item as an unsigned integer of one to four digits, which
  // read_field_integer takes as it stands.
  bool small_integer(int16_t& number) {
    const char* const at = skip_blanks(at_);
    int value = 0;
    const char* end = at;
    for (; end != at + 4 && is_digit(*end); ++end) value = value * 10 + (*end - '0');
    if (end == at || !ends_item(end)) return false;
    look_at(at, end);
    number = static_cast<int16_t>(value);
    return true;
  }

  // The next item as a text; false where there is none or it is not one the look takes.
  bool text(std::string_view& item) {
    const char* const at = skip_blanks(at_);
    const char* end = at;
    // A blank, a tab, a control character or the line end stops the item.
    while (static_cast<unsigned char>(*end) > ' ') ++end;
    if (end == at || !ends_item(end)) return false;
    look_at(at, end);
    item = std::string_view(at, static_cast<std::size_t>(end - at));
    return true;
  }

  // The next item as a real, as FieldLookahead::plain_real.
  Real plain_real(float& value) {
    const char* const at = skip_blanks(at_);
    // The line end, or a tab or control character left to the item reads.
    if (static_cast<unsigned char>(*at) < ' ') return is_line_end(at) ? Real::NO_ITEM : Real::OTHER;
    // The line end that follows the line stops the scan.
    const PlainDecimalScan scan = scan_plain_decimal_to_stop(at);
    if (!scan.converted || !ends_item(scan.stop)) return Real::OTHER;
    look_at(at, scan.stop);
    value = scan.value;
    return Real::PLAIN;
  }

  // Whether the line has no more items.
  bool line_ends() const { return is_line_end(skip_blanks(at_)); }

  // Whether the line ends after the items looked at, blanks aside, within the block and
  // before column 100: then it can be taken.
  bool ends() {
    const char* const at = skip_blanks(at_);
    if (!is_line_end(at)) return false;
    line_end_ = at;
    next_line_ = (*at == '\r' ? at + 1 : at) + 1;
    return next_line_ - 1 < block_end_ && at - line_ < 100;
  }

  // Reads the line (ends() was true) and leaves the field reader as the reads of the
  // items looked at would: the last of them current and accepted, and `status` that of
  // the last read made.
  inline void take(FileState& f, int status) const;

 private:
  // A line whose first character is a control character: every look at it fails.
  static constexpr const char* NO_LINE = "\x01";
  static bool takes_new_line(const FileState& f) {
    return f.records_in_one_pass && f.field_source == FILE_SOURCE && !f.field_at_end &&
           (f.field_new_line ||
            (!f.field_pending && (f.field_end > 100 || f.field_end > f.field_line_used)));
  }
  static const char* skip_blanks(const char* at) {
    while (*at == ' ') ++at;
    return at;
  }
  // A line ends at LF or at CR LF; a CR elsewhere is part of an item.
  static bool is_line_end(const char* at) { return *at == '\n' || (*at == '\r' && at[1] == '\n'); }
  static bool ends_item(const char* at) { return *at == ' ' || is_line_end(at); }
  void look_at(const char* at, const char* end) {
    item_ = at;
    at_ = end;
  }

  const char* const line_;
  const char* const block_end_;
  const char* at_;              // after the last item looked at
  const char* item_ = nullptr;  // the last item looked at
  const char* line_end_ = nullptr;   // the line's CR LF or LF
  const char* next_line_ = nullptr;  // after its LF
};

inline void NextFileLine::take(FileState& f, int status) const {
  // As next_line would: the line's columns, the rest blank up to what the line before filled.
  const std::size_t n = static_cast<std::size_t>(line_end_ - line_);
  char* const column = f.field_line.data();
  std::memcpy(column, line_, n);
  const std::size_t written = static_cast<std::size_t>(f.field_line_written);
  if (written > n) std::memset(column + n, ' ', written - n);
  f.field_line_written = static_cast<int>(n);
  f.field_line_used = static_cast<int>(at_ - line_);
  f.system_file.read_block_to(next_line_);
  f.field_new_line = false;
  field_reading::set_item(f, item_ - line_, at_ - item_);
  field_reading::accept(f, status);
}

inline bool read_field_real(FileContext& session, LinePolicy policy, float& value) {
  using namespace field_reading;
  FileState& f = session.files;
  if (policy != THIS_LINE || f.field_new_line || f.field_pending)
    return read_real_in_general(session, policy, value);
  if (!item_follows_in_line(f)) return no_more_items(f);
  // The item is found and, when it is a plain decimal, converted in one pass.
  const char* const at = next_item_start(f);
  // The line is blank after its last used column (and null after its 120 columns).
  const PlainDecimalScan scan = scan_plain_decimal_to_stop(at);
  const char* const end = item_end(f, scan.stop);
  set_item(f, at - f.field_line.data(), end - at);
  if (!scan.converted || scan.stop != end) return convert_current_real(session, value);
  value = scan.value;
  return accept(f, FIELD_REAL);
}

inline bool read_field_text(FileContext& session, LinePolicy policy) {
  using namespace field_reading;
  FileState& f = session.files;
  if (policy != THIS_LINE || f.field_new_line || f.field_pending)
    return read_text_in_general(session, policy);
  if (!item_follows_in_line(f)) return no_more_items(f);
  const char* const at = next_item_start(f);
  set_item(f, at - f.field_line.data(), item_end(f, at) - at);
  return accept(f, FIELD_TEXT);
}

}  // namespace korvan
