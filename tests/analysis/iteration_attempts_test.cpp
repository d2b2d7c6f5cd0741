// RUN iterates exactly as written first, and only when that fails repeats the analysis
// with damped corrections, then, for a network with PRVs, with the exact slopes of its
// active PRVs; never when EPSI asks for iterations to the limit. Checked by the
// iteration counts of Newton's method worked out independently, by closed-form flows and
// by the physics of every result.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/hydraulic_checks.h"
#include "model/pump_curve_fit.h"

namespace korvan {
namespace {

using testing::dump;
using testing::count_prefix;
using testing::expect_sound;
using testing::has_line;
using testing::Harness;
using testing::ModelBuilder;
using testing::NetworkBuilder;
using testing::RunJob;

constexpr double N = 1.8518;
// An integer right-aligned in five columns.
std::string i5(int n) {
  const std::string digits = std::to_string(n);
  return std::string(5 - digits.size(), ' ') + digits;
}

constexpr const char* DAMPED = " ANALYSIS REPEATED WITH DAMPED CORRECTIONS";
constexpr const char* EXACT_PRVS = " ANALYSIS REPEATED WITH EXACT SLOPES OF ACTIVE PRVS";

// R1 (190.55) and R2 (100) both feed J (demand 200) through pipes of resistance 1E-4, so
// that the tree flows are 100 and 100 and the one pseudo-loop must carry some 1100 more
// from R1 to R2: its first Newton correction is some 4800.
struct TwoReservoirs : RunJob {
  static constexpr float HIGH = 190.55f, LOW = 100.0f, R = 1e-4f;
  int32_t r1 = net.node("R1"), j = net.node("J", 200.0f), r2 = net.node("R2");
  int32_t p1 = net.pipe(r1, j, R), p2 = net.pipe(r2, j, R);
  explicit TwoReservoirs(float epsi) {
    source(r1, HIGH, 0.5f);
    source(r2, LOW, 0.5f);
    m.epsi = epsi;
  }
};

// Newton's method on the pseudo-loop of TwoReservoirs in double precision: x is the
// flow from J to R2, R1 supplies 200 + x. Returns the corrections in order, ending with
// the one that meets the convergence test: the first correction within 5 EPSI makes
// the valves testable and buys one more iteration, then one within EPSI ends it.
std::vector<double> corrections_as_written(double epsi) {
  const double r = TwoReservoirs::R, dh = TwoReservoirs::HIGH - TwoReservoirs::LOW;
  double q1 = 100.0, x = -100.0;
  std::vector<double> steps;
  bool testable = false;
  for (int k = 0; k < 60; ++k) {
    const double f = dh - r * q1 * std::pow(std::fabs(q1), N - 1) - r * x * std::pow(std::fabs(x), N - 1);
    const double slope = N * r * (std::pow(std::fabs(q1), N - 1) + std::pow(std::fabs(x), N - 1));
    const double step = f / slope;
    q1 += step;
    x += step;
    steps.push_back(step);
    if (std::fabs(step) <= 5 * epsi && !testable) {
      testable = true;
      continue;
    }
    if (testable && std::fabs(step) <= epsi) break;
  }
  return steps;
}

// The flow x from J to R2 that balances the grades, by bisection.
double balanced_flow_to_low_reservoir() {
  const double r = TwoReservoirs::R, dh = TwoReservoirs::HIGH - TwoReservoirs::LOW;
  double lo = 0.0, hi = 5000.0;
  for (int k = 0; k < 200; ++k) {
    const double x = 0.5 * (lo + hi);
    const double f = r * std::pow(200.0 + x, N) + r * std::pow(x, N) - dh;
    (f > 0 ? hi : lo) = x;
  }
  return 0.5 * (lo + hi);
}

TEST(IterationAsWritten, CountsEqualNewtonsMethodAsWritten) {
  const double x = balanced_flow_to_low_reservoir();
  for (const float epsi : {0.02f, 0.01f, 0.005f, 0.0001f}) {
    SCOPED_TRACE(epsi);
    const std::vector<double> steps = corrections_as_written(epsi);
    ASSERT_GT(steps.front(), 4000.0);  // far beyond ten times every flow
    TwoReservoirs t(epsi);
    t.run();
    EXPECT_EQ(t.iterations(), static_cast<int>(steps.size())) << testing::dump(t.records);
    EXPECT_FALSE(has_line(t.records, DAMPED));
    expect_sound(t.s, {.flow = 1e-3, .head = 0.02});
    EXPECT_NEAR(t.a.pipe_flow[t.p1], 200.0 + x, 0.05);
    EXPECT_NEAR(t.a.pipe_flow[t.p2], -x, 0.05);
  }
}

TEST(IterationAsWritten, AnEpsiThatIsNotPositiveRunsToTheLimitOnce) {
  // No correction can meet such a criterion, so the analysis ends at the limit, its
  // output kept, and is not repeated.
  TwoReservoirs t(-1.0f);
  t.run();
  EXPECT_EQ(t.a.analysis_status, ANALYSIS_NOT_CONVERGED);
  EXPECT_TRUE(has_line(t.records, " WARNING - NO CONVERGENCE AFTER    60 ITERATIONS; "
                                  "CONVERGENCE CRITERION IGNORED"))
      << dump(t.records);
  EXPECT_EQ(t.iterations(), 60);
  EXPECT_EQ(count_prefix(t.records, " 1ST ITERATION CONDITION"), 1);
  EXPECT_FALSE(has_line(t.records, DAMPED));
  EXPECT_FALSE(has_line(t.records, EXACT_PRVS));
}

TEST(IterationAsWritten, ValveTestsComeWhereTheCorrectionsAsWrittenAllowThem) {
  // A check valve lets R2 only supply; the balanced flows run into R2, so the valve
  // closes and R2, cut off, becomes a fixed-demand node at its own level.
  const float epsi = 0.01f;
  const std::vector<double> steps = corrections_as_written(epsi);
  int testable = 0;
  while (std::fabs(steps[testable]) > 5 * epsi) ++testable;
  TwoReservoirs t(epsi);
  t.check_valve(t.p2);
  t.run();
  EXPECT_TRUE(has_line(t.records, " PRVS AND/OR CHECKVALVES BECOME TESTABLE AFTER" +
                                        i5(testable + 1) + " ITERATIONS"))
      << testing::dump(t.records);
  EXPECT_TRUE(has_line(t.records, " CHECK VALVE ACTION REQD; ITERATION NO." + i5(testable + 2)));
  EXPECT_TRUE(has_line(t.records, " MAKING RESEVOIR AT NODE #      R2 A FIXED DEMAND NODE"));
  EXPECT_FALSE(has_line(t.records, DAMPED));
  expect_sound(t.s);
  EXPECT_NEAR(t.a.pipe_flow[t.p1], 200.0f, 0.01f);
  EXPECT_EQ(t.a.pipe_flow[t.p2], 0.0f);
  EXPECT_NEAR(t.a.node_hgl[t.r2], TwoReservoirs::LOW, 1e-4f);
}

TEST(IterationAsWritten, AnAnalysisThatFailsAsWrittenIsRepeatedWithDampedCorrections) {
  // A 6 x 5 grid whose far reservoirs supply nothing at the start: the first Newton
  // steps as written are so large that rounding upsets continuity. The repeated
  // analysis replaces the first one's output and converges.
  RunJob t;
  testing::reservoir_grid(t, 5, 6);
  t.m.epsi = 1e-3f;
  t.run();
  const auto& r = t.records;
  const auto at = [&r](const std::string& prefix) {
    for (std::size_t k = 0; k < r.size(); ++k)
      if (r[k].rfind(prefix, 0) == 0) return static_cast<int>(k);
    return -1;
  };
  ASSERT_EQ(count_prefix(r, DAMPED), 1) << dump(r);
  EXPECT_TRUE(t.a.outcome.damped);
  EXPECT_EQ(t.a.outcome.end, RunEnd::CONVERGED);
  EXPECT_EQ(count_prefix(r, " OUTFLO-INFLO="), 1);
  EXPECT_EQ(count_prefix(r, " NUMBER OF ITERATIONS="), 1);
  EXPECT_LT(at(DAMPED), at(" OUTFLO-INFLO="));
  EXPECT_GT(at(DAMPED), at("  WHICH DO NOT HAVE RESERVOIRS IS"));
  EXPECT_EQ(count_prefix(r, " WARNING"), 0);
  expect_sound(t.s);
}

// A pump curve of six entered points.
PumpCurve entered_curve(const float (&heads)[6], const float (&flows)[6]) {
  PumpCurve curve;
  curve.curve_point_count = 6;
  std::copy(std::begin(heads), std::end(heads), curve.curve_head.begin());
  std::copy(std::begin(flows), std::end(flows), curve.curve_flow.begin());
  return curve;
}

// A booster pump curve of six points whose fitted quartic turns upward just past the
// last point (about 11.5 CFS); the station lifts water from R (100) to a tank T (155)
// through pipes of resistance 0.01, while D draws 2. With the falling part of the curve
// the station delivers some 10 CFS.
struct RunOutBooster {
  static constexpr float HEADS[] = {100, 96, 89, 79, 67, 57};
  static constexpr float FLOWS[] = {0, 2, 4, 6, 8, 10};
  Session& s;
  NetworkBuilder b{s};
  int32_t r = b.node("R"), suction = b.node("S"), d = b.node("D", 2.0f), tank = b.node("T");
  int32_t p1 = b.pipe(r, suction, 0.01f), pump = b.pipe(suction, d, 0.01f), p3 = b.pipe(d, tank, 0.01f);
  explicit RunOutBooster(Session& session) : s(session) {
    Model& m = s.model;
    m.unit_codes = {1, 1, 3, 1, 1, 1, 1};
    derive_unit_factors(m);
    b.source(r, 100.0f);
    b.source(tank, 155.0f);
    const CurveFit fit = fit_pump_curve(BOOSTER_PUMP, HEADS, FLOWS, 6);
    EXPECT_TRUE(fit.computed);
    BoosterValues station;
    station.coefficients = fit.coefficients;
    station.curve = entered_curve(HEADS, FLOWS);
    testing::ModelBuilder(m).booster(pump, station);
  }
  // Where the fitted head stops falling beyond the last point, by a fine scan.
  double rising_flow() const {
    const auto& c = s.model.boosters[1].booster_curve;
    for (double q = FLOWS[5];; q += 1e-4)
      if (((4.0 * c[4] * q + 3.0 * c[3]) * q + 2.0 * c[2]) * q + c[1] >= 0.0) return q;
  }
};

TEST(IterationAsWritten, ARunOutBoosterConvergesAsWritten) {
  RunJob t({1, 1, 3, 1, 1, 1, 1});
  RunOutBooster station(t.s);
  t.m.nodes[station.r].node_supply_fraction = 0.5f;
  t.m.nodes[station.tank].node_supply_fraction = 0.5f;
  t.m.epsi = 1e-5f;
  t.run();
  EXPECT_FALSE(has_line(t.records, DAMPED)) << dump(t.records);
  EXPECT_EQ(count_prefix(t.records, "0ERROR CONDITION"), 0);
  expect_sound(t.s, {.flow = 1e-4, .head = 0.01});
}

TEST(DampedCorrections, NeverCarryABoosterOntoTheRisingPartOfItsCurve) {
  // R starts with a tenth of D's demand, so the first steps run the station up from
  // reverse flow; taken undamped, or shortened without regard to the curve, they end on
  // the part beyond the last point where the fitted head rises again.
  Harness h;
  RunOutBooster station(h.session);
  Session& s = h.session;
  s.analysis.node_net_demand[station.r] = -0.2f;
  s.analysis.node_net_demand[station.tank] = -1.8f;
  s.analysis.pseudo_loop_count = 1;
  s.model.epsi = 1e-5f;
  s.analysis.damped_corrections = true;
  ASSERT_TRUE(testing::analyse_once(s));
  const double rising = station.rising_flow();
  ASSERT_GT(rising, 11.0);
  ASSERT_LT(rising, 12.0);
  EXPECT_GT(s.analysis.pipe_flow[station.pump], 9.0f);
  EXPECT_LT(s.analysis.pipe_flow[station.pump], rising) << dump(h.records());
  expect_sound(s, {.flow = 1e-4, .head = 0.01, .status = ANALYSIS_NONE});
}

TEST(DampedCorrections, NeverCarryASourcePumpOntoTheRisingPartOfItsCurve) {
  // R's pump curve of six points, fitted by a cubic that turns upward just past its last
  // point (some 9.7 CFS), lifts R (100) to feed J (demand 8) and T (158). T starts with
  // nine tenths of the supply, and the first corrections shift far more onto R.
  const float heads[] = {100, 95, 85, 70, 60, 57};
  const float flows[] = {0, 2, 4, 6, 8, 10};
  Harness h;
  Session& s = h.session;
  NetworkBuilder b(s);
  s.model.unit_codes = {1, 1, 3, 1, 1, 1, 1};
  derive_unit_factors(s.model);
  const int32_t r = b.node("R");
  const int32_t j = b.node("J", 8.0f);
  const int32_t tank = b.node("T");
  b.pipe(r, j, 0.01f);
  b.pipe(j, tank, 0.01f);
  const CurveFit fit = fit_pump_curve(RESERVOIR_PUMP, heads, flows, 6);
  ASSERT_TRUE(fit.computed);
  SourceValues pump;
  pump.hgl = 100.0f;
  std::copy(fit.coefficients.begin(), fit.coefficients.begin() + RESERVOIR_PUMP, pump.coefficients.begin());
  pump.curve = entered_curve(heads, flows);
  testing::ModelBuilder(s.model).reservoir(r, pump);
  s.analysis.reference_node = r;
  b.source(tank, 158.0f);
  const Reservoir& pumped = s.model.reservoirs[1];
  s.analysis.node_net_demand[r] = -0.8f;
  s.analysis.node_net_demand[tank] = -7.2f;
  s.analysis.pseudo_loop_count = 1;
  s.model.epsi = 1e-5f;
  s.analysis.damped_corrections = true;
  ASSERT_TRUE(testing::analyse_once(s));
  // The head as a function of R's supply u stops falling at `rising`.
  const auto& c = pumped.source_curve;
  double rising = flows[5];
  while (-((3.0 * c[3] * -rising + 2.0 * c[2]) * -rising + c[1]) < 0.0) rising += 1e-4;
  ASSERT_GT(rising, 9.0);
  ASSERT_LT(rising, 10.5);
  const float supply = -s.analysis.node_net_demand[r];
  EXPECT_GT(supply, 8.0f);
  EXPECT_LT(supply, rising) << dump(h.records());
  expect_sound(s, {.flow = 1e-4, .head = 0.01, .status = ANALYSIS_NONE});
}

// A node of the networks below, with its elevation and demand.
int32_t node_at(ModelBuilder& b, const char* name, float elevation, float demand) {
  NodeValues values;
  values.elevation = elevation;
  values.demand[0] = demand;
  return b.node(name, values);
}

// A booster lifts water from a reservoir (120 FT) into a looped network with a tank
// (300 FT), in CFS; a bypass round the station and the pipe downstream of it carry check
// valves. Started with the bypass in the spanning tree, the first steps drive huge flows
// round the station and its bypass: only the repeat with damped corrections converges,
// with the bypass closed. Lengths in 1000 FT, diameters in inches.
struct BoosterWithBypass : RunJob {
  static constexpr float HEADS[] = {230, 228, 222, 211, 195, 173};
  static constexpr float FLOWS[] = {0, 0.7f, 1.4f, 2.1f, 2.8f, 3.5f};
  ModelBuilder b{m};
  int32_t r = node_at(b, "R", 100, 0), suction = node_at(b, "S", 100, 0),
          discharge = node_at(b, "D", 100, 0);
  int32_t n1 = node_at(b, "A", 150, 0.3f), n2 = node_at(b, "B", 160, 0.4f),
          n3 = node_at(b, "C", 150, 0.3f), n4 = node_at(b, "E", 170, 0.2f),
          n5 = node_at(b, "F", 160, 0.5f), n6 = node_at(b, "G", 180, 0.2f),
          n7 = node_at(b, "H", 190, 0.3f), tank = node_at(b, "T", 250, 0);
  int32_t feed = b.pipe(r, suction, 0.1f, 12);
  int32_t bypass = b.pipe(suction, discharge, 0.05f, 8);
  int32_t pump = b.pipe(suction, discharge, 0.05f, 10);
  int32_t downstream = b.pipe(discharge, n1, 0.1f, 10);
  BoosterWithBypass() : RunJob({1, 1, 3, 1, 1, 1, 1}) {
    for (const auto& [from, to, diameter] : {std::tuple{n1, n2, 8}, {n1, n3, 8}, {n2, n3, 6},
                                            {n2, n4, 6}, {n3, n5, 6}, {n4, n5, 6}, {n4, n6, 6},
                                            {n5, n7, 6}, {n6, n7, 6}})
      b.pipe(from, to, 0.3f, static_cast<float>(diameter));
    b.pipe(n7, tank, 2.0f, 8);
    const CurveFit fit = fit_pump_curve(BOOSTER_PUMP, HEADS, FLOWS, 6);
    EXPECT_TRUE(fit.computed);
    BoosterValues station;
    station.coefficients = fit.coefficients;
    station.curve = entered_curve(HEADS, FLOWS);
    b.booster(pump, station);
    b.check_valve(bypass);
    b.check_valve(downstream);
    SourceValues level;
    level.fraction = 0.5f;
    level.hgl = 120.0f;
    b.reservoir(r, level);
    level.hgl = 300.0f;
    b.reservoir(tank, level);
  }
};

TEST(DampedCorrections, APipeClosedInTheRepeatHasEveryResultOfAClosedPipe) {
  BoosterWithBypass t;
  t.run();
  ASSERT_TRUE(has_line(t.records, DAMPED)) << dump(t.records);
  EXPECT_EQ(count_prefix(t.records, " PIPE NO.    2 CONTAINING A CHECKVALVE IS BEING REMOVED"), 1);
  expect_sound(t.s, {.flow = 1e-4, .head = 0.01});
  EXPECT_EQ(t.a.pipe_flow[t.bypass], 0.0f);
  EXPECT_EQ(t.a.pipe_headloss[t.bypass], 0.0f);
  EXPECT_EQ(t.a.pipe_velocity[t.bypass], 0.0f);
  EXPECT_EQ(t.a.pipe_gradient[t.bypass], 0.0f);
  // The station delivers what the curve gives for the head it lifts.
  EXPECT_GT(t.a.pipe_flow[t.pump], BoosterWithBypass::FLOWS[1]);
  EXPECT_LT(t.a.pipe_flow[t.pump], BoosterWithBypass::FLOWS[5]);
}

// Three PRVs in series on a main from a reservoir (400 FT) and three feeding a loop
// from a ring, the main's end joined to the loop; US GPM, lengths in 1000 FT, diameters
// in inches. Every valve throttles. Each active valve's slope of friction and minor
// loss, taken as the slope of a loss it holds fixed, slows every Newton step as written
// so much that neither the analysis as written nor its repeat with damped corrections
// converges.
struct PrvsInSeriesAndInALoop : RunJob {
  ModelBuilder b{m};
  int32_t r = node_at(b, "R", 0, 0);
  int32_t m1 = node_at(b, "M1", 10, 50), m2 = node_at(b, "M2", 20, 50),
          m3 = node_at(b, "M3", 30, 50), m4 = node_at(b, "M4", 40, 50),
          m5 = node_at(b, "M5", 50, 50), m6 = node_at(b, "M6", 60, 200);
  int32_t h1 = node_at(b, "H1", 20, 50), h2 = node_at(b, "H2", 20, 50),
          h3 = node_at(b, "H3", 20, 50);
  int32_t l1 = node_at(b, "L1", 40, 20), l2 = node_at(b, "L2", 40, 20),
          l3 = node_at(b, "L3", 40, 20);
  int32_t x12 = node_at(b, "X12", 30, 100), x23 = node_at(b, "X23", 30, 120),
          x31 = node_at(b, "X31", 30, 140);
  std::array<int32_t, 6> valves{};
  static constexpr std::array<float, 6> SETTINGS = {120, 90, 60, 55, 55, 55};  // PSI
  static constexpr float LOSS_COEFFICIENT = 20.0f;
  static constexpr float VALVE_DIAMETER = 4.0f;
  PrvsInSeriesAndInALoop() {
    const auto valve = [&](int32_t from, int32_t to) {
      return b.pipe(from, to, 0.05f, VALVE_DIAMETER);
    };
    b.pipe(r, m1, 1.0f, 16);
    valves[0] = valve(m1, m2);
    b.pipe(m2, m3, 1.0f, 12);
    valves[1] = valve(m3, m4);
    b.pipe(m4, m5, 1.0f, 12);
    valves[2] = valve(m5, m6);
    b.pipe(r, h1, 1.0f, 16);
    b.pipe(h1, h2, 1.0f, 12);
    b.pipe(h2, h3, 1.0f, 12);
    b.pipe(h3, h1, 1.0f, 12);
    valves[3] = valve(h1, l1);
    valves[4] = valve(h2, l2);
    valves[5] = valve(h3, l3);
    for (const auto& [from, to] : {std::pair{l1, x12}, {x12, l2}, {l2, x23}, {x23, l3}, {l3, x31},
                                  {x31, l1}})
      b.pipe(from, to, 1.0f, 8);
    b.pipe(l3, m6, 6.0f, 4);
    SourceValues level;
    level.hgl = 400.0f;
    level.fraction = 1.0f;
    b.reservoir(r, level);
    for (int k = 0; k < 6; ++k) b.prv(valves[k], SETTINGS[k], LOSS_COEFFICIENT, r);
  }
};

TEST(ExactPrvSlopes, PrvsInSeriesAndFeedingALoopConvergeAndHoldTheirSettings) {
  PrvsInSeriesAndInALoop t;
  t.run();
  ASSERT_TRUE(has_line(t.records, DAMPED)) << dump(t.records);
  ASSERT_TRUE(has_line(t.records, EXACT_PRVS));
  EXPECT_EQ(count_prefix(t.records, " NUMBER OF ITERATIONS="), 1);
  // Continuity at every node, and every pipe without a valve balanced by its grades.
  expect_sound(t.s, {.flow = 1e-3, .head = 0.01});
  constexpr double PSI_PER_FOOT = 0.4329004;
  constexpr double GPM_PER_CFS = 448.83;
  constexpr double G = 32.174;
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k + 1);
    const int p = t.valves[k];
    const Pipe& pipe = t.m.pipes[p];
    const double q = t.a.pipe_flow[p];
    const double across = t.a.node_hgl[pipe.pipe_from_node] - t.a.node_hgl[pipe.pipe_to_node];
    ASSERT_TRUE(t.m.prvs[k + 1].prv_active);
    EXPECT_GT(q, 10.0);
    // The valve holds its setting exactly at its downstream end...
    const double held = t.m.nodes[pipe.pipe_to_node].node_elevation + PrvsInSeriesAndInALoop::SETTINGS[k] / PSI_PER_FOOT;
    EXPECT_NEAR(t.a.node_hgl[pipe.pipe_to_node], held, 0.005);
    EXPECT_NEAR(t.a.node_pressure[pipe.pipe_to_node], PrvsInSeriesAndInALoop::SETTINGS[k], 0.002);
    // ...its head loss is the drop of the grades across it...
    EXPECT_NEAR(t.a.pipe_headloss[p], across, 0.005);
    // ...and it throttles: it takes more than the pipe's friction and the valve's
    // minor loss K v^2 / 2g would on their own.
    const double area = 3.14159265 * std::pow(PrvsInSeriesAndInALoop::VALVE_DIAMETER / 12.0, 2) / 4.0;
    const double velocity = q / GPM_PER_CFS / area;
    const double open_loss = testing::law_loss(t.m, p, q) +
                             PrvsInSeriesAndInALoop::LOSS_COEFFICIENT * velocity * velocity / (2 * G);
    EXPECT_GT(across, open_loss);
  }
  // Round every loop the grades balance: each pipe's head loss is its grade drop, so a
  // loop's sum is the sum of its grade differences.
  for (int p = 1; p <= t.m.pipe_slots; ++p) {
    const Pipe& pipe = t.m.pipes[p];
    EXPECT_NEAR(t.a.pipe_headloss[p], t.a.node_hgl[pipe.pipe_from_node] - t.a.node_hgl[pipe.pipe_to_node],
                0.01)
        << "pipe " << p;
  }
}

}  // namespace
}  // namespace korvan
