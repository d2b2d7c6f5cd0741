// The Newton iteration checked by physics: continuity at every node, head balance round
// every loop and between sources, and closed-form flows; PRVs, check valves, boosters
// and the iteration limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/iteration.h"
#include "analysis/lines.h"
#include "analysis/ordering.h"
#include "analysis/results.h"
#include "analysis/topology.h"
#include "analysis/working_network.h"
#include "analysis/network_fixture.h"
#include "support/records.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::analyse_once;
using testing::Harness;
using testing::NetworkBuilder;

constexpr float N = 1.8518f;  // Hazen-Williams exponent

float friction(float r, float q) { return r * std::pow(std::fabs(q), N - 1.0f) * q; }

using testing::has_line;

bool has_prefix(const std::vector<std::string>& records, const std::string& prefix) {
  return std::any_of(records.begin(), records.end(),
                     [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
}

float loop_head_sum(const Session& s, int loop) {
  float sum = 0.0f;
  for (int e : testing::loop_entries(s, loop))
    sum += e > 0 ? s.analysis.pipe_headloss[e] : -s.analysis.pipe_headloss[-e];
  return sum;
}

void expect_balanced(const Session& s, float head_tolerance) {
  for (int32_t n = 1; n <= s.model.node_slots; ++n)
    EXPECT_LE(std::fabs(testing::node_imbalance(s, n)), 2.0f * s.model.epsi) << "node " << n;
  for (int L = 1; L <= s.analysis.loop_count; ++L)
    EXPECT_NEAR(loop_head_sum(s, L), 0.0f, head_tolerance) << "loop " << L;
}

TEST(Iteration, OnePipeBetweenTwoReservoirs) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r1 = b.node("HIGH");
  const int32_t r2 = b.node("LOW");
  const int32_t p = b.pipe(r1, r2, 0.01f);
  b.source(r1, 100.0f);
  b.source(r2, 90.0f);
  b.share_supply();
  Session& s = h.session;
  ASSERT_TRUE(analyse_once(s));
  EXPECT_EQ(s.analysis.analysis_status, ANALYSIS_NONE);
  const float q = std::pow(10.0f / 0.01f, 1.0f / N);
  EXPECT_NEAR(s.analysis.pipe_flow[p], q, 1e-3f * q);
  EXPECT_NEAR(s.analysis.node_net_demand[r2], q, 1e-3f * q);
  EXPECT_NEAR(s.analysis.node_hgl[r2], 90.0f, 1e-3f);
  expect_balanced(s, 1e-3f);
}

TEST(Iteration, TwoParallelPipesShareTheFlow) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t a = b.node("A", 10.0f);
  const int32_t p1 = b.pipe(r, a, 0.02f);
  const int32_t p2 = b.pipe(a, r, 0.05f);
  b.source(r, 100.0f);
  b.share_supply();
  Session& s = h.session;
  ASSERT_TRUE(analyse_once(s));
  EXPECT_EQ(s.analysis.analysis_status, ANALYSIS_NONE);
  const float q1 = 10.0f / (1.0f + std::pow(0.02f / 0.05f, 1.0f / N));
  EXPECT_NEAR(s.analysis.pipe_flow[p1], q1, 1e-3f * q1);
  EXPECT_NEAR(s.analysis.pipe_flow[p2], -(10.0f - q1), 1e-3f * q1);
  EXPECT_NEAR(s.analysis.node_hgl[a], 100.0f - friction(0.02f, q1), 1e-3f);
  expect_balanced(s, 1e-4f);
}

// A grid fed by two sources, one lifted by a pump with a flat curve: continuity at every
// node, every loop balanced, and both sources at their own grades.
TEST(Iteration, GridWithTwoSourcesBalances) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t g = b.grid(5, 5, 0.4f);
  b.source(g, 100.0f);
  const int32_t far = g + 24;
  b.source(far, 90.0f);
  h.session.model.reservoirs[2].source_curve[0] = 15.0f;
  b.share_supply();
  Session& s = h.session;
  s.model.epsi = 1.0e-4f;
  ASSERT_TRUE(analyse_once(s));
  EXPECT_EQ(s.analysis.analysis_status, ANALYSIS_NONE);
  expect_balanced(s, 1e-3f);
  EXPECT_NEAR(s.analysis.node_hgl[g], 100.0f, 1e-4f);
  EXPECT_NEAR(s.analysis.node_hgl[far], 105.0f, 1e-3f);
  const auto records = h.take_records();
  EXPECT_TRUE(has_prefix(records, " MAX UNBALANCED HEAD IN A PSEUDO-LOOP IS"));
  EXPECT_TRUE(has_prefix(records, " MAXIMUM UNBALANCED HEAD IN ANY LOOP"));
  EXPECT_FALSE(has_prefix(records, " WARNING - NET FLOW AT NODE"));
}

