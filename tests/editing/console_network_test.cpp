// A network entered wholly at the console with NODE and PIPE: the commands follow one
// another on a line without the main prompt, the network runs and lists, and STORE
// then READ gives back the same network.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/network_files.h"
#include "model/invariants.h"
#include "model/node_names.h"

namespace korvan {
namespace {

using testing::dump;
using testing::Harness;
using testing::has_line;
using Lines = std::vector<std::string>;

const std::string MAIN_PROMPT = " ENTER NEXT MAIN COMMAND.";
const Lines EMPTY_NETWORK = {"KORVAN", "EMPTY", "HAZE", "2151111", "NODE", "PIPES"};

class ConsoleNetwork : public testing::WorkFolder {};

TEST_F(ConsoleNetwork, NodeFollowedByAnotherCommandOnTheSameLine) {
  write_lines("empty.dat", EMPTY_NETWORK);
  Harness h({"I", "empty.dat", "NODE A1 100 200 1 50.5 0 10 0 0 0 LIST INPUT NODE ALL", "HALT YES"});
  h.run([](Session& s) { main_command_loop(s); });
  const Lines r = h.records();
  // The node's own main prompt ends it, and LIST follows at once: no empty line and
  // main prompt of the loop in between.
  const auto thanks = std::find(r.begin(), r.end(), " THANK YOU.");
  ASSERT_NE(thanks, r.end()) << dump(r);
  ASSERT_GE(r.end() - thanks, 4) << dump(r);
  EXPECT_EQ(*(thanks + 2), MAIN_PROMPT) << dump(r);
  EXPECT_EQ(*(thanks + 3), " ENTER IN, INPUT OR OUTPUT") << dump(r);
  EXPECT_TRUE(has_line(r, "       A1  1  0     10.0000      0.0000       100.00    50.5")) << dump(r);
}

// The description of a network that STORE writes and READ gives back; the supply
// fractions are results of RUN and are left out.
void expect_same_network(const Model& a, const Model& b) {
  ASSERT_EQ(a.node_count, b.node_count);
  ASSERT_EQ(a.node_slots, b.node_slots);
  for (int n = 1; n <= a.node_slots; ++n) {
    const Node& x = a.nodes[n];
    const Node& y = b.nodes[n];
    EXPECT_EQ(x.node_name, y.node_name) << n;
    EXPECT_EQ(x.node_sort_key, y.node_sort_key) << n;
    EXPECT_EQ(x.node_class, y.node_class) << n;
    EXPECT_EQ(x.node_elevation, y.node_elevation) << n;
    EXPECT_EQ(x.node_demand, y.node_demand) << n;
    EXPECT_EQ(x.node_x, y.node_x) << n;
    EXPECT_EQ(x.node_y, y.node_y) << n;
    EXPECT_EQ(x.node_has_pressure, y.node_has_pressure) << n;
    EXPECT_EQ(x.node_pipe_count, y.node_pipe_count) << n;
  }
  ASSERT_EQ(a.pipe_count, b.pipe_count);
  ASSERT_EQ(a.pipe_slots, b.pipe_slots);
  for (int p = 1; p <= a.pipe_slots; ++p) {
    const Pipe& x = a.pipes[p];
    const Pipe& y = b.pipes[p];
    EXPECT_EQ(x.pipe_from_node, y.pipe_from_node) << p;
    EXPECT_EQ(x.pipe_to_node, y.pipe_to_node) << p;
    EXPECT_EQ(x.pipe_diameter, y.pipe_diameter) << p;
    EXPECT_EQ(x.pipe_rc, y.pipe_rc) << p;
    EXPECT_EQ(x.pipe_length, y.pipe_length) << p;
    EXPECT_EQ(x.pipe_pseudo_count, y.pipe_pseudo_count) << p;
    EXPECT_EQ(x.pseudo_x, y.pseudo_x) << p;
    EXPECT_EQ(x.pseudo_y, y.pseudo_y) << p;
    EXPECT_EQ(x.pipe_resistance, y.pipe_resistance) << p;
  }
  ASSERT_EQ(a.reservoir_count, b.reservoir_count);
  for (int j = 1; j <= a.reservoir_count; ++j) {
    EXPECT_EQ(a.reservoirs[j].reservoir_node, b.reservoirs[j].reservoir_node) << j;
    EXPECT_NEAR(a.reservoirs[j].reservoir_hgl, b.reservoirs[j].reservoir_hgl, 1e-3) << j;
    EXPECT_EQ(a.reservoirs[j].source_pump_count, b.reservoirs[j].source_pump_count) << j;
  }
}

TEST_F(ConsoleNetwork, EnteredAtTheConsoleItRunsListsAndSurvivesStoreThenRead) {
  write_lines("empty.dat", EMPTY_NETWORK);
  // R is held at 43.29 psi above its elevation of 100 ft (a grade of 200 ft).
  Harness h({"I", "empty.dat", "NOVERBOSE",
             "NODE R 0 0 1 100 43.29 0 0 0 0",
             "NODE A 300 400 1 50 0 10 5 0 0 NODE B 300 0 2 55 0 20 0 0 0",
             "NODE X 0 400 1 52 0 0 0 15 0",
             "PIPE X R A 12 120 0 NO PIPE X A B 8 110 0 YES 600 400 600 0 X",
             "PIPE 7 R B 10 130 0 NO",
             "PIPE X 4 A 8 100 250 NO PIPE X R 4 8 100 0 NO", "NOVERBOSE"});
  h.run([](Session& s) { main_command_loop(s); });
  Model& m = h.session.model;
  EXPECT_EQ(first_model_violation(m), "");
  ASSERT_EQ(m.node_count, 4) << dump(h.records());
  ASSERT_EQ(m.pipe_count, 5) << dump(h.records());
  EXPECT_EQ(m.nodes[4].node_name, name_field("4"));  // NODE X
  EXPECT_EQ(m.reservoir_count, 1);
  EXPECT_TRUE(m.nodes[1].node_has_pressure);
  // Measured lengths: R-A 500; A-B through (600,400) and (600,0) 300 + 400 + 300.
  const struct {
    int number;
    int from, to;
    float length;
    int pseudo;
  } pipes[] = {{1, 1, 2, 500, 0}, {2, 2, 3, 1000, 2}, {7, 1, 3, 300, 0}, {3, 4, 2, 250, 0},
               {4, 1, 4, 400, 0}};
  for (const auto& p : pipes) {
    EXPECT_EQ(m.pipes[p.number].pipe_from_node, p.from) << p.number;
    EXPECT_EQ(m.pipes[p.number].pipe_to_node, p.to) << p.number;
    EXPECT_FLOAT_EQ(m.pipes[p.number].pipe_length, p.length) << p.number;
    EXPECT_EQ(m.pipes[p.number].pipe_pseudo_count, p.pseudo) << p.number;
  }
  EXPECT_EQ(m.nodes[1].node_pipe_count, 3);
  EXPECT_EQ(m.nodes[2].node_pipe_count, 3);
  EXPECT_EQ(m.pipe_slots, 7);
  h.take_records();

  // It runs: every node's demand reaches it (continuity at each junction) and the
  // grade falls from the source along every pipe in the direction of its flow.
  h.type({"RUN YES YES YES"});
  h.run([](Session& s) { command_loop(s); });
  ASSERT_EQ(h.session.analysis.analysis_status, ANALYSIS_CONVERGED) << dump(h.take_records());
  const AnalysisState& a = h.session.analysis;
  for (int n = 2; n <= 4; ++n) {
    double inflow = 0.0;
    for (const auto& p : pipes) {
      if (p.to == n) inflow += a.pipe_flow[p.number];
      if (p.from == n) inflow -= a.pipe_flow[p.number];
    }
    const auto& d = m.nodes[n].node_demand;
    EXPECT_NEAR(inflow, d[0] + d[1] + d[2] + d[3], 1e-2) << n;
  }
  EXPECT_NEAR(a.node_hgl[1], 200.0f, 1e-3);
  for (const auto& p : pipes) {
    const float q = a.pipe_flow[p.number];
    const float drop = a.node_hgl[p.from] - a.node_hgl[p.to];
    EXPECT_GT(q * drop, 0.0f) << p.number;
  }

  // It lists.
  h.take_records();
  h.type({"LIST INPUT NODE ALL"});
  h.run([](Session& s) { command_loop(s); });
  const Lines listed = h.take_records();
  EXPECT_TRUE(has_line(listed, "        A  1  3     10.0000      5.0000       300.00    50.0")) << dump(listed);
  EXPECT_TRUE(has_line(listed, "        4  1  2      0.0000      0.0000         0.00    52.0")) << dump(listed);

  // STORE, then READ the file stored: the same network, and the same file once more.
  const Model before = m;
  h.type({"STORE", "net.dat", "YES"});
  h.run([](Session& s) { command_loop(s); });
  const Lines stored = read_lines("net.dat");
  ASSERT_FALSE(stored.empty()) << dump(h.take_records());
  h.type({"READ", "NO", "net.dat"});
  h.run([](Session& s) { command_loop(s); });
  EXPECT_FALSE(m.input_has_fatal_errors) << dump(h.take_records());
  EXPECT_EQ(first_model_violation(m), "");
  expect_same_network(before, m);
  h.type({"STORE", "again.dat", "YES"});
  h.run([](Session& s) { command_loop(s); });
  EXPECT_EQ(read_lines("again.dat"), stored);
}

TEST_F(ConsoleNetwork, DigitizedNodesAndPseudonodesAfterScale) {
  write_lines("empty.dat", EMPTY_NETWORK);
  // Digitizer (1000,1000), (3000,1000), (1000,2000) are map (0,0), (200,0), (0,100):
  // one digitizer unit is 0.1 map units.
  Harness h({"I", "empty.dat", "NOVERBOSE", "SCALE 1000,1000 3000,1000", "1000,2000", "0 0 200 0 0 100",
             "NODE A 1000,1000 1 50 43.29 0 0 0 0",
             "NODE B 4000,5000 1 40 0 5 0 0 0",
             "PIPE X A B 8 100 0 YES 4000,1000 X", "NOVERBOSE"});
  h.session.term.job.digitizer_attached = true;
  h.run([](Session& s) { main_command_loop(s); });
  const Lines r = h.records();
  const Model& m = h.session.model;
  ASSERT_TRUE(h.session.map.map_scaled) << dump(r);
  ASSERT_EQ(m.node_count, 2) << dump(r);
  EXPECT_FLOAT_EQ(m.nodes[2].node_x, 300.0f);
  EXPECT_FLOAT_EQ(m.nodes[2].node_y, 400.0f);
  EXPECT_TRUE(has_line(r, " \a\aPSEUDONODE 1 AT   (    300.,      0.)")) << dump(r);
  ASSERT_EQ(m.pipe_count, 1) << dump(r);
  EXPECT_EQ(m.pipes[1].pipe_pseudo_count, 1);
  EXPECT_FLOAT_EQ(m.pipes[1].pseudo_x[0], 300.0f);
  EXPECT_FLOAT_EQ(m.pipes[1].pipe_length, 300.0f + 400.0f);
  EXPECT_EQ(first_model_violation(m), "");
}

}  // namespace
}  // namespace korvan
