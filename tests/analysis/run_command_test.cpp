// RUN: the missing-source stop, the header, the reference-source question, the demands
// and supply fractions, the PRV data, the protective copy and the outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/run_command.h"
#include "support/commands.h"
#include "model/laws.h"
#include "model/units.h"
#include "support/network_builder.h"
#include "support/records.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::A1;
using testing::Harness;
using testing::RETURNED;

// Right-justifies a name in eight columns as the model stores it, so "S3" gets six leading blanks.
// A name longer than eight would make the unsigned subtraction wrap.
std::string name8(const std::string& name) { return std::string(8 - name.size(), ' ') + name; }

// Builds a network through the model builder: units 1000 FT, INCHES, US GPM, FEET.
struct Net {
  // Declared before the builder, which is initialised from it. The struct holds only this
  // reference, so several Net objects can work on one model in turn.
  Model& m;
  testing::ModelBuilder build{m};
  explicit Net(Model& model) : m(model) {
    // The factors are derived from the codes, so a test that changes the codes and depends on
    // converted values must derive them again.
    m.unit_codes = {1, 1, 5, 1, 1, 1, 1};
    derive_unit_factors(m);
  }
  int node(const std::string& name, float elevation = 0.0f, std::array<float, 4> demand = {},
           int32_t cls = 1) {
    NodeValues values;
    values.elevation = elevation;
    values.demand = demand;
    values.node_class = cls;
    return build.node(name, values);
  }
  int pipe(int from, int to, float length = 1.0f, float diameter = 12.0f, float c = 100.0f) {
    return build.pipe(static_cast<int32_t>(from), static_cast<int32_t>(to), length, diameter, c);
  }
  void source(int node, float hgl, float fraction) {
    build.reservoir(static_cast<int32_t>(node), hgl, fraction);
  }
  // A source node of 0 stores no source for the valve, since node numbers start at 1.
  int prv(int pipe, float setting, float k, int source_node) {
    return build.prv(static_cast<int32_t>(pipe), setting, k, static_cast<int32_t>(source_node));
  }
};

// count sources S1..Sn around a junction J that draws 100.
void star(Model& m, int count) {
  Net net(m);
  // The junction is made first and the sources follow in order, so entry k of the reservoir list
  // is Sk and S1 is the reference unless the user picks another.
  const int j = net.node("J", 0.0f, {100.0f, 0.0f, 0.0f, 0.0f});
  for (int k = 1; k <= count; ++k) {
    const int s = net.node("S" + std::to_string(k));
    net.pipe(s, j);
    // Equal shares add up to one, so RUN has no reason to reset them.
    net.source(s, 100.0f, 1.0f / count);
  }
}

using testing::has_line;
long count_of(const std::vector<std::string>& records, const std::string& line) {
  return std::count(records.begin(), records.end(), line);
}

// Reads the names in the order of the reservoir list, whose first entry is the reference; that
// order is what the reference question changes.
std::vector<std::string> source_names(const Model& m) {
  std::vector<std::string> names;
  for (int r = 1; r <= m.reservoir_count; ++r)
    names.push_back(m.nodes[m.reservoirs[r].reservoir_node].node_name);
  return names;
}

// The same condition ends in two ways: an interactive RUN returns with the terminal cancelled,
// while a batch job, with nobody to correct the input, stops the program with a fatal status.
TEST(RunCommand, WithoutASourceRunIsCancelledOrTheBatchJobStops) {
  for (bool batch : {false, true}) {
    Harness h;
    Net net(h.session.model);
    net.node("A");
    h.session.term.job.batch_job = batch;
    // Preset so that the last check can show that a RUN which did not start leaves the status of
    // the previous analysis as it was.
    h.session.analysis.analysis_status = ANALYSIS_CONVERGED;
    const int status = h.run([](Session& s) { run_command(s); });
    const std::string last = batch ? " EXECUTION OF KORVAN HALTED." : " RUN COMMAND CANCELLED.";
    EXPECT_EQ(h.take_records(),
              (std::vector<std::string>{
                  " ", " " + A1 + "THERE ARE NO RESERVOIRS OR OTHER NODES AT WHICH DEMANDS ARE NOT FIXED.",
                  last}));
    EXPECT_EQ(status, batch ? EXIT_FATAL : RETURNED);
    EXPECT_EQ(h.session.term.cancelled(), !batch);
    EXPECT_EQ(h.session.analysis.analysis_status, ANALYSIS_CONVERGED);
  }
}

