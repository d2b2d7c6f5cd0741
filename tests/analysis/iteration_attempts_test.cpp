// RUN iterates exactly as written first, and only when that fails repeats the analysis
// with damped corrections. Checked by the iteration counts of Newton's method worked
// out independently, by closed-form flows and by the physics of every result.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/hydraulic_checks.h"

namespace korvan {
namespace {

using testing::count_prefix;
using testing::expect_sound;
using testing::has_record;
using testing::RunJob;

constexpr double N = 1.8518;
// An integer right-aligned in five columns.
std::string i5(int n) {
  const std::string digits = std::to_string(n);
  return std::string(5 - digits.size(), ' ') + digits;
}

constexpr const char* DAMPED = " ANALYSIS REPEATED WITH DAMPED CORRECTIONS";

// R1 (190.55) and R2 (100) both feed J (demand 200) through pipes of resistance 1E-4, so
// that the tree flows are 100 and 100 and the one pseudo-loop must carry some 1100 more
// from R1 to R2: its first Newton correction is some 4800.
struct TwoReservoirs : RunJob {
  static constexpr float HIGH = 190.55f, LOW = 100.0f, R = 1e-4f;
  int16_t r1 = net.node("R1"), j = net.node("J", 200.0f), r2 = net.node("R2");
  int16_t p1 = net.pipe(r1, j, R), p2 = net.pipe(r2, j, R);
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
    EXPECT_EQ(t.iterations(), static_cast<int>(steps.size())) << testing::all_records(t.records);
    EXPECT_FALSE(has_record(t.records, DAMPED));
    expect_sound(t.s, {.flow = 1e-3, .head = 0.02});
    EXPECT_NEAR(t.a.pipe_flow[t.p1], 200.0 + x, 0.05);
    EXPECT_NEAR(t.a.pipe_flow[t.p2], -x, 0.05);
  }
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
  EXPECT_TRUE(has_record(t.records, " PRVS AND/OR CHECKVALVES BECOME TESTABLE AFTER" +
                                        i5(testable + 1) + " ITERATIONS"))
      << testing::all_records(t.records);
  EXPECT_TRUE(has_record(t.records, " CHECK VALVE ACTION REQD; ITERATION NO." + i5(testable + 2)));
  EXPECT_TRUE(has_record(t.records, " MAKING RESEVOIR AT NODE #      R2 A FIXED DEMAND NODE"));
  EXPECT_FALSE(has_record(t.records, DAMPED));
  expect_sound(t.s);
  EXPECT_NEAR(t.a.pipe_flow[t.p1], 200.0f, 0.01f);
  EXPECT_EQ(t.a.pipe_flow[t.p2], 0.0f);
  EXPECT_NEAR(t.a.node_hgl[t.r2], TwoReservoirs::LOW, 1e-4f);
}

}  // namespace
}  // namespace korvan
