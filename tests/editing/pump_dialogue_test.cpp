// The pump dialogue driven by typed input: its labels and outcomes, the pump count, the
// curve with its refusals, and when values reach the caller's working copy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editing/pump_dialogue.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::A1;
using testing::Harness;
using Lines = std::vector<std::string>;

// Runs pump_dialogue on scripted console lines and compares the outcome, the records and the
// caller's PumpWorkingCopy with what each case expects. The first parameterised suite starts from
// a copy that already holds a curve and requires that curve to survive; the second enters a new
// curve and checks the stored points and fitted coefficients. Two plain tests cover when the pump
// count is written and how the point limit is capped. A case lists its input line by line, and the
// line breaks matter, because a refusal discards the rest of its own line while the next line is
// still read.
const std::string BOOSTER_MENU = " INDICATE EITHER PP, CURVE, OR DONE.";
const std::string RESERVOIR_MENU = " INDICATE EITHER HGLCON, FRACTION, PP, CURVE, OR DONE.";
const std::string BOOSTER_REFUSAL = " " + A1 + "NEXT INPUT MUST BE EITHER CURVE, PP, DONE OR CANCEL.";
const Lines RESERVOIR_REFUSAL = {" " + A1 + "NEXT INPUT MAY ONLY BE ONE OF",
                                 "  CURVE, PP, HGLCON, FRAC, DONE OR CANCEL."};
const std::string PP_PROMPT = " INDICATE NUMBER OF PARALLEL PUMPS.";
const std::string PP_AGAIN = " " + A1 + "RE-ENTER THE NUMBER OF PARALLEL PUMPS.";
const std::string HOW_MANY = " HOW MANY POINTS WILL BE ENTERED?";
const std::string POINTS_AGAIN = " " + A1 + "INDICATE NUMBER OF POINTS, ERROR OR CANCEL.";
// The 20 is the limit in force when a test leaves the session's limits alone; the last test of the
// file raises that limit and expects another number.
const std::string AT_LEAST_20 = " " + A1 + "NUMBER OF POINTS MUST BE AT LEAST 4, BUT NO MORE THAN 20";
const std::string ENTER_4_H = " " + A1 + "ENTER  4 VALUES OF H";
const std::string ENTER_4_Q = " " + A1 + "ENTER  4 VALUES OF Q";
// Only a warning: the ascending_heads_warned case gets these lines and its curve is still stored.
const Lines ORDER_WARNING = {" " + A1 + "WARNING --",
                             "   H VALUES ENTERED NOT IN DESCENDING ORDER AND/OR",
                             "   Q VALUES ENTERED NOT IN ASCENDING ORDER."};
// Expected when the flows are all equal: with no spread in Q there is nothing to fit the heads
// against.
const Lines NO_FIT = {" WARNING--CURVE FIT HAS R**2 OF 0.0000",
                      " KORVAN COULD NOT SOLVE FOR PUMP CURVE COEFFICIENTS.",
                      " THE PUMP CURVE JUST ENTERED WILL BE DISREGARDED.",
                      " AN ALTERNATE PUMP CURVE MAY BE ENTERED."};
const Lines OOPS = {" " + A1 + "OOPS. TOO MANY VALUES OF H OR Q ENTERED.",
                    " PUMP CURVE H AND Q VALUES JUST ENTERED AND ANY",
                    "  INPUTS WHICH FOLLOWED HAVE BEEN DISREGARDED."};

// Joins the groups in the order given, so an expected dialogue can mix single prompts with the
// multi-line messages.
Lines cat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A curve already in the working copy, which refused curves must leave alone.
PumpWorkingCopy with_previous_curve() {
  PumpWorkingCopy pump;
  pump.pump_count = 2;
  pump.point_count = 4;
  for (int k = 0; k < 4; ++k) {
    // Gives heads 9 8 7 6 at flows 1 2 3 4. No case types this curve, so an overwrite by a refused
    // one would show.
    pump.heads[k] = 9.0f - k;
    pump.flows[k] = 1.0f + k;
  }
  pump.coefficients = {9, -1, 0, 0, 0};
  return pump;
}

