// Whole RUNs checked by physics: continuity at every node, grades that agree with the
// head loss of every pipe, the friction law, sources at their grade, check valves that
// never pass reverse flow, PRVs that hold their setting, closed-form flows, and the
// network description unchanged by RUN.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/hydraulic_checks.h"
#include "analysis/network_fixture.h"
#include "support/commands.h"
#include "files/network_files.h"
#include "model/laws.h"
#include "model/units.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::Harness;
using testing::NetworkBuilder;
using testing::RETURNED;

constexpr double HW_EXPONENT = 1.8518;  // Hazen-Williams: h = R Q |Q|^0.8518

using testing::has_line;
bool has_prefix(const std::vector<std::string>& records, const std::string& prefix) {
  return std::any_of(records.begin(), records.end(),
                     [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
}

// Everything RUN must leave as it found it, as text.
std::string description(const Model& m) {
  std::ostringstream d;
  d << m.node_count << ' ' << m.node_slots << ' ' << m.pipe_count << ' ' << m.pipe_slots << ' '
    << m.reservoir_count << ' ' << m.booster_count << ' ' << m.prv_count << ' ' << m.check_count
    << ' ' << m.epsi << ' ' << m.perc << '\n';
  for (int n = 1; n <= m.node_slots; ++n) {
    const Node& x = m.nodes[n];
    d << '[' << x.node_name << "] " << x.node_class << ' ' << x.node_elevation << ' '
      << x.node_demand[0] << ' ' << x.node_demand[1] << ' ' << x.node_demand[2] << ' '
      << x.node_demand[3] << ' ' << x.node_has_pressure << ' ' << x.node_supply_fraction << ' '
      << x.node_pipe_count << '\n';
  }
  for (int p = 1; p <= m.pipe_slots; ++p) {
    const Pipe& x = m.pipes[p];
    d << x.pipe_from_node << ' ' << x.pipe_to_node << ' ' << x.pipe_diameter << ' ' << x.pipe_rc
      << ' ' << x.pipe_length << ' ' << x.pipe_resistance << '\n';
  }
  for (int r = 1; r <= m.reservoir_count; ++r) {
    const Reservoir& x = m.reservoirs[r];
    d << x.reservoir_node << ' ' << x.reservoir_hgl << ' ' << x.source_pump_count << ' '
      << x.source_curve[0] << ' ' << x.source_curve[1] << ' ' << x.source_curve[2] << ' '
      << x.source_curve[3] << ' ' << x.reservoir_curve_slot << '\n';
  }
  for (int b = 1; b <= m.booster_count; ++b) {
    const BoosterStation& x = m.boosters[b];
    d << x.booster_pipe << ' ' << x.booster_pump_count << ' ' << x.booster_curve[0] << ' '
      << x.booster_curve[1] << ' ' << x.booster_curve[2] << '\n';
  }
  for (int i = 1; i <= m.prv_count; ++i) {
    const Prv& x = m.prvs[i];
    d << x.prv_pipe << ' ' << x.prv_setting << ' ' << x.prv_loss_coef << ' '
      << x.prv_reservoir_node << '\n';
  }
  for (int c = 1; c <= m.check_count; ++c) d << m.check_pipe[c] << '\n';
  return d.str();
}

bool is_test_pipe(const AnalysisState& a, int p) {
  for (int i = 1; i <= a.test_pipe_count; ++i)
    if (a.test_pipes[i] == p) return true;
  return false;
}
bool carries_element(const Model& m, int p) {
  if (m.pipes[p].pipe_has_prv) return true;
  for (int b = 1; b <= m.booster_count; ++b)
    if (m.boosters[b].booster_pipe == p) return true;
  return false;
}

// The physics of a converged analysis.
void expect_physical(const Session& s) {
  const Model& m = s.model;
  const AnalysisState& a = s.analysis;
  EXPECT_EQ(a.analysis_status, ANALYSIS_CONVERGED);
  for (int32_t n = 1; n <= m.node_slots; ++n)
    if (m.nodes[n].node_pipe_count > 0) {
      EXPECT_NEAR(testing::node_imbalance(s, n), 0.0f, m.epsi) << m.nodes[n].node_name;
    }
  for (int p = 1; p <= m.pipe_slots; ++p) {
    const Pipe& pipe = m.pipes[p];
    if (pipe.pipe_from_node == 0) continue;
    const float q = a.pipe_flow[p];
    const float h = a.pipe_headloss[p];
    if (is_test_pipe(a, p) && q == 0.0f && h == 0.0f) continue;  // a closed valve
    // Grades agree with every head loss: loops and pseudo-loops balance.
    const float drop = a.node_hgl[pipe.pipe_from_node] - a.node_hgl[pipe.pipe_to_node];
    EXPECT_NEAR(drop, h, 0.02f + 1e-4f * std::fabs(h)) << "pipe " << p;
    if (!carries_element(m, p)) {
      const double friction = pipe.pipe_resistance * q * std::pow(std::fabs(q), m.friction_power_less_one);
      EXPECT_NEAR(h, friction, 1e-3 + 1e-4 * std::fabs(friction)) << "pipe " << p;
    }
    const float length = pipe.pipe_length;
    EXPECT_EQ(a.pipe_gradient[p], length != 0.0f ? h / length : 0.0f) << "pipe " << p;
  }
  for (int c = 1; c <= m.check_count; ++c) EXPECT_GE(a.pipe_flow[m.check_pipe[c]], 0.0f);
  for (int r = 1; r <= m.reservoir_count; ++r) {
    const int n = m.reservoirs[r].reservoir_node;
    if (!a.source_fixed[n] && m.reservoirs[r].source_curve == std::array<float, 4>{}) {
      EXPECT_NEAR(a.node_hgl[n], m.reservoirs[r].reservoir_hgl, 0.02f) << "source " << r;
    }
  }
}

// A network in US GPM and FEET, run as a batch job so that nothing is asked.
struct RunFixture {
  Harness h;
  Session& s = h.session;
  Model& m = s.model;
  AnalysisState& a = s.analysis;
  NetworkBuilder net{s};
  std::vector<std::string> records;
  int status = 0;

  explicit RunFixture(const Capacities& capacities = Capacities{}) : h({}, capacities) {
    m.unit_codes = {1, 1, 5, 1, 1, 1, 1};
    derive_unit_factors(m);
    s.term.job.batch_job = true;
  }
  int32_t source(int32_t n, float hgl, float fraction) {
    const int32_t r = net.source(n, hgl);
    m.nodes[n].node_supply_fraction = fraction;
    return r;
  }
  void check_valve(int32_t p) { net.check_valve(p); }
  int prv(int32_t p, float setting_psi, float k, int32_t source_node) {
    return testing::ModelBuilder(m).prv(p, setting_psi, k, source_node);
  }
  // Runs RUN and checks that the description comes back unchanged.
  void run() {
    const std::string before = description(m);
    status = h.run([](Session& session) { run_command(session); });
    records = h.take_records();
    EXPECT_EQ(status, RETURNED);
    EXPECT_EQ(description(m), before);
  }
  void expect_physical() const { korvan::expect_physical(s); }
};

float hw_loss(float r, float q) { return static_cast<float>(r * std::pow(q, HW_EXPONENT)); }

TEST(RunPhysics, TreeFlowsFollowTheDemandsWithoutIterating) {
  RunFixture t;
  const int32_t s = t.net.node("S");
  const int32_t a = t.net.node("A", 100.0f);
  const int32_t b = t.net.node("B", 50.0f);
  const int32_t c = t.net.node("C", 30.0f);
  t.source(s, 200.0f, 1.0f);
  const int32_t p1 = t.net.pipe(s, a, 1e-3f);
  const int32_t p2 = t.net.pipe(a, b, 2e-3f);
  const int32_t p3 = t.net.pipe(c, a, 0.0f, 0, 0.0f);  // no length: no loss, no gradient
  t.run();
  t.expect_physical();
  EXPECT_TRUE(has_line(t.records, " NUMBER OF ITERATIONS=   0"));
  EXPECT_NEAR(t.a.pipe_flow[p1], 180.0f, 1e-3f);
  EXPECT_NEAR(t.a.pipe_flow[p2], 50.0f, 1e-3f);
  EXPECT_NEAR(t.a.pipe_flow[p3], -30.0f, 1e-3f);
  EXPECT_NEAR(t.a.node_hgl[a], 200.0f - hw_loss(1e-3f, 180.0f), 1e-3f);
  EXPECT_NEAR(t.a.node_hgl[b], t.a.node_hgl[a] - hw_loss(2e-3f, 50.0f), 1e-3f);
  EXPECT_EQ(t.a.pipe_gradient[p3], 0.0f);
}

TEST(RunPhysics, APipeFromANodeToItselfCarriesNoFlow) {
  // A pipe whose two ends are one node closes on itself: no head can drive water round
  // it, so it carries nothing whatever stands on it, and the rest is analysed as usual.
  RunFixture t;
  const int32_t s = t.net.node("S");
  const int32_t a = t.net.node("A", 100.0f);
  t.source(s, 200.0f, 1.0f);
  const int32_t p1 = t.net.pipe(s, a, 1e-3f);
  const int32_t loop = t.net.pipe(a, a, 1e-3f);
  const int32_t loop_with_valves = t.net.pipe(a, a, 1e-3f);
  Model& m = t.h.session.model;
  t.check_valve(loop_with_valves);
  t.net.booster(loop_with_valves, {50.0f, -0.01f, 0.0f, 0.0f, 0.0f});
  t.prv(loop_with_valves, 20.0f, 1.0f, s);
  t.run();
  t.expect_physical();
  EXPECT_EQ(t.a.analysis_status, ANALYSIS_CONVERGED);
  EXPECT_NEAR(t.a.pipe_flow[p1], 100.0f, 1e-3f);
  for (int32_t p : {loop, loop_with_valves}) {
    EXPECT_EQ(t.a.pipe_flow[p], 0.0f);
    EXPECT_EQ(t.a.pipe_headloss[p], 0.0f);
    EXPECT_EQ(m.pipes[p].pipe_from_node, a);
    EXPECT_EQ(m.pipes[p].pipe_to_node, a);
  }
  EXPECT_EQ(m.nodes[a].node_pipe_count, 5);
}

TEST(RunPhysics, ParallelPipesShareByTheirResistances) {
  RunFixture t;
  const int32_t s = t.net.node("S");
  const int32_t j = t.net.node("J", 100.0f);
  t.source(s, 200.0f, 1.0f);
  const int32_t p1 = t.net.pipe(s, j, 0.01f);
  const int32_t p2 = t.net.pipe(s, j, 0.04f);
  t.run();
  t.expect_physical();
  const double ratio = std::pow(4.0, 1.0 / HW_EXPONENT);  // Q1 / Q2 = (R2 / R1)^(1/n)
  EXPECT_NEAR(t.a.pipe_flow[p1], 100.0 * ratio / (1.0 + ratio), 0.05);
  EXPECT_NEAR(t.a.pipe_flow[p2], 100.0 / (1.0 + ratio), 0.05);
}

TEST(RunPhysics, OnePipeBetweenTwoReservoirs) {
  RunFixture t;
  const int32_t r1 = t.net.node("R1");
  const int32_t r2 = t.net.node("R2");
  t.source(r1, 150.0f, 0.5f);
  t.source(r2, 100.0f, 0.5f);
  const int32_t p = t.net.pipe(r1, r2, 2e-3f);
  t.run();
  t.expect_physical();
  EXPECT_NEAR(t.a.pipe_flow[p], std::pow(50.0 / 2e-3, 1.0 / HW_EXPONENT), 0.05);
}

TEST(RunPhysics, ASecondReservoirThatReceivesWater) {
  // R1 supplies 120 to J, J draws 100 and passes 20 on to R2, whose grade is chosen so
  // that these are the flows.
  RunFixture t;
  const int32_t r1 = t.net.node("R1");
  const int32_t j = t.net.node("J", 100.0f);
  const int32_t r2 = t.net.node("R2");
  const float grade_j = 200.0f - hw_loss(2e-3f, 120.0f);
  t.source(r1, 200.0f, 0.5f);
  t.source(r2, grade_j - hw_loss(5e-3f, 20.0f), 0.5f);
  const int32_t p1 = t.net.pipe(r1, j, 2e-3f);
  const int32_t p2 = t.net.pipe(j, r2, 5e-3f);
  t.run();
  t.expect_physical();
  EXPECT_NEAR(t.a.pipe_flow[p1], 120.0f, 0.05f);
  EXPECT_NEAR(t.a.pipe_flow[p2], 20.0f, 0.05f);
  EXPECT_NEAR(t.a.node_net_demand[r2], 20.0f, 0.05f);
}

// A pumped source that receives water stands at its grade plus the pump's shut-off
// head, as a booster with reverse flow does; the iteration and the grades of the
// results must agree on it, whether it is the reference source or another.
TEST(RunPhysics, APumpedSourceThatReceivesWaterStandsAtItsShutOffHead) {
  for (const bool pumped_reference : {true, false}) {
    SCOPED_TRACE(pumped_reference);
    RunFixture t;
    const int32_t low = t.net.node("LOW");
    const int32_t j = t.net.node("J", 100.0f);
    const int32_t high = t.net.node("HIGH");
    if (pumped_reference) {
      t.source(low, 100.0f, 0.5f);
      t.source(high, 200.0f, 0.5f);
    } else {
      t.source(high, 200.0f, 0.5f);
      t.source(low, 100.0f, 0.5f);
    }
    Reservoir& pumped = t.m.reservoirs[pumped_reference ? 1 : 2];
    pumped.source_curve = {20.0f, 0.0f, -1e-3f, 0.0f};
    t.net.pipe(high, j, 2e-3f);
    const int32_t in = t.net.pipe(j, low, 2e-3f);
    t.run();
    t.expect_physical();
    ASSERT_GT(t.a.pipe_flow[in], 1.0f) << "LOW receives water";
    EXPECT_NEAR(t.a.node_hgl[low], 120.0f, 0.02f);
    EXPECT_NEAR(t.a.node_hgl[high], 200.0f, 0.02f);
  }
}

// Beyond the flow at which its pump's head falls to 0 a source stands at its own grade;
// there the grade no longer changes with the supply, and the iteration must see that.
TEST(RunPhysics, ASourceBeyondItsPumpsRunOutStandsAtItsGrade) {
  RunFixture t;
  const int32_t r1 = t.net.node("R1");
  const int32_t j = t.net.node("J", 300.0f);
  const int32_t r2 = t.net.node("R2");
  t.source(r1, 200.0f, 0.5f);
  t.source(r2, 199.0f, 0.5f);
  t.m.reservoirs[2].source_curve = {10.0f, 0.0f, -1.0f, 0.0f};  // no head beyond 3.2
  t.net.pipe(r1, j, 1e-3f);
  const int32_t p2 = t.net.pipe(r2, j, 1e-3f);
  t.run();
  t.expect_physical();
  ASSERT_GT(t.a.pipe_flow[p2], 100.0f) << "R2 supplies beyond its pump's run-out";
  EXPECT_NEAR(t.a.node_hgl[r2], 199.0f, 0.02f);
}

// S feeds A and B (10 each); the check valve on p3 between them lets water pass only
// from B to A, while the water would rather run from A to B.
struct CheckValveLoop : RunFixture {
  int32_t S = net.node("S"), A = net.node("A", 10.0f), B = net.node("B", 10.0f);
  int32_t p1 = net.pipe(S, A, 1e-3f), p2 = net.pipe(S, B, 0.05f), p3;
  explicit CheckValveLoop(bool valve_against_flow) {
    source(S, 200.0f, 1.0f);
    p3 = valve_against_flow ? net.pipe(B, A, 1e-3f) : net.pipe(A, B, 1e-3f);
    check_valve(p3);
  }
};

TEST(RunPhysics, ACheckValveAgainstTheFlowClosesAndOneWithItIsUntouched) {
  for (bool against : {true, false}) {
    CheckValveLoop t(against);
    t.run();
    t.expect_physical();
    const std::string removal = " PIPE NO.    3 CONTAINING A CHECKVALVE IS BEING REMOVED";
    EXPECT_EQ(has_line(t.records, removal), against);
    EXPECT_EQ(has_prefix(t.records, " CHECK VALVE ACTION REQD; ITERATION NO."), against);
    if (against) {
      EXPECT_NEAR(t.a.pipe_flow[t.p1], 10.0f, 0.01f);
      EXPECT_NEAR(t.a.pipe_flow[t.p2], 10.0f, 0.01f);
      EXPECT_EQ(t.a.pipe_flow[t.p3], 0.0f);
      EXPECT_EQ(t.a.pipe_headloss[t.p3], 0.0f);
      EXPECT_GT(t.a.node_hgl[t.A], t.a.node_hgl[t.B]);  // the valve holds the difference
      // A second RUN on the restored network gives the same answer.
      const auto flows = t.a.pipe_flow;
      t.run();
      EXPECT_EQ(t.a.pipe_flow[t.p1], flows[t.p1]);
      EXPECT_EQ(t.a.pipe_flow[t.p2], flows[t.p2]);
      EXPECT_EQ(t.a.pipe_flow[t.p3], 0.0f);
    } else {
      EXPECT_GT(t.a.pipe_flow[t.p3], 0.0f);
    }
  }
}

TEST(RunPhysics, TwoValvesThatCutANodeOffFailAndTheNetworkComesBack) {
  // A draws from S through p1 and, via B, through p3; both valves face away from A.
  RunFixture t;
  const int32_t s = t.net.node("S");
  const int32_t a = t.net.node("A", 50.0f);
  const int32_t b = t.net.node("B", 5.0f);
  t.source(s, 200.0f, 1.0f);
  const int32_t p1 = t.net.pipe(a, s, 1e-3f);
  t.net.pipe(s, b, 1e-4f);
  const int32_t p3 = t.net.pipe(a, b, 1e-3f);
  t.check_valve(p1);
  t.check_valve(p3);
  t.run();
  EXPECT_TRUE(has_line(t.records, " PIPE NO.    1 CONTAINING A CHECKVALVE IS BEING REMOVED"));
  EXPECT_TRUE(has_line(t.records, " REMOVING OF PIPE #    3 NOT DONE- DUE TO ADVERSE CIRCUMSTANCES"));
  EXPECT_TRUE(has_line(t.records,
                  " TRYING TO REMOVE PIPE    3 WHICH IS NOT IN A LOOP - RESULT IS A FRAGMENTED NETWORK"));
  EXPECT_TRUE(has_line(t.records, " FLOW ANALYSIS UNSUCCESSFUL FOR REASON CITED."));
  EXPECT_EQ(t.a.analysis_status, ANALYSIS_FAILED);
  EXPECT_EQ(t.a.pipe_flow[p1], 0.0f);
  EXPECT_EQ(t.a.pipe_headloss[p1], 0.0f);
}

TEST(RunPhysics, AValveOnTheOnlyRouteToASecondSourceMakesItAFixedDemandNode) {
  RunFixture t;
  const int32_t s1 = t.net.node("S1");
  const int32_t j = t.net.node("J", 50.0f);
  const int32_t s2 = t.net.node("S2");
  t.source(s1, 100.0f, 0.5f);
  t.source(s2, 150.0f, 0.5f);
  const int32_t p1 = t.net.pipe(s1, j, 1e-3f);
  const int32_t p2 = t.net.pipe(j, s2, 1e-3f);
  t.check_valve(p2);
  t.run();
  t.expect_physical();
  EXPECT_TRUE(has_line(t.records, " MAKING RESEVOIR AT NODE #      S2 A FIXED DEMAND NODE"));
  EXPECT_TRUE(t.a.source_fixed[s2]);
  EXPECT_NEAR(t.a.pipe_flow[p1], 50.0f, 0.01f);
  EXPECT_NEAR(t.a.pipe_flow[p2], 0.0f, 0.01f);
  EXPECT_NEAR(t.a.node_net_demand[s2], 0.0f, 0.01f);
}

TEST(RunPhysics, APrvThrottlesToItsSettingOrClosesAgainstAHigherGrade) {
  struct Case {
    float detour;    // resistance of each pipe of a second route from A to B; 0: none
    bool throttles;  // otherwise the second route holds B above the setting
  };
  const float setting_grade = 10.0f + 50.0f / 0.4329004f;  // 50 PSI above 10 FEET
  for (const Case& c : {Case{0.0f, true}, Case{0.5f, true}, Case{2e-3f, false}}) {
    RunFixture t;
    const int32_t s = t.net.node("S");
    const int32_t a = t.net.node("A");
    const int32_t b = t.net.node("B", 100.0f, 10.0f);
    t.source(s, 300.0f, 1.0f);
    t.net.pipe(s, a, 1e-3f);
    const int32_t valve = t.net.pipe(a, b, 1e-3f);
    if (c.detour > 0.0f) {
      const int32_t d = t.net.node("C", 20.0f);
      t.net.pipe(a, d, c.detour);
      t.net.pipe(d, b, c.detour);
    }
    t.prv(valve, 50.0f, 1.0f, s);
    t.run();
    t.expect_physical();
    if (c.throttles) {
      EXPECT_TRUE(t.m.prvs[1].prv_active) << c.detour;
      EXPECT_GT(t.a.pipe_flow[valve], 0.0f);
      EXPECT_NEAR(t.a.node_hgl[b], setting_grade, 0.05f) << c.detour;
      EXPECT_NEAR(t.a.node_pressure[b], 50.0f, 0.05f);
    } else {
      EXPECT_TRUE(has_line(t.records, " PIPE NO.    2 CONTAINING A CHECKVALVE IS BEING REMOVED"));
      EXPECT_FALSE(t.m.prvs[1].prv_active);
      EXPECT_EQ(t.a.pipe_flow[valve], 0.0f);
      EXPECT_EQ(t.a.pipe_velocity[valve], 0.0f);
      EXPECT_GT(t.a.node_hgl[b], setting_grade);
    }
  }
}

TEST(RunPhysics, AReservoirPumpAndABoosterAddTheirHeads) {
  RunFixture t;
  const int32_t s = t.net.node("S");
  const int32_t a = t.net.node("A");
  const int32_t b = t.net.node("B", 100.0f);
  t.source(s, 100.0f, 1.0f);
  t.m.reservoirs[1].source_curve = {60.0f, 0.0f, -1e-3f, 0.0f};  // 50 at 100
  t.net.pipe(s, a, 1e-3f);
  const int32_t p2 = t.net.pipe(a, b, 1e-3f);
  BoosterStation& booster = t.m.boosters[++t.m.booster_count];
  booster.booster_pipe = p2;
  booster.booster_curve = {40.0f, 0.0f, -2e-3f, 0.0f, 0.0f};  // 20 at 100
  booster.booster_curve_slot = 1;
  t.run();
  t.expect_physical();
  EXPECT_NEAR(t.a.node_hgl[s], 150.0f, 0.01f);
  EXPECT_NEAR(t.a.pipe_headloss[p2], hw_loss(1e-3f, 100.0f) - 20.0f, 0.01f);
  EXPECT_NEAR(t.a.node_hgl[b], 150.0f - 2 * hw_loss(1e-3f, 100.0f) + 20.0f, 0.02f);
}

TEST(RunPhysics, EverySourceSitsAtItsGradePlusItsPumpHead) {
  // Two pumped sources, one with two pumps in parallel, share the demand of J.
  RunFixture t;
  const int32_t r1 = t.net.node("R1");
  const int32_t j = t.net.node("J", 300.0f);
  const int32_t r2 = t.net.node("R2");
  t.source(r1, 100.0f, 0.5f);
  t.source(r2, 90.0f, 0.5f);
  t.m.reservoirs[1].source_curve = {80.0f, 0.0f, -1e-3f, 0.0f};
  t.m.reservoirs[2].source_curve = {90.0f, -0.05f, -1e-3f, 0.0f};
  t.m.reservoirs[2].source_pump_count = 2.0f;
  t.net.pipe(r1, j, 1e-3f);
  t.net.pipe(r2, j, 1e-3f);
  t.run();
  t.expect_physical();
  for (int r = 1; r <= 2; ++r) {
    const Reservoir& res = t.m.reservoirs[r];
    const float x = t.a.node_net_demand[res.reservoir_node] / res.source_pump_count;
    ASSERT_LT(x, 0.0f) << "source " << r << " supplies";
    const auto& c = res.source_curve;
    const float head = ((c[3] * x + c[2]) * x + c[1]) * x + c[0];
    EXPECT_NEAR(t.a.node_hgl[res.reservoir_node], res.reservoir_hgl + head, 0.02f) << "source " << r;
  }
}

TEST(RunPhysics, AGridWithThreeSourcesConverges) {
  RunFixture t;
  const int32_t first = t.net.grid(6, 7, 5.0f);
  for (int32_t n = first; n < first + 42; ++n) t.m.nodes[n].node_demand[0] = 5.0f;
  const float fractions[] = {0.5f, 0.25f, 0.25f};
  const int32_t at[] = {first, static_cast<int32_t>(first + 41), static_cast<int32_t>(first + 6)};
  for (int k = 0; k < 3; ++k) {
    t.m.nodes[at[k]].node_demand[0] = 0.0f;
    t.source(at[k], 150.0f + 5.0f * k, fractions[k]);
  }
  t.run();
  t.expect_physical();
}

// A 15 x 14 grid in real units fed by three reservoirs without pumps. The pseudo-loops to
// the two far reservoirs share every pipe that carries flow at the start, and nothing
// else of theirs has a slope yet, so the first Newton step is some 1.0E9 on them.
// Taken whole, its rounding broke continuity by up to 100 GPM at most nodes and the
// run still claimed convergence.
TEST(RunPhysics, AGridFedByReservoirsWithoutPumpsKeepsContinuity) {
  for (const float epsi : {0.1f, 0.01f, 1e-3f, 1e-4f}) {
    RunFixture t;
    testing::reservoir_grid(t, 14, 15, {0.33f, 0.33f, 0.34f});
    t.m.epsi = epsi;
    t.run();
    // Single precision cannot always hold continuity to the tightest EPSI; such a run
    // must say so rather than claim convergence.
    if (epsi >= 1e-3f || t.a.analysis_status == ANALYSIS_CONVERGED) {
      SCOPED_TRACE(epsi);
      t.expect_physical();
    } else {
      EXPECT_EQ(t.a.analysis_status, ANALYSIS_NOT_CONVERGED) << epsi;
      EXPECT_TRUE(has_line(t.records,
                      " WARNING - ROUNDING HAS UPSET THE FLOW BALANCE; CONVERGENCE NOT ACCEPTED"));
    }
  }
}

// Supply shares that sum to nearly one, but not to one, are taken in proportion: the
// sources together supply the whole demand and every node keeps continuity (used as they
// stand, a sum of 0.995 would leave half a percent of the demand without a source).
TEST(RunPhysics, SupplySharesSummingToNearlyOneStillBalanceTheDemand) {
  for (const std::array<float, 3> shares : {std::array<float, 3>{0.5f, 0.3f, 0.195f},
                                            std::array<float, 3>{0.5f, 0.3f, 0.21f}}) {
    RunFixture t;
    testing::reservoir_grid(t, 8, 9, shares);
    t.m.epsi = 0.01f;
    t.run();
    SCOPED_TRACE(shares[2]);
    t.expect_physical();
    // The shares the user gave stay as they are.
    EXPECT_FLOAT_EQ(t.m.nodes[1].node_supply_fraction, 0.5f);
  }
}

// A network of more nodes than the 400-node version holds, still few enough loops for
// the band: the pipes the first flows leave empty get a slope as on the sparse path,
// so the first solve does not fail on loops of empty pipes, and the results are sound.
TEST(RunPhysics, ALargeNetworkOnTheBandGivesItsEmptyPipesASlope) {
  RunFixture t(Capacities::of_size(1000));
  testing::reservoir_grid(t, 21, 21);
  t.m.epsi = 0.01f;
  t.run();
  ASSERT_GT(t.m.node_count, Capacities{}.nodes);
  EXPECT_GT(testing::count_prefix(t.records, " BANDWIDTH ="), 0);  // the band path
  EXPECT_EQ(testing::count_prefix(t.records, "0ERROR CONDITION ENCOUNTERED IN ROW"), 0);
  t.expect_physical();
}

// A grid of 2,250 nodes and 4,405 pipes in a program made for 5,000: every table
// holds it, and the results keep continuity, the head balance and the friction law.
TEST(RunPhysics, AGridOfThousandsOfNodesInAProgramMadeForThemIsSound) {
  RunFixture t(Capacities::of_size(5000));
  testing::reservoir_grid(t, 45, 50, {0.4f, 0.3f, 0.3f});
  ASSERT_EQ(t.m.node_count, 2250);
  ASSERT_EQ(t.m.pipe_count, 4405);
  t.m.epsi = 0.01f;
  t.run();
  EXPECT_EQ(t.a.analysis_status, ANALYSIS_CONVERGED) << testing::dump(t.records);
  t.expect_physical();
}

// Every example network, read from its file and run as typed: continuity, balanced
// loops and pseudo-loops, the friction law, closed check valves and positive pressures.
class RunExamples : public testing::WorkFolder {};

TEST_F(RunExamples, EveryExampleAnalysesToSoundHydraulics) {
  int examples = 0;
  for (const std::string& name : example_names()) {
    ++examples;
    SCOPED_TRACE(name);
    copy_example(name);
    Harness h;
    h.type({"I", name});
    ASSERT_EQ(h.run([](Session& s) { read_system_file(s); }), RETURNED);
    h.type({"YES", "YES", "YES", "YES"});
    ASSERT_EQ(h.run([](Session& s) { run_command(s); }), RETURNED);
    const Session& s = h.session;
    expect_physical(s);
    for (int n = 1; n <= s.model.node_slots; ++n)
      if (!is_blank(s.model.nodes[n].node_name)) {
        EXPECT_GT(s.analysis.node_pressure[n], 0.0f) << s.model.nodes[n].node_name;
      }
    // An active PRV holds the pressure below it at its setting.
    for (int i = 1; i <= s.model.prv_count; ++i) {
      const Prv& v = s.model.prvs[i];
      if (v.prv_active) {
        EXPECT_NEAR(s.analysis.node_pressure[s.model.pipes[v.prv_pipe].pipe_to_node], v.prv_setting, 0.05f);
      }
    }
  }
  EXPECT_GT(examples, 0);
}

// The outcome as the console states it and as the analysis state holds it.
TEST(RunOutcome, FailureAndNonConvergenceAreReported) {
  struct Case {
    const char* what;
    int32_t status;
    std::string line;
    RunEnd end;
    RunReason reason;
    std::string reason_text;
  };
  for (const Case& c :
       {Case{"fragmented", ANALYSIS_FAILED, " FLOW ANALYSIS UNSUCCESSFUL FOR REASON CITED.",
             RunEnd::FRAGMENTED, RunReason::NODE_WITHOUT_PIPES,
             "NETWORK FRAGMENTED: NODE LONE HAS NO PIPES"},
        Case{"no convergence", ANALYSIS_NOT_CONVERGED,
             " NO CONVERGENCE.  KORVAN USERS MANUAL INDICATES THE PROBABLE CAUSES",
             RunEnd::NOT_CONVERGED, RunReason::ITERATION_LIMIT, "THE ITERATION LIMIT WAS REACHED"},
        Case{"success", ANALYSIS_CONVERGED,
             " FLOW ANALYSIS SUCCESSFUL.  USE LIST OR BATCH COMMANDS TO INSPECT RESULTS.",
             RunEnd::CONVERGED, RunReason::NONE, ""},
        Case{"cancelled", ANALYSIS_NONE, "  WAS ENTERED WILL BE IGNORED.",
             RunEnd::CANCELLED, RunReason::CANCELLED, "RUN COMMAND CANCELLED"},
        Case{"no source", ANALYSIS_NONE, " RUN COMMAND CANCELLED.", RunEnd::NO_SOURCE,
             RunReason::NO_SOURCE,
             "THERE ARE NO RESERVOIRS OR OTHER NODES AT WHICH DEMANDS ARE NOT FIXED."}}) {
    RunFixture t;
    const std::string what = c.what;
    t.s.term.job.batch_job = false;
    t.h.type({what == "cancelled" ? "CANC" : "YES YES YES"});
    const int32_t s = t.net.node("S");
    const int32_t j = t.net.node("J", 10.0f);
    if (what != "no source") t.source(s, 100.0f, 1.0f);
    t.net.pipe(s, j, 1e-3f);
    t.net.pipe(s, j, 2e-3f);
    if (what == "fragmented") t.net.node("LONE", 1.0f);
    if (what == "no convergence") t.m.epsi = -1.0f;  // never met: the limit ends it
    t.run();
    const RunOutcome& o = t.a.outcome;
    EXPECT_EQ(t.a.analysis_status, c.status) << what;
    EXPECT_TRUE(has_line(t.records, c.line)) << what << testing::dump(t.records);
    EXPECT_EQ(o.end, c.end) << what;
    EXPECT_EQ(o.reason, c.reason) << what;
    EXPECT_EQ(reason_text(t.m, o), c.reason_text) << what;
    EXPECT_EQ(o.has_results(), c.status >= ANALYSIS_CONVERGED) << what;
    // An EPSI that is not positive asks for iterations to the limit: no repeat.
    EXPECT_FALSE(o.damped) << what;
    if (o.has_results()) {
      EXPECT_GT(o.iterations, 0) << what;
      // One loop of two parallel pipes, no second source.
      EXPECT_TRUE(o.loop.present) << what;
      EXPECT_EQ(o.loop.where, 1) << what;
      EXPECT_FALSE(o.pseudo_loop.present) << what;
    }
    if (c.end == RunEnd::CONVERGED) {
      EXPECT_LE(o.loop.head, 0.01f) << what;
    }
  }
}

TEST(RunOutcome, ResultsNoFieldCanShowAreNoSuccessAndTheirInputIsNamed) {
  // A converged analysis whose grades, pressures, flows or velocities are beyond every
  // field, or not finite, because an input is implausible, says so and names the input.
  struct Case {
    const char* what;
    float source_grade, elevation, demand, diameter;
    std::vector<std::string> lines;
    ImplausibleInput first = ImplausibleInput::NONE;
    const char* outcome = "";
    float perc = 1.0f;
  };
  const std::string fail = " FLOW ANALYSIS UNSUCCESSFUL FOR REASON CITED.";
  for (const Case& c : {
           Case{"grade and elevation near the largest real", 3e38f, -3e38f, 10.0f, 12.0f,
                {" RESULTS THAT CANNOT BE SHOWN:    4; THE FIRST, HGL AT NODE        S = 0.30000E+39",
                 " IMPLAUSIBLE INPUT: GRADE OF SOURCE AT NODE        S = 0.30000E+39",
                 " IMPLAUSIBLE INPUT: ELEVATION OF NODE        J = -0.30000E+39", fail},
                ImplausibleInput::SOURCE_GRADE,
                "RESULTS CANNOT BE SHOWN: IMPLAUSIBLE GRADE OF THE SOURCE AT NODE S"},
           Case{"a demand beyond every flow",
                100.0f, 0.0f, 1e8f, 12.0f,
                {" IMPLAUSIBLE INPUT: DEMAND OF NODE        J = 0.10000E+09", fail},
                ImplausibleInput::DEMAND, "RESULTS CANNOT BE SHOWN: IMPLAUSIBLE DEMAND OF NODE J"},
           // Demands whose supply would stop the iterations before any result are named
           // before them, not taken for a source that failed.
           Case{"a demand beyond any supply", 100.0f, 0.0f, 1e11f, 12.0f,
                {" IMPLAUSIBLE INPUT: DEMAND OF NODE        J = 0.10000E+12", fail},
                ImplausibleInput::DEMAND, "RESULTS CANNOT BE SHOWN: IMPLAUSIBLE DEMAND OF NODE J"},
           Case{"a demand PERC carries beyond the reals", 100.0f, 0.0f, 10.0f, 12.0f,
                {" IMPLAUSIBLE INPUT: DEMAND OF NODE        J = INFINITE", fail},
                ImplausibleInput::DEMAND, "RESULTS CANNOT BE SHOWN: IMPLAUSIBLE DEMAND OF NODE J", 1e38f},
           Case{"a pipe a millionth of an inch wide", 100.0f, 0.0f, 10.0f, 1e-6f,
                {" RESULTS THAT CANNOT BE SHOWN:    1; THE FIRST, VELOCITY IN PIPE    1 = 0.40855E+13",
                 " IMPLAUSIBLE INPUT: DIAMETER OF PIPE    1 = 0.10000E-05", fail},
                ImplausibleInput::DIAMETER, "RESULTS CANNOT BE SHOWN: IMPLAUSIBLE DIAMETER OF PIPE 1"},
           Case{"plausible", 100.0f, 0.0f, 10.0f, 12.0f,
                {" FLOW ANALYSIS SUCCESSFUL.  USE LIST OR BATCH COMMANDS TO INSPECT RESULTS."},
                ImplausibleInput::NONE, "ANALYSIS CONVERGED IN 0 ITERATIONS"}}) {
    SCOPED_TRACE(c.what);
    RunFixture t;
    t.s.term.job.batch_job = false;
    t.h.type({"YES YES YES"});
    const int32_t s = t.net.node("S");
    const int32_t j = t.net.node("J", c.demand, c.elevation);
    t.source(s, c.source_grade, 1.0f);
    t.net.pipe(s, j, 1e-3f, 0, 1000.0f, c.diameter);
    t.m.perc = c.perc;
    t.run();
    for (const std::string& line : c.lines) EXPECT_TRUE(has_line(t.records, line)) << line << testing::dump(t.records);
    const bool plausible = c.lines.back() != fail;
    EXPECT_EQ(t.a.analysis_status, plausible ? ANALYSIS_CONVERGED : ANALYSIS_FAILED);
    EXPECT_EQ(has_prefix(t.records, " IMPLAUSIBLE INPUT"), !plausible);
    EXPECT_EQ(t.a.outcome.implausible, c.first);
    EXPECT_EQ(outcome_line(t.m, t.a.outcome), c.outcome);
  }
}

}  // namespace
}  // namespace korvan
