// The LIST dialogue: forms, window, kinds, node and pipe selections, limits and paging.
#include <gtest/gtest.h>

#include "support/commands.h"
#include "reports/report_fixture.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::A1;
using testing::Harness;
using testing::join;
using Records = std::vector<std::string>;

// Two marks instead of one, used by the messages that open with A1 twice: the question for the
// second window corner and the warning that no analysis has been completed.
const std::string A2 = A1 + A1;
const std::string FORM_QUESTION = " ENTER IN, INPUT OR OUTPUT";
// Takes the place of FORM_QUESTION once a window is set. IN is no longer offered, and a second IN
// is answered with this same text.
const std::string FORM_QUESTION_WITH_WINDOW = " ENTER INPUT, OUTPUT OR CANCEL.";
const Records ELEMENT_QUESTION = {
    " INDICATE TYPE OF ELEMENT TO BE LISTED-- NODE, PIPE, CHECK, RESE, PRV,",
    "  BOOS, OR ALL (TO GET ALL OF THE LAST THREE)."};
const Records NODE_QUESTION = {" INDICATE WHICH NODES SHOULD BE LISTED.",
                               " TYPE HELP IF MORE INFORMATION NEEDED."};
const Records PIPE_QUESTION = {" INDICATE WHICH PIPES SHOULD BE LISTED.",
                               " TYPE HELP IF MORE INFORMATION NEEDED."};
// Three records, because a node in input form fills two lines of its own. The PRESS column stays
// empty unless the node's pressure is set, so of the four nodes below just C has a value there.
const Records NODE_INPUT_HEADING = {
    " ", "                   DEMAND A    DEMAND B        XCOOR",
    "     NODE CL ND    DEMAND C    DEMAND D        YCOOR    ELEV PRESS"};
// Two records where the other headings have three. The paging cases carry these counts as numbers,
// so a change in the height of a heading has to be made there too.
const Records NODE_OUTPUT_HEADING = {" ", "     NODE ELEVATION     FLOW       HGL   PRESSURE"};
const Records PIPE_INPUT_HEADING = {" ", "          FROM      TO                   ROUGHNESS",
                                    " PIPE     NODE     NODE   LENGTH   DIAM    COEFF"};
// Answers CANCEL at the form, kind and selection questions. CANCEL given while the window corners
// are being read writes nothing at all.
const std::string CANCELLED = " " + A1 + "LIST COMMAND CANCELLED.";
const std::string NOT_COMPLETE =
    " " + A1 + "LISTING IS NOT COMPLETE.  DO YOU WISH IT TO CONTINUE? (YES OR NO)";

// The small network's nodes in input form.
const Records NODE_A = {"        A  1  1      0.0000      0.0000         0.00    50.0",
                        "                     0.0000      0.0000         0.00"};
// B prints coordinates far from the other nodes, which makes it the one that a window near the
// origin leaves out. A and C print 0.00 for both coordinates and D prints 5.00, so the window
// tests choose corners around those values.
const Records NODE_B = {"        B  2  3      1.5000      2.2500      1234.50    20.0",
                        "                     0.0000      0.1250        56.25"};
const Records NODE_C = {"        C  1  1      0.0000      0.0000         0.00   100.0  43.3",
                        "                     0.0000      0.0000         0.00"};
const Records NODE_D = {"        D  1  1      0.0000      0.0000         5.00    10.0",
                        "                     0.0000      0.0000         5.00"};

// Runs LIST on the typed lines after `setup`; gives the records written.
Records list(const std::vector<std::string>& lines, const std::function<void(Session&)>& setup,
             bool verbose = false, int* status = nullptr) {
  // The setup runs before the verbose flag is stored, so the argument wins over whatever the setup
  // left there. With verbose off a question appears when an answer is refused or help is asked
  // for; with it on, questions are written even if the answer already stands on the same line.
  Harness h(lines);
  setup(h.session);
  h.session.term.job.verbose_mode = verbose;
  const int result = h.run([](Session& s) { list_command(s); });
  if (status != nullptr) *status = result;
  return h.take_records();
}

