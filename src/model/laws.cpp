// Friction, pump and PRV laws, and pressure <-> grade.
#include "model/laws.h"

#include <cmath>

#include "model/units.h"

namespace korvan {

namespace {

// g times pi squared, g in feet per second squared.
constexpr double G_PI_SQUARED = 317.5066;

}  // namespace

float pipe_resistance(const Model& model, const Pipe& pipe) {
  const double length = pipe.pipe_length;
  const double diameter = pipe.pipe_diameter;
  const double rc = pipe.pipe_rc;
  if (!(length > 0.0) || !(diameter > 0.0) || !(rc > 0.0)) return 0.0f;
  double r;
  if (model.friction_formula == 2) {
    r = static_cast<double>(model.manning_constant) * model.friction_unit_factor * rc * rc *
        length / std::pow(diameter, 5.3333);
  } else {
    r = model.friction_unit_factor * 10500.0 * length /
        std::pow(rc * std::pow(diameter, 2.63), 1.8518);
  }
  return std::isfinite(r) ? static_cast<float>(r) : 0.0f;
}

HeadSlope friction_loss(const Model& model, float resistance, float q) {
  HeadSlope f;
  f.slope = resistance * std::pow(std::fabs(q), model.friction_power_less_one);
  f.head = f.slope * q;
  return f;
}

SourcePumpHead source_pump_head(const Model& model, const Reservoir& source, float supply) {
  SourcePumpHead h;
  const float pumps = source.source_pump_count > 0.0f ? source.source_pump_count : 1.0f;
  const float x = supply / pumps;
  const auto& c = source.source_curve;
  const bool receiving = x > 0.0f;
  float head = receiving ? c[0] : ((c[3] * x + c[2]) * x + c[1]) * x + c[0];
  const bool flat = receiving || head <= 0.0f;
  if (head < 0.0f) head = 0.0f;
  const float g = ((3.0f * c[3] * x + 2.0f * c[2]) * x + c[1]) * model.friction_power_inverse;
  h.head = head;
  h.curve_slope = g;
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
  if (x > 0.0f) {
    h.gain = (((c[4] * x + c[3]) * x + c[2]) * x + c[1]) * x + c[0];
    if (h.gain > 0.0f) {
      h.slope = ((4.0f * c[4] * x + 3.0f * c[3]) * x + 2.0f * c[2]) * x + c[1];
      if (slope_form == BoosterSlope::SCALED) h.slope *= model.friction_power_inverse;
    }
  }
  return h;
}

HeadSlope prv_minor_loss(float coefficient, float q) {
  return HeadSlope{coefficient * q * std::fabs(q), 2.0f * coefficient * std::fabs(q)};
}

PrvInHeads prv_in_heads(const Model& model, float setting, float loss_coefficient, float elevation,
                        float diameter) {
  PrvInHeads v;
  v.setting_grade = grade_from_pressure(model, elevation, setting);
  const double fd = diameter_to_feet(model.unit_codes[DIAMETER]);
  const double fq = flow_per_cfs(model.unit_codes[FLOW]);
  const double d4 = std::pow(static_cast<double>(diameter), 4);
  const double scale = G_PI_SQUARED * std::pow(fd, 4) * fq * fq * model.head_to_feet * d4;
  v.q2_coefficient = scale > 0.0 ? static_cast<float>(loss_coefficient * 8.0 / scale) : 0.0f;
  return v;
}

float grade_from_pressure(const Model& model, float elevation, float pressure) {
  return elevation * model.elev_to_feet / model.head_to_feet +
         pressure / (model.psi_per_foot * model.pressure_factor * model.head_to_feet);
}

float pressure_from_grade(const Model& model, float elevation, float grade) {
  return (grade - elevation * model.elev_to_feet / model.head_to_feet) * model.psi_per_foot *
         model.pressure_factor * model.head_to_feet;
}

}  // namespace korvan