TEST(RunCommand, InteractiveHeader) {
  Harness h({"YES YES YES"});
  Model& m = h.session.model;
  star(m, 1);
  // Length code 2 makes the units row read FEET, where the builder's code 1 is 1000 FT. The
  // factors are not derived again, as only the header is compared.
  m.unit_codes = {2, 1, 5, 1, 1, 1, 1};
  m.network_title = "TEST TITLE";
  // The title has a fixed length, so the expected record carries its trailing blanks too.
  m.network_title.resize(TITLE_LENGTH, ' ');
  ASSERT_TRUE(add_check_valve(m, 1).done());
  h.run([](Session& s) { run_command(s); });
  const auto r = h.take_records();
  const std::vector<std::string> header = {
      " ",
      " " + m.network_title,
      " ",
      " HAZEN-WILLIAMS FORMULA USED",
      " ",
      "        LENGTH  DIAMETER   FLOW    HEADLOSS    ELEV  PRESSURE   VELOC",
      " UNITS   FEET   INCHES    US GPM     FEET      FEET     PSI     FT/SEC ",
      " ",
      " THERE ARE   1 PIPES,   2 NODES,  0 BOOSTER PUMP(S),",
      "   0 PRESSURE REDUCING VALVE(S), AND  1 CHECK VALVES.",
      " OF THE NODES,   1 EITHER HAVE RESERVOIRS, OR ARE PRESSURE NODES.",
      " "};
  // Guards the slice below, which would run past the end on a shorter output. Only the leading
  // records are compared because the output of the analysis follows the header.
  ASSERT_GE(r.size(), header.size());
  EXPECT_EQ(std::vector<std::string>(r.begin(), r.begin() + header.size()), header);
}

TEST(RunCommand, BatchJobWritesNoHeaderButAPageEjectAndTheDemandSum) {
  struct Case {
    std::string batch_file;
    std::string eject;
  };
  // A name that is exactly a printer or serial port gets "1", the carriage-control character for a
  // new page; other names get a form feed. "LPT1:X" shows that starting with a port name is not
  // enough.
  for (const Case& c : {Case{"LPT1:", "1"}, Case{"COM2:", "1"}, Case{"LPT1:X", "\f"},
                        Case{"REPORT.OUT", "\f"}}) {
    Harness h;
    Model& m = h.session.model;
    // Three sources would raise the reference question in an interactive run. No input is supplied
    // here, so the batch job must go on without asking.
    star(m, 3);
    h.session.term.job.batch_job = true;
    h.session.term.job.batch_file_name = c.batch_file;
    // Padded to the fixed length of the file name, so the port names have to be recognised with
    // trailing blanks behind them.
    h.session.term.job.batch_file_name.resize(FILE_NAME_LENGTH, ' ');
    EXPECT_EQ(h.run([](Session& s) { run_command(s); }), RETURNED);
    const auto r = h.take_records();
    EXPECT_TRUE(has_line(r, c.eject)) << c.batch_file;
    EXPECT_FALSE(has_line(r, " HAZEN-WILLIAMS FORMULA USED"));
    EXPECT_FALSE(has_line(r, " CONFIRM WITH YES OR CHOOSE ONE OF THE FOLLOWING:"));
    EXPECT_TRUE(has_line(r, "  WHICH DO NOT HAVE RESERVOIRS IS       100.00"));
    EXPECT_FALSE(has_line(r, " FLOW ANALYSIS SUCCESSFUL.  USE LIST OR BATCH COMMANDS TO INSPECT RESULTS."));
  }
}