// Nodes named A, B, ... in slots 1..n, pipe j from node j to node j + 1.
void chain(Session& s, int nodes) {
  // Names come from adding i - 1 to the letter A, so 26 nodes is the limit for plain letters. The
  // paging tests use 25, which gives A to Y.
  for (int i = 1; i <= nodes; ++i) {
    testing::put_node(s.model, i, std::string(1, static_cast<char>('A' + i - 1)), 10.0f * i);
  }
  // A chain of n nodes has n - 1 pipes: 25 nodes give the 24 pipes that the paging cases expect.
  for (int j = 1; j < nodes; ++j) testing::put_pipe(s.model, j, j, j + 1);
  // Marks the run as converged so that OUTPUT lists results; with no completed analysis it would
  // fall back to the input form.
  s.analysis.analysis_status = ANALYSIS_CONVERGED;
}

// Eight nodes A..H and twelve pipes; pipe 12 joins D and F.
void twelve_pipes(Session& s) {
  chain(s, 8);
  // Node slots at the ends of pipes 8 to 12: A-C, B-D, H-A, C-E and D-F. Pipes 1 to 7 are the
  // chain itself, so pipe 7 is G-H. The expected lists of the TO selections are worked out from
  // these pairs.
  const int extra[][2] = {{1, 3}, {2, 4}, {8, 1}, {3, 5}, {4, 6}};
  for (int k = 0; k < 5; ++k) testing::put_pipe(s.model, 8 + k, extra[k][0], extra[k][1]);
}

// OUTPUT is not refused without results: LIST warns, goes on to the kind and node questions, and
// then writes the input heading and two-line nodes. The warning comes between the form question
// and the kind question, which leaves the user a chance to cancel.
TEST(ListCommand, OutputBeforeAnyRunListsTheInputData) {
  const Records r = list({"OUTPUT NODE ALL"},
                         [](Session& s) {
                           testing::small_network(s);
                           s.analysis.analysis_status = ANALYSIS_NONE;
                         },
                         true);
  EXPECT_EQ(r, join({{FORM_QUESTION,
                      " " + A2 + "NO ANALYSIS HAS BEEN COMPLETED.  IF LIST COMMAND NOT CANCELLED,",
                      "  ONLY INPUT INFORMATION WILL BE PRINTED."},
                     ELEMENT_QUESTION, NODE_QUESTION, NODE_INPUT_HEADING, NODE_A, NODE_B, NODE_C,
                     NODE_D}));
}

// The window runs from (0, 0) to (10, 10). A and C print at 0.00, on its lower left corner, and
// are still listed, so the edge counts as inside. D at (5, 5) is inside and B is far out. After
// the second corner the form is asked for again, this time without IN.
TEST(ListCommand, TypedWindowCornersLeadStraightToTheForm) {
  const Records r = list({"IN", "0 0", "10 10", "INPUT NODE ALL"}, testing::small_network, true);
  EXPECT_EQ(r, join({{FORM_QUESTION,
                      " " + A1 + "ENTER HORIZONTAL, THEN VERTICAL COORDINATE OF LOWER LEFT CORNER",
                      "  OF AREA TO BE DISPLAYED.",
                      " " + A2 + "NOW DO SAME FOR UPPER RIGHT CORNER OF THE AREA TO BE DISPLAYED.",
                      FORM_QUESTION_WITH_WINDOW},
                     ELEMENT_QUESTION, NODE_QUESTION, NODE_INPUT_HEADING, NODE_A, NODE_C, NODE_D}));
}

TEST(ListCommand, WindowDialogue) {
  // A second IN is refused; ERROR takes a coordinate back; CANCEL in the window ends
  // LIST without a message; pipes are listed when one end lies in the window.
  EXPECT_EQ(list({"IN 0 0 10 10", "IN", "CANCEL"}, testing::small_network),
            (Records{FORM_QUESTION_WITH_WINDOW, CANCELLED}));
  // This case builds its own harness because list() gives back records alone, and here the
  // cancelled state of the terminal has to be read after the run. Zero is entered and withdrawn, 1
  // 0 becomes the lower left corner, and CANCEL arrives in place of the upper right one.
  Harness cancelled({"IN 0 ERROR 1 0 CANCEL"});
  testing::small_network(cancelled.session);
  cancelled.session.term.job.verbose_mode = false;
  cancelled.run([](Session& s) { list_command(s); });
  EXPECT_EQ(cancelled.take_records(), Records{});
  EXPECT_TRUE(cancelled.session.term.cancelled());
  // Each ERROR withdraws just the coordinate before it: 3 gives way to 4 twice, so the corners are
  // (4, 4) and (6, 6). D lies inside and B does not, yet pipe 3 from B to D is listed.
  EXPECT_EQ(list({"IN 3 ERROR 4 3 ERROR 4 6 6 INPUT PIPE ALL"}, testing::small_network),
            join({PIPE_INPUT_HEADING, {"    3        B        D    250.0    6.0   130.0000", " "}}));
}

