// Export then import: every example comes back as the same network, element by element,
// its values within the precision of the system description file's layouts, and the
// file the import writes is one the reader takes without complaint.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "files/network_files.h"
#include "files/record_writer.h"
#include "interchange/inp_export.h"
#include "interchange/inp_import.h"
#include "model/elements.h"
#include "model/node_names.h"

namespace korvan {
namespace {

using testing::Harness;

// Ends every line with a newline, the last one included, because the importer takes a single text.
// The searches further down that begin and end with a newline rely on this to match whole lines.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Within the relative precision of four significant digits, or an absolute 0.01.
void near(double expected, double actual, const std::string& what) {
  // The two limits meet at an expected value of 10: 150 may come back up to 0.15 away, while 0.8
  // is held only to within 0.01. The margin is scaled by the expected value, so the original goes
  // first. A NaN on either side fails, since no comparison with it holds.
  EXPECT_LE(std::fabs(expected - actual), std::max(0.01, 1e-3 * std::fabs(expected)))
      << what << ": " << expected << " came back as " << actual;
}

// Nodes are compared by name because the two models may number them differently. Node 0 stands for
// no node and gives an empty name, so two links that both lack a node compare equal.
std::string name_of(const Model& m, int node) { return node > 0 ? m.nodes[node].node_name : ""; }

// The point counts must agree before the loop, which indexes both curves by the first one's count.
// A failed ASSERT leaves only this function; the caller goes on with its next check.
void same_curve(const PumpCurve& a, const PumpCurve& b, const std::string& what) {
  ASSERT_EQ(a.curve_point_count, b.curve_point_count) << what;
  for (int k = 0; k < a.curve_point_count; ++k) {
    near(a.curve_head[k], b.curve_head[k], what + " H");
    near(a.curve_flow[k], b.curve_flow[k], what + " Q");
  }
}

// Walks the first model and looks for each of its elements in the second: nodes by name, pipes by
// number. The counts are compared first, so that an element found only in the second model cannot
// go unnoticed. A failed ASSERT ends the comparison here but does not stop the calling test.
void same_network(const Model& a, Model& b) {
  EXPECT_EQ(a.network_title, b.network_title);
  EXPECT_EQ(a.friction_formula, b.friction_formula);
  EXPECT_EQ(a.unit_codes, b.unit_codes);
  ASSERT_EQ(a.node_count, b.node_count);
  ASSERT_EQ(a.pipe_count, b.pipe_count);
  ASSERT_EQ(a.reservoir_count, b.reservoir_count);
  ASSERT_EQ(a.booster_count, b.booster_count);
  ASSERT_EQ(a.prv_count, b.prv_count);
  ASSERT_EQ(a.check_count, b.check_count);
  // Runs over the slots, which start at 1, and not over the node count: slots with a blank name
  // are unused and are skipped.
  for (int n = 1; n <= a.node_slots; ++n) {
    const Node& x = a.nodes[n];
    if (is_blank(x.node_name)) continue;
    const NameResult found = find_node(b, x.node_name);
    ASSERT_TRUE(found.found) << "node " << x.node_name << " is missing";
    const Node& y = b.nodes[found.node];
    near(x.node_elevation, y.node_elevation, x.node_name + " elevation");
    for (int j = 0; j < 4; ++j) near(x.node_demand[j], y.node_demand[j], x.node_name + " demand");
    near(x.node_x, y.node_x, x.node_name + " x");
    near(x.node_y, y.node_y, x.node_name + " y");
    EXPECT_EQ(x.node_has_pressure, y.node_has_pressure) << x.node_name;
    near(x.node_supply_fraction, y.node_supply_fraction, x.node_name + " fraction");
    // An entry of 0 means that the node is not a source. Both models must agree on that before
    // either entry is used as an index.
    const int ra = reservoir_entry_at(a, n), rb = reservoir_entry_at(b, found.node);
    ASSERT_EQ(ra > 0, rb > 0) << x.node_name;
    if (ra == 0) continue;
    EXPECT_EQ(ra, rb) << "the order of the sources changed at " << x.node_name;
    const Reservoir& s = a.reservoirs[ra];
    const Reservoir& t = b.reservoirs[rb];
    near(s.reservoir_hgl, t.reservoir_hgl, x.node_name + " HGL");
    EXPECT_EQ(s.source_pump_count, t.source_pump_count) << x.node_name;
    for (int k = 0; k < 4; ++k) near(s.source_curve[k], t.source_curve[k], x.node_name + " law");
    // Each model is asked through its own curve slot, so the curves may be stored in different
    // slots and still match.
    same_curve(a.curves[RESERVOIR_CURVE][s.reservoir_curve_slot],
               b.curves[RESERVOIR_CURVE][t.reservoir_curve_slot], x.node_name + " curve");
  }
  // Pipes keep their numbers through the round trip, so the same index is read in both models. A
  // from-node of 0 marks an unused slot.
  for (int p = 1; p <= a.pipe_slots; ++p) {
    const Pipe& x = a.pipes[p];
    if (x.pipe_from_node == 0) continue;
    const Pipe& y = b.pipes[p];
    const std::string what = "pipe " + std::to_string(p);
    ASSERT_NE(y.pipe_from_node, 0) << what << " is missing";
    EXPECT_EQ(name_of(a, x.pipe_from_node), name_of(b, y.pipe_from_node)) << what;
    EXPECT_EQ(name_of(a, x.pipe_to_node), name_of(b, y.pipe_to_node)) << what;
    near(x.pipe_diameter, y.pipe_diameter, what + " diameter");
    near(x.pipe_rc, y.pipe_rc, what + " roughness");
    near(x.pipe_length, y.pipe_length, what + " length");
    EXPECT_EQ(x.pipe_pseudo_count, y.pipe_pseudo_count) << what;
    // The search gives an index for each kind of element, 0 where the pipe has none. Only whether
    // an element is present is compared here, since its index may differ; the values of boosters
    // and PRVs are compared below.
    const PipeElements ea = find_elements_on_pipe(a, FIND_PIPE_ELEMENTS, p);
    const PipeElements eb = find_elements_on_pipe(b, FIND_PIPE_ELEMENTS, p);
    EXPECT_EQ(ea.check > 0, eb.check > 0) << what;
    ASSERT_EQ(ea.booster > 0, eb.booster > 0) << what;
    ASSERT_EQ(ea.prv > 0, eb.prv > 0) << what;
    if (ea.booster > 0) {
      const BoosterStation& s = a.boosters[ea.booster];
      const BoosterStation& t = b.boosters[eb.booster];
      EXPECT_EQ(s.booster_pump_count, t.booster_pump_count) << what;
      for (int k = 0; k < 5; ++k) near(s.booster_curve[k], t.booster_curve[k], what + " law");
      same_curve(a.curves[BOOSTER_CURVE][s.booster_curve_slot],
                 b.curves[BOOSTER_CURVE][t.booster_curve_slot], what + " booster curve");
    }
    if (ea.prv > 0) {
      const Prv& s = a.prvs[ea.prv];
      const Prv& t = b.prvs[eb.prv];
      near(s.prv_setting, t.prv_setting, what + " PRV setting");
      near(s.prv_loss_coef, t.prv_loss_coef, what + " PRV loss");
      // A PRV tied to no reservoir gives an empty name on both sides, so untied valves agree as
      // well.
      EXPECT_EQ(name_of(a, s.prv_reservoir_node), name_of(b, t.prv_reservoir_node)) << what;
    }
  }
}

class InpRoundTrip : public testing::WorkFolder {};

TEST_F(InpRoundTrip, EveryExampleComesBackAsTheSameNetwork) {
  for (const char* name : {"looped.dat", "pumped.dat", "metric.dat"}) {
    SCOPED_TRACE(name);
    std::filesystem::copy_file(std::string(KORVAN_SOURCE_DIR) + "/examples/" + name, name);
    Harness original;
    original.session.term.job.batch_job = true;
    ASSERT_TRUE(read_named_system_file(original.session, name));
    // The export is taken from the model as the reader left it, and that same model is the
    // reference for the comparison at the end.
    const std::string inp = joined(inp_file_lines(original.session.model, InpExportOptions{}));

    Model imported;
    std::vector<std::string> messages;
    ASSERT_TRUE(import_inp(inp, imported, messages)) << testing::dump(messages);
    // The export's own names and numbers need no renaming.
    EXPECT_TRUE(messages.empty()) << testing::dump(messages);
    write_lines("back.dat", system_description_lines(imported));

    Harness back;
    back.session.term.job.batch_job = true;
    ASSERT_TRUE(read_named_system_file(back.session, "back.dat"));
    // Checked apart from the reader's return value, as are the warnings among its records.
    EXPECT_FALSE(back.session.model.input_has_fatal_errors);
    for (const auto& line : back.records())
      EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
    same_network(original.session.model, back.session.model);
  }
}

// Pseudo-nodes, a pipe carrying both a booster and a PRV (split twice), two pumps of a
// source, a PRV tied to the second source and a pressure node come back as they were.
TEST_F(InpRoundTrip, ElementsTheExportSplitsComeBackJoined) {
  // Pipe 2 has one pseudo-node and carries both a booster with a five-point curve and a PRV tied
  // to P. W is a source with a four-point curve and two pumps, and pipe 3 has the check valve.
  write_lines("net.dat", testing::with_fixed({
      "NODE", "1 W 100 0 0 0 0 100 100", "1 A 150 50 0 0 0 1000 100", "1 B 140 80 0 0 0 2000 100",
      "1 C 160 60 0 0 0 2000 900", "1 P 120 0 0 0 0 100 900", "PRES 40", "PIPES",
      "1 W A 12 120 1000 2", "400 300 700 -50", "2 A B 8 110 1000 1", "1500 300",
      "3 B C 8 110 800", "4 P C 10 120 2000 3", "500 900 1000 950 1500 900",
      "RESE W 200 0.5 4 2", "245 235 220 195", "0 400 800 1200", "BOOS 2 5 1",
      "80 78 72 62 48", "0 75 150 225 300", "PRV 2 45 0.8 P", "CHECK 3"}));
  Harness original;
  original.session.term.job.batch_job = true;
  ASSERT_TRUE(read_named_system_file(original.session, "net.dat"));
  const std::string inp = joined(inp_file_lines(original.session.model, InpExportOptions{}));
  // The split nodes fix the order along pipe 2: from A to the first split node, through the pump
  // to the second, then through the PRV to B.
  EXPECT_NE(inp.find("\nPUMP_ON_PIPE_2  SPLIT_OF_PIPE_2 SPLIT2_OF_PIPE_2 HEAD"), std::string::npos) << inp;
  EXPECT_NE(inp.find("\nPRV_ON_PIPE_2   SPLIT2_OF_PIPE_2 B"), std::string::npos);
  EXPECT_NE(inp.find("\n4               1500            900\n"), std::string::npos);

  Model imported;
  std::vector<std::string> messages;
  ASSERT_TRUE(import_inp(inp, imported, messages)) << testing::dump(messages);
  EXPECT_TRUE(messages.empty()) << testing::dump(messages);
  write_lines("back.dat", system_description_lines(imported));
  Harness back;
  back.session.term.job.batch_job = true;
  ASSERT_TRUE(read_named_system_file(back.session, "back.dat"));
  same_network(original.session.model, back.session.model);
  const Model& m = back.session.model;
  // The network comparison looks only at how many pseudo-nodes a pipe has, so a few coordinates
  // are checked here. Indices start at 0: entry 2 of pipe 4 is its third point, 1500 900, and
  // entry 1 of pipe 1 has the negative y of -50.
  ASSERT_EQ(m.pipes[4].pipe_pseudo_count, 3);
  EXPECT_FLOAT_EQ(m.pipes[4].pseudo_x[2], 1500.0f);
  EXPECT_FLOAT_EQ(m.pipes[1].pseudo_y[1], -50.0f);
}

// Pumps whose fitted laws flatten beyond their last points and turn upward before their
// head is gone: a well's pumps and a booster behind a junction. Imported, exported and
// imported twice more, they give the same system description file each time, so the
// same report.
TEST_F(InpRoundTrip, PumpedNetworksComeBackTheSameAfterTwoRoundTrips) {
  // The drops in head between points show the flattening: C1 falls by 5, 15, 20 and then only 8,
  // C2 by 3, 9, 12 and then 3.
  const std::vector<std::string> file = {
      "[JUNCTIONS]", "D 10 0", "A 20 1500", "S 20 0", "B 30 2000", "[RESERVOIRS]", "LAKE 10",
      "T1 120", "[PIPES]", "1 D A 2000 16 120", "2 A S 2000 12 120", "3 B T1 1000 12 120",
      "[PUMPS]", "WELL LAKE D HEAD C1", "BOOST S B HEAD C2", "[CURVES]", "C1 0 100", "C1 1000 95",
      "C1 2000 80", "C1 3000 60", "C1 4000 52", "C2 0 60", "C2 500 57", "C2 1000 48", "C2 1500 36",
      "C2 2000 33", "[END]"};
  Model first;
  std::vector<std::string> messages;
  ASSERT_TRUE(import_inp(joined(file), first, messages)) << testing::dump(messages);
  // LAKE and T1 are the two sources. WELL becomes part of LAKE's source and only BOOST, which
  // draws from junction S, becomes a booster, so both forms of pump are covered.
  ASSERT_EQ(first.reservoir_count, 2);
  ASSERT_EQ(first.booster_count, 1);
  // The reference is the first import's description and not the INP text: later trips must
  // reproduce it line for line, with no tolerance.
  const std::vector<std::string> expected = system_description_lines(first);
  Model trip = first;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    const std::string inp = joined(inp_file_lines(trip, InpExportOptions{}));
    Model back;
    messages.clear();
    ASSERT_TRUE(import_inp(inp, back, messages)) << testing::dump(messages);
    EXPECT_EQ(system_description_lines(back), expected) << inp;
    // The next round starts from this round's result, so a small drift in a refitted curve would
    // carry over and show.
    trip = back;
  }
}

}  // namespace
}  // namespace korvan