// Compares the arrays whole, beyond point_count too, so a value left behind in an unused slot also
// counts as a difference. The label names the case in the failure text.
void expect_same(const PumpWorkingCopy& a, const PumpWorkingCopy& b, const std::string& label) {
  EXPECT_EQ(a.pump_count, b.pump_count) << label;
  EXPECT_EQ(a.point_count, b.point_count) << label;
  EXPECT_EQ(a.heads, b.heads) << label;
  EXPECT_EQ(a.flows, b.flows) << label;
  EXPECT_EQ(a.coefficients, b.coefficients) << label;
}

// One scripted dialogue: each element of typed is a console line, and records must match
// completely and in order, so an extra prompt fails the case as surely as a missing one.
struct DialogueCase {
  const char* name;
  PumpKind kind;
  Lines typed;
  bool verbose;
  PumpOutcome outcome;
  Lines records;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DialogueCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class PumpDialogueTest : public ::testing::TestWithParam<DialogueCase> {};

// Menu paths, pump counts and refused curves: the records written and the outcome; the
// working copy keeps its previous curve in every one of these.
TEST_P(PumpDialogueTest, RecordsAndOutcome) {
  const DialogueCase& c = GetParam();
  Harness h(c.typed);
  h.session.term.job.verbose_mode = c.verbose;
  PumpWorkingCopy pump = with_previous_curve();
  // Assigned inside the lambda, so it needs a defined value in case the run ends before the
  // dialogue returns.
  PumpOutcome outcome{};
  EXPECT_EQ(h.run([&](Session& s) { outcome = pump_dialogue(s, c.kind, pump); }),
            testing::RETURNED);
  EXPECT_EQ(outcome, c.outcome);
  EXPECT_EQ(h.records(), c.records);
  PumpWorkingCopy expected = with_previous_curve();
  // Taking the count from the result makes that field equal to itself, so the comparison can fail
  // on the curve alone.
  expected.pump_count = pump.pump_count;  // checked by its own cases
  expect_same(pump, expected, c.name);
}

// The plain DONE and CANCEL cases expect no records even with verbose on: the dialogue writes no
// menu before the first answer. In reservoir_refusal, FRACTION as the outcome proves that HGLCON
// was dropped with XYZ. The names produced by the lambda become part of the test names, so they
// must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Menu, PumpDialogueTest,
    ::testing::Values(
        DialogueCase{"booster_done", BOOSTER_PUMP, {"DONE"}, true, PumpOutcome::DONE, {}},
        DialogueCase{"booster_cancel", BOOSTER_PUMP, {"CANCEL"}, true, PumpOutcome::CANCELLED, {}},
        DialogueCase{"reservoir_hglcon", RESERVOIR_PUMP, {"HGLCON"}, true, PumpOutcome::HGLCON, {}},
        DialogueCase{"reservoir_fraction", RESERVOIR_PUMP, {"FRACTION"}, true,
                     PumpOutcome::FRACTION, {}},
        DialogueCase{"help_writes_menu_always", BOOSTER_PUMP, {"HELP HELP DONE"}, false,
                     PumpOutcome::DONE, {BOOSTER_MENU, BOOSTER_MENU}},
        // Reservoir labels are not booster labels; the refusal drops the rest of the line.
        DialogueCase{"booster_refuses_hglcon", BOOSTER_PUMP, {"HGLCON DONE", "DONE"}, true,
                     PumpOutcome::DONE, {BOOSTER_REFUSAL}},
        DialogueCase{"reservoir_refusal", RESERVOIR_PUMP, {"XYZ HGLCON", "FRAC"}, true,
                     PumpOutcome::FRACTION, RESERVOIR_REFUSAL},
        // ERROR as the first answer is no label: it is refused, not taken as FRACTION.
        DialogueCase{"reservoir_first_error", RESERVOIR_PUMP, {"ERROR", "DONE"}, true,
                     PumpOutcome::DONE, RESERVOIR_REFUSAL},
        DialogueCase{"booster_first_error", BOOSTER_PUMP, {"ERROR", "DONE"}, true,
                     PumpOutcome::DONE, {BOOSTER_REFUSAL}}),
    [](const auto& info) { return std::string(info.param.name); });