TEST(ListCommand, WindowCornersPointedOnTheMap) {
  auto scaled = [](Session& s) {
    testing::small_network(s);
    s.map.map_scaled = true;
    // With a factor of 2 the point 0002,0002 becomes (4, 4) and 0003,0003 becomes (6, 6). Only D
    // at (5, 5) falls between them; if the points were used unscaled, the window from 2 to 3 would
    // hold no node.
    s.map.map_scale_factor = 2.0f;  // map units per digitizer unit
  };
  // One prompt covers both corners here, where the typed dialogue asks for each in turn. After
  // pointing, the form is read without the question that follows typed corners.
  const Records on_map = {" " + A1 + "INDICATE ON MAP LOWER LEFT, THEN UPPER RIGHT CORNER OF AREA",
                          "  TO BE DISPLAYED"};
  EXPECT_EQ(list({"IN 0002,0002 0003,0003", "INPUT NODE ALL"}, scaled, true),
            join({{FORM_QUESTION}, on_map, ELEMENT_QUESTION, NODE_QUESTION, NODE_INPUT_HEADING,
                  NODE_D}));
  // Typed corners are still taken; a second answer that is not a point starts again.
  EXPECT_EQ(list({"IN 4 4 6 6 INPUT NODE ALL"}, scaled), join({NODE_INPUT_HEADING, NODE_D}));
  // X spoils the second corner, so the first is dropped as well and the question for the lower
  // left corner is written. The point on the next line is then a new first corner, and CANCEL
  // after it ends LIST silently.
  EXPECT_EQ(list({"IN 0002,0002 X", "0002,0002 CANCEL"}, scaled),
            (Records{" " + A1 + "ENTER HORIZONTAL, THEN VERTICAL COORDINATE OF LOWER LEFT CORNER",
                     "  OF AREA TO BE DISPLAYED."}));
}

TEST(ListCommand, NodeRangeBySortKey) {
  // Slots are filled out of name order on purpose: E sits in slot 1 but comes last by name. A
  // range taken on slots would not agree with one taken on names.
  auto ace = [](Session& s) {
    testing::put_node(s.model, 1, "E", 0.0f);
    testing::put_node(s.model, 2, "A", 0.0f);
    testing::put_node(s.model, 3, "C", 0.0f);
  };
  const Records a = {"        A  1  0      0.0000      0.0000         0.00     0.0",
                     "                     0.0000      0.0000         0.00"};
  const Records c = {"        C  1  0      0.0000      0.0000         0.00     0.0", a[1]};
  // B D stands for A .. C; the names may come in either order.
  EXPECT_EQ(list({"INPUT NODE B D"}, ace), join({NODE_INPUT_HEADING, a, c}));
  EXPECT_EQ(list({"INPUT NODE D B"}, ace), join({NODE_INPUT_HEADING, a, c}));
  // ERROR stands where the second name is due, and the first A is kept. The A after it completes
  // the range A to A, which is one node.
  EXPECT_EQ(list({"INPUT NODE A ERROR A"}, ace),
            join({{" " + A1 + "RE-ENTER NODE NAME."}, NODE_INPUT_HEADING, a}));
}

// NODE9 begins like the keyword NODE, and such a name is not accepted as the end of a range. The
// refusal is followed by the node question even though verbose mode is off.
TEST(ListCommand, KeywordLikeNodeNameIsRefusedInARange) {
  EXPECT_EQ(list({"INPUT NODE NODE9 A", "CANCEL"}, testing::small_network),
            join({{" " + A1 + "ILLEGAL INPUT.  "}, NODE_QUESTION, {CANCELLED}}));
}

