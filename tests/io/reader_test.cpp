// The console token reader: classification, conversion, acceptance and pending tokens.
#include <gtest/gtest.h>

#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::Harness;

// One token as typed, with the class, code and value expected for it. For a digitizer point the
// code takes the number before the comma and the value the number after it.
struct ClassCase {
  const char* token;
  int cls;
  int code;
  float value;
};

void PrintTo(const ClassCase& c, std::ostream* os) { *os << '"' << c.token << '"'; }

class ClassifyTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassifyTest, TokenClassCodeAndValue) {
  const ClassCase& c = GetParam();
  Harness h({c.token});
  Token t = h.session.term.read_token(ANY);
  ASSERT_TRUE(t.accepted);
  EXPECT_EQ(t.token_class, c.cls) << c.token;
  EXPECT_EQ(t.token_code, c.code) << c.token;
  if (c.cls == INTEGER || c.cls == REAL || c.cls == DIGITIZER_POINT) {
    EXPECT_FLOAT_EQ(t.token_value, c.value) << c.token;
  }
}

// Four characters decide a keyword, so NOVELTY counts as NOVE with code 8, while RUNS differs from
// RUN in its fourth column and is text. The code of a real is its value cut toward zero and held
// within 32767 either way: -7.9 gives -7 and 1E5 gives 32767. An exponent may start with its sign
// alone, so 12-3 is 0.012. A digitizer point needs four columns on each side of the comma, a sign
// included: -123,0042 passes and 123,4567 does not.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassifyTest,
    ::testing::Values(ClassCase{"nove", TEXT, 0, 0}, ClassCase{"NOVE", KEYWORD, 8, 0},
                      ClassCase{"NOVELTY", KEYWORD, 8, 0}, ClassCase{"NODES", KEYWORD, 1, 0},
                      ClassCase{"RE", TEXT, 0, 0}, ClassCase{"RUN", KEYWORD, 10, 0},
                      ClassCase{"RUNS", TEXT, 0, 0}, ClassCase{"CLAS", KEYWORD, 0, 0},
                      ClassCase{"PRESSURE", KEYWORD, 0, 0}, ClassCase{"-5", INTEGER, -5, -5},
                      ClassCase{"+.5", REAL, 0, 0.5f}, ClassCase{".", TEXT, 0, 0},
                      ClassCase{"-", TEXT, 0, 0}, ClassCase{"+", TEXT, 0, 0},
                      ClassCase{"5.", REAL, 5, 5}, ClassCase{"-.", TEXT, 0, 0},
                      ClassCase{"1A", TEXT, 0, 0}, ClassCase{"--5", TEXT, 0, 0},
                      ClassCase{"+A", TEXT, 0, 0}, ClassCase{"1E5", REAL, 32767, 1e5f},
                      ClassCase{"1.5E-3", REAL, 0, 1.5e-3f}, ClassCase{"2.5-3", REAL, 0, 2.5e-3f},
                      ClassCase{"12-3", REAL, 0, 12e-3f}, ClassCase{"15E2", REAL, 1500, 1500},
                      ClassCase{"-7.9", REAL, -7, -7.9f}, ClassCase{"1.5E+2", REAL, 150, 150},
                      ClassCase{"1234,5678", DIGITIZER_POINT, 1234, 5678},
                      ClassCase{"-123,0042", DIGITIZER_POINT, -123, 42},
                      ClassCase{"123,4567", TEXT, 0, 0}, ClassCase{"1234,567", TEXT, 0, 0},
                      ClassCase{"1234,56789", TEXT, 0, 0}, ClassCase{"12,34", TEXT, 0, 0},
                      // Conversions that fail, and numbers beyond 16 bits.
                      ClassCase{"1.5EE5", TEXT, 0, 0}, ClassCase{"1.5E", TEXT, 0, 0},
                      ClassCase{"12E", TEXT, 0, 0}, ClassCase{"1E99", TEXT, 0, 0},
                      ClassCase{"32767", INTEGER, 32767, 32767},
                      ClassCase{"-32768", INTEGER, -32768, -32768},
                      ClassCase{"40000", REAL, 32767, 40000},
                      ClassCase{"-99999.5", REAL, -32767, -99999.5f},
                      ClassCase{"123456789012345678901", TEXT, 0, 0}));