// The chosen source moves to the front and those before it shift down one place, keeping their
// order: picking S3 from S1 S2 S3 S4 gives S3 S1 S2 S4, not a swap with S1.
TEST(RunCommand, ReferenceSourceQuestion) {
  struct Case {
    std::vector<std::string> typed;
    std::vector<std::string> order;  // source names after RUN
    int questions;                   // times the question was written
    bool analysed;                   // RUN went on to the analysis
    bool help;
  };
  const std::vector<std::string> same = {"S1", "S2", "S3", "S4"};
  // Each unrecognised word brings the question up once more, and words on one line are read one by
  // one: "ERROR YE" costs two repeats, so with the first asking the question is written three
  // times. HELP costs one repeat.
  const std::vector<Case> cases = {
      {{"S3"}, {"S3", "S1", "S2", "S4"}, 1, true, false},
      {{"S4"}, {"S4", "S1", "S2", "S3"}, 1, true, false},
      {{"S1"}, same, 1, true, false},
      {{"YES"}, same, 1, true, false},
      {{"Y"}, same, 1, true, false},
      {{"CANC"}, same, 1, false, false},
      {{"ERRO"}, same, 1, false, false},
      // CANCEL and ERROR are neither names nor the recognised four-letter words.
      {{"CANCEL", "S2"}, {"S2", "S1", "S3", "S4"}, 2, true, false},
      {{"ERROR YE", "YES"}, same, 3, true, false},
      {{"HELP", "S3"}, {"S3", "S1", "S2", "S4"}, 2, true, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> typed = c.typed;
    // Answers the questions that follow the choice of reference; where CANC or ERRO ends RUN
    // first, this line is simply left unread.
    typed.push_back("YES YES YES");
    Harness h(typed);
    Model& m = h.session.model;
    star(m, 4);
    EXPECT_EQ(h.run([](Session& s) { run_command(s); }), RETURNED);
    const auto r = h.take_records();
    std::vector<std::string> expected;
    for (const auto& n : c.order) expected.push_back(name8(n));
    EXPECT_EQ(source_names(m), expected) << c.typed[0];
    // The count can look for S1 in every case because the question is written before the list is
    // reordered.
    EXPECT_EQ(count_of(r, " REFERENCE RESERVOIR IS         S1"), c.questions) << c.typed[0];
    EXPECT_EQ(has_line(r, "  WHICH DO NOT HAVE RESERVOIRS IS       100.00"), c.analysed) << c.typed[0];
    EXPECT_EQ(has_line(r, "  TO ACHIEVE CONVERGENCE (ASSUMING NO ERRORS IN THE SYSTEM DESCRIPTION AND"),
              c.help);
    if (c.analysed) {
      // Checked only where the analysis was reached; the reference must be whichever source ended
      // up first in the list.
      EXPECT_EQ(h.session.analysis.reference_node, m.reservoirs[1].reservoir_node);
    }
    // Holds for CANC and ERRO too: leaving at this question ends RUN without marking the terminal
    // as cancelled, unlike CANCEL at the parameters.
    EXPECT_FALSE(h.session.term.cancelled());
  }
}

TEST(RunCommand, ReferenceQuestionListsSevenNamesToALine) {
  Harness h({"YES", "YES YES YES"});
  // Eight sources are one more than a line holds, so S8 must appear alone on a second line.
  star(h.session.model, 8);
  h.run([](Session& s) { run_command(s); });
  const auto r = h.take_records();
  const auto at = std::find(r.begin(), r.end(), " REFERENCE RESERVOIR IS         S1");
  ASSERT_NE(at, r.end());
  // The slice takes the blank record before the question, the question itself and the four records
  // after it.
  EXPECT_EQ(std::vector<std::string>(at - 1, at + 5),
            (std::vector<std::string>{
                " ", " REFERENCE RESERVOIR IS         S1",
                " CONFIRM WITH YES OR CHOOSE ONE OF THE FOLLOWING:",
                "           S1        S2        S3        S4        S5        S6        S7",
                "           S8", " TYPE HELP FOR MORE INFORMATION."}));
}

TEST(RunCommand, NoQuestionWithOneOrTwoSources) {
  // One and two sources lie just below the limit: the question appears from three sources on, and
  // below that the first in the list becomes the reference.
  for (int sources : {1, 2}) {
    Harness h({"YES YES YES"});
    star(h.session.model, sources);
    h.run([](Session& s) { run_command(s); });
    EXPECT_FALSE(has_line(h.take_records(), " CONFIRM WITH YES OR CHOOSE ONE OF THE FOLLOWING:"));
    EXPECT_EQ(h.session.analysis.reference_node, h.session.model.reservoirs[1].reservoir_node);
  }
}

TEST(RunCommand, CancelledParametersEndRunWithoutAnalysis) {
  Harness h({"YES CANCEL"});
  Model& m = h.session.model;
  star(m, 1);
  // Starts from a status the run must leave alone, so an analysis that began in spite of the
  // cancel would be likely to show.
  h.session.analysis.analysis_status = ANALYSIS_FAILED;
  h.run([](Session& s) { run_command(s); });
  const auto r = h.take_records();
  EXPECT_TRUE(h.session.term.cancelled());
  EXPECT_FALSE(has_line(r, " THE SUM OF DEMANDS FROM NODES WHICH ARE NOT PRESSURE NODES AND "));
  EXPECT_EQ(h.session.analysis.analysis_status, ANALYSIS_FAILED);
}

// Positive demands are multiplied by the factor of their class and column and by perc; negative
// ones are inflows and are taken as entered. The source then receives the negated total, here
// -23.8.
TEST(RunDemands, ClassMultipliersPercAndInflows) {
  Harness h;
  Model& m = h.session.model;
  Net net(m);
  const int s = net.node("S");
  const int j = net.node("J", 0.0f, {10.0f, -4.0f, 0.0f, 0.0f}, 2);
  const int k = net.node("K", 0.0f, {2.0f, 3.0f, 0.0f, -1.0f}, 1);
  const int free_slot = net.node("FREE", 0.0f, {50.0f, 0.0f, 0.0f, 0.0f});
  // A blank name marks the slot as unused, so its demand of 50 must not reach the total.
  m.nodes[free_slot].node_name = blank_name();
  const int odd_class = net.node("X", 0.0f, {1.0f, 0.0f, 0.0f, 0.0f});
  m.nodes[odd_class].node_class = 0;  // a class the editing operations refuse
  net.source(s, 100.0f, 1.0f);
  // The first index is the class and the second the demand column: this one scales only J's first
  // demand, the next only the second demand of class 1, which is K's 3.0.
  m.demand_multiplier[2][1] = 1.5f;
  m.demand_multiplier[1][2] = 2.0f;
  m.perc = 1.2f;
  // The demands are worked out on the working network, so it has to be loaded after the last
  // change to the model.
  load_working_network(m, h.session.analysis.network);
  const float total = set_net_demands(h.session);
  const auto& d = h.session.analysis.node_net_demand;
  EXPECT_FLOAT_EQ(d[j], 14.0f);                   // 10 x 1.5 x 1.2 - 4
  EXPECT_FLOAT_EQ(d[k], 2.0f * 1.2f + 3.0f * 2.0f * 1.2f - 1.0f);
  EXPECT_FLOAT_EQ(d[free_slot], 0.0f);
  EXPECT_FLOAT_EQ(d[odd_class], 1.2f);            // a class outside 1..10 is not scaled by class
  EXPECT_FLOAT_EQ(total, 14.0f + 8.6f + 1.2f);
  EXPECT_FLOAT_EQ(d[s], -total);
}

// Thousands of demands: their total is the exact sum rounded once, and the source's
// supply balances it, where a float running sum would be hundredths of a flow unit off.
TEST(RunDemands, ThousandsOfDemandsBalanceTheirSource) {
  // The network needs 4501 node slots, so the session is given room for 5000.
  Harness h({}, Capacities::of_size(5000));
  Model& m = h.session.model;
  Net net(m);
  const int s = net.node("S");
  double exact = 0.0;
  float running = 0.0f;
  for (int k = 1; k <= 4500; ++k) {
    // The demands vary between 10.3 and about 17, mostly with fractions a float cannot hold
    // exactly, so a float running sum picks up rounding errors as it grows.
    const float d = 10.3f + 0.07f * static_cast<float>(k % 97);
    net.node("J" + std::to_string(k), 0.0f, {d, 0.0f, 0.0f, 0.0f});
    // A double has enough digits to add these few thousand floats without rounding, so this sum
    // can serve as the exact one.
    exact += d;
    running += d;
  }
  net.source(s, 100.0f, 1.0f);
  ASSERT_GT(std::fabs(running - exact), 0.01);  // the drift the fixture is made to show
  load_working_network(m, h.session.analysis.network);
  const float total = set_net_demands(h.session);
  // Exact equality is intended: the total must be the full sum rounded to float a single time,
  // with no rounding along the way.
  EXPECT_EQ(total, static_cast<float>(exact));
  double balance = 0.0;
  for (int n = 1; n <= m.node_slots; ++n) balance += h.session.analysis.node_net_demand[n];
  // The allowed imbalance is the gap between the total and the next larger float, the finest step
  // the source's supply can be given in.
  EXPECT_LE(std::fabs(balance), std::nextafter(total, 1e30f) - total);
}

TEST(RunDemands, SupplyFractionsResetOnlyWhenTheyDoNotAddUp) {
  struct Case {
    std::vector<float> fractions;
    std::vector<float> expected;
  };
  const float third = 1.0f / 3.0f;
  // The shares sum to 1.5, 0.99, 1 and 0. The first and last are replaced by thirds; 0.99 is near
  // enough to be kept, and a single zero share is accepted when the others make up the whole.
  for (const Case& c : {Case{{0.5f, 0.5f, 0.5f}, {third, third, third}},
                        Case{{0.33f, 0.33f, 0.33f}, {0.33f, 0.33f, 0.33f}},
                        Case{{0.2f, 0.8f, 0.0f}, {0.2f, 0.8f, 0.0f}},
                        Case{{0.0f, 0.0f, 0.0f}, {third, third, third}}}) {
    Harness h;
    Model& m = h.session.model;
    star(m, 3);
    // A temporary Net is enough to add the node, since the node is stored in the model.
    const int stray = Net(m).node("STRAY");
    m.nodes[stray].node_supply_fraction = 0.7f;  // not a source: only a reset clears it
    for (int r = 1; r <= 3; ++r) m.nodes[m.reservoirs[r].reservoir_node].node_supply_fraction = c.fractions[r - 1];
    const WorkingNetwork& w = h.session.analysis.network;
    load_working_network(m, h.session.analysis.network);
    const float total = set_net_demands(h.session);
    EXPECT_FLOAT_EQ(total, 100.0f);
    // Accepted shares that do not sum to one are kept, and supply in proportion to
    // their sum: the sources together supply the whole demand.
    const float sum = c.expected[0] + c.expected[1] + c.expected[2];
    float supplied = 0.0f;
    for (int r = 1; r <= 3; ++r) {
      const int n = m.reservoirs[r].reservoir_node;
      EXPECT_FLOAT_EQ(w.supply_fraction[n], c.expected[r - 1]);
      // Dividing by the sum is what makes the kept 0.33 shares supply 33.33 each and not 33, so
      // nothing of the demand of 100 is left over.
      EXPECT_FLOAT_EQ(h.session.analysis.node_net_demand[n], -100.0f * c.expected[r - 1] / sum);
      supplied -= h.session.analysis.node_net_demand[n];
    }
    EXPECT_FLOAT_EQ(supplied, 100.0f);
    // Whether a reset is expected follows from the table itself: the expected shares differ from
    // the given ones only in the cases that are reset.
    const bool reset = c.expected != c.fractions;
    EXPECT_EQ(w.supply_shares_reset, reset);
    EXPECT_FLOAT_EQ(w.supply_fraction[stray], reset ? 0.0f : 0.7f);
  }
}

// The analysis works on its own copy of the shares, so this checks the way back: after a complete
// RUN the thirds that replaced 0.5 each are found in the model. The first YES answers the
// reference question that three sources bring up.
TEST(RunCommand, SupplyFractionResetStaysInTheModel) {
  Harness h({"YES", "YES YES YES"});
  Model& m = h.session.model;
  star(m, 3);
  for (int r = 1; r <= 3; ++r) m.nodes[m.reservoirs[r].reservoir_node].node_supply_fraction = 0.5f;
  h.run([](Session& s) { run_command(s); });
  for (int r = 1; r <= 3; ++r)
    EXPECT_FLOAT_EQ(m.nodes[m.reservoirs[r].reservoir_node].node_supply_fraction, 1.0f / 3.0f);
}

// The loss is k V²/2g with V = Q/A, so the coefficient of Q² is k/(2 g A²). With k = 1 and a
// 12-inch pipe, A is 0.7854 square feet and the coefficient about 0.0252.
TEST(RunPrvData, SettingBecomesADownstreamGradeAndTheLossAQSquaredCoefficient) {
  struct Case {
    std::array<int32_t, QUANTITY_COUNT> codes;
    float elevation, setting, diameter;
    double grade;        // expected grade in head units
    double coefficient;  // k / (2 g A^2) in head units per flow unit squared
    double tolerance;    // relative
  };
  const double g = 32.174;                // ft/s2
  const double area_ft2 = M_PI / 4.0;     // 12-inch pipe
  const double g_si = 9.80665;
  const double area_m2 = M_PI / 4.0 * 0.09;  // 0.3 m pipe
  // In the metric row, 100 turns metres of head into centimetres, and 1e-6 is the square of 0.001,
  // from litres to cubic metres per second, because the flow is squared. The coefficient comes to
  // about 0.00102.
  const std::vector<Case> cases = {
      // 43.29 PSI above a node at 100 FT is 100 FT of water above it; CFS.
      {{1, 1, 3, 1, 1, 1, 1}, 100.0f, 43.29f, 12.0f, 200.0, 1.0 / (2 * g * area_ft2 * area_ft2), 2e-3},
      // 100 GM/CM**2 above a node at 10 M is 1100 CM of head; L./SEC, CM of head.
      {{3, 4, 6, 2, 2, 2, 2}, 10.0f, 100.0f, 0.3f, 1100.0,
       100.0 * 1e-6 / (2 * g_si * area_m2 * area_m2), 3e-3},
  };
  for (const Case& c : cases) {
    Harness h;
    Model& m = h.session.model;
    Net net(m);
    m.unit_codes = c.codes;
    // Net's constructor derived factors for its own codes, so they are derived again for the codes
    // of the case before anything is converted.
    derive_unit_factors(m);
    const int a = net.node("A");
    const int b = net.node("B", c.elevation);
    const int p = net.pipe(a, b, 1.0f, c.diameter);
    net.prv(p, c.setting, 1.0f, 0);
    load_working_network(m, h.session.analysis.network);
    // Converts the valve in the working network, which is why the network is loaded first and the
    // results are read from there and not from the model.
    convert_prv_data(h.session);
    const WorkingPrv& v = h.session.analysis.network.prvs[1];
    // The tolerance is relative, since the expected values range from about 0.001 to 1100.
    EXPECT_NEAR(v.setting, c.grade, c.grade * c.tolerance);
    EXPECT_NEAR(v.loss_coef, c.coefficient, c.coefficient * c.tolerance);
  }
}

TEST(RunCommand, PrvsAndCheckValvesAreTestedAndTheUserValuesComeBack) {
  Harness h({"YES YES YES"});
  Model& m = h.session.model;
  Net net(m);
  const int s = net.node("S");
  const int a = net.node("A", 0.0f, {10.0f, 0.0f, 0.0f, 0.0f});
  const int b = net.node("B", 0.0f, {10.0f, 0.0f, 0.0f, 0.0f});
  const int c = net.node("C", 0.0f, {10.0f, 0.0f, 0.0f, 0.0f});
  net.source(s, 300.0f, 1.0f);
  const int p1 = net.pipe(s, a);
  const int p2 = net.pipe(a, b);
  const int p3 = net.pipe(a, c);
  // The list counts from 1, so the count is raised before it is used as the index.
  m.check_pipe[++m.check_count] = static_cast<int32_t>(p1);
  net.prv(p2, 50.0f, 2.0f, 0);
  net.prv(p3, 40.0f, 3.0f, b);  // stored source node that is not a source
  m.prvs[2].prv_active = true;
  h.run([](Session& s) { run_command(s); });
  const auto r = h.take_records();
  EXPECT_TRUE(has_line(r, " WARNING--ASSOCIATED RESERVOIR FOR PRV ON PIPE   3STORED IN DATA BASE"));
  EXPECT_TRUE(has_line(r, "  AS THAT AT NODE        B, WHICH DOES NOT EXIST."));
  EXPECT_TRUE(has_line(r, "  RESERVOIR OR PRESSURE NODE AT        S TO BE USED INSTEAD."));
  const AnalysisState& st = h.session.analysis;
  EXPECT_TRUE(st.prv_present);
  // Check-valve pipes come first and PRV pipes after them in stored order. The count is asserted
  // before the three entries are read.
  ASSERT_EQ(st.test_pipe_count, 3);
  EXPECT_EQ(st.test_pipes[1], p1);
  EXPECT_EQ(st.test_pipes[2], p2);
  EXPECT_EQ(st.test_pipes[3], p3);
  // The sources become the reference's, the PRV marks stay, the user values come back.
  EXPECT_EQ(m.prvs[1].prv_reservoir_node, s);
  EXPECT_EQ(m.prvs[2].prv_reservoir_node, s);
  EXPECT_TRUE(m.pipes[p2].pipe_has_prv);
  EXPECT_TRUE(m.pipes[p3].pipe_has_prv);
  EXPECT_FALSE(m.pipes[p1].pipe_has_prv);
  // RUN converts the settings and loss coefficients to other units for the analysis, so finding
  // the entered numbers here shows that the conversion did not reach the model.
  EXPECT_FLOAT_EQ(m.prvs[1].prv_setting, 50.0f);
  EXPECT_FLOAT_EQ(m.prvs[1].prv_loss_coef, 2.0f);
  EXPECT_FLOAT_EQ(m.prvs[2].prv_setting, 40.0f);
  EXPECT_FLOAT_EQ(m.prvs[2].prv_loss_coef, 3.0f);
}

// Calls the recording step directly, with the working network altered by hand, so each value can
// be traced to being kept in the description or copied into it.
TEST(RunRecord, TheDescriptionKeepsOnlyWhatTheRunDecided) {
  Model m;
  Net net(m);
  const int a = net.node("A");
  const int b = net.node("B");
  const int c = net.node("C");
  const int p = net.pipe(a, b);
  const int q = net.pipe(b, c);
  // The two shares sum to 0.5, so both the old value of 0.25 and the reset value of 0.5 can be
  // told apart below.
  net.source(a, 100.0f, 0.25f);
  net.source(c, 90.0f, 0.25f);
  net.prv(p, 50.0f, 2.0f, b);
  WorkingNetwork w;
  load_working_network(m, w);
  // What the analysis changes in its own network...
  w.pipes[q] = PipeEnds{};
  w.pipe_count = 1;
  // Imitates a source cut off during the analysis. Together with the reset flag it tests where the
  // recorded shares come from.
  w.supply_fraction[a] = 0.0f;
  w.supply_shares_reset = true;
  w.prvs[1].setting = 123.0f;
  w.prvs[1].loss_coef = 0.5f;
  w.prvs[1].source_node = static_cast<int32_t>(a);
  w.prvs[1].active = true;
  w.has_prv[p] = true;
  record_run_in_description(m, w);
  // ...stays there; what the run decided comes into the description.
  EXPECT_EQ(m.pipes[q].pipe_from_node, b);
  EXPECT_EQ(m.pipes[q].pipe_to_node, c);
  EXPECT_EQ(m.pipe_count, 2);
  EXPECT_FLOAT_EQ(m.prvs[1].prv_setting, 50.0f);
  EXPECT_FLOAT_EQ(m.prvs[1].prv_loss_coef, 2.0f);
  // Two sources give equal shares of one half. The zero that the working network holds for A is
  // not copied; the flag alone decides that equal shares are written.
  EXPECT_FLOAT_EQ(m.nodes[a].node_supply_fraction, 0.5f);
  EXPECT_FLOAT_EQ(m.nodes[c].node_supply_fraction, 0.5f);
  EXPECT_FLOAT_EQ(m.nodes[b].node_supply_fraction, 0.0f);
  // The source and the active state chosen for the valve are results of the run and do come back,
  // unlike the setting and the loss coefficient, which stay as entered.
  EXPECT_EQ(m.prvs[1].prv_reservoir_node, a);
  EXPECT_TRUE(m.prvs[1].prv_active);
  EXPECT_TRUE(m.pipes[p].pipe_has_prv);
  EXPECT_FALSE(m.pipes[q].pipe_has_prv);
}

}  // namespace
}  // namespace korvan