struct PipeSelectionCase {
  const char* answer;
  std::vector<int> pipes;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes instead of the typed answer.
void PrintTo(const PipeSelectionCase& c, std::ostream* os) { *os << c.answer; }

class PipeSelectionTest : public ::testing::TestWithParam<PipeSelectionCase> {};

TEST_P(PipeSelectionTest, ListsThePipesChosen) {
  const PipeSelectionCase& c = GetParam();
  Harness h({std::string("INPUT PIPE ") + c.answer});
  twelve_pipes(h.session);
  h.session.term.job.verbose_mode = false;
  h.run([](Session& s) { list_command(s); });
  const Records r = h.take_records();
  std::vector<int> listed;
  // Four is the smallest listing: three heading records and the closing blank, which is what the
  // empty range 7 3 gives. The assertion also protects the iterator arithmetic and back() below.
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(Records(r.begin(), r.begin() + 3), PIPE_INPUT_HEADING);
  EXPECT_EQ(r.back(), " ");
  // The pipe number fills the first five columns. The loop skips the heading and the last record;
  // writing the bound as k + 1 < size avoids subtracting from an unsigned size.
  for (std::size_t k = 3; k + 1 < r.size(); ++k) listed.push_back(std::stoi(r[k].substr(0, 5)));
  EXPECT_EQ(listed, c.pipes);
}

// Pipe ranges are cut to the numbers that exist, so 11 999 ends at 12 and -4 2 starts at 1. A
// reversed range such as 7 3 is not swapped, unlike two node names, and lists nothing. TO PIPE 12
// gathers 3, 4 and 9 at D, 5 and 6 at F, and 12 itself; TO NODE H finds G-H and H-A.
INSTANTIATE_TEST_SUITE_P(
    Answers, PipeSelectionTest,
    ::testing::Values(PipeSelectionCase{"7 3", {}}, PipeSelectionCase{"3 3", {3}},
                      PipeSelectionCase{"11 999", {11, 12}}, PipeSelectionCase{"-4 2", {1, 2}},
                      PipeSelectionCase{"ALL", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                      // Pipes sharing an end node with pipe 12 (D-F), pipe 12 included.
                      PipeSelectionCase{"TO PIPE 12", {3, 4, 5, 6, 9, 12}},
                      PipeSelectionCase{"TO NODE H", {7, 10}}));

TEST(ListCommand, PipeSelectionMessages) {
  const Records to_help = {" " + A1 + "INDICATE EITHER (1) PIPE FOLLOWED BY A PIPE NUMBER",
                           "  (2) NODE FOLLOWED BY A NODE NAME OR (3) ERROR OR CANCEL."};
  // After a failed TO the dialogue stays at that question instead of going back to the pipe
  // selection. The second line repeats the word TO and the third leaves it out, and both are
  // understood.
  EXPECT_EQ(list({"INPUT PIPE TO PIPE 13", "TO NODE X", "NODE CANCEL"}, twelve_pipes),
            join({{" NO PIPE    13 EXISTS."}, to_help, {" NO NODE        X EXISTS."}, to_help,
                  {CANCELLED}}));
  const std::string second = " ENTER SECOND OF TWO PIPE NUMBERS OR INDICATE ERROR.";
  EXPECT_EQ(list({"INPUT PIPE 3 ERROR", "CANCEL"}, twelve_pipes), (Records{second, CANCELLED}));
  // ERROR leaves the first number, 3, in force and asks for the second again. The total is that
  // question, three heading records, pipes 3 and 4, and the closing blank.
  EXPECT_EQ(list({"INPUT PIPE 3 ERROR 4"}, twelve_pipes).size(), 1u + 3u + 2u + 1u);
}

TEST(ListCommand, FromListsTheOnePipeIdentified) {
  // FROM is taken by LIST: the identification asks for FROM ... TO again.
  const Records r = list({"INPUT PIPE FROM G TO H", "FROM G TO H"}, twelve_pipes);
  // Two question records, the identification, three heading records, the pipe and the closing
  // blank make eight. The size is asserted first because the lines below index into the result.
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[0], " ENTER \"FROM\" FOLLOWED BY A NODE NAME, THEN \"TO\" FOLLOWED BY ANOTHER");
  EXPECT_EQ(r[2], " " + A1 + "PIPE    7 HAS BEEN IDENTIFIED.");
  EXPECT_EQ(Records(r.begin() + 3, r.begin() + 6), PIPE_INPUT_HEADING);
  EXPECT_EQ(r[6].substr(0, 5), "    7");
}

TEST(ListCommand, HelpTextByKindAndForm) {
  const Records node_help = {" INDICATE EITHER", "   (1) ALL  TO LIST ALL NODES IN SYSTEM",
                             "   (2) TWO NODE NAMES TO DENOTE AN ALPHANUMERIC RANGE OF NODES."};
  // Limits apply to computed pressures and head losses, so this part of the help appears for
  // OUTPUT and is left out for INPUT.
  const Records limit_help = {"   (3) GT OR LT FOLLOWED BY A NUMBER TO LIST ALL",
                              "       NODES WITH SUCH PRESSURES."};
  EXPECT_EQ(list({"INPUT NODE HELP CANCEL"}, testing::small_network),
            join({node_help, {CANCELLED}}));
  EXPECT_EQ(list({"OUTPUT NODE HELP CANCEL"}, testing::small_network),
            join({node_help, limit_help, {CANCELLED}}));
  const Records pipe_help = {
      " INDICATE EITHER",
      "   (1) ALL  TO LIST ALL PIPES IN SYSTEM",
      "   (2) TWO NUMBERS (MAY BE IDENTICAL) TO DENOTE RANGE OF PIPES",
      "   (3) FROM FOLLOWED BY TWO NODE NAMES (TO LIST ONE PIPE)",
      "   (4) TO NODE FOLLOWED BY A NODE NAME",
      "   (5) TO PIPE FOLLOWED BY A PIPE NUMBER",
      "   (6) GT OR LT FOLLOWED BY A NUMBER TO LIST ALL",
      "       PIPES WITH SUCH HEADLOSSES PER UNIT LENGTH."};
  // An answer that is not a selection gives the help text too.
  EXPECT_EQ(list({"OUTPUT PIPE X", "CANCEL"}, testing::small_network),
            join({pipe_help, {CANCELLED}}));
}

struct LimitCase {
  const char* answer;
  Records nodes;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.answer; }

class LimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitTest, NodesByPressure) {
  const LimitCase& c = GetParam();
  const Records r = list({std::string("OUTPUT NODE ") + c.answer}, [](Session& s) {
    testing::small_network(s);
    // B goes just under the limit and D exactly on it, while A and C keep 43.30. Listing goes by
    // the stored pressures: these two values appear in the records although elevation and HGL are
    // unchanged.
    s.analysis.node_pressure[2] = 39.9f;
    s.analysis.node_pressure[4] = 40.0f;
  });
  EXPECT_EQ(r, join({NODE_OUTPUT_HEADING, c.nodes}));
}