// For PP 3 ERROR 4 DONE the records follow the words: PP asks for the count, 3 brings the menu,
// ERROR asks for the count again, 4 brings the menu and DONE ends. After that ERROR either a bare
// number or PP with a number is accepted. In count_refused the 7 is lost with the X, and the
// prompt appears without verbose because an answer was refused.
INSTANTIATE_TEST_SUITE_P(
    PumpCount, PumpDialogueTest,
    ::testing::Values(
        DialogueCase{"count", BOOSTER_PUMP, {"PP 3 DONE"}, true, PumpOutcome::DONE,
                     {PP_PROMPT, BOOSTER_MENU}},
        DialogueCase{"count_noverbose", RESERVOIR_PUMP, {"PP 3 DONE"}, false, PumpOutcome::DONE, {}},
        DialogueCase{"error_after_count", BOOSTER_PUMP, {"PP 3 ERROR 4 DONE"}, true,
                     PumpOutcome::DONE, {PP_PROMPT, BOOSTER_MENU, PP_AGAIN, BOOSTER_MENU}},
        DialogueCase{"error_after_count_pp_again", BOOSTER_PUMP, {"PP 3 ERROR PP 5 DONE"}, false,
                     PumpOutcome::DONE, {PP_AGAIN}},
        DialogueCase{"count_refused", BOOSTER_PUMP, {"PP X 7", "2 DONE"}, false,
                     PumpOutcome::DONE, {PP_PROMPT}},
        DialogueCase{"error_instead_of_count", RESERVOIR_PUMP, {"PP ERROR HGLCON"}, true,
                     PumpOutcome::HGLCON, {PP_PROMPT, RESERVOIR_MENU}},
        DialogueCase{"cancel_instead_of_count", BOOSTER_PUMP, {"PP CANCEL"}, true,
                     PumpOutcome::CANCELLED, {PP_PROMPT}}),
    [](const auto& info) { return std::string(info.param.name); });

// In the first case 3 is below 4 and 21 above 20, so both are refused, and ERROR at the count
// question gives up the CURVE label. In error_before_first_head the 1 after ERROR must be dropped,
// or it would be refused as a count with one more message. The case extra_value_same_line runs
// without verbose and still expects the questions for points and values. In extra_value_next_line
// the menu has already followed the eighth value when 7 arrives, yet the previous curve must be
// what the copy holds at the end.
INSTANTIATE_TEST_SUITE_P(
    RefusedCurve, PumpDialogueTest,
    ::testing::Values(
        DialogueCase{"three_and_twenty_one_points", BOOSTER_PUMP, {"CURVE 3 100", "21", "ERROR DONE"},
                     true, PumpOutcome::DONE,
                     {HOW_MANY, AT_LEAST_20, POINTS_AGAIN, AT_LEAST_20, POINTS_AGAIN,
                      " " + A1 + "CURVE LABEL HAS BEEN DISREGARDED.", BOOSTER_MENU}},
        DialogueCase{"count_not_a_number", BOOSTER_PUMP, {"CURVE FOUR", "CANCEL"}, true,
                     PumpOutcome::CANCELLED, {HOW_MANY, POINTS_AGAIN}},
        DialogueCase{"error_before_first_head", BOOSTER_PUMP, {"CURVE 4 ERROR 1", "CANCEL"}, true,
                     PumpOutcome::CANCELLED, {HOW_MANY, ENTER_4_H, POINTS_AGAIN}},
        DialogueCase{"cancel_among_values", BOOSTER_PUMP, {"CURVE 4 10 9 8 7 1 2 CANCEL"}, true,
                     PumpOutcome::CANCELLED, {HOW_MANY, ENTER_4_H, ENTER_4_Q}},
        DialogueCase{"all_flows_equal", BOOSTER_PUMP,
                     {"CURVE 4 50 40 30 20 100 100 100 100 DONE"}, true, PumpOutcome::DONE,
                     cat({{HOW_MANY, ENTER_4_H, ENTER_4_Q}, ORDER_WARNING, NO_FIT, {BOOSTER_MENU}})},
        // One number more than the curve needs, on the last line or the next one: the curve
        // and what followed it on that line are dropped.
        DialogueCase{"extra_value_same_line", BOOSTER_PUMP,
                     {"CURVE 4 100 99 96 91 0 10 20 30 5 CANCEL", "DONE"}, false, PumpOutcome::DONE,
                     cat({{HOW_MANY, ENTER_4_H, ENTER_4_Q}, OOPS, {BOOSTER_MENU}})},
        DialogueCase{"extra_value_next_line", RESERVOIR_PUMP,
                     {"CURVE 4 100 99 96 91 0 10 20 30", "7", "FRAC"}, true, PumpOutcome::FRACTION,
                     cat({{HOW_MANY, ENTER_4_H, ENTER_4_Q, RESERVOIR_MENU}, OOPS,
                          {RESERVOIR_MENU}})}),
    [](const auto& info) { return std::string(info.param.name); });

