// Reservoirs, a PRV and a booster typed at the console make the same network as the
// same elements read from a file: the same listings, the same analysis, and a file
// written by STORE that reads back the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "files/network_files.h"
#include "files/record_writer.h"
#include "model/invariants.h"

namespace korvan {
namespace {

using testing::dump;
using testing::Harness;
using testing::has_line;
using testing::read_network;
using Lines = std::vector<std::string>;

Lines example(const char* name) {
  std::ifstream file(std::string(KORVAN_SOURCE_DIR) + "/examples/" + name);
  Lines lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The example's nodes, pipes and check valve, without its sources, PRV and booster.
Lines without_elements(const Lines& lines) {
  Lines kept;
  bool skipping = false;
  for (const std::string& line : lines) {
    if (line.rfind("RESE", 0) == 0) skipping = true;
    if (line.rfind("CHECK", 0) == 0) skipping = false;
    if (!skipping) kept.push_back(line);
  }
  return kept;
}

// The elements of the example as typed, several answers to a line, in VERBOSE mode.
const Lines TYPED = {"RESERVOIR WELL 100 FRACTION 0.6 CURVE 4 245 235 220 195 0 400 800 1200 DONE",
                     "RESERVOIR TANK 330 FRACTION 0.4 DONE",
                     "PRV FROM J3 TO LOW1 60 0.5 TANK",
                     "BOOSTER 9 CURVE 5 80 78 72 62 48 0 75 150 225 300 DONE",
                     "HALT YES"};

void expect_same_elements(const Model& a, const Model& b) {
  EXPECT_EQ(system_description_lines(a), system_description_lines(b));
  ASSERT_EQ(a.reservoir_count, b.reservoir_count);
  for (int r = 1; r <= a.reservoir_count; ++r) {
    EXPECT_EQ(a.reservoirs[r].source_curve, b.reservoirs[r].source_curve) << r;
    EXPECT_EQ(a.reservoirs[r].source_pump_count, b.reservoirs[r].source_pump_count) << r;
  }
  ASSERT_EQ(a.booster_count, b.booster_count);
  for (int k = 1; k <= a.booster_count; ++k)
    EXPECT_EQ(a.boosters[k].booster_curve, b.boosters[k].booster_curve) << k;
  ASSERT_EQ(a.prv_count, b.prv_count);
  for (int v = 1; v <= a.prv_count; ++v) {
    EXPECT_EQ(a.prvs[v].prv_reservoir_node, b.prvs[v].prv_reservoir_node) << v;
    EXPECT_EQ(a.pipes[a.prvs[v].prv_pipe].pipe_has_prv, b.pipes[b.prvs[v].prv_pipe].pipe_has_prv);
  }
}

Lines list_input_all(Harness& h) {
  h.take_records();
  h.type({"INPUT ALL"});
  EXPECT_EQ(h.run([](Session& s) { list_command(s); }), testing::RETURNED);
  return h.take_records();
}

void run_analysis(Harness& h) {
  h.take_records();
  h.type({"YES", "YES", "YES"});
  ASSERT_EQ(h.run([](Session& s) { run_command(s); }), testing::RETURNED) << dump(h.records());
  ASSERT_EQ(h.session.analysis.analysis_status, ANALYSIS_CONVERGED) << dump(h.records());
}

class TypedElementsTest : public testing::WorkFolder {};

TEST_F(TypedElementsTest, SameNetworkAsReadFromTheFile) {
  const Lines file = example("pumped.dat");
  Harness typed;
  ASSERT_EQ(read_network(typed, without_elements(file)), testing::RETURNED);
  typed.take_records();
  typed.type(TYPED);
  EXPECT_EQ(typed.run([](Session& s) { command_loop(s); }), EXIT_NORMAL);
  const Lines dialogue = typed.take_records();
  for (const std::string& line : dialogue)
    EXPECT_EQ(line.find("CANCELLED"), std::string::npos) << dump(dialogue);
  // Each command ends with its own main prompt; the next command is taken from the next line.
  EXPECT_EQ(std::count(dialogue.begin(), dialogue.end(), " ENTER NEXT MAIN COMMAND."), 5)
      << dump(dialogue);
  EXPECT_EQ(first_model_violation(typed.session.model), "");

  Harness read;
  ASSERT_EQ(read_network(read, file), testing::RETURNED);
  expect_same_elements(typed.session.model, read.session.model);

  const Lines listed = list_input_all(typed);
  EXPECT_EQ(listed, list_input_all(read));
  EXPECT_TRUE(has_line(listed, " RESERVOIR AT NODE     WELL     ,GRAD CONS=   100.0     FRAC=  0.600"))
      << dump(listed);

  run_analysis(typed);
  run_analysis(read);
  const Model& m = typed.session.model;
  for (int n = 1; n <= m.node_slots; ++n) {
    SCOPED_TRACE(m.nodes[n].node_name);
    EXPECT_FLOAT_EQ(typed.session.analysis.node_hgl[n], read.session.analysis.node_hgl[n]);
  }
  for (int p = 1; p <= m.pipe_slots; ++p) {
    SCOPED_TRACE(p);
    EXPECT_FLOAT_EQ(typed.session.analysis.pipe_flow[p], read.session.analysis.pipe_flow[p]);
  }
  // The booster lifts its pipe's grade, the PRV drops its own.
  const auto& hgl = typed.session.analysis.node_hgl;
  EXPECT_GT(hgl[m.pipes[9].pipe_to_node], hgl[m.pipes[9].pipe_from_node]);
  EXPECT_LT(hgl[m.pipes[7].pipe_to_node], hgl[m.pipes[7].pipe_from_node]);

  // STORE, then READ of the file written.
  typed.take_records();
  typed.type({"typed.dat", "YES"});
  ASSERT_EQ(typed.run([](Session& s) { store_command(s); }), testing::RETURNED);
  Harness back;
  ASSERT_EQ(read_network(back, read_lines("typed.dat")), testing::RETURNED);
  EXPECT_EQ(first_model_violation(back.session.model), "");
  expect_same_elements(back.session.model, typed.session.model);
}

}  // namespace
}  // namespace korvan
