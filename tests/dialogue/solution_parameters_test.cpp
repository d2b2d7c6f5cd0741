// EPSI, PERC and MULT: confirmation, revision of the factors, cancellation (alone and
// under RUN), the main-command lines, and the batch-job listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/commands.h"
#include "session/main_loop.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::A1;
using testing::Harness;
using Lines = std::vector<std::string>;

const std::string TAIL = "  CONFIRM WITH YES; OR ENTER A NEW VALUE.";
// The value is passed as nine characters and the unit as eight, both with their padding, since
// records are compared exactly.
std::string epsi_line(const std::string& g93, const std::string& unit = "IMP MGD ") {
  return " EPSI=" + g93 + " " + unit + TAIL;
}
// Blanks fill the place where epsi_line has its unit, which keeps TAIL in the same column on both
// lines.
std::string perc_line(const std::string& g93) { return " PERC=" + g93 + "         " + TAIL; }

// The rows, one for each class up to the highest in use, go between this heading and QUESTION.
// Without nodes QUESTION follows the heading directly.
const Lines FACTORS_HEAD = {" ", " MULTIPLICATIVE FACTORS FOR SYSTEM ARE",
                            "          A      B      C      D"};
const Lines QUESTION = {" IF THESE ARE SATISFACTORY, TYPE YES.  OTHERWISE, REVISE.",
                        " TYPE HELP FOR MORE DETAILED INSTRUCTIONS."};
const std::string ROW_1 = "  1     1.00   1.00   1.00   1.00";
const std::string ROW_2 = "  2     1.00   1.00   1.00   1.00";
// Factors B and C of class 2 after the input "2 1.0 1.2 0.8 1.0".
const std::string ROW_2_CHANGED = "  2     1.00   1.20   0.80   1.00";
const std::string ROW_3 = "  3     1.00   1.00   1.00   1.00";
const std::string INAPPROPRIATE = " " + A1 + "ERROR OR AN INAPPROPRIATE INPUT(S) INDICATED.";
// The argument is the highest class in use, padded to three columns, such as "  3" or, without
// nodes, "  0".
Lines help(const std::string& i3) {
  return {" TO CHANGE MULTIPLICATIVE FACTORS, INDICATE AN INTEGER NODE CLASS",
          "  (NO GREATER THAN" + i3 + "), FOLLOWED BY THE FOUR CORRESPONDING NEW VALUES.",
          " REPEAT THIS UNTIL ALL CHANGES  HAVE BEEN MADE.  THEN TYPE DONE."};
}
// Under RUN these three records take the place of the single line that a cancelled EPSI, PERC or
// MULT writes.
const Lines RUN_CANCEL = {" " + A1 + "RUN  COMMAND CANCELLED.",
                          " ANY CHANGES TO EPS, PERC OR MULTIPLICATIVE FACTORS MADE AFTER RUN",
                          "  WAS ENTERED WILL BE IGNORED."};

Lines cat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Nodes of classes 1, 3 and 2 in use, and a free slot whose stale class 9 must not count.
void three_classes(Model& m) {
  // Names are padded to eight characters, and the all-blank one marks the free slot. Were its
  // class 9 counted, the tables would have nine rows instead of three.
  const char* names[] = {"       A", "        ", "       C", "       B"};
  const int classes[] = {1, 9, 3, 2};
  for (int k = 1; k <= 4; ++k) {
    // Node slots count from 1 while the arrays here count from 0, hence the k - 1.
    m.nodes[k].node_name = names[k - 1];
    m.nodes[k].node_class = static_cast<int32_t>(classes[k - 1]);
  }
  // Covers the free slot too, so a scan of the slots does meet the stale class.
  m.node_slots = 4;
}

// The epsi and perc fields are what the model must hold afterwards. A value that a case leaves
// alone or cancels is expected at its default, 1e-5 or 1.
struct ParameterCase {
  const char* name;
  ParameterKind kind;
  Lines typed;
  int flow_unit;
  float epsi;
  float perc;
  bool cancelled;
  Lines records;
};
void PrintTo(const ParameterCase& c, std::ostream* os) { *os << c.name; }

class ParameterDialogueTest : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(ParameterDialogueTest, ConfirmsOrCancels) {
  const ParameterCase& c = GetParam();
  Harness h(c.typed);
  // Set before the dialogue runs because the EPSI line names the flow unit: code 1 gives IMP MGD
  // and code 6 gives L./SEC.
  h.session.model.unit_codes[FLOW] = static_cast<int32_t>(c.flow_unit);
  EXPECT_EQ(h.run([&](Session& s) { solution_parameters(s, c.kind); }), testing::RETURNED);
  EXPECT_EQ(h.records(), c.records);
  EXPECT_FLOAT_EQ(h.session.model.epsi, c.epsi);
  EXPECT_FLOAT_EQ(h.session.model.perc, c.perc);
  EXPECT_EQ(h.session.term.cancelled(), c.cancelled);
}

// The fraction starts with 0.1, so the default of 1e-5 reads 0.100E-04, and 0.001 reads 0.100E-02.
const std::string E5 = "0.100E-04";
const std::string E3 = "0.100E-02";
const std::string E3_2 = "0.200E-02";