const std::string OUT_A = "        A     50.0     -10.0    150.00    43.30          ";
const std::string OUT_B = "        B     20.0       5.0    170.00    39.90          ";
const std::string OUT_C = "        C    100.0      -2.0    200.00    43.30          ";
const std::string OUT_D = "        D     10.0       7.0    120.00    40.00          ";

// The limit itself belongs to both sides: D at 40.00 is listed by GT 40 and by LT 40. Raising the
// limit to 40.5 drops it. GREATER works as GT does.
INSTANTIATE_TEST_SUITE_P(Limits, LimitTest,
                         ::testing::Values(LimitCase{"GT 40", {OUT_A, OUT_C, OUT_D}},
                                           LimitCase{"GREATER 40.5", {OUT_A, OUT_C}},
                                           LimitCase{"LT 40", {OUT_B, OUT_D}}));

// Pipes are chosen by the size of their head loss per unit length, whatever its sign:
// the small network's gradients are -0.02, -0.06 and 0.2.
TEST(ListCommand, PipesByHeadLossPerUnitLength) {
  // By size the gradients are 0.02, 0.06 and 0.2. GT 0.05 therefore takes pipe 2 in spite of its
  // minus sign, and LESS 0.06 takes it too because it lies on the limit.
  const std::pair<const char*, std::vector<int>> cases[] = {
      {"GT 0.05", {2, 3}}, {"LT 0.05", {1}}, {"LESS 0.06", {1, 2}}};
  for (const auto& [answer, pipes] : cases) {
    const Records r = list({std::string("OUTPUT PIPE ") + answer}, testing::small_network);
    std::vector<int> listed;
    for (std::size_t k = 3; k + 1 < r.size(); ++k) listed.push_back(std::stoi(r[k].substr(0, 5)));
    EXPECT_EQ(listed, pipes) << answer;
  }
}

