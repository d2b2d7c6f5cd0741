// Least-squares fit of the pump head law, in 32-bit reals throughout.
//
// Head per pump: H = c0 + c1*x + c2*x^2 + c3*x^3 (+ c4*x^4 for a booster), x being the
// flow per pump, negative for a reservoir pump. The regression is solved in centred
// form (powers of x and H less their means), which keeps the normal equations far better
// conditioned than the raw sums of powers would be in single precision.
#include "model/pump_curve_fit.h"

#include <array>
#include <cmath>
#include <string>

#include "base/layout.h"

namespace korvan {

namespace {

constexpr int MAX_DEGREE = 4;

// x^j for j = 1..degree (index 0 unused).
using Powers = std::array<float, MAX_DEGREE + 1>;
using Matrix = std::array<std::array<float, MAX_DEGREE + 1>, MAX_DEGREE + 1>;

Powers powers_of(float x, int degree) {
  Powers p{};
  float power = 1.0f;
  for (int j = 1; j <= degree; ++j) {
    power *= x;
    p[j] = power;
  }
  return p;
}

// Solves s*b = r (rows and columns 1..d) by Gaussian elimination with partial pivoting,
// the first of equally large candidates taken as pivot. A pivot that is not above zero
// in magnitude stops at once and reports the system singular; b is then untouched.
bool solve_normal_equations(Matrix s, Powers r, int d, Powers& b) {
  for (int k = 1; k <= d; ++k) {
    int pivot_row = k;
    for (int i = k + 1; i <= d; ++i)
      if (std::fabs(s[i][k]) > std::fabs(s[pivot_row][k])) pivot_row = i;
    if (!(std::fabs(s[pivot_row][k]) > 0.0f)) return false;
    if (pivot_row != k) {
      std::swap(s[pivot_row], s[k]);
      std::swap(r[pivot_row], r[k]);
    }
    const float pivot = s[k][k];
    for (int j = k; j <= d; ++j) s[k][j] /= pivot;
    r[k] /= pivot;
    for (int i = k + 1; i <= d; ++i) {
      const float factor = s[i][k];
      for (int j = k; j <= d; ++j) s[i][j] -= factor * s[k][j];
      r[i] -= factor * r[k];
    }
  }
  for (int i = d; i >= 1; --i) {
    float value = r[i];
    for (int j = i + 1; j <= d; ++j) value -= s[i][j] * b[j];
    b[i] = value;
  }
  return true;
}

}  // namespace

std::string poor_fit_warning(const CurveFit& fit) {
  return " WARNING--CURVE FIT HAS R**2 OF " + layout::F(fit.r_squared, 6, 4);
}

CurveFit fit_pump_curve(PumpKind kind, const float* heads, const float* flows, int n) {
  CurveFit fit;
  const int count = kind == BOOSTER_PUMP ? BOOSTER_PUMP : RESERVOIR_PUMP;
  auto& coefficients = fit.coefficients;
  if (n < 1) {
    coefficients[0] = FAILED_FIT;
    return fit;
  }
  bool flat = true;
  for (int k = 1; k < n; ++k)
    if (heads[k - 1] != heads[k]) flat = false;
  if (n < 2 || flat) {
    coefficients[0] = heads[0];
    fit.computed = true;
    return fit;
  }

  auto x_of = [&](int k) {
    const float q = std::fabs(flows[k]);
    return count == RESERVOIR_PUMP ? -q : q;
  };
  // A polynomial of degree d needs d + 1 distinct flows. With fewer the normal equations
  // are singular, but in single precision their pivots come out tiny rather than zero,
  // and the polynomial would pass through the points while swinging between them. So the
  // degree stays below the number of distinct flows; with a single flow there is no fit.
  int distinct = 0;
  for (int k = 0; k < n; ++k) {
    bool seen = false;
    for (int i = 0; i < k && !seen; ++i) seen = x_of(i) == x_of(k);
    if (!seen) ++distinct;
  }
  int d = count - 1;
  if (d > distinct - 1) d = distinct - 1;
  const bool single_flow = d < 1;
  if (single_flow) d = 1;

  Powers mean{};
  Powers b{};
  float mean_head = 0.0f;
  bool failed = false;
  for (;;) {
    mean = Powers{};
    b = Powers{};
    mean_head = 0.0f;
    for (int k = 0; k < n; ++k) {
      const Powers p = powers_of(x_of(k), d);
      for (int j = 1; j <= d; ++j) mean[j] += p[j];
      mean_head += heads[k];
    }
    const float points = static_cast<float>(n);
    for (int j = 1; j <= d; ++j) mean[j] /= points;
    mean_head /= points;

    Matrix s{};
    Powers r{};
    for (int k = 0; k < n; ++k) {
      const Powers p = powers_of(x_of(k), d);
      const float dh = heads[k] - mean_head;
      for (int j = 1; j <= d; ++j) {
        const float dj = p[j] - mean[j];
        for (int i = 1; i <= d; ++i) s[j][i] += dj * (p[i] - mean[i]);
        r[j] += dj * dh;
      }
    }
    if (!single_flow && solve_normal_equations(s, r, d, b)) break;
    if (d == 1) {
      failed = true;
      break;
    }
    --d;
  }

  float c0 = mean_head;
  for (int j = 1; j <= d; ++j) c0 -= b[j] * mean[j];
  coefficients[0] = c0;
  for (int j = 1; j <= d; ++j) coefficients[j] = b[j];

  float sse = 0.0f;
  float sst = 0.0f;
  for (int k = 0; k < n; ++k) {
    const Powers p = powers_of(x_of(k), d);
    float fitted = c0;
    for (int j = 1; j <= d; ++j) fitted += b[j] * p[j];
    const float residual = heads[k] - fitted;
    const float spread = heads[k] - mean_head;
    sse += residual * residual;
    sst += spread * spread;
  }
  fit.r_squared = (sst - sse) / sst;
  fit.r_squared_known = true;

  // Points far outside any pump's range can overflow the powers; such coefficients
  // cannot be evaluated and count as no fit.
  for (int j = 0; j < count; ++j)
    if (!std::isfinite(coefficients[j])) failed = true;
  if (failed) {
    for (int j = 1; j < count; ++j) coefficients[j] = 0.0f;
    coefficients[0] = FAILED_FIT;
    return fit;
  }
  fit.computed = true;
  return fit;
}

}  // namespace korvan