// A typed number is shown again and still needs YES. In "2 CANCEL" the line with 2.00 appears, yet
// perc ends as 1. In "HUH 5" the 5 goes with its line, so the EPSI line repeats with the old
// value. No nodes are set up here, which is why the RUN cases have a heading and a question but no
// rows. The lambda makes each name part of a test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterDialogueTest,
    ::testing::Values(
        ParameterCase{"epsi_new_value", ParameterKind::EPSI, {"0.001 YES"}, 1, 0.001f, 1.0f, false,
                      {epsi_line(E5), epsi_line(E3)}},
        ParameterCase{"epsi_kept", ParameterKind::EPSI, {"YES"}, 6, 1e-5f, 1.0f, false,
                      {epsi_line(E5, " L./SEC ")}},
        ParameterCase{"epsi_cancel", ParameterKind::EPSI, {"CANCEL"}, 1, 1e-5f, 1.0f, true,
                      {epsi_line(E5), " " + A1 + "EPSI COMMAND CANCELLED."}},
        // A word that is no answer drops its line; ERROR starts over from EPSI.
        ParameterCase{"epsi_refusal_and_error", ParameterKind::EPSI, {"HUH 5", "0.002 ERROR YES"}, 1,
                      0.002f, 1.0f, false,
                      {epsi_line(E5), epsi_line(E5), epsi_line(E3_2), epsi_line(E3_2)}},
        ParameterCase{"perc_new_value", ParameterKind::PERC, {"1.25 YES"}, 1, 1e-5f, 1.25f, false,
                      {perc_line(" 1.00    "), perc_line(" 1.25    ")}},
        ParameterCase{"perc_cancel", ParameterKind::PERC, {"2 CANCEL"}, 1, 1e-5f, 1.0f, true,
                      {perc_line(" 1.00    "), perc_line(" 2.00    "),
                       " " + A1 + "PERC COMMAND CANCELLED."}},
        ParameterCase{"run_all_three", ParameterKind::RUN, {"0.002 YES 1.5 YES YES"}, 1, 0.002f, 1.5f,
                      false,
                      cat({{epsi_line(E5), epsi_line(E3_2), perc_line(" 1.00    "),
                            perc_line(" 1.50    ")},
                           FACTORS_HEAD, QUESTION})},
        // ERROR at PERC goes back to EPSI, which keeps the value just typed.
        ParameterCase{"run_error_at_perc", ParameterKind::RUN, {"0.002 YES ERROR YES YES YES"}, 1,
                      0.002f, 1.0f, false,
                      cat({{epsi_line(E5), epsi_line(E3_2), perc_line(" 1.00    "),
                            epsi_line(E3_2), perc_line(" 1.00    ")},
                           FACTORS_HEAD, QUESTION})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SolutionParameters, RunCancelledAtAnyStepChangesNothing) {
  const Lines at_epsi = {"CANCEL"};
  const Lines at_perc = {"0.002 YES CANCEL"};
  // Confirms EPSI as 0.002 and PERC as 1.5, then sets all four factors of class 1 to 2 before
  // cancelling. Values already confirmed must be undone as well.
  const Lines at_factors = {"0.002 YES 1.5 YES 1 2 2 2 2 CANCEL"};
  for (const Lines& typed : {at_epsi, at_perc, at_factors}) {
    Harness h(typed);
    three_classes(h.session.model);
    h.run([](Session& s) { solution_parameters(s, ParameterKind::RUN); });
    const Model& m = h.session.model;
    EXPECT_TRUE(h.session.term.cancelled()) << typed[0];
    EXPECT_FLOAT_EQ(m.epsi, 1e-5f);
    EXPECT_FLOAT_EQ(m.perc, 1.0f);
    for (const auto& row : m.demand_multiplier)
      for (float f : row) EXPECT_EQ(f, 1.0f) << typed[0];
    Lines r = h.records();
    // Guards the r.end() - 3 below, which would be invalid on a shorter list. Only the last three
    // records are compared because the prompts before them differ with the step reached.
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(Lines(r.end() - 3, r.end()), RUN_CANCEL) << typed[0];
  }
}

TEST(SolutionParameters, FactorChangeNeedsDoneBeforeYes) {
  // Reads as class 2 with factors A 1.0, B 1.2, C 0.8 and D 1.0. DONE ends the changes and brings
  // the table and the question again, and only then is YES an answer.
  Harness h({"2 1.0 1.2 0.8 1.0 DONE YES"});
  three_classes(h.session.model);
  h.run([](Session& s) { solution_parameters(s, ParameterKind::MULT); });
  EXPECT_EQ(h.records(), cat({FACTORS_HEAD, {ROW_1, ROW_2, ROW_3}, QUESTION, FACTORS_HEAD,
                              {ROW_1, ROW_2_CHANGED, ROW_3}, QUESTION}));
  const Model& m = h.session.model;
  EXPECT_FALSE(h.session.term.cancelled());
  // The first index is the class and the second the factor, both counted from 1, so [2][2] is
  // factor B of class 2.
  EXPECT_EQ(m.demand_multiplier[2][2], 1.2f);
  EXPECT_EQ(m.demand_multiplier[2][3], 0.8f);
  EXPECT_EQ(m.demand_multiplier[1][2], 1.0f);
}

TEST(SolutionParameters, RefusedFactorInputs) {
  struct Case {
    Lines typed;
    Lines after_table;  // records after the first table and question
    bool cancelled;
  };
  // A refused input gets the message and the help text, but neither the table nor the question
  // again.
  const Lines error = cat({{INAPPROPRIATE}, help("  3")});
  const Case cases[] = {
      // A class above the highest in use; YES is taken again after the message.
      {{"4 1 1 1 1", "YES"}, error, false},
      // YES straight after a change is no answer; the change is then cancelled with MULT.
      {{"2 1 1.5 1 1 YES", "CANCEL"}, cat({error, {" " + A1 + "MULT COMMAND CANCELLED."}}),
       true},
      // ERROR in place of a value, a word in place of one, and HELP.
      {{"2 ERROR 1 1 1", "3 1 2 X 4", "HELP 9 9", "YES"}, cat({error, error, help("  3")}),
       false},
  };
  for (const Case& c : cases) {
    Harness h(c.typed);
    three_classes(h.session.model);
    h.run([](Session& s) { solution_parameters(s, ParameterKind::MULT); });
    EXPECT_EQ(h.records(), cat({FACTORS_HEAD, {ROW_1, ROW_2, ROW_3}, QUESTION, c.after_table}))
        << c.typed[0];
    EXPECT_EQ(h.session.term.cancelled(), c.cancelled) << c.typed[0];
    // Holds for the cases that end with YES too: the values 1 and 2 read before the X in "3 1 2 X
    // 4" must not stay in the table.
    for (const auto& row : h.session.model.demand_multiplier)
      for (float f : row) EXPECT_EQ(f, 1.0f) << c.typed[0];
  }
}

TEST(SolutionParameters, WithoutNodesTheTableHasNoRows) {
  // With no node the highest class is 0, so even class 1 is refused and its factors stay at 1.
  Harness h({"1 2 2 2 2", "YES"});
  h.run([](Session& s) { solution_parameters(s, ParameterKind::MULT); });
  EXPECT_EQ(h.records(), cat({FACTORS_HEAD, QUESTION, {INAPPROPRIATE}, help("  0")}));
  EXPECT_EQ(h.session.model.demand_multiplier[1][1], 1.0f);
}

TEST(SolutionParameters, HighestClassStopsAtTen) {
  // A class beyond the table (from a damaged file) must not reach past it.
  Harness h({"10 3 3 3 3 DONE YES"});
  Model& m = h.session.model;
  m.nodes[1].node_name = "       A";
  // Two above the last row of the table; the limit must come out as 10, which lets the typed class
  // 10 through.
  m.nodes[1].node_class = 12;
  m.node_slots = 1;
  h.run([](Session& s) { solution_parameters(s, ParameterKind::MULT); });
  EXPECT_EQ(m.demand_multiplier[10][4], 3.0f);
  // Three heading records come first and class 1 follows at index 3, so class 10 is at 3 + 9. The
  // row belongs to the table written before the change and still shows 1.00.
  EXPECT_EQ(h.records()[3 + 9], " 10     1.00   1.00   1.00   1.00");
}

TEST(SolutionParameters, BatchJobPrintsAndReadsNothing) {
  Harness h;  // no typed input: any read would stop the program
  Model& m = h.session.model;
  h.session.term.job.batch_job = true;
  three_classes(m);
  // A factor other than 1 shows that the listing prints the model's own values: it must appear as
  // 0.50 in column D of row 3.
  m.demand_multiplier[3][4] = 0.5f;
  EXPECT_EQ(h.run([](Session& s) { solution_parameters(s, ParameterKind::RUN); }), testing::RETURNED);
  // The listing ends with the rows; QUESTION is left out since nobody is there to answer.
  EXPECT_EQ(h.records(),
            cat({{" ", " ", " EPSI =   0.100E-04            PERC =  1.0000", " ", " "},
                 FACTORS_HEAD, {ROW_1, ROW_2, "  3     1.00   1.00   1.00   0.50"}}));
  EXPECT_FALSE(h.session.term.cancelled());
}

TEST(SolutionParameters, MainCommandLines) {
  // What follows the YES of EPSI on the same line is read as the next command, so PERC needs no
  // line of its own. The loop is expected to end normally once the typed lines are used up.
  Harness h({"EPSI 0.001 YES PERC 0.9 YES", "MULT 2 1.0 1.2 0.8 1.0 DONE YES"});
  three_classes(h.session.model);
  EXPECT_EQ(h.run([](Session& s) { command_loop(s); }), EXIT_NORMAL);
  const Model& m = h.session.model;
  EXPECT_FLOAT_EQ(m.epsi, 0.001f);
  EXPECT_FLOAT_EQ(m.perc, 0.9f);
  EXPECT_EQ(m.demand_multiplier[2][2], 1.2f);
}

}  // namespace
}  // namespace korvan