// A word in place of the number discards the rest of its line. Had the 1 after X been used as the
// limit, all four nodes would be listed; with 50 from the next line only B at 64.90 remains.
TEST(ListCommand, LimitAsksAgainForANumber) {
  const Records r = list({"OUTPUT NODE GT X 1", "50"}, testing::small_network);
  EXPECT_EQ(r, join({{" ENTER LIMITING PRESSURE FOR NODE LISTING."}, NODE_OUTPUT_HEADING,
                     {"        B     20.0       5.0    170.00    64.90          "}}));
}

struct PagingCase {
  const char* what;
  int elements;
  // Has to hold a YES or NO for every question the listing reaches, since the test reads on
  // without checking for the end. Other words may stand before them and cause the question to be
  // repeated.
  std::vector<std::string> answers;
  // Records per element, heading records, elements per page.
  int lines;
  int heading;
  int per_page;
  // Pipe listings close with a blank record once the last pipe is written. Node listings do not,
  // and neither kind does after NO.
  bool trailing_empty_line;
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.what; }

class PagingTest : public ::testing::TestWithParam<PagingCase> {};

TEST_P(PagingTest, AsksAfterEachFullPage) {
  const PagingCase& c = GetParam();
  std::vector<std::string> lines = {std::string(c.what) + " ALL"};
  lines.insert(lines.end(), c.answers.begin(), c.answers.end());
  // A line that LIST must not read. It is counted at the end of the test to show that the dialogue
  // took exactly its own answers.
  lines.push_back("NEXT");
  Harness h(lines);
  chain(h.session, 25);
  h.session.term.job.verbose_mode = false;
  h.run([](Session& s) { list_command(s); });
  const Records r = h.take_records();
  // Expected shape: heading, a page of elements, an empty line and the question, ...
  std::size_t k = 0;
  int listed = 0;
  std::size_t answer = 0;
  for (;;) {
    // The heading is repeated on every page. Assertions guard each index into r, so a listing that
    // is too short stops the test instead of reading past the end.
    ASSERT_LE(k + c.heading, r.size());
    EXPECT_EQ(r[k], " ");
    k += c.heading;
    // The last page may be short: 25 nodes at 10 a page make 10, 10 and 5.
    const int page = std::min(c.per_page, c.elements - listed);
    for (int e = 0; e < page; ++e, k += c.lines) {
      ASSERT_LT(k, r.size());
      EXPECT_NE(r[k], " ") << "element " << listed + e + 1;
    }
    listed += page;
    // Checked before the question, because nothing is asked once the last element is out.
    if (listed == c.elements) break;
    ASSERT_LE(k + 2, r.size());
    EXPECT_EQ(r[k], " ");
    EXPECT_EQ(r[k + 1], NOT_COMPLETE);
    k += 2;
    while (answer < c.answers.size() && c.answers[answer] != "YES" && c.answers[answer] != "NO") {
      ASSERT_LT(k, r.size());
      EXPECT_EQ(r[k++], NOT_COMPLETE);  // asked again without the empty line
      ++answer;
    }
    // Takes the YES or NO that ended the loop above. After YES the next round expects a new
    // heading.
    if (c.answers[answer++] == "NO") break;
  }
  if (listed == c.elements && c.trailing_empty_line) {
    ASSERT_LT(k, r.size());
    EXPECT_EQ(r[k++], " ");
  }
  EXPECT_EQ(k, r.size());
  EXPECT_EQ(h.console.unread_lines(), 1u);  // LIST left the next line alone
}

