// The item scanner of the system description file and of the start-up and READ
// answers: blank-separated items of a 120-column line, taken one kind at a time where
// the caller's line policy allows; a refused item stays pending for the next call.
#pragma once

#include <cstdint>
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
bool read_field(FileContext& session, int32_t& number, float& value, TokenClass request,
                std::string_view words, LinePolicy policy);

// The same reads one kind at a time, for the record readers. A TEXT item is not copied:
// field_item_text gives it as it stands in the line, until the next line is read.
bool read_field_keyword(FileContext& session, std::string_view words, int32_t& number,
                        LinePolicy policy);
bool read_field_integer(FileContext& session, LinePolicy policy, int32_t& number);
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
// and digits within -(largest + 1)..largest, 16 bits unless the capacities allow more
// (too_large tells a well-formed integer beyond that range);
// a real has an optional sign, digits with or without a point, and an optional exponent
// (E, D, or a sign alone before its digits); it must fit a 32-bit real.
bool convert_field_integer(std::string_view item, int32_t& number, bool& too_large,
                           long largest = LARGEST_SHORT_INTEGER);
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
