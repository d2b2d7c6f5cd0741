// The laws the EPANET engine evaluates an INP file with, in its own units (feet, cubic
// feet per second): the friction head loss of the two formulas, the minor loss of a
// valve and the head curve it makes of a single design point. The export chooses
// roughness and loss coefficients with them, the import reads one-point curves with them.
#pragma once

#include <cmath>

namespace korvan::engine_law {

// Hazen-Williams: h = 4.727 L q^1.852 / (C^1.852 d^4.871).
inline constexpr double HAZEN_CONSTANT = 4.727;
inline constexpr double HAZEN_EXPONENT = 1.852;
inline constexpr double HAZEN_DIAMETER_POWER = 4.871;
// Manning: h = (n / 1.49)^2 (4 / (pi d^2))^2 (d / 4)^-1.333 L q^2.
inline constexpr double MANNING_CONSTANT = 1.49;
inline constexpr double MANNING_RADIUS_POWER = -1.333;
// A valve's minor loss: h = 0.02517 K q^2 / d^4.
inline constexpr double VALVE_LOSS_CONSTANT = 0.02517;
// A head curve of one point (q1, h1): h0 - b q^c through (0, 1.33334 h1), (q1, h1), (2 q1, 0).
inline constexpr double DESIGN_POINT_SHUT_OFF = 1.33334;
inline constexpr double DESIGN_POINT_RUN_OUT = 2.0;

inline constexpr double PI = 3.14159265358979323846;

// The head loss of a pipe of roughness 1 (length and diameter in feet, flow in cfs):
// the loss is this over C^1.852 for Hazen-Williams, this times n^2 for Manning.
inline double unit_roughness_loss(bool manning, double length_ft, double diameter_ft, double q_cfs) {
  if (manning) {
    const double a = 4.0 / (MANNING_CONSTANT * PI * diameter_ft * diameter_ft);
    return a * a * std::pow(diameter_ft / 4.0, MANNING_RADIUS_POWER) * length_ft * q_cfs * q_cfs;
  }
  return HAZEN_CONSTANT * length_ft / std::pow(diameter_ft, HAZEN_DIAMETER_POWER) *
         std::pow(q_cfs, HAZEN_EXPONENT);
}

// The roughness with which unit_roughness_loss gives `loss_ft`.
inline double roughness_for_loss(bool manning, double unit_loss, double loss_ft) {
  return manning ? std::sqrt(loss_ft / unit_loss) : std::pow(unit_loss / loss_ft, 1.0 / HAZEN_EXPONENT);
}

}  // namespace korvan::engine_law
