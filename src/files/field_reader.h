// The item scanner of the system description file and of the start-up and READ
// answers: blank-separated items of a 120-column line, taken one kind at a time where
// the caller's line policy allows; a refused item stays pending for the next call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_state.h"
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
bool read_field_real(FileContext& session, LinePolicy policy, float& value);
bool read_field_text(FileContext& session, LinePolicy policy);
std::string_view field_item_text(const FileState& files);

// Drops the rest of the current line, showing it on the console first when asked; the
// next item is then taken from a new line.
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

}  // namespace korvan
