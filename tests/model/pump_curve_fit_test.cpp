// The pump head-law fit: curves of known coefficients, the degree limit, the flat
// curve, singular systems and the quality of the fit with its warning line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "model/pump_curve_fit.h"

namespace korvan {
namespace {

struct KnownCurve {
  const char* name;
  PumpKind kind;
  std::vector<float> flows;
  std::array<float, 5> law;  // coefficients the points are taken from
};
void PrintTo(const KnownCurve& c, std::ostream* os) { *os << c.name; }

// Head of the law at flow q, evaluated in double so the points are exact samples.
float head_of(const KnownCurve& c, float q) {
  const double x = c.kind == RESERVOIR_PUMP ? -std::fabs(q) : std::fabs(q);
  double h = 0.0;
  for (int j = 4; j >= 0; --j) h = h * x + c.law[j];
  return static_cast<float>(h);
}

class KnownCurveTest : public ::testing::TestWithParam<KnownCurve> {};

TEST_P(KnownCurveTest, PointsOfAPolynomialGiveItsCoefficientsBack) {
  const KnownCurve& c = GetParam();
  std::vector<float> heads;
  for (float q : c.flows) heads.push_back(head_of(c, q));
  const int n = static_cast<int>(c.flows.size());
  const CurveFit fit = fit_pump_curve(c.kind, heads.data(), c.flows.data(), n);
  EXPECT_TRUE(fit.computed);
  const std::array<float, 5>& fitted = fit.coefficients;
  // Single precision on a centred but still ill-conditioned system: each coefficient is
  // held to what its term contributes at the largest flow, a small part of the heads.
  float head_scale = 0.0f;
  float flow_scale = 0.0f;
  for (int k = 0; k < n; ++k) {
    head_scale = std::max(head_scale, std::fabs(heads[k]));
    flow_scale = std::max(flow_scale, std::fabs(c.flows[k]));
  }
  for (int j = 0; j < c.kind; ++j) {
    const double tolerance = 1e-4 * head_scale / std::pow(flow_scale, j);
    EXPECT_NEAR(fitted[j], c.law[j], tolerance) << c.name << " coefficient " << j;
  }
  if (c.kind == RESERVOIR_PUMP) {
    EXPECT_EQ(fitted[4], 0.0f) << "a fifth coefficient for a cubic";
  }
  EXPECT_FALSE(fit.poor()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Laws, KnownCurveTest,
    ::testing::Values(
        KnownCurve{"cubic", RESERVOIR_PUMP, {0, 4, 8, 12, 16, 20}, {120, 0.5f, -0.0625f, 0.0009765625f, 0}},
        KnownCurve{"cubic_negative_flows", RESERVOIR_PUMP, {-50, -100, -150, -200, -250},
                   {300, 0.25f, -0.001f, -2e-6f, 0}},
        KnownCurve{"quartic", BOOSTER_PUMP, {0, 2, 4, 6, 8, 10, 12},
                   {80, -0.5f, 0.125f, -0.0078125f, 0.0001220703125f}},
        // Four points cannot carry five unknowns: the booster law drops to a cubic.
        KnownCurve{"booster_four_points", BOOSTER_PUMP, {10, 20, 30, 40}, {150, -0.5f, 0.01f, -0.0002f, 0}},
        KnownCurve{"reservoir_three_points", RESERVOIR_PUMP, {10, 20, 30}, {90, 0.75f, -0.01f, 0, 0}},
        // Three distinct flows, each measured twice, carry a quadratic and no more.
        KnownCurve{"booster_repeated_flows", BOOSTER_PUMP, {10.1f, 10.1f, 20.3f, 20.3f, 30.7f, 30.7f},
                   {100, -0.5f, -0.01f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PumpCurveFit, FlatCurveIsItsHeadWithoutWarning) {
  // A flat curve at -100 is a genuine fit, told apart from a failed one by the result.
  for (float head : {42.5f, FAILED_FIT}) {
    const float heads[] = {head, head, head, head};
    const float flows[] = {10, 20, 30, 40};
    const CurveFit fit = fit_pump_curve(BOOSTER_PUMP, heads, flows, 4);
    EXPECT_TRUE(fit.computed) << head;
    EXPECT_EQ(fit.coefficients[0], head);
    for (int j = 1; j < 5; ++j) EXPECT_EQ(fit.coefficients[j], 0.0f);
    EXPECT_FALSE(fit.poor());
  }
}

TEST(PumpCurveFit, AllFlowsEqualFailsAfterReportingZeroRSquared) {
  // 100 gives exact powers; 0.1 and 33.3 do not, and their means come out a rounding
  // away from the powers themselves.
  for (PumpKind kind : {RESERVOIR_PUMP, BOOSTER_PUMP}) {
    for (float q : {100.0f, 0.1f, 33.3f}) {
      for (int n : {4, 7, 20}) {
        std::vector<float> heads, flows;
        for (int k = 0; k < n; ++k) {
          heads.push_back(50.0f - 10.0f * k);
          flows.push_back(q);
        }
        const CurveFit fit = fit_pump_curve(kind, heads.data(), flows.data(), n);
        EXPECT_FALSE(fit.computed) << kind << " " << q << " " << n;
        EXPECT_EQ(fit.coefficients[0], FAILED_FIT);
        for (int j = 1; j < 5; ++j) EXPECT_EQ(fit.coefficients[j], 0.0f);
        EXPECT_TRUE(fit.poor());
        EXPECT_EQ(poor_fit_warning(fit), " WARNING--CURVE FIT HAS R**2 OF 0.0000");
      }
    }
  }
}

TEST(PumpCurveFit, PoorFitWarnsButIsKept) {
  // Heads alternating about 50: a cubic through six such points explains a third of the
  // spread (R**2 = 61/189 = 0.32275 in exact arithmetic).
  const float heads[] = {60, 40, 60, 40, 60, 40};
  const float flows[] = {1, 2, 3, 4, 5, 6};
  const CurveFit fit = fit_pump_curve(RESERVOIR_PUMP, heads, flows, 6);
  EXPECT_TRUE(fit.computed);
  EXPECT_NE(fit.coefficients[0], FAILED_FIT);
  EXPECT_TRUE(fit.poor());
  EXPECT_EQ(poor_fit_warning(fit), " WARNING--CURVE FIT HAS R**2 OF 0.3228");
}

TEST(PumpCurveFit, NoPointsAndOverflowingPointsFail) {
  const float heads[] = {3e30f, 2e30f, 1e30f, 0};
  const float flows[] = {1e30f, 2e30f, 3e30f, 4e30f};
  const CurveFit none = fit_pump_curve(BOOSTER_PUMP, heads, flows, 0);
  EXPECT_FALSE(none.computed);
  EXPECT_EQ(none.coefficients[0], FAILED_FIT);
  EXPECT_FALSE(none.poor());
  const CurveFit overflow = fit_pump_curve(BOOSTER_PUMP, heads, flows, 4);
  EXPECT_FALSE(overflow.computed);
  EXPECT_EQ(overflow.coefficients[0], FAILED_FIT);
  for (int j = 1; j < 5; ++j) EXPECT_EQ(overflow.coefficients[j], 0.0f);
}

}  // namespace
}  // namespace korvan
