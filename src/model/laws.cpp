// Friction, pump and PRV laws, and pressure <-> grade.
#include "model/laws.h"

#include <algorithm>
#include <cmath>

#include "model/units.h"

namespace korvan {

namespace {

// g times pi squared, g in feet per second squared.
constexpr double G_PI_SQUARED = 317.5066;

// The coefficients of a source's cubic and of a booster's quartic.
constexpr int RESERVOIR_TERMS = 4;
constexpr int BOOSTER_TERMS = 5;

// Halves [below, above] `steps` times, where beyond(below) is false and beyond(above)
// true, and gives the end where it is true.
template <typename Beyond>
double bisect(double below, double above, int steps, Beyond beyond) {
  // Each pass keeps the false end below and the true end above, so the value returned satisfies
  // beyond even when the halving stops short of the exact crossing.
  for (int k = 0; k < steps; ++k) {
    const double mid = 0.5 * (below + above);
    (beyond(mid) ? above : below) = mid;
  }
  return above;
}

// The first flow per pump at or beyond `last` where head_slope(flow), dH/dq per pump,
// is no longer negative; 0 when there is none up to a million times `last`.
template <typename Slope>
float first_rising_flow(float last, Slope head_slope) {
  // The negated test also turns away a value that is not a number. A curve without entered flows
  // has a `last` of 0 and so no rising flow.
  if (!(last > 0.0f)) return 0.0f;
  double below = last;
  if (head_slope(below) >= 0.0) return last;
  double above = below;
  for (;;) {
    // Walks up in steps of 0.1 percent until the slope changes sign, so `below` and `above`
    // enclose the change. Reaching the limit of a million times `last` takes about 13,800 steps;
    // without it a curve that keeps falling would never end the loop.
    above = below * 1.001;
    if (above > 1.0e6 * last) return 0.0f;
    if (head_slope(above) >= 0.0) break;
    below = above;
  }
  return static_cast<float>(
      bisect(below, above, 40, [&head_slope](double q) { return head_slope(q) >= 0.0; }));
}

float pump_count(float count) { return count > 0.0f ? count : 1.0f; }

}  // namespace

float largest_entered_flow(const Model& model, int kind, int32_t slot) {
  // Zero stands for a curve without flows, and the callers below take it as such.
  if (slot < 1 || slot > model.capacity.curve_slots()) return 0.0f;
  const PumpCurve& curve = model.curves[kind][slot];
  float largest = 0.0f;
  // A free slot's count of -1 runs the loop no times, and a count beyond the store is cut to its
  // size. Magnitudes are compared, so the sign of an entered flow does not matter.
  for (int k = 0; k < std::min<int>(curve.curve_point_count, CURVE_CAPACITY); ++k)
    largest = std::max(largest, std::fabs(curve.curve_flow[k]));
  return largest;
}

// About 9.17e9, from 16100 times 12^(16/3), which is about 569,700.
double manning_resistance_constant() { return MANNING_LAW.constant * std::pow(12.0, 16.0 / 3.0); }

float pipe_resistance(const Model& model, const Pipe& pipe) {
  const double length = pipe.pipe_length;
  const double diameter = pipe.pipe_diameter;
  const double rc = pipe.pipe_rc;
  // Negated tests, so a value that is not a number also gives 0 before it reaches the powers or
  // the division.
  if (!(length > 0.0) || !(diameter > 0.0) || !(rc > 0.0)) return 0.0f;
  double r;
  // The roughness coefficient acts in opposite directions: a larger one raises the Manning
  // resistance and lowers the Hazen-Williams one. With a unit factor of 1, length 1000, diameter 1
  // and coefficient 100, the second branch gives 10500 * 1000 / 100^1.8518, about 2078.
  if (model.friction_formula == MANNING) {
    r = static_cast<double>(model.manning_constant) * model.friction_unit_factor * rc * rc *
        length / std::pow(diameter, MANNING_LAW.diameter_power);
  } else {
    const FrictionLaw& law = HAZEN_WILLIAMS_LAW;
    r = model.friction_unit_factor * law.constant * length /
        std::pow(rc * std::pow(diameter, law.diameter_power), law.exponent);
  }
  return std::isfinite(r) ? static_cast<float>(r) : 0.0f;
}

double pipe_friction_loss(const Model& model, const Pipe& pipe, double q) {
  // The resistance is worked out afresh from the pipe's dimensions, not taken from its stored
  // pipe_resistance. The loss depends on |q| only, so the caller must supply the direction.
  const double r = pipe_resistance(model, pipe);
  return r * std::pow(std::fabs(q), friction_law(model).exponent);
}

SourcePumpHead source_pump_head(const Model& model, const Reservoir& source, float supply) {
  SourcePumpHead h;
  const float pumps = source.source_pump_count > 0.0f ? source.source_pump_count : 1.0f;
  const float x = supply / pumps;
  const auto& c = source.source_curve;
  // A delivering source has a negative x, since the cubic is fitted against minus the supply. At a
  // positive x water enters the source, and the head stays at the zero-flow value c[0].
  const bool receiving = x > 0.0f;
  float head = receiving ? c[0] : pump_law_head(c.data(), RESERVOIR_TERMS, x);
  const bool flat = receiving || head <= 0.0f;
  if (head < 0.0f) head = 0.0f;
  const float g = pump_law_slope(c.data(), RESERVOIR_TERMS, x) * model.friction_power_inverse;
  h.head = head;
  h.curve_slope = g;
  // Where the head is held constant, at c[0] or at zero, its slope is zero too; a negative slope
  // is also replaced by zero. curve_slope keeps the unaltered value for callers that need the
  // curve itself.
  h.slope = flat || g < 0.0f ? 0.0f : g;
  h.per_pump = x;
  return h;
}

BoosterPumpHead booster_pump_head(const Model& model, const BoosterStation& booster, float q,
                                  BoosterSlope slope_form) {
  BoosterPumpHead h;
  const auto& c = booster.booster_curve;
  const float pumps = booster.booster_pump_count > 0.0f ? booster.booster_pump_count : 1.0f;
  const float x = q / pumps;
  h.per_pump = x;
  h.gain = c[0];
  // At zero or reverse flow the gain stays at the zero-flow head c[0]. Beyond that it is passed on
  // as the curve gives it, without the cut to zero made for a source, but the slope is filled in
  // only while the gain is positive.
  if (x > 0.0f) {
    h.gain = pump_law_head(c.data(), BOOSTER_TERMS, x);
    if (h.gain > 0.0f) {
      h.slope = pump_law_slope(c.data(), BOOSTER_TERMS, x);
      if (slope_form == BoosterSlope::SCALED) h.slope *= model.friction_power_inverse;
    }
  }
  return h;
}

float booster_rising_flow(const Model& model, const BoosterStation& booster) {
  const auto& c = booster.booster_curve;
  const float last = largest_entered_flow(model, BOOSTER_CURVE, booster.booster_curve_slot);
  // The search works per pump, so its result is multiplied by the number of pumps; a result of 0,
  // for no rising flow, stays 0.
  return pump_count(booster.booster_pump_count) * first_rising_flow(last, [&c](double x) {
           return pump_law_slope(c.data(), BOOSTER_TERMS, x);
         });
}

float booster_chord_slope(const Model& model, const BoosterStation& booster) {
  const auto& c = booster.booster_curve;
  const float last = largest_entered_flow(model, BOOSTER_CURVE, booster.booster_curve_slot);
  if (!(last > 0.0f)) return -1.0f;
  // The mean slope from zero flow to the largest entered flow: a head of 100 at no flow and 60 at
  // flow 20 gives (60 - 100) / 20 = -2. A chord that does not fall is replaced by -1, so the
  // result is negative in every case.
  const float chord = (pump_law_head(c.data(), BOOSTER_TERMS, last) - c[0]) / last;
  return chord < 0.0f ? chord : -1.0f;
}

float source_rising_supply(const Model& model, const Reservoir& source) {
  const auto& c = source.source_curve;
  const float last = largest_entered_flow(model, RESERVOIR_CURVE, source.reservoir_curve_slot);
  // The cubic is fitted against x = -supply: its head rises with the supply u where
  // dH/dx < 0.
  return pump_count(source.source_pump_count) * first_rising_flow(last, [&c](double u) {
           // Two changes of sign: the curve is evaluated at x = -u, and dH/du is minus dH/dx.
           return -pump_law_slope(c.data(), RESERVOIR_TERMS, -u);
         });
}

double pump_run_out_flow(const float* c, int terms, bool source, double pumps, double start) {
  const auto head = [&](double q) {
    return pump_law_head(c, terms, source ? -q / pumps : q / pumps);
  };
  const auto gone = [&head](double q) { return !(head(q) > 0.0); };
  // The lower bound on `high` lets the doubling get away from a start of zero.
  double low = 0.0, high = std::max(start, 1.0e-6);
  int doublings = 0;
  while (head(high) > 0.0 && doublings < 60) {
    low = high;
    high *= 2.0;
    ++doublings;
  }
  // Sixty doublings multiply the start by about 1e18; a head still positive there counts as never
  // running out, and 0 is returned.
  if (doublings >= 60) return 0.0;
  const double reach = bisect(low, high, 100, gone);
  // The head may fall to zero before the flow found so far: the first fall is wanted.
  constexpr int SCAN = 400;
  low = 0.0;
  // Tests 400 equally spaced flows up to the one found and refines the first interval at whose end
  // the head is gone. For a reach of 800 the flows tested are 2, 4, 6 and so on.
  for (int i = 1; i <= SCAN && reach > 0.0; ++i) {
    const double step = reach * i / SCAN;
    if (head(step) > 0.0) {
      low = step;
      continue;
    }
    return bisect(low, step, 100, gone);
  }
  return 0.0;
}

HeadSlope prv_minor_loss(float coefficient, float q) {
  // q * |q| gives the loss the sign of the flow, while its derivative 2c|q| is never negative for
  // a positive coefficient: c = 0.5 and q = -4 give a loss of -8 and a slope of 4.
  return HeadSlope{coefficient * q * std::fabs(q), 2.0f * coefficient * std::fabs(q)};
}

PrvInHeads prv_in_heads(const Model& model, float setting, float loss_coefficient, float elevation,
                        float diameter) {
  PrvInHeads v;
  v.setting_grade = grade_from_pressure(model, elevation, setting);
  const double fd = diameter_to_feet(model.unit_codes[DIAMETER]);
  const double fq = flow_per_cfs(model.unit_codes[FLOW]);
  const double d4 = std::pow(static_cast<double>(diameter), 4);
  // The velocity head is 8 Q^2 / (g pi^2 D^4), with Q in cfs and D in feet. The unit factors are
  // gathered here so that the coefficient applies directly to q^2 in the job's flow units and
  // gives a loss in its head units. A zero diameter makes the scale 0, and the coefficient is then
  // 0 instead of a division by zero.
  const double scale = G_PI_SQUARED * std::pow(fd, 4) * fq * fq * model.head_to_feet * d4;
  v.q2_coefficient = scale > 0.0 ? static_cast<float>(loss_coefficient * 8.0 / scale) : 0.0f;
  return v;
}

float grade_from_pressure(const Model& model, float elevation, float pressure) {
  // Elevation converted to head units plus the pressure as a height of water. With head and
  // elevation in feet, 0.433 psi per foot and a pressure factor of 1, elevation 100 and pressure
  // 43.3 give a grade of 200.
  return elevation * model.elev_to_feet / model.head_to_feet +
         pressure / (model.psi_per_foot * model.pressure_factor * model.head_to_feet);
}

float pressure_from_grade(const Model& model, float elevation, float grade) {
  // The exact inverse of grade_from_pressure; a change to the factors in one must be made in the
  // other.
  return (grade - elevation * model.elev_to_feet / model.head_to_feet) * model.psi_per_foot *
         model.pressure_factor * model.head_to_feet;
}

}  // namespace korvan