TEST(Reader, RealIsTheNearestSingleFloat) {
  // Just above the midpoint between 1 and the next single: a conversion through a double
  // lands on the midpoint and rounds down to 1.
  const struct {
    const char* token;
    float value;
  } cases[] = {{"1.000000059604644776", 1.00000012f}, {"0.1", 0.1f}, {"-2.5E-3", -0.0025f},
               {"3.4028234E38", 3.4028234e38f}};
  for (const auto& c : cases) {
    Harness h({c.token});
    Token t = h.session.term.read_token(REAL);
    ASSERT_TRUE(t.accepted) << c.token;
    // Exact equality matters here: EXPECT_FLOAT_EQ allows four units in the last place and would
    // let 1.0 pass for the first case.
    EXPECT_EQ(t.token_value, c.value) << c.token;
  }
}

// A program started for more than 400 nodes takes integers of up to nine digits, so that
// pipe numbers beyond 16 bits can be typed; a longer number is a real whose code is the
// largest integer of that sign.
TEST(Reader, AProgramForMoreNodesTakesNineDigitIntegers) {
  // The count of digits decides the class: 999999999 is still an integer, while 1000000000 has a
  // tenth digit and becomes a real whose code stops at 999999999. Single floats near 1E9 lie 64
  // apart, so the value of -999999999 is held as -1E9.
  const ClassCase cases[] = {{"40000", INTEGER, 40000, 40000},
                             {"-999999999", INTEGER, -999999999, -1e9f},
                             {"1000000000", REAL, 999999999, 1e9f},
                             {"-1E12", REAL, -999999999, -1e12f},
                             {"123456.7", REAL, 123456, 123456.7f}};
  for (const ClassCase& c : cases) {
    Harness h({c.token}, Capacities::of_size(5000));
    Token t = h.session.term.read_token(ANY);
    ASSERT_TRUE(t.accepted) << c.token;
    EXPECT_EQ(t.token_class, c.cls) << c.token;
    EXPECT_EQ(t.token_code, c.code) << c.token;
    EXPECT_FLOAT_EQ(t.token_value, c.value) << c.token;
  }
}