// The tolerances of all nodes worked out in one sweep are those of each node on its own.
TEST(Iteration, BalanceTolerancesOfAllNodesMatchEachNode) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t g = b.grid(4, 5, 0.4f);
  b.source(g, 100.0f);
  b.source(g + 19, 90.0f);
  b.share_supply();
  Session& s = h.session;
  ASSERT_TRUE(analyse_once(s));
  s.analysis.pipe_flow[3] = 12345.678f;  // a large flow widens its two nodes' tolerance
  Table<double> all(NODE_CAPACITY);
  balance_tolerances(s, all);
  for (int32_t n = 1; n <= s.model.node_slots; ++n) EXPECT_EQ(all[n], balance_tolerance(s, n)) << n;
}

TEST(Iteration, TreeEndsWithoutASolve) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t a = b.node("A", 2.0f, 10.0f);
  const int32_t c = b.node("C", 3.0f, 20.0f);
  const int32_t p1 = b.pipe(r, a, 0.1f);
  const int32_t p2 = b.pipe(c, a, 0.3f);
  b.source(r, 100.0f);
  b.share_supply();
  Session& s = h.session;
  ASSERT_TRUE(analyse_once(s));
  const auto records = h.take_records();
  EXPECT_TRUE(has_line(records, " NUMBER OF ITERATIONS=   0"));
  EXPECT_FALSE(has_prefix(records, " MAXIMUM UNBALANCED HEAD IN ANY LOOP"));
  EXPECT_FALSE(has_prefix(records, " MAX UNBALANCED HEAD IN A PSEUDO-LOOP"));
  // Grades from the reference grade and the head losses alone.
  const float ha = 100.0f - friction(0.1f, 5.0f);
  const float hc = ha + friction(0.3f, -3.0f);
  EXPECT_FLOAT_EQ(s.analysis.pipe_flow[p1], 5.0f);
  EXPECT_FLOAT_EQ(s.analysis.pipe_flow[p2], -3.0f);
  EXPECT_NEAR(s.analysis.node_hgl[a], ha, 1e-4f);
  EXPECT_NEAR(s.analysis.node_hgl[c], hc, 1e-4f);
  EXPECT_NEAR(s.analysis.node_pressure[c], (hc - 20.0f) * s.model.psi_per_foot, 1e-4f);
}

struct LimitCase {
  const char* name;
  bool loop;
  bool prv;
  const char* warning;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class IterationLimit : public ::testing::TestWithParam<LimitCase> {};

// A criterion that is never met stops at 60 iterations, or 120 with PRVs, also when
// there is nothing to solve.
TEST_P(IterationLimit, StopsWithoutConvergence) {
  const LimitCase& c = GetParam();
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t a = b.node("A", 1.0f);
  const int32_t d = b.node("D", 1.0f);
  b.pipe(r, a);
  const int32_t p2 = b.pipe(a, d);
  if (c.loop) b.pipe(d, r, 2.0f);
  b.source(r, 100.0f);
  if (c.prv) b.prv(p2, -1000.0f);  // never reached: stays off
  b.share_supply();
  h.session.model.epsi = -1.0f;
  ASSERT_TRUE(analyse_once(h.session));
  EXPECT_EQ(h.session.analysis.analysis_status, ANALYSIS_NOT_CONVERGED);
  EXPECT_TRUE(has_line(h.take_records(), c.warning));
}

INSTANTIATE_TEST_SUITE_P(
    Iteration, IterationLimit,
    ::testing::Values(
        LimitCase{"loop", true, false,
                  " WARNING - NO CONVERGENCE AFTER    60 ITERATIONS; CONVERGENCE CRITERION IGNORED"},
        LimitCase{"loop_with_prv", true, true,
                  " WARNING - NO CONVERGENCE AFTER   120 ITERATIONS; CONVERGENCE CRITERION IGNORED"},
        LimitCase{"tree", false, false,
                  " WARNING - NO CONVERGENCE AFTER    60 ITERATIONS; CONVERGENCE CRITERION IGNORED"}),
    [](const auto& info) { return std::string(info.param.name); });

// A PRV below the open-valve grade throttles: its downstream node sits at the setting.
TEST(Iteration, ThrottlingPrvHoldsItsSettingOnATree) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t a = b.node("A", 1.0f);
  const int32_t d = b.node("D", 2.0f);
  b.pipe(r, a, 0.5f);
  const int32_t p2 = b.pipe(a, d, 0.5f);
  b.source(r, 100.0f);
  const int32_t v = b.prv(p2, 80.0f, 0.1f);
  b.share_supply();
  Session& s = h.session;
  ASSERT_TRUE(analyse_once(s));
  EXPECT_EQ(s.analysis.analysis_status, ANALYSIS_NONE);
  EXPECT_TRUE(s.analysis.network.prvs[v].active);
  EXPECT_NEAR(s.analysis.node_hgl[d], 80.0f, 1e-4f);
  EXPECT_TRUE(has_line(h.take_records(), " PRV IN PIPE    2 IS BEING TURNED ON AT ITER NO.    0"));
}

