// The console token reader and its keyword table.
#include "io/reader.h"

#include "base/text.h"
#include "io/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace korvan {

namespace {

// A slot's place in the table is counted from 1, so that 0 can mean "no such word". Many words
// carry code 0 as well, so a code of 0 does not tell a listed word from an unlisted one; the slot
// does.
struct Keyword {
  const char* word;
  int code;
};

// Words shorter than four characters are padded with blanks because the lookup compares exactly
// four characters. PRES stands in slots 6 and 18, and a lookup yields 6.
constexpr std::array<Keyword, KEYWORD_SLOTS> KEYWORDS = {{
    {"CANC", 0},  {"ERRO", 0},  {"NODE", 1},  {"CLAS", 0},  {"ELEV", 0},  {"PRES", 0},
    {"DEMA", 0},  {"PIPE", 2},  {"FROM", 0},  {"TO  ", 0},  {"PSEU", 0},  {"DIAM", 0},
    {"RC  ", 0},  {"LENG", 0},  {"COOR", 0},  {"RESE", 3},  {"PRV ", 4},  {"PRES", 0},
    {"K   ", 0},  {"BOOS", 5},  {"CHEC", 6},  {"VERB", 7},  {"NOVE", 8},  {"STOR", 9},
    {"RUN ", 10}, {"SCAL", 11}, {"REVI", 12}, {"DELE", 13}, {"HALT", 14}, {"BATC", 15},
    {"LIST", 16}, {"TITL", 17}, {"DONE", 0},  {"HELP", 18}, {"YES ", 0},  {"NO  ", 0},
    {"EPSI", 19}, {"PERC", 20}, {"MULT", 21}, {"DRAW", 0},  {"READ", 22}, {"    ", 0},
    {"    ", 0},  {"    ", 0},  {"    ", 0},
}};

bool is_numeric_start(char c) { return is_digit(c) || is_sign(c) || c == '.'; }

// Text shorter than four characters is filled out and longer text is cut: "NO" gives "NO  " and
// "PIPELINE" gives "PIPE".
std::string first_four(std::string_view text) {
  std::string four(text.substr(0, 4));
  four.resize(4, ' ');
  return four;
}

std::string pad4(std::string_view word) { return first_four(word); }

// Longest token that is converted as a number; a longer one is text.
constexpr std::size_t NUMBER_COLUMNS = 20;

}  // namespace

std::string_view keyword_word(int slot) {
  // Slot 0, which a failed keyword_slot returns, is answered with blanks here, and keyword_code
  // answers it with 0, so the lookups can be chained without a test between them.
  if (slot < 1 || slot > KEYWORD_SLOTS) return "    ";
  return KEYWORDS[slot - 1].word;
}

int keyword_code(int slot) {
  if (slot < 1 || slot > KEYWORD_SLOTS) return 0;
  return KEYWORDS[slot - 1].code;
}

// Only the first four characters count and case matters: "NODES" finds NODE in slot 3, while
// "node" finds nothing.
int keyword_slot(std::string_view four) {
  std::string key = first_four(four);
  for (int slot = 1; slot <= KEYWORD_SLOTS; ++slot)
    if (key == KEYWORDS[slot - 1].word) return slot;
  return 0;
}

bool Token::is(std::string_view four) const {
  if (token_class != KEYWORD && token_class != TEXT && token_class != WORD) return false;
  if (word == pad4(four)) return true;
  if (origin != nullptr) origin->note_compared(serial, four);
  return false;
}

