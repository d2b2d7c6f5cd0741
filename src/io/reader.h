// The console token reader: one 120-column line at a time, blank-separated tokens,
// each classified against the keyword table. A refused token stays pending for the next
// call, so dialogues can look ahead and hand a token back to the main command loop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Slots the dialogues refer to.
enum KeywordSlot : int {
  KW_CANC = 1, KW_ERRO = 2, KW_NODE = 3, KW_CLAS = 4, KW_ELEV = 5, KW_PRES = 6,
  KW_DEMA = 7, KW_PIPE = 8, KW_FROM = 9, KW_TO = 10, KW_PSEU = 11, KW_DIAM = 12,
  KW_RC = 13, KW_LENG = 14, KW_COOR = 15, KW_RESE = 16, KW_PRV = 17, KW_PRES2 = 18,
  KW_K = 19, KW_BOOS = 20, KW_CHEC = 21, KW_VERB = 22, KW_NOVE = 23, KW_STOR = 24,
  KW_RUN = 25, KW_SCAL = 26, KW_REVI = 27, KW_DELE = 28, KW_HALT = 29, KW_BATC = 30,
  KW_LIST = 31, KW_TITL = 32, KW_DONE = 33, KW_HELP = 34, KW_YES = 35, KW_NO = 36,
  KW_EPSI = 37, KW_PERC = 38, KW_MULT = 39, KW_DRAW = 40, KW_READ = 41
};

struct Token {
  bool accepted = false;
  int token_class = REFUSED;
  int16_t token_code = 0;
  // The number (INTEGER, REAL), or the y value of a digitizer point.
  float token_value = 0.0f;
  // The token's first four characters, blank-padded, for KEYWORD, TEXT and WORD.
  std::string word = "    ";

  // True when the token is a word class and its four characters equal `four`
  // (blank-padded), e.g. is("CANC"), is("YES").
  bool is(std::string_view four) const;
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
  Token read(LineSource& source, int expected, std::string_view expected_word = "");

  const std::string& input_line() const { return input_line_; }
  int scan_position() const { return scan_position_; }
  bool token_pending() const { return token_pending_; }
  // The current token, left-justified in 20 columns.
  const std::string& token_text() const { return token_text_; }
  // The current token's first eight characters right-justified (the node-name form).
  const std::string& token_name_field() const { return token_name_field_; }

 private:
  void new_line(LineSource& source);
  void classify(int expected, std::string_view expected_word);

  std::string input_line_ = std::string(LINE_LENGTH, ' ');
  int scan_position_ = LINE_LENGTH;  // nothing read yet: the first call reads a line
  bool token_pending_ = false;
  bool new_line_requested_ = true;
  std::string token_text_ = std::string(20, ' ');
  std::string token_name_field_ = std::string(8, ' ');
  std::string token_raw_;            // the whole token as typed
  int current_class_ = REFUSED;
  int16_t current_code_ = 0;
  float current_value_ = 0.0f;
  std::string current_word_ = "    ";
};

// Conversions used by the reader, exposed for the tests: the class of a token as step 5
// sees it (WORD matching aside) and the numeric conversion of step 6.
int classify_token(std::string_view token);

}  // namespace korvan
