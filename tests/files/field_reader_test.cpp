// The field reader: line policies, pending items, the column-100 rule, conversions and
// the end of the file.
#include "files/field_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "io/reader.h"
#include "files/file_fixture.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::Harness;

// A test's reads share number and value, so a test can set one beforehand and see whether a
// refused read left it alone. GoogleTest builds a new fixture for each test, which starts both at
// zero again.
class FieldReaderTest : public testing::WorkFolder {
 protected:
  // Makes the file of these lines the source of h's field reader.
  void source(Harness& h, const std::vector<std::string>& lines) {
    // The file must exist before it is opened, and it is open before it becomes the source. Each
    // call writes f.dat anew.
    write_lines("f.dat", lines);
    ASSERT_TRUE(h.session.files.system_file.open("f.dat"));
    use_field_source(h.session.files, FILE_SOURCE);
  }
  // Reads one item with an empty keyword list, so it serves the requests other than KEYWORD. The
  // outcome is in the return value and in field_status, and a converted number goes to number or
  // value.
  bool field(Harness& h, TokenClass request, LinePolicy policy) {
    return read_field(h.session, number, value, request, "", policy);
  }
  // Gives field_text without its blank padding. For a text of blanks only, find_last_not_of gives
  // npos, which plus 1 is 0, so the result is empty.
  static std::string text(Harness& h) {
    std::string t = h.session.files.field_text;
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
  int32_t number = 0;
  float value = 0.0f;
};

TEST_F(FieldReaderTest, LineStartTakesNextLineOrRefusesALeftOverItem) {
  Harness h;
  source(h, {"A B", "C", "D"});
  ASSERT_TRUE(field(h, TEXT, LINE_START));
  EXPECT_EQ(text(h), "A");
  // B is still on the line: a new line is refused and B stays pending.
  EXPECT_FALSE(field(h, TEXT, LINE_START));
  EXPECT_EQ(h.session.files.field_status, FIELD_NONE);
  // A second try is refused as the first was, and neither consumes B, which the THIS_LINE read
  // below still finds.
  EXPECT_FALSE(field(h, TEXT, LINE_START));
  ASSERT_TRUE(field(h, TEXT, THIS_LINE));
  EXPECT_EQ(text(h), "B");
  ASSERT_TRUE(field(h, TEXT, LINE_START));
  EXPECT_EQ(text(h), "C");
  // FRESH_LINE drops the rest of the line; ANY_LINE goes on over line ends.
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  EXPECT_EQ(text(h), "D");
}

TEST_F(FieldReaderTest, ThisLineAtTheEndOfALineReadsNothing) {
  Harness h;
  source(h, {"A", "B C"});
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  EXPECT_FALSE(field(h, TEXT, THIS_LINE));
  EXPECT_EQ(h.session.files.field_status, FIELD_NONE);
  // ANY accepts the absence of an item: the read succeeds at the end of the line, and only
  // field_status tells that nothing was there.
  EXPECT_TRUE(field(h, ANY, THIS_LINE));
  EXPECT_EQ(h.session.files.field_status, FIELD_NONE);
  ASSERT_TRUE(field(h, TEXT, FRESH_LINE));
  EXPECT_EQ(text(h), "B");
  EXPECT_FALSE(field(h, TEXT, FRESH_LINE));  // C is dropped with its line
  EXPECT_EQ(h.session.files.field_status, FIELD_END_OF_FILE);
}

TEST_F(FieldReaderTest, EndOfFileIsReportedAgainAndAgain) {
  Harness h;
  // The second line has no item, so a read that may go on to another line passes over it and meets
  // the end of the file.
  source(h, {"A", "   "});
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  for (LinePolicy policy : {ANY_LINE, LINE_START, FRESH_LINE, ANY_LINE}) {
    EXPECT_FALSE(field(h, REAL, policy));
    EXPECT_EQ(h.session.files.field_status, FIELD_END_OF_FILE);
  }
  // THIS_LINE does not ask for another line, so even after the end of the file it reports that
  // there is no item, not the end.
  EXPECT_FALSE(field(h, TEXT, THIS_LINE));
  EXPECT_EQ(h.session.files.field_status, FIELD_NONE);
}

TEST_F(FieldReaderTest, AnItemEndingInColumn100OrLaterEndsTheLine) {
  Harness h;
  std::string line(98, ' ');
  line += "X Y";  // X in column 99, Y in 101
  std::string late(99, ' ');
  late += "XY Z";  // XY ends in column 101
  source(h, {line, late, "NEXT"});
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  // X ends in column 99, so the line goes on and Y can still be read. Y ends in column 101 and
  // closes the line, which makes the next ANY_LINE read go to the second line.
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  EXPECT_EQ(text(h), "Y");
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  EXPECT_EQ(text(h), "XY");
  // XY starts in column 100 and ends in 101, so Z behind it is never seen and the line counts as
  // used up.
  EXPECT_FALSE(field(h, TEXT, THIS_LINE));
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  EXPECT_EQ(text(h), "NEXT");
}

TEST_F(FieldReaderTest, ARefusedItemStaysPendingAndKeepsTheEntryValue) {
  Harness h;
  source(h, {"12.50 PIPE"});
  number = 77;
  // The decimal point makes 12.50 no integer. The read leaves number at 77 and the item on the
  // line, where the REAL read then takes it.
  EXPECT_FALSE(field(h, INTEGER, ANY_LINE));
  EXPECT_EQ(number, 77);
  EXPECT_EQ(h.session.files.field_status, FIELD_REFUSED);
  ASSERT_TRUE(field(h, REAL, THIS_LINE));
  EXPECT_FLOAT_EQ(value, 12.5f);
  int32_t k = 3;
  float unused = 0;
  // The list holds its keywords in groups of four columns, short ones filled with blanks: RESE,
  // PRV with a blank, PIPE. PIPE is the third group, hence 3.
  ASSERT_TRUE(read_field(h.session, k, unused, KEYWORD, "RESEPRV PIPE", THIS_LINE));
  EXPECT_EQ(k, 3);
}

TEST_F(FieldReaderTest, TextGivesTwentyColumnsAndTheRightJustifiedName) {
  Harness h;
  source(h, {"ABCDEFGHIJ AB " + std::string(30, 'Q')});
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  // The name is the first 8 columns of the item. A shorter item is moved to the right, so AB gets
  // six blanks in front, while field_text stays left-justified and padded to 20.
  EXPECT_EQ(h.session.files.field_name, "ABCDEFGH");
  EXPECT_EQ(h.session.files.field_text, "ABCDEFGHIJ          ");
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  EXPECT_EQ(h.session.files.field_name, "      AB");
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  EXPECT_EQ(h.session.files.field_text, std::string(20, 'Q'));
  // The length counts the whole item, although field_text keeps only 20 of its 30 characters.
  EXPECT_EQ(h.session.files.field_length, 30);
}

TEST_F(FieldReaderTest, KeyboardLinesComeFromTheConsole) {
  // The empty first line has no item and is passed over. REST is lost when the second FRESH_LINE
  // read takes a new line.
  Harness h({"", "  NAME.DAT REST", "NEXT"});
  use_field_source(h.session.files, KEYBOARD_SOURCE);
  ASSERT_TRUE(field(h, TEXT, FRESH_LINE));
  EXPECT_EQ(text(h), "NAME.DAT");
  ASSERT_TRUE(field(h, TEXT, FRESH_LINE));
  EXPECT_EQ(text(h), "NEXT");
}

TEST_F(FieldReaderTest, DiscardShowsTheLineOnTheConsole) {
  Harness h;
  source(h, {"BAD LINE", "GOOD"});
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  // Empties the records, so that those taken after the discard hold the echo alone.
  h.take_records();
  discard_field_line(h.session, LineEcho::SHOWN);
  auto records = h.take_records();
  ASSERT_EQ(records.size(), 1u);
  // The record is a leading blank and the first 75 columns of the line: 8 for BAD LINE and 67 of
  // padding. The whole line is shown, including the BAD that was already read.
  EXPECT_EQ(records[0], " BAD LINE" + std::string(67, ' '));
  // LINE was still unread, and discarding the line took it away too.
  EXPECT_FALSE(field(h, TEXT, THIS_LINE));
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  EXPECT_EQ(text(h), "GOOD");
}

TEST_F(FieldReaderTest, TooLargeIntegerIsToldOnlyInsideARecord) {
  Harness h;
  source(h, {"40000 A 99999", "32767"});
  // An integer out of range at the start of a line is refused without a message, and 40000 stays
  // pending, to be read as text next. The same kind of item read with THIS_LINE, 99999 below,
  // brings the message.
  EXPECT_FALSE(field(h, INTEGER, LINE_START));
  EXPECT_TRUE(h.take_records().empty());
  ASSERT_TRUE(field(h, TEXT, THIS_LINE));
  ASSERT_TRUE(field(h, TEXT, THIS_LINE));
  EXPECT_FALSE(field(h, INTEGER, THIS_LINE));
  EXPECT_EQ(h.take_records(),
            std::vector<std::string>{" KORVAN SEEKING AN INTEGER.  MUST BE LESS THAN 32000."});
  // The refused 99999 is still pending and would be met again by the next read, so its line is
  // dropped first.
  discard_field_line(h.session, LineEcho::NONE);
  // 32767 is the largest integer taken at this capacity.
  ASSERT_TRUE(field(h, INTEGER, ANY_LINE));
  EXPECT_EQ(number, 32767);
}

// A program started for more than 400 nodes takes integers of nine digits, pipe numbers
// beyond 16 bits among them, and tells the range it takes of a longer one.
TEST_F(FieldReaderTest, AProgramForMoreNodesTakesNineDigitIntegers) {
  Harness h({}, Capacities::of_size(5000));
  // The sign does not count as a digit: -999999999 has nine and is taken, 1000000000 has ten and
  // is refused.
  source(h, {"40000 -999999999 1000000000", "123456789"});
  ASSERT_TRUE(field(h, INTEGER, LINE_START));
  EXPECT_EQ(number, 40000);
  ASSERT_TRUE(field(h, INTEGER, THIS_LINE));
  EXPECT_EQ(number, -999999999);
  h.take_records();
  EXPECT_FALSE(field(h, INTEGER, THIS_LINE));
  EXPECT_EQ(h.take_records(),
            std::vector<std::string>{" KORVAN SEEKING AN INTEGER.  MUST BE LESS THAN 1000000000."});
  discard_field_line(h.session, LineEcho::NONE);
  ASSERT_TRUE(field(h, INTEGER, ANY_LINE));
  EXPECT_EQ(number, 123456789);
}

TEST_F(FieldReaderTest, CrLfLineEndsTabsAndVeryLongLines) {
  Harness h;
  std::string long_line = "A\tB" + std::string(200000, 'Z');
  // Written as bytes to mix the line ends: the first line ends in CR LF, the second in LF and the
  // last has none.
  write_bytes("f.dat", "X 1\r\n" + long_line + "\nLAST");
  ASSERT_TRUE(h.session.files.system_file.open("f.dat"));
  use_field_source(h.session.files, FILE_SOURCE);
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  // The carriage return is not part of the item, or 1 would not convert to an integer.
  ASSERT_TRUE(field(h, INTEGER, THIS_LINE));
  EXPECT_EQ(number, 1);
  ASSERT_TRUE(field(h, TEXT, LINE_START));
  EXPECT_EQ(text(h), "A");
  ASSERT_TRUE(field(h, TEXT, THIS_LINE));
  // The tab is a separator in column 2, so the item starts in column 3. A line is kept to 120
  // columns, which leaves 120 - 2 = 118 characters of it; the other characters up to the line end
  // are dropped, and the next read finds LAST.
  EXPECT_EQ(h.session.files.field_length, 118);
  ASSERT_TRUE(field(h, TEXT, LINE_START));
  EXPECT_EQ(text(h), "LAST");
  EXPECT_FALSE(field(h, TEXT, LINE_START));
  EXPECT_EQ(h.session.files.field_status, FIELD_END_OF_FILE);
}

// Each line is kept blank-padded, whatever the longer line before it left in the columns
// and whatever line end it had.
TEST_F(FieldReaderTest, ALineKeepsNothingOfTheLongerLineBefore) {
  Harness h;
  const std::string long_line = "L" + std::string(130, 'Q');
  write_bytes("f.dat", "ABCDEFGHIJ KLMNOP\r\nA\r\n" + long_line + "\nB\tC\nD\r\n");
  ASSERT_TRUE(h.session.files.system_file.open("f.dat"));
  use_field_source(h.session.files, FILE_SOURCE);
  // Short lines follow longer ones, so leftovers would show. The expected text is the first 75
  // columns, in which a tab has become a blank.
  for (std::string expected : std::vector<std::string>{"ABCDEFGHIJ KLMNOP", "A", long_line.substr(0, 75), "B C", "D"}) {
    ASSERT_TRUE(field(h, TEXT, FRESH_LINE));
    expected.resize(75, ' ');
    EXPECT_EQ(field_line_75(h.session.files), expected);
    // Columns 76 to 120 are checked apart. The long line, the only one that starts with L, has 131
    // characters and fills these 45 columns with Q; for the others they must be blank.
    EXPECT_EQ(h.session.files.field_line.substr(75), std::string(45, expected[0] == 'L' ? 'Q' : ' '));
  }
}

TEST_F(FieldReaderTest, AByteOrderMarkAtTheStartIsSkippedAndAPartOfOneIsKept) {
  Harness h;
  write_bytes("f.dat", "\xEF\xBB\xBFKORVAN\nX\n");
  ASSERT_TRUE(h.session.files.system_file.open("f.dat"));
  use_field_source(h.session.files, FILE_SOURCE);
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  EXPECT_EQ(text(h), "KORVAN");
  // Only the first two bytes of the mark are here, followed by K, so they belong to the item.
  write_bytes("g.dat", "\xEF\xBBK\n");
  // The X line of f.dat is still unread. Opening another file and choosing the source again makes
  // the next read start at the first line of g.dat.
  ASSERT_TRUE(h.session.files.system_file.open("g.dat"));
  use_field_source(h.session.files, FILE_SOURCE);
  ASSERT_TRUE(field(h, TEXT, ANY_LINE));
  EXPECT_EQ(text(h), "\xEF\xBBK");
}

// Reals read inside a record are found and converted in one pass: on random lines of
// every kind of item (plain decimals, exponents, words, long items, tabs, items near
// column 100) they give what the item read as text and then converted gives, with the
// same columns, outcome and bits.
TEST_F(FieldReaderTest, RealsReadInOnePassAgreeWithTheItemConverted) {
  // The fixed seed gives the same lines in each run, so a failure can be repeated.
  std::mt19937_64 random(100);
  const char* others[] = {"1E5", "-2.5e-3", "7D2", "1.5+3", "12-3", "1E5X", "A", "-", ".",
                          "1.2.3", "+.5", "0000000000000000000000.25", "123456789", "1,5"};
  auto digits = [&](int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d.push_back(static_cast<char>('0' + random() % 10));
    return d;
  };
  std::vector<std::string> lines;
  for (int l = 0; l < 400; ++l) {
    // The leading word L gives each line one item that is read as text with ANY_LINE, which brings
    // both readers onto the line before the reals are compared.
    std::string line = std::string(random() % 3, ' ') + "L";
    // About one line in four runs to 115 columns or more, so that items fall on both sides of
    // column 100.
    const std::size_t width = random() % 4 == 0 ? 115 : 60;
    while (line.size() < width) {
      line += random() % 5 == 0 ? "\t" : std::string(1 + random() % 3, ' ');
      if (random() % 4 == 0) {
        line += others[random() % (sizeof others / sizeof others[0])];
      } else {
        if (random() % 3 == 0) line.push_back(random() % 2 == 0 ? '-' : '+');
        line += digits(static_cast<int>(random() % 5));
        if (random() % 2 == 0) line += "." + digits(static_cast<int>(random() % 4));
        // digits(0) adds nothing and can leave a blank or a lone sign at the end. The added 0
        // makes a number of it, as "-" becomes "-0".
        if (line.back() == ' ' || line.back() == '-' || line.back() == '+') line += "0";
      }
    }
    lines.push_back(line);
  }
  Harness one_pass, as_text;
  source(one_pass, lines);
  // Writes the same lines to f.dat again, and each harness reads them through its own open file.
  source(as_text, lines);
  int reals = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    ASSERT_TRUE(read_field(one_pass.session, number, value, TEXT, "", ANY_LINE));
    ASSERT_TRUE(read_field(as_text.session, number, value, TEXT, "", ANY_LINE));
    // Each pass takes one item with both readers, until the text reader finds no more on the line.
    for (;;) {
      // The -1 shows below that a refused item leaves the caller's variable unchanged.
      float real = -1.0f;
      const bool read = read_field_real(one_pass.session, THIS_LINE, real);
      const FileState& a = one_pass.session.files;
      const bool more = read_field_text(as_text.session, THIS_LINE);
      const FileState& b = as_text.session.files;
      // The one-pass reader met an item if it gave a number or refused what it found; FIELD_NONE
      // alone means the end of the line. Both readers must come to that end at the same item.
      ASSERT_EQ(read || a.field_status != FIELD_NONE, more) << lines[l];
      if (!more) break;
      float expected = -1.0f;
      const bool converts = convert_field_real(field_item_text(b), expected);
      ASSERT_EQ(read, converts) << field_item_text(b);
      EXPECT_EQ(a.field_start, b.field_start);
      EXPECT_EQ(a.field_length, b.field_length);
      if (read) {
        // Comparing the bytes catches a difference in the last bit, and it tells -0 from 0, which
        // a comparison of values would not.
        ASSERT_EQ(std::memcmp(&real, &expected, sizeof real), 0) << field_item_text(b);
        ++reals;
      } else {
        EXPECT_EQ(a.field_status, FIELD_REFUSED);
        EXPECT_EQ(real, -1.0f);
        // The refused item is still pending here, while the text reader has already taken it.
        // Reading it as ANY brings both readers to the same place again.
        ASSERT_TRUE(read_field(one_pass.session, number, value, ANY, "", THIS_LINE));
      }
    }
  }
  // Makes sure that the comparison had enough numbers to work on, and that the lines did not
  // consist mainly of refused items.
  EXPECT_GT(reals, 3000);
}