// A setting exactly at the open-valve grade in a network without loop equations turns
// the valve on once and leaves it on, instead of switching it on every round.
TEST(Iteration, PrvAtItsOpenGradeDoesNotFlip) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t a = b.node("A", 1.0f);
  const int32_t d = b.node("D", 2.0f);
  b.pipe(r, a, 0.5f);
  const int32_t p2 = b.pipe(a, d, 0.5f);
  b.source(r, 100.0f);
  // The open-valve grade as the iteration forms it: upstream grade less the valve pipe's loss.
  const float upstream = (0.0f - 0.5f * std::pow(3.0f, 0.8518f) * 3.0f) + 100.0f;
  const float open_grade = upstream - std::fabs(0.5f * std::pow(2.0f, 0.8518f) * 2.0f);
  const int32_t v = b.prv(p2, open_grade);
  b.share_supply();
  Session& s = h.session;
  ASSERT_TRUE(analyse_once(s));
  EXPECT_EQ(s.analysis.analysis_status, ANALYSIS_NONE);
  EXPECT_TRUE(s.analysis.network.prvs[v].active);
  const auto records = h.take_records();
  EXPECT_FALSE(has_prefix(records, " PRV IN PIPE    2 IS BEING TURNED OFF"));
  EXPECT_TRUE(has_line(records, " NUMBER OF ITERATIONS=   1"));
}

// In a loop, the PRV holds its downstream node at the setting while the other route
// carries the rest; heads still balance round the loop.
TEST(Iteration, ThrottlingPrvInALoop) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t a = b.node("A", 1.0f);
  const int32_t d = b.node("D", 4.0f);
  const int32_t c = b.node("C", 1.0f);
  b.pipe(r, a, 0.05f);
  const int32_t valve_pipe = b.pipe(a, d, 0.05f);
  b.pipe(r, c, 2.0f);
  b.pipe(c, d, 2.0f);
  b.source(r, 100.0f);
  const int32_t v = b.prv(valve_pipe, 90.0f);
  b.share_supply();
  Session& s = h.session;
  s.model.epsi = 1.0e-4f;
  ASSERT_TRUE(analyse_once(s));
  EXPECT_EQ(s.analysis.analysis_status, ANALYSIS_NONE);
  EXPECT_TRUE(s.analysis.network.prvs[v].active);
  EXPECT_NEAR(s.analysis.node_hgl[d], 90.0f, 1e-3f);
  expect_balanced(s, 1e-3f);
}