// A page holds 20 element records in every form: ten nodes of two lines, or twenty nodes or pipes
// of one. In the MAYBE case the question appears twice, with one blank before the first, and NO
// then stops the listing after ten nodes.
INSTANTIATE_TEST_SUITE_P(
    Pages, PagingTest,
    ::testing::Values(PagingCase{"INPUT NODE", 25, {"YES", "YES"}, 2, 3, 10, false},
                      PagingCase{"INPUT NODE", 25, {"YES", "NO"}, 2, 3, 10, false},
                      PagingCase{"INPUT NODE", 25, {"MAYBE", "NO"}, 2, 3, 10, false},
                      PagingCase{"OUTPUT NODE", 25, {"YES"}, 1, 2, 20, false},
                      PagingCase{"INPUT PIPE", 24, {"YES"}, 1, 3, 20, true},
                      PagingCase{"OUTPUT PIPE", 24, {"NO"}, 1, 3, 20, true}));

// No typed lines are supplied, so any question would find no answer. The start is the decorated
// report with its page mark and stars, and the last record is the check valve row with its flow,
// which shows that the report ran through to its final section.
TEST(ListCommand, BatchJobListsTheSectionsWithoutQuestions) {
  const Records r = list({}, [](Session& s) {
    testing::small_network(s);
    s.term.job.batch_job = true;
  });
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(Records(r.begin(), r.begin() + 4),
            (Records{" ", "1", " " + std::string(140, '*'),
                     " DATA FOR  2 RESERVOIRS OR OTHER NODES AT WHICH DEMANDS ARE NOT FIXED."}));
  EXPECT_EQ(r.back(), "       2        B        C  -2.00000    ");
}

TEST(ListCommand, CancelAndUnknownAnswers) {
  EXPECT_EQ(list({"CANCEL"}, testing::small_network), (Records{CANCELLED}));
  // HELP at the form question just repeats the question, and CANC is enough for CANCEL. The kind
  // question treats an unknown word and HELP in the same way.
  EXPECT_EQ(list({"X", "HELP CANC"}, testing::small_network),
            (Records{FORM_QUESTION, FORM_QUESTION, CANCELLED}));
  EXPECT_EQ(list({"INPUT X", "HELP", "CANCEL"}, testing::small_network),
            join({ELEMENT_QUESTION, ELEMENT_QUESTION, {CANCELLED}}));
}

TEST(ListCommand, ErrorAtTheKindQuestionChecksTheAnalysisAgain) {
  const Records no_analysis = {
      " " + A2 + "NO ANALYSIS HAS BEEN COMPLETED.  IF LIST COMMAND NOT CANCELLED,",
      "  ONLY INPUT INFORMATION WILL BE PRINTED."};
  // ERROR does not lead back to the form: OUTPUT stays chosen, the warning is written again and
  // the kind is asked once more. A failed analysis counts as none completed.
  const Records r = list({"OUTPUT ERROR CANCEL"},
                         [](Session& s) {
                           testing::small_network(s);
                           s.analysis.analysis_status = ANALYSIS_FAILED;
                         },
                         true);
  EXPECT_EQ(r, join({{FORM_QUESTION}, no_analysis, ELEMENT_QUESTION, no_analysis, ELEMENT_QUESTION,
                     {CANCELLED}}));
}

TEST(ListCommand, WholeKindsAndTheEmptyKind) {
  // A kind other than nodes or pipes is written at once, with no selection question. The FLOW
  // heading is there in input form too, but the row ends after the second node.
  EXPECT_EQ(list({"INPUT CHECK"}, testing::small_network),
            (Records{" ", " CHECK VALVES EXIST ON THE FOLLOWING PIPES--", " ",
                     "   PIPE      FROM      TO", "  NUMBER     NODE     NODE      FLOW",
                     "       2        B        C"}));
  // ALL: reservoirs, boosters and PRVs; the check valves are left out.
  EXPECT_EQ(list({"INPUT ALL"}, testing::small_network).back(),
            "    3          B        D     40.0   0.500E+00           ");
  // PRES is accepted although the kind question does not offer it. The chain has nothing but nodes
  // and pipes, so the answer is the message for an empty kind.
  EXPECT_EQ(list({"OUTPUT PRES"}, [](Session& s) { chain(s, 3); }),
            (Records{" " + A1 + "THERE ARE NONE OF THESE TO OUTPUT."}));
}

}  // namespace
}  // namespace korvan