// too_large separates a well-formed integer out of range from an item that is no integer; both are
// refused. number is compared only when ok is true.
struct IntegerCase {
  const char* item;
  bool ok;
  int32_t number;
  bool too_large;
};

TEST(FieldConversion, Integers) {
  // The range is that of 16 bits, -32768 to 32767. The value decides and not the number of digits,
  // so a long run of zeros before 7 still gives 7. A decimal point, an exponent, a comma or a
  // second sign makes the item no integer, and too_large then stays false.
  const IntegerCase cases[] = {
      {"0", true, 0, false},          {"+12", true, 12, false},
      {"-32768", true, -32768, false}, {"32767", true, 32767, false},
      {"32768", false, 0, true},      {"-99999999999999999999999999999", false, 0, true},
      {"12.", false, 0, false},       {"1E3", false, 0, false},
      {"-", false, 0, false},         {"+-1", false, 0, false},
      {"1,2", false, 0, false},       {"00000000000000000000000000000007", true, 7, false},
  };
  for (const auto& c : cases) {
    int32_t n = -1;
    bool too_large = false;
    EXPECT_EQ(convert_field_integer(c.item, n, too_large), c.ok) << c.item;
    EXPECT_EQ(too_large, c.too_large) << c.item;
    if (c.ok) {
      EXPECT_EQ(n, c.number) << c.item;
    }
  }
}