// PP 3 CANCEL leaves 3, so the count is written when it is accepted and does not wait for DONE. PP
// 3 ERROR CANCEL ends at 1, so ERROR takes the accepted 3 back out. Zero is an accepted count.
TEST(PumpDialogue, PumpCountReachesTheWorkingCopyWhenAccepted) {
  struct Case {
    Lines typed;
    int count;
  };
  const Case cases[] = {{{"PP 3 DONE"}, 3},
                        {{"PP 3 ERROR 4 DONE"}, 4},
                        {{"PP X", "0 DONE"}, 0},
                        {{"PP 3 CANCEL"}, 3},  // the caller discards a cancelled copy
                        {{"PP 3 ERROR CANCEL"}, 1},
                        {{"PP ERROR DONE"}, 1}};
  for (const Case& c : cases) {
    // A new harness and a new copy for each case, so neither unread input nor a count carries
    // over.
    Harness h(c.typed);
    PumpWorkingCopy pump;
    h.run([&](Session& s) { pump_dialogue(s, BOOSTER_PUMP, pump); });
    EXPECT_EQ(pump.pump_count, c.count) << c.typed[0];
  }
}

// One accepted curve of exactly four points, as the array sizes require. The heads are typed first
// and then the flows, and both arrays hold them in typed order.
struct CurveCase {
  const char* name;
  PumpKind kind;
  Lines typed;
  Lines records;
  std::array<float, 4> heads;
  std::array<float, 4> flows;
  std::array<float, 5> law;  // the coefficients these points come from
};
// Must share the namespace of CurveCase for the same lookup reason as the overload for
// DialogueCase.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class PumpCurveEntryTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(PumpCurveEntryTest, CurveIsFittedAndStored) {
  const CurveCase& c = GetParam();
  Harness h(c.typed);
  PumpWorkingCopy pump = with_previous_curve();
  PumpOutcome outcome{};
  h.run([&](Session& s) { outcome = pump_dialogue(s, c.kind, pump); });
  EXPECT_EQ(outcome, PumpOutcome::DONE);
  EXPECT_EQ(h.records(), c.records);
  // Still the 2 of the previous copy: entering a curve replaces the points and coefficients but
  // not the pump count.
  EXPECT_EQ(pump.pump_count, 2);
  EXPECT_EQ(pump.point_count, 4);
  for (int k = 0; k < 4; ++k) {
    // Exact comparison works because the typed values are small whole numbers, which a float holds
    // without rounding.
    EXPECT_EQ(pump.heads[k], c.heads[k]) << k;
    EXPECT_EQ(pump.flows[k], c.flows[k]) << k;
  }
  // The tolerance shrinks with the power of Q. The largest flow is 30, so an error in coefficient
  // j is multiplied by up to 30^j in the head, and dividing by that keeps each term within 0.002.
  // For j = 1 the allowance is about 0.000067.
  for (int j = 0; j < 5; ++j)
    EXPECT_NEAR(pump.coefficients[j], c.law[j], 2e-3 / std::pow(30.0, j)) << "coefficient " << j;
}

