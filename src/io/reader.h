// The console token reader: one 120-column line at a time, blank-separated tokens,
// each classified against the keyword table. A refused token stays pending for the next
// call, so dialogues can look ahead and hand a token back to the main command loop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/number_text.h"

namespace korvan {

class Output;

enum TokenClass : int {
  REFUSED = 0,
  KEYWORD = 1,
  INTEGER = 2,
  REAL = 3,
  DIGITIZER_POINT = 4,
  TEXT = 5,
  ANY = 6,
  DISCARD_LINE = 7,
  WORD = 8
};

constexpr int LINE_LENGTH = 120;
constexpr int KEYWORD_SLOTS = 45;

// The keyword table: word of slot 1..45 (four characters) and its code.
std::string_view keyword_word(int slot);
int keyword_code(int slot);
// First slot whose word equals the four characters, 0 when none.
int keyword_slot(std::string_view four);

class Reader;

struct Token {
  bool accepted = false;
  TokenClass token_class = REFUSED;
  int32_t token_code = 0;
  // The number (INTEGER, REAL), or the y value of a digitizer point.
  float token_value = 0.0f;
  // The token's first four characters, blank-padded, for KEYWORD, TEXT and WORD.
  std::string word = "    ";

  // True when the token is a word class and its four characters equal `four`
  // (blank-padded), e.g. is("CANC"), is("YES"). A token typed in lower case that would
  // equal `four` in upper case is told to the reader that gave it (see case_hint_due).
  bool is(std::string_view four) const;

  // The reader that gave the token and the number of the token it scanned, for is().
  Reader* origin = nullptr;
  std::uint32_t serial = 0;
};

// Where typed lines come from; supplied by the session so the reader can end the
// program when the input is closed.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // Writes " I>" and returns the next typed line (never returns at end of input).
  virtual std::string next_line_after_prompt() = 0;
};

class Reader {
 public:
  Token read(LineSource& source, TokenClass expected, std::string_view expected_word = "");

  bool token_pending() const { return token_pending_; }
  // The current token, left-justified in 20 columns.
  const std::string& token_text() const { return token_text_; }
  // The current token whole, as typed (a file name is used whole, however long): a
  // token that runs to the line's 120th column goes on to the next blank of the line as
  // typed, beyond the columns the other answers are read from.
  std::string token_whole() const;
  // The current token's first eight characters right-justified (the node-name form).
  const std::string& token_name_field() const { return token_name_field_; }

  // Whether the current token, typed with lower-case letters, was asked for a word it
  // equals in upper case (by a WORD request or by Token::is) and was not then taken as
  // something else: the dialogue would have taken it in upper case, so the user is told.
  bool case_hint_due() const { return case_hint_due_; }
  // Makes the hint due for the current token (the main loop, for a main command typed
  // in lower case), or clears it once it has been given.
  void set_case_hint(bool due) { case_hint_due_ = due; }
  // The current token with serial number `serial` was compared with `four`.
  void note_compared(std::uint32_t serial, std::string_view four);

  // The largest integer taken as INTEGER (a larger one is a REAL, its code this value):
  // 32767 unless the program's tables can hold larger numbers (Capacities).
  void set_largest_integer(long largest) { largest_integer_ = largest; }

 private:
  void new_line(LineSource& source);
  // Takes the next token of the line (reading new lines while the line has none) and
  // classifies it.
  void scan_next(LineSource& source, TokenClass expected, std::string_view wanted);
  void classify(TokenClass expected, std::string_view expected_word);

  std::string input_line_ = std::string(LINE_LENGTH, ' ');
  int scan_position_ = LINE_LENGTH;  // nothing read yet: the first call reads a line
  bool token_pending_ = false;
  bool new_line_requested_ = true;
  std::string token_text_ = std::string(20, ' ');
  std::string token_name_field_ = std::string(8, ' ');
  std::string token_raw_;            // the token within the line's 120 columns
  std::size_t token_start_ = 0;      // its first column, 0-based
  std::string typed_line_;           // the line as typed, tabs made blanks, before the cut
  TokenClass current_class_ = REFUSED;
  int32_t current_code_ = 0;
  long largest_integer_ = LARGEST_SHORT_INTEGER;
  float current_value_ = 0.0f;
  std::string current_word_ = "    ";
  std::uint32_t serial_ = 0;  // counts the tokens scanned
  bool case_hint_due_ = false;
};

// The class of a token as the reader first sees it, before a WORD request is matched
// and before its number is converted; exposed for the tests.
TokenClass classify_token(std::string_view token);

}  // namespace korvan
