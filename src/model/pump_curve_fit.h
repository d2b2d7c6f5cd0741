// The least-squares fit of the pump head law to measured (H, Q) points. The fit knows
// nothing of the network: points in, coefficients and the quality of the fit out. The
// callers decide what to tell the user.
#pragma once

#include <array>
#include <string>

namespace korvan {

// Pump kinds; the code is the number of coefficients of the head law.
enum PumpKind : int {
  RESERVOIR_PUMP = 4,  // cubic, four coefficients
  BOOSTER_PUMP = 5     // quartic, five coefficients
};
// Constant coefficient left by a fit that could not be computed.
constexpr float FAILED_FIT = -100.0f;

// An R**2 at or below this is a poor fit.
constexpr float POOR_FIT = 0.98f;

struct CurveFit {
  // False when no fit could be computed: coefficients[0] is then FAILED_FIT.
  bool computed = false;
  // The head law, constant first; `kind` entries are used, the others stay 0.
  std::array<float, BOOSTER_PUMP> coefficients{};
  // R**2 of the fit, where the points spread enough to have one.
  bool r_squared_known = false;
  float r_squared = 1.0f;
  bool poor() const { return r_squared_known && !(r_squared > POOR_FIT); }
};

// Fits the head law of `kind` to n points. The degree is lowered to fit the points: it
// stays below the number of distinct flows.
CurveFit fit_pump_curve(PumpKind kind, const float* heads, const float* flows, int n);

// " WARNING--CURVE FIT HAS R**2 OF «F6.4»", the line that tells of a poor fit.
std::string poor_fit_warning(const CurveFit& fit);

}  // namespace korvan