// Records of a booster curve entered without interruption in verbose mode; the last one is the
// menu that follows the fourth flow.
const Lines STORED = {HOW_MANY, ENTER_4_H, ENTER_4_Q, BOOSTER_MENU};

// The reservoir and booster cases type the same points but differ in the sign of the slope: at 30
// the reservoir law gives 100 + 0.5 * -30 = 85, the booster law 100 - 0.5 * 30 = 85. The stored
// flows stay positive in both. ERROR straight after the last head restarts the heads, whereas
// ERROR among the flows restarts the flows and keeps the heads. A word that is not a number
// discards the heads already read and the rest of its line.
INSTANTIATE_TEST_SUITE_P(
    Entry, PumpCurveEntryTest,
    ::testing::Values(
        // H = 100 - 0.5 Q: the flow of a reservoir pump is taken as negative.
        CurveCase{"reservoir", RESERVOIR_PUMP, {"CURVE 4", "100 95 90 85", "0 10 20 30", "DONE"},
                  {HOW_MANY, ENTER_4_H, ENTER_4_Q, RESERVOIR_MENU},
                  {100, 95, 90, 85}, {0, 10, 20, 30}, {100, 0.5f, 0, 0, 0}},
        CurveCase{"booster", BOOSTER_PUMP, {"CURVE 4 100 95 90 85 0 10 20 30 DONE"}, STORED,
                  {100, 95, 90, 85}, {0, 10, 20, 30}, {100, -0.5f, 0, 0, 0}},
        CurveCase{"ascending_heads_warned", BOOSTER_PUMP, {"CURVE 4 85 90 95 100 0 10 20 30 DONE"},
                  cat({{HOW_MANY, ENTER_4_H, ENTER_4_Q}, ORDER_WARNING, {BOOSTER_MENU}}),
                  {85, 90, 95, 100}, {0, 10, 20, 30}, {85, 0.5f, 0, 0, 0}},
        CurveCase{"error_after_last_head", BOOSTER_PUMP,
                  {"CURVE 4 1 2 3 4 ERROR 100 95 90 85 0 10 20 30 DONE"},
                  {HOW_MANY, ENTER_4_H, ENTER_4_Q, ENTER_4_H, ENTER_4_Q, BOOSTER_MENU},
                  {100, 95, 90, 85}, {0, 10, 20, 30}, {100, -0.5f, 0, 0, 0}},
        CurveCase{"error_among_flows", BOOSTER_PUMP,
                  {"CURVE 4 100 95 90 85 5 6 ERROR 0 10 20 30 DONE"},
                  {HOW_MANY, ENTER_4_H, ENTER_4_Q, ENTER_4_Q, BOOSTER_MENU},
                  {100, 95, 90, 85}, {0, 10, 20, 30}, {100, -0.5f, 0, 0, 0}},
        CurveCase{"value_not_a_number", BOOSTER_PUMP,
                  {"CURVE 4 100 95 NINETY 85", "100 95 90 85 0 10 20 30 DONE"},
                  {HOW_MANY, ENTER_4_H, " " + A1 + "NOT ENOUGH VALUES OF H ENTERED.  TRY AGAIN.",
                   ENTER_4_H, ENTER_4_Q, BOOSTER_MENU},
                  {100, 95, 90, 85}, {0, 10, 20, 30}, {100, -0.5f, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PumpDialogue, PointLimitNeverExceedsTheWorkingCopy) {
  Harness h({"CURVE 31", "CANCEL"});
  // Raised above 30 so that the dialogue's own cap decides: 31 would pass a limit of 40 but is
  // refused, and the message names 30.
  h.session.model.limits.max_curve_points = 40;
  PumpWorkingCopy pump;
  h.run([&](Session& s) { pump_dialogue(s, BOOSTER_PUMP, pump); });
  // Index 0 is the question for the number of points, so the refusal is the second record.
  EXPECT_EQ(h.records()[1], " " + A1 + "NUMBER OF POINTS MUST BE AT LEAST 4, BUT NO MORE THAN 30");
}

}  // namespace
}  // namespace korvan