// The reader's accessors describe the token read last, so each is checked before the next read.
// The word and the text are padded or cut on the right, to 4 and 20 columns; the name field takes
// the first 8 characters and is padded on the left.
TEST(Reader, WordKeepsFourCharactersAndNameFields) {
  Harness h({"A12 ABCDEFGHIJKLMNOPQRSTUVWXYZ PUMPHOUSE"});
  Token t = h.session.term.read_token(ANY);
  EXPECT_EQ(t.token_class, TEXT);
  EXPECT_EQ(t.word, "A12 ");
  EXPECT_EQ(h.session.term.reader.token_name_field(), "     A12");
  EXPECT_EQ(h.session.term.reader.token_text(), "A12                 ");
  t = h.session.term.read_token(ANY);
  EXPECT_EQ(h.session.term.reader.token_text(), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(h.session.term.reader.token_name_field(), "ABCDEFGH");
  t = h.session.term.read_token(ANY);
  EXPECT_EQ(t.token_class, TEXT);
  EXPECT_EQ(t.word, "PUMP");
}

TEST(Reader, AcceptanceRules) {
  Harness h({"7 7.5 YES"});
  Token t = h.session.term.read_token(REAL);
  EXPECT_TRUE(t.accepted);
  EXPECT_EQ(t.token_class, INTEGER);
  EXPECT_EQ(t.token_code, 7);
  EXPECT_FLOAT_EQ(t.token_value, 7.0f);

  // A refusal gives class REFUSED and code 0 but does not use the token up, so the REAL request
  // that follows receives the same 7.5.
  t = h.session.term.read_token(INTEGER);
  EXPECT_FALSE(t.accepted);
  EXPECT_EQ(t.token_class, REFUSED);
  EXPECT_EQ(t.token_code, 0);
  EXPECT_TRUE(h.session.term.reader.token_pending());
  t = h.session.term.read_token(REAL);
  EXPECT_TRUE(t.accepted);
  EXPECT_FLOAT_EQ(t.token_value, 7.5f);

  t = h.session.term.read_token(WORD, "NO  ");
  EXPECT_FALSE(t.accepted);
  t = h.session.term.read_token(WORD, "YES ");
  EXPECT_TRUE(t.accepted);
  // Matched when pending: it keeps the class it was given first.
  EXPECT_EQ(t.token_class, KEYWORD);
  EXPECT_EQ(h.console.unread_lines(), 0u);
}

// A token that matches the wanted word on its first reading gets class WORD and code 0, not the
// KEYWORD that YES keeps after an earlier refusal. Four characters are compared, so ERRORS answers
// to ERRO.
TEST(Reader, WordRequestMatchingFreshTokenGivesClassWord) {
  Harness h({"YES ERRORS"});
  Token t = h.session.term.read_token(WORD, "YES");
  EXPECT_TRUE(t.accepted);
  EXPECT_EQ(t.token_class, WORD);
  EXPECT_EQ(t.token_code, 0);
  EXPECT_TRUE(t.is("YES"));
  t = h.session.term.read_token(WORD, "ERRO");
  EXPECT_EQ(t.token_class, WORD);
}

// Three lines make three prompts: A1 comes from the rest of the first line without one, and the
// blank line yields no token, so the read that returns B2 prompts twice.
TEST(Reader, PromptOnlyWhenANewLineIsNeeded) {
  Harness h({"NODE A1", "   ", "B2"});
  EXPECT_EQ(h.session.term.read_token(KEYWORD).token_code, 1);
  h.session.term.read_token(ANY);
  EXPECT_EQ(h.session.term.reader.token_name_field(), "      A1");
  h.session.term.read_token(ANY);  // the blank line prompts again
  EXPECT_EQ(h.session.term.reader.token_name_field(), "      B2");
  const auto& tr = h.console.transcript();
  ASSERT_EQ(tr.size(), 3u);
  for (std::size_t i = 0; i < tr.size(); ++i) {
    EXPECT_TRUE(h.console.is_prompt(i));
    EXPECT_EQ(tr[i], " I>");
  }
}

// X cannot satisfy INTEGER and hides the 5 behind it. Discarding drops the token and the rest of
// its line together, so the next integer is 6 and not 5.
TEST(Reader, PendingTokenBlocksUntilDiscarded) {
  Harness h({"X 5", "6"});
  EXPECT_FALSE(h.session.term.read_token(INTEGER).accepted);
  EXPECT_FALSE(h.session.term.read_token(INTEGER).accepted);  // X still blocks 5
  h.session.term.discard_line();
  Token t = h.session.term.read_token(INTEGER);
  EXPECT_TRUE(t.accepted);
  EXPECT_EQ(t.token_code, 6);
}

// After 118 blanks, A and B stand in columns 119 and 120 and are kept. CDEF is dropped and does
// not come back as a token of its own, as the read of NEXT shows.
TEST(Reader, LineIsCutAtColumn120) {
  std::string line(118, ' ');
  line += "ABCDEF";
  Harness h({line, "NEXT"});
  Token t = h.session.term.read_token(ANY);
  EXPECT_EQ(t.word, "AB  ");
  EXPECT_EQ(h.session.term.reader.token_text().substr(0, 3), "AB ");
  t = h.session.term.read_token(ANY);
  EXPECT_EQ(t.word, "NEXT");
}

// The console holds no lines, so the read meets the end of input at once. The same read ends the
// run as fatal, or as normal once a main command is awaited.
TEST(Reader, EndOfInputStopsTheProgram) {
  Harness h;
  EXPECT_EQ(h.run([](Session& s) { s.term.read_token(ANY); }), EXIT_FATAL);
  h.session.term.awaiting_main_command = true;
  EXPECT_EQ(h.run([](Session& s) { s.term.read_token(ANY); }), EXIT_NORMAL);
}

TEST(Reader, KeywordTable) {
  // PRES is looked up as 6 yet also read back at 18, so keyword_slot and keyword_word do not undo
  // each other for every word.
  EXPECT_EQ(keyword_slot("PRES"), 6);
  EXPECT_EQ(keyword_word(18), "PRES");
  EXPECT_EQ(keyword_slot("TO"), 10);
  EXPECT_EQ(keyword_code(41), 22);
  EXPECT_EQ(keyword_slot("    "), 42);
  int main_commands = 0;
  for (int slot = 1; slot <= KEYWORD_SLOTS; ++slot)
    if (keyword_code(slot) != 0) ++main_commands;
  EXPECT_EQ(main_commands, 22);
}

}  // namespace
}  // namespace korvan
