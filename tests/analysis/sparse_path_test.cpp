// The sparse path of the loop equations against the band path on the same networks:
// every example (PRVs, boosters, check valves, pumped sources, metric units) and a grid
// fed by three reservoirs (pseudo-loops coupled through the reference source) reach the
// same state, flows and grades to the precision of the results, and the sparse results
// meet the physics on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/hydraulic_checks.h"
#include "files/file_fixture.h"
#include "support/commands.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::Harness;
using testing::RETURNED;

// The results of one RUN.
struct Outcome {
  int32_t status = 0;
  std::vector<float> flow;
  std::vector<float> grade;
  std::vector<bool> prv_active;
  std::vector<std::string> records;
};

Outcome outcome_of(const Session& s, std::vector<std::string> records) {
  Outcome o;
  o.status = s.analysis.analysis_status;
  for (int p = 1; p <= s.model.pipe_slots; ++p) o.flow.push_back(s.analysis.pipe_flow[p]);
  for (int n = 1; n <= s.model.node_slots; ++n) o.grade.push_back(s.analysis.node_hgl[n]);
  for (int i = 1; i <= s.model.prv_count; ++i) o.prv_active.push_back(s.model.prvs[i].prv_active);
  o.records = std::move(records);
  return o;
}

// Both paths agree: the state of every PRV, every flow within a few EPSI (or a
// ten-thousandth of the flow), every grade within a hundredth.
void expect_same_results(const Outcome& band, const Outcome& sparse, float epsi) {
  EXPECT_EQ(sparse.status, band.status);
  EXPECT_EQ(sparse.prv_active, band.prv_active);
  ASSERT_EQ(sparse.flow.size(), band.flow.size());
  for (std::size_t p = 0; p < band.flow.size(); ++p)
    EXPECT_NEAR(sparse.flow[p], band.flow[p], 5.0f * epsi + 1e-4f * std::fabs(band.flow[p]))
        << "pipe " << p + 1;
  for (std::size_t n = 0; n < band.grade.size(); ++n)
    EXPECT_NEAR(sparse.grade[n], band.grade[n], 0.01f + 1e-5f * std::fabs(band.grade[n]))
        << "node " << n + 1;
  EXPECT_TRUE(testing::has_line(sparse.records, " EQUATIONS ORDERED FOR A SPARSE FACTOR"));
  EXPECT_EQ(testing::count_prefix(sparse.records, " BANDWIDTH ="), 0);
  EXPECT_GT(testing::count_prefix(band.records, " BANDWIDTH ="), 0);
}

class SparsePath : public testing::WorkFolder {};

TEST_F(SparsePath, EveryExampleAgreesWithTheBand) {
  int examples = 0;
  for (const std::string& name : example_names()) {
    ++examples;
    SCOPED_TRACE(name);
    copy_example(name);
    std::vector<Outcome> outcomes;
    for (const EquationMethod method : {EquationMethod::BAND, EquationMethod::SPARSE}) {
      Harness h;
      h.session.analysis.equation_method = method;
      h.type({"I", name});
      ASSERT_EQ(h.run([](Session& s) { read_system_file(s); }), RETURNED);
      h.take_records();
      h.type({"YES", "YES", "YES", "YES"});
      ASSERT_EQ(h.run([](Session& s) { run_command(s); }), RETURNED);
      outcomes.push_back(outcome_of(h.session, h.take_records()));
      EXPECT_EQ(h.session.analysis.analysis_status, ANALYSIS_CONVERGED);
      if (method == EquationMethod::SPARSE) testing::expect_sound(h.session, {.head = 0.05});
    }
    ASSERT_EQ(outcomes.size(), 2u);
    expect_same_results(outcomes[0], outcomes[1], 0.001f);
  }
  EXPECT_EQ(examples, 3);
}

TEST(SparsePathGrid, ThreeReservoirsAgreeWithTheBand) {
  std::vector<Outcome> outcomes;
  for (const EquationMethod method : {EquationMethod::BAND, EquationMethod::SPARSE}) {
    testing::RunJob t;
    testing::reservoir_grid(t, 12, 13, {0.5f, 0.25f, 0.25f});
    t.m.epsi = 0.01f;
    t.a.equation_method = method;
    t.run();
    outcomes.push_back(outcome_of(t.s, t.records));
    testing::expect_sound(t.s);
  }
  expect_same_results(outcomes[0], outcomes[1], 0.01f);
}

// The first flows leave every pipe off the spanning tree empty, and on a grid some loops
// are made of such pipes alone: their matrix is singular. The band path fails its first
// solve and strengthens the diagonal for the iterations that follow; the sparse path
// gives those pipes a slope and solves at once, in fewer iterations, to the same results.
TEST(SparsePathGrid, EmptyPipesOfTheFirstFlowsNeitherFailNorSlowTheSolve) {
  std::vector<Outcome> outcomes;
  std::vector<int> iterations;
  for (const EquationMethod method : {EquationMethod::BAND, EquationMethod::SPARSE}) {
    testing::RunJob t;
    testing::reservoir_grid(t, 14, 14);
    t.m.epsi = 0.01f;
    t.a.equation_method = method;
    t.run();
    ASSERT_EQ(t.a.analysis_status, ANALYSIS_CONVERGED) << testing::dump(t.records);
    outcomes.push_back(outcome_of(t.s, t.records));
    iterations.push_back(t.iterations());
    if (method == EquationMethod::SPARSE) testing::expect_sound(t.s);
  }
  const char* const failed_solve = "0ERROR CONDITION ENCOUNTERED IN ROW";
  ASSERT_GT(testing::count_prefix(outcomes[0].records, failed_solve), 0);  // the fixture's singular start
  EXPECT_EQ(testing::count_prefix(outcomes[1].records, failed_solve), 0);
  EXPECT_LT(iterations[1], iterations[0]);
  expect_same_results(outcomes[0], outcomes[1], 0.01f);
}

}  // namespace
}  // namespace korvan