struct RealCase {
  const char* item;
  bool ok;
  float value;
};

TEST(FieldConversion, Reals) {
  // D works as E does, and a signed exponent needs no letter: 12-3 is 12 times 10 to the -3, or
  // 0.012. A value too small for a float becomes 0 and is accepted, but one above its largest,
  // about 3.4028E38, is refused. INF, NAN and hexadecimal, which strtof would take, are refused as
  // well.
  const RealCase cases[] = {
      {"12", true, 12.0f},        {"-3.5", true, -3.5f},     {"1.5E3", true, 1500.0f},
      {"1.5e-3", true, 1.5e-3f},  {"2.5D2", true, 250.0f},   {"12-3", true, 0.012f},
      {"5.", true, 5.0f},         {".5", true, 0.5f},        {"+.5E+1", true, 5.0f},
      {"1E0000000000000000000000000002", true, 100.0f},
      {"0.0000000000000000000000000000000000000000000000000001", true, 0.0f},
      {"3.4E38", true, 3.4e38f},  {"3.5E38", false, 0},      {"1E99999", false, 0},
      {"1E", false, 0},           {".", false, 0},           {"-", false, 0},
      {"1.5EE5", false, 0},       {"1.2.3", false, 0},       {"INF", false, 0},
      {"NAN", false, 0},          {"0X10", false, 0},        {"1,5", false, 0},
      {"1E5X", false, 0},
      // Rounded once, to the nearest single-precision real (1 + 2^-23).
      {"1.000000059604644776", true, 1.00000012f},
  };
  for (const auto& c : cases) {
    float v = -1.0f;
    EXPECT_EQ(convert_field_real(c.item, v), c.ok) << c.item;
    if (c.ok) {
      EXPECT_FLOAT_EQ(v, c.value) << c.item;
    }
  }
}

}  // namespace
}  // namespace korvan
