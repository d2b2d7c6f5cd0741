// The laws of the network's elements, in the one form every command uses: the friction
// head loss of a pipe and its resistance, the head of a source's pumps and of a booster
// station, the minor loss and the held grade of a PRV, and pressure <-> grade at a node.
// The analysis iterates with these, its results and the listings show what they give,
// and the file reader checks its values with them.
#pragma once

#include <cmath>

#include "model/network.h"

namespace korvan {

// A head change and its slope against the flow.
struct HeadSlope {
  float head = 0.0f;
  float slope = 0.0f;
};

// The friction law of the job's formula (Hazen-Williams for any formula but Manning).
inline const FrictionLaw& friction_law(const Model& model) {
  return model.friction_formula == MANNING ? MANNING_LAW : HAZEN_WILLIAMS_LAW;
}
// The constant of the Manning resistance, 16100 * 12^(16/3).
double manning_resistance_constant();

// R of the head-loss law for the job's friction formula and unit factors. A pipe with
// a diameter, length or roughness coefficient that is not positive gives 0.0.
float pipe_resistance(const Model& model, const Pipe& pipe);
// The friction head loss of a pipe at flow q in double precision, without its sign:
// R |q|^n, R as pipe_resistance gives it.
double pipe_friction_loss(const Model& model, const Pipe& pipe, double q);

// Friction head loss of flow q through resistance R: R |q|^(n-1) q, n the formula's
// exponent; the slope is R |q|^(n-1), the derivative divided by n, as the loop
// equations take it (their right-hand sides are divided by n in turn).
// Inline: the iteration takes it for every pipe in every round, in its two halves: the
// power |q|^(n-1) of every pipe first (a call that costs least in a loop of its own),
// then the loss and slope from each power.
inline float friction_power(const Model& model, float q) {
  return std::pow(std::fabs(q), model.friction_power_less_one);
}
inline HeadSlope friction_from_power(float resistance, float power, float q) {
  HeadSlope f;
  f.slope = resistance * power;
  f.head = f.slope * q;
  return f;
}
inline HeadSlope friction_loss(const Model& model, float resistance, float q) {
  return friction_from_power(resistance, friction_power(model, q), q);
}

// The head law of a pump: the polynomial of `terms` coefficients c (constant first) at
// the flow per pump x, and its slope dH/dx, both evaluated from the highest term down.
// T is float where the analysis takes them, double where a curve is searched or sampled.
template <typename T>
T pump_law_head(const float* c, int terms, T x) {
  T h = c[terms - 1];
  for (int k = terms - 2; k >= 0; --k) h = h * x + c[k];
  return h;
}
template <typename T>
T pump_law_slope(const float* c, int terms, T x) {
  T g = static_cast<T>(terms - 1) * c[terms - 1];
  for (int k = terms - 2; k >= 1; --k) g = g * x + static_cast<T>(k) * c[k];
  return g;
}

// The flow at which the head of `pumps` identical pumps first falls to zero, the flow
// per pump x being `flow / pumps` (a booster's law) or `-flow / pumps` (a source's law,
// fitted against the negative supply). Searched outward from the flow `start` by
// doubling, then in 400 steps up to where the head is gone, halved where it first
// reaches zero; 0 when the head stays above zero up to 2^60 times `start`.
double pump_run_out_flow(const float* c, int terms, bool source, double pumps, double start);

// The head of a source's pumps at the node's supply. `supply` is the node's net demand,
// negative while the source supplies the network; x is it per pump (a count that is not
// positive counts as one pump).
struct SourcePumpHead {
  float head = 0.0f;          // added to the source's grade; never below 0
  float slope = 0.0f;         // of the grade against the supply, as the iteration applies it
  float curve_slope = 0.0f;   // the cubic's own slope, times the inverse exponent
  float per_pump = 0.0f;      // x
};
// A source that receives water (x > 0) pushes it back through its pump, which then holds
// its shut-off head, the constant of the curve: the curve is fitted to supplies only.
// Beyond its run-out flow the pump adds nothing. Where the grade does not change with
// the supply (receiving, beyond run-out, or a curve rising with the supply) the slope is
// 0: any other slope would hold the supply back from where the grades balance.
SourcePumpHead source_pump_head(const Model& model, const Reservoir& source, float supply);

// How the slope of a booster's curve is taken: as the curve gives it, or times the
// inverse of the friction exponent like the friction terms.
enum class BoosterSlope { CURVE, SCALED };

// The head gained through a booster station at the pipe's flow q. Flow per pump x = q /
// pumps (a count that is not positive counts as one pump). Forward flow gains the
// quartic's head with its slope; in reverse or without flow the station holds its
// shut-off head, the constant of the curve, with slope -1; beyond its run-out flow it
// gains the (negative) curve head, also with slope -1.
struct BoosterPumpHead {
  float gain = 0.0f;
  float slope = -1.0f;
  float per_pump = 0.0f;
};
BoosterPumpHead booster_pump_head(const Model& model, const BoosterStation& booster, float q,
                                  BoosterSlope slope_form);

// Beyond the last point of its curve a pump's fitted law may turn upward, its head rising
// with the flow, which no pump does. These give where that begins: the booster station's
// flow, or the source's supply (positive), at which the fitted head stops falling at or
// beyond the largest flow of the entered points (the flow of that point itself when the
// head already rises there). 0 when the curve has no entered points, or its head keeps
// falling up to a million times that flow.
float booster_rising_flow(const Model& model, const BoosterStation& booster);
// The slope per pump of the chord of a booster's fitted curve from its shut-off head to the
// largest flow of its entered points: a steepness typical of the whole curve, where the
// curve itself may be flat or rising near shut-off. -1 when the curve has no entered
// points or its chord does not fall.
float booster_chord_slope(const Model& model, const BoosterStation& booster);
// The largest flow per pump among the entered points of curve `slot` of a kind
// (RESERVOIR_CURVE, BOOSTER_CURVE); 0 without points.
float largest_entered_flow(const Model& model, int kind, int32_t slot);
float source_rising_supply(const Model& model, const Reservoir& source);

// The minor loss of a PRV in the direction of the flow, coefficient k of Q squared in
// head units: k q |q|, slope 2 k |q|.
HeadSlope prv_minor_loss(float coefficient, float q);
// An active PRV holds its downstream grade at its setting: the pipe loses the head from
// the grade upstream of the valve down to the setting.
inline float prv_held_loss(float upstream_grade, float setting_grade) {
  return upstream_grade - setting_grade;
}

// A PRV's data in the form the analysis uses: its setting (a pressure at the pipe's
// to-node, of elevation `elevation`) as a grade, and its loss coefficient as the
// coefficient of Q squared in head units for a pipe of diameter `diameter`. A valve on a
// pipe without diameter gets no minor loss rather than an infinite one.
struct PrvInHeads {
  float setting_grade = 0.0f;
  float q2_coefficient = 0.0f;
};
PrvInHeads prv_in_heads(const Model& model, float setting, float loss_coefficient, float elevation,
                        float diameter);

// The grade (head units) of a node at `elevation` (elevation units) at `pressure`.
float grade_from_pressure(const Model& model, float elevation, float pressure);
// The pressure (pressure units) of a node at `elevation` whose grade is `grade`.
float pressure_from_grade(const Model& model, float elevation, float grade);

}  // namespace korvan