namespace {

// True when the text holds a lower-case letter and its first four characters, in upper
// case and blank-padded, equal `wanted`.
bool equals_in_upper_case(std::string_view text, std::string_view wanted) {
  bool lower = false;
  // Letters after the fourth are not examined: "Node" becomes NODE with the flag set, but "NODEs"
  // leaves it unset.
  std::string four = first_four(text);
  for (char& c : four) {
    if (c >= 'a' && c <= 'z') {
      lower = true;
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return lower && four == wanted;
}

}  // namespace

void Reader::note_compared(std::uint32_t serial, std::string_view four) {
  // A dialogue may still hold an older Token after another was scanned; the serial number keeps a
  // comparison on it from raising the hint for the current one.
  if (serial == serial_ && equals_in_upper_case(token_raw_, pad4(four))) case_hint_due_ = true;
}

// One pass from left to right, with i on the first character not yet accounted for. "12" is
// INTEGER, "-.5" and "1E5" are REAL, and "12AB" is TEXT.
TokenClass classify_token(std::string_view t) {
  const std::size_t n = t.size();
  if (n == 0) return TEXT;
  if (!is_numeric_start(t[0])) return keyword_slot(t) != 0 ? KEYWORD : TEXT;
  // A lone sign or point is text. This test also ensures that a character follows the sign when
  // t[1] is read below.
  if (n == 1 && !is_digit(t[0])) return TEXT;
  std::size_t i = 0;
  if (is_sign(t[0])) {
    i = 1;
    if (!(is_digit(t[i]) || t[i] == '.')) return TEXT;
  }
  bool digit_before_point = false;
  // Takes an exponent led by E or by a bare sign, so "1E-3" and "1-3" both pass. No digit is
  // demanded after it: "5E" is REAL here, and the conversion in classify may still turn it into
  // TEXT.
  auto exponent_part = [&](std::size_t at) {
    char c = t[at];
    if (c != 'E' && !is_sign(c)) return TEXT;
    ++at;
    if (c == 'E' && at < n && is_sign(t[at])) ++at;
    for (; at < n; ++at)
      if (!is_digit(t[at])) return TEXT;
    return REAL;
  };
  if (is_digit(t[i])) {
    digit_before_point = true;
    while (i < n && is_digit(t[i])) ++i;
    if (i == n) return INTEGER;
    // The layout is fixed, as in "1234,5678", because classify cuts the two numbers out by
    // position. A comma at any other place falls through to exponent_part, which answers TEXT.
    if (t[i] == ',' && i == 4) {
      if (n != 9) return TEXT;
      for (std::size_t k = 5; k < 9; ++k)
        if (!is_digit(t[k])) return TEXT;
      return DIGITIZER_POINT;
    }
    if (t[i] != '.') return exponent_part(i);
  }
  // t[i] is the decimal point.
  ++i;
  if (i == n) return digit_before_point ? REAL : TEXT;
  while (i < n && (is_digit(t[i]) || t[i] == 'E')) ++i;
  if (i == n) return REAL;
  // Reached when the loop stops at something other than a digit or E: in "1.5E-3" it stops at the
  // minus sign, which is then read as the start of the exponent.
  return exponent_part(i);
}

void Reader::new_line(LineSource& source) {
  // Fetched before any member changes: if the source throws at the end of the input, the reader's
  // state is intact and the next read asks for a line again.
  std::string line = source.next_line_after_prompt();
  // A tab separates items as a blank does.
  std::replace(line.begin(), line.end(), '\t', ' ');
  if (line.size() > LINE_LENGTH) {
    typed_line_ = line;
    line.resize(LINE_LENGTH);
  } else {
    typed_line_.clear();
  }
  // The line has exactly 120 columns from here on, which the scan and its end-of-line test rely
  // on.
  line.resize(LINE_LENGTH, ' ');
  input_line_ = line;
  token_pending_ = false;
  new_line_requested_ = false;
  scan_position_ = 0;
}

std::string Reader::token_whole() const {
  const std::size_t stop = token_start_ + token_raw_.size();
  // Only a token that touches column 120 of a line that was cut can continue. One starting at
  // index 110 of a 130-character line without further blanks has 10 characters here and 20 in the
  // typed line.
  if (stop < LINE_LENGTH || typed_line_.size() <= LINE_LENGTH) return token_raw_;
  const std::size_t end = typed_line_.find(' ', token_start_);
  return typed_line_.substr(token_start_, end == std::string::npos ? std::string::npos : end - token_start_);
}

Token Reader::read(LineSource& source, TokenClass expected, std::string_view expected_word) {
  if (expected == DISCARD_LINE) {
    // No line is read now; the next request prompts for one, and new_line then drops any pending
    // token.
    new_line_requested_ = true;
    return Token{};
  }
  const std::string wanted = pad4(expected_word);
  if (new_line_requested_) {
    new_line(source);
    scan_next(source, expected, wanted);
  } else if (!token_pending_) {
    scan_next(source, expected, wanted);
  }
  // A pending token is offered again as it was classified.
  const bool accepted = current_class_ == expected || expected == ANY ||
                        (expected == REAL && current_class_ == INTEGER) ||
                        (expected == WORD && current_word_ == wanted);
  if (!accepted) {
    token_pending_ = true;
    if (expected == WORD && equals_in_upper_case(token_raw_, wanted)) case_hint_due_ = true;
    return Token{};
  }
  token_pending_ = false;
  // Taken as what was asked for: whatever it was compared with before does not count.
  case_hint_due_ = false;
  Token result;
  result.origin = this;
  result.serial = serial_;
  result.accepted = true;
  result.token_class = current_class_;
  result.token_code = current_code_;
  result.token_value = current_value_;
  result.word = current_word_;
  return result;
}

void Reader::scan_next(LineSource& source, TokenClass expected, std::string_view wanted) {
  for (;;) {
    // The position is 120 at the start and after a token that ends in the last column. Blank lines
    // also lead back here, so prompting goes on until a token is found.
    if (scan_position_ > LINE_LENGTH - 1) {
      new_line(source);
      continue;
    }
    std::size_t start = input_line_.find_first_not_of(' ', scan_position_);
    if (start == std::string::npos) {
      new_line(source);
      continue;
    }
    std::size_t stop = input_line_.find(' ', start);
    if (stop == std::string::npos) stop = LINE_LENGTH;
    token_raw_ = input_line_.substr(start, stop - start);
    token_start_ = start;
    ++serial_;
    case_hint_due_ = false;
    scan_position_ = static_cast<int>(stop);
    break;
  }
  token_name_field_ = name_field(token_raw_);
  token_text_ = token_raw_.substr(0, 20);
  token_text_.resize(20, ' ');
  classify(expected, wanted);
}

void Reader::classify(TokenClass expected, std::string_view wanted) {
  current_code_ = 0;
  current_value_ = 0.0f;
  current_word_ = first_four(token_raw_);
  TokenClass cls = classify_token(token_raw_);
  if (cls == INTEGER || cls == REAL) {
    if (token_raw_.size() > NUMBER_COLUMNS) cls = TEXT;
  }
  switch (cls) {
    case KEYWORD:
    case TEXT:
      // The requested word wins over the keyword table, and the code then stays 0: NODE scanned
      // for a WORD request does not carry its code 1.
      if (!is_numeric_start(token_raw_[0]) && expected == WORD && current_word_ == wanted) {
        cls = WORD;
      } else if (cls == KEYWORD) {
        current_code_ = static_cast<int32_t>(keyword_code(keyword_slot(token_raw_)));
      }
      break;
    case INTEGER: {
      const IntegerText n = convert_integer(token_raw_, largest_integer_);
      if (n.in_range) {
        current_code_ = n.value;
        // Both forms are filled in because read also accepts an INTEGER where a REAL is expected.
        current_value_ = static_cast<float>(n.value);
        break;
      }
      // Too large for an integer: the number is kept as a real.
      float f = 0.0f;
      if (convert_real32(token_raw_, CONSOLE_REAL_SYNTAX, f)) {
        cls = REAL;
        current_value_ = f;
        // With the limit at 32767, "40000" becomes a REAL of value 40000 with code 32767, and
        // "-40000" gets code -32767.
        current_code_ = static_cast<int32_t>(f > 0 ? largest_integer_ : -largest_integer_);
      } else {
        cls = TEXT;
      }
      break;
    }
    case REAL: {
      float f = 0.0f;
      if (convert_real32(token_raw_, CONSOLE_REAL_SYNTAX, f)) {
        current_value_ = f;
        const double largest = static_cast<double>(largest_integer_);
        // The fraction is dropped toward zero, so "-2.7" gives code -2. The limits are applied
        // while the number is still a double, since casting one that does not fit the integer type
        // is undefined.
        double truncated = std::trunc(static_cast<double>(f));
        if (truncated > largest) truncated = largest;
        if (truncated < -largest) truncated = -largest;
        current_code_ = static_cast<int32_t>(truncated);
      } else {
        cls = TEXT;
      }
      break;
    }
    case DIGITIZER_POINT: {
      current_code_ = convert_integer16(std::string_view(token_raw_).substr(0, 4)).value;
      current_value_ = static_cast<float>(std::atoi(token_raw_.substr(5, 4).c_str()));
      break;
    }
    default:
      break;
  }
  if (cls != KEYWORD && cls != TEXT && cls != WORD) current_word_ = first_four(token_raw_);
  current_class_ = cls;
}

}  // namespace korvan