struct CheckCase {
  const char* name;
  bool against;     // the valve pipe is drawn against the flow
  bool action;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckValves : public ::testing::TestWithParam<CheckCase> {};

// A check valve with forward flow is left alone; reverse flow hands back for action
// once the valves are testable, without results.
TEST_P(CheckValves, ReverseFlowHandsBack) {
  const CheckCase& c = GetParam();
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r1 = b.node("R1");
  const int32_t a = b.node("A", 5.0f);
  const int32_t r2 = b.node("R2");
  b.pipe(r1, a, 0.05f);
  const int32_t valve_pipe = c.against ? b.pipe(a, r2, 0.05f) : b.pipe(r2, a, 0.05f);
  b.source(r1, 100.0f);
  b.source(r2, 120.0f);
  Session& s = h.session;
  b.check_valve(valve_pipe);
  b.share_supply();
  ASSERT_TRUE(analyse_once(s));
  EXPECT_EQ(s.analysis.check_action, c.action);
  const auto records = h.take_records();
  EXPECT_TRUE(has_prefix(records, " PRVS AND/OR CHECKVALVES BECOME TESTABLE AFTER"));
  EXPECT_EQ(has_prefix(records, " CHECK VALVE ACTION REQD; ITERATION NO."), c.action);
  EXPECT_EQ(has_prefix(records, " NUMBER OF ITERATIONS="), !c.action);
}

INSTANTIATE_TEST_SUITE_P(Iteration, CheckValves,
                         ::testing::Values(CheckCase{"forward", false, false},
                                           CheckCase{"reverse", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A booster lifts the grade by its head at the flow; with no flow it gives its shut-off
// head.
TEST(Iteration, BoosterGainOnATree) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t a = b.node("A", 4.0f);
  const int32_t c = b.node("C");
  const int32_t p1 = b.pipe(r, a, 0.5f);
  const int32_t p2 = b.pipe(a, c, 0.5f);
  b.source(r, 100.0f);
  b.booster(p1, {50.0f, -1.0f, 0.0f, 0.0f, 0.0f});
  b.booster(p2, {30.0f, -1.0f, 0.0f, 0.0f, 0.0f});
  b.share_supply();
  Session& s = h.session;
  ASSERT_TRUE(analyse_once(s));
  EXPECT_NEAR(s.analysis.pipe_headloss[p1], friction(0.5f, 4.0f) - 46.0f, 1e-4f);
  EXPECT_NEAR(s.analysis.node_hgl[a], 146.0f - friction(0.5f, 4.0f), 1e-4f);
  EXPECT_NEAR(s.analysis.node_hgl[c], s.analysis.node_hgl[a] + 30.0f, 1e-4f);
}

// A booster curve rising with the flow makes the first matrix indefinite: the failed
// row is reported, the solve is retried with a strengthened diagonal, and the
// iteration still converges to balanced heads.
TEST(Iteration, FailedSolveIsRetriedWithAStrongerDiagonal) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t g = b.grid(2, 3, 1.0f);
  b.source(g, 100.0f);
  b.booster(1, {10.0f, 30.0f, 0.0f, 0.0f, 0.0f});
  b.share_supply();
  Session& s = h.session;
  ASSERT_TRUE(analyse_once(s));
  EXPECT_EQ(s.analysis.analysis_status, ANALYSIS_NONE);
  EXPECT_TRUE(has_line(h.take_records(), "0ERROR CONDITION ENCOUNTERED IN ROW     1"));
  expect_balanced(s, 1e-3f);
}

// A pump whose head rises with its supply is warned about on every round.
TEST(Iteration, SourcePumpWithRisingHeadIsWarnedAbout) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  b.pipe(r, b.node("A", 2.0f));
  b.source(r, 100.0f);
  h.session.model.reservoirs[1].source_curve = {20.0f, -1.0f, 0.0f, 0.0f};
  b.share_supply();
  ASSERT_TRUE(analyse_once(h.session));
  const auto records = h.take_records();
  EXPECT_TRUE(has_line(records, " WARNING - DH/DQ NOT NEGATIVE AT NODE        R"));
  EXPECT_TRUE(has_line(records, " LOOK AT PUMP PARAMETERS IF AN ACCEPTABLE SOLUTION IS NOT FOUND."));
  EXPECT_TRUE(has_line(records, "         R     22.00          122.00         -2.00"));
}

TEST(Iteration, PrvMarkWithoutAValveFails) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t p = b.pipe(r, b.node("A", 2.0f));
  b.source(r, 100.0f);
  b.share_supply();
  h.session.model.pipes[p].pipe_has_prv = true;
  h.session.analysis.prv_present = true;
  EXPECT_FALSE(analyse_once(h.session));
  EXPECT_EQ(h.session.analysis.analysis_status, ANALYSIS_FAILED);
  EXPECT_EQ(h.take_records().back(), " THE PRV WHOSE INDEX IS    1 CANT BE FOUND");
}

}  // namespace
}  // namespace korvan
