// RUN in whole jobs: a batch job analyses its file after start-up (or stops when the
// network has no source), and RUN typed at the main prompt analyses the file read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "session/main_loop.h"
#include "files/network_files.h"

namespace korvan {
namespace {

using testing::dump;
using testing::Harness;
using testing::has_line;
using testing::with_fixed;

using Lines = std::vector<std::string>;

// Feet, inches, US GPM: R at 200 FEET feeds A (demand 100) through 1000 FEET of 12 inch
// pipe, and B (demand 50) through A.
const Lines NETWORK = {"NODE",      "1 R 100",       "1 A 50 100",      "1 B 40 50",
                       "PIPES",     "1 R A 12 130 1000", "2 A B 8 120 500", "RESE R 200 1 0 1"};

class RunJobTest : public testing::WorkFolder {};

TEST_F(RunJobTest, ABatchJobAnalysesItsFile) {
  write_lines("net.dat", with_fixed(NETWORK));
  Harness h({"B", "net.dat", "out.txt"});
  ASSERT_EQ(h.run([](Session& s) { main_command_loop(s); }), testing::RETURNED);
  h.session.term.out.set_destination(nullptr);  // closes the batch file
  const Lines out = read_lines("out.txt");
  EXPECT_TRUE(has_line(out, "  WHICH DO NOT HAVE RESERVOIRS IS       150.00")) << dump(out);
  EXPECT_TRUE(has_line(out, " NUMBER OF ITERATIONS=   0"));
  EXPECT_FALSE(has_line(out, " FLOW ANALYSIS SUCCESSFUL.  USE LIST OR BATCH COMMANDS TO INSPECT RESULTS."));
  const AnalysisState& a = h.session.analysis;
  EXPECT_EQ(a.analysis_status, ANALYSIS_CONVERGED);
  EXPECT_NEAR(a.pipe_flow[1], 150.0f, 1e-3f);
  EXPECT_NEAR(a.pipe_flow[2], 50.0f, 1e-3f);
  // The grade at A follows from the friction law alone.
  const Model& m = h.session.model;
  const float loss = m.pipes[1].pipe_resistance * std::pow(150.0f, 1.0f + m.friction_power_less_one);
  EXPECT_NEAR(a.node_hgl[2], 200.0f - loss, 1e-3f);
  EXPECT_NEAR(a.pipe_gradient[1], loss / 1000.0f, 1e-6f);
}

TEST_F(RunJobTest, ABatchJobWithoutASourceStops) {
  write_lines("net.dat", with_fixed({"NODE", "1 A 50 100", "1 B 40 50", "PIPES", "1 A B 12 130 1000"}));
  Harness h({"B", "net.dat", "out.txt"});
  EXPECT_EQ(h.run([](Session& s) { main_command_loop(s); }), EXIT_FATAL);
  h.session.term.out.set_destination(nullptr);
  const Lines out = read_lines("out.txt");
  EXPECT_TRUE(has_line(out, " EXECUTION OF KORVAN HALTED.")) << dump(out);
  EXPECT_FALSE(has_line(out, " THE SUM OF DEMANDS FROM NODES WHICH ARE NOT PRESSURE NODES AND "));
}

TEST_F(RunJobTest, RunAtTheMainPrompt) {
  write_lines("net.dat", with_fixed(NETWORK));
  Harness h({"I", "net.dat", "RUN YES YES YES", "HALT YES"});
  h.run([](Session& s) { main_command_loop(s); });
  const Lines r = h.take_records();
  EXPECT_TRUE(has_line(r, " FLOW ANALYSIS SUCCESSFUL.  USE LIST OR BATCH COMMANDS TO INSPECT RESULTS."))
      << dump(r);
  EXPECT_EQ(h.session.analysis.analysis_status, ANALYSIS_CONVERGED);
}

}  // namespace
}  // namespace korvan
