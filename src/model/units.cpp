// Unit names, conversion factors and the derived unit factors of a job.
#include "model/units.h"

#include "base/layout.h"

#include <array>
#include <cmath>

namespace korvan {

namespace {

constexpr int MAX_CODES = 6;
constexpr std::array<int, QUANTITY_COUNT> LARGEST_CODE = {3, 4, 6, 2, 2, 2, 2};

constexpr std::array<std::array<std::string_view, MAX_CODES>, QUANTITY_COUNT> UNIT_NAMES = {{
    {"1000 FT ", "  FEET  ", " METERS "},
    {" INCHES ", "  FEET  ", "   CM   ", " METERS "},
    {"IMP MGD ", " US MGD ", "  CFS   ", "IMP GPM ", " US GPM ", " L./SEC "},
    {"  FEET  ", "   CM   "},
    {"  FEET  ", " METERS "},
    {"   PSI  ", "GM/CM**2"},
    {" FT/SEC ", "  M/SEC "},
}};

using FactorRow = std::array<double, MAX_CODES>;
// Factors of LENGTH, DIAMETER and FLOW, which depend on the friction formula.
constexpr std::array<std::array<FactorRow, 3>, 2> FORMULA_FACTORS = {{
    {{{1.0, 0.001, 0.00328084},
      {1.0, 5.551206E-6, 93.65699, 1.704277E-8},
      {253229.7, 180729.6, 80337.03, 1.401152, 1.0, 166.0191}}},
    {{{1.0, 0.001, 0.00328084},
      {1.0, 1.755362E-6, 144.2491, 3.107753E-9},
      {1.0, 0.6944444, 0.2890508, 2.0736E-6, 1.44E-6, 3.618539E-4}}},
}};
// Factors of HEADLOSS, ELEV and PRESSURE, the same for both formulas.
constexpr std::array<FactorRow, 3> COMMON_FACTORS = {{
    {1.0, 30.48},
    {1.0, 3.281},
    {1.0, 70.30814},
}};

bool valid_code(Quantity q, int code) {
  return q >= 0 && q < QUANTITY_COUNT && code >= 1 && code <= LARGEST_CODE[q];
}

}  // namespace

std::string_view unit_name(Quantity q, int code) {
  if (!valid_code(q, code)) return "        ";
  return UNIT_NAMES[q][code - 1];
}

int largest_unit_code(Quantity q) {
  if (q < 0 || q >= QUANTITY_COUNT) return 0;
  return LARGEST_CODE[q];
}

double conversion_factor(int formula, Quantity q, int code) {
  if (formula < 1 || formula > 2 || !valid_code(q, code)) return 0.0;
  if (q <= FLOW) return FORMULA_FACTORS[formula - 1][q][code - 1];
  if (q <= PRESSURE) return COMMON_FACTORS[q - HEADLOSS][code - 1];
  return 0.0;
}

float default_epsi(int flow_code) {
  if (flow_code == 4 || flow_code == 5) return 0.01f;
  if (flow_code == 6) return 1.0E-4f;
  return 1.0E-5f;
}

void derive_unit_factors(Model& model) {
  const int formula = model.friction_formula == 2 ? 2 : 1;
  auto factor = [&](Quantity q) {
    const int code = model.unit_codes[q];
    return conversion_factor(formula, q, valid_code(q, code) ? code : 1);
  };
  const int flow_code = model.unit_codes[FLOW];
  model.epsi = default_epsi(valid_code(FLOW, flow_code) ? flow_code : 1);
  model.perc = 1.0f;
  model.manning_constant = static_cast<float>(16100.0 * std::pow(12.0, 16.0 / 3.0));
  const double headloss = factor(HEADLOSS);
  model.friction_unit_factor =
      static_cast<float>(1.0 * factor(LENGTH) * factor(DIAMETER) * factor(FLOW) * headloss);
  model.elev_to_feet = static_cast<float>(factor(ELEV));
  model.head_to_feet = headloss == 1.0 ? 1.0f : 0.03281f;
  model.pressure_factor = static_cast<float>(factor(PRESSURE));
  model.psi_per_foot = 0.4329004f;
  model.friction_power_inverse = formula == 1 ? 0.5400151f : 0.5f;
  model.friction_power_less_one = formula == 1 ? 0.8518f : 1.0f;
}

std::string formula_line(const Model& m) {
  return m.friction_formula == 2 ? " MANNING FORMULA USED" : " HAZEN-WILLIAMS FORMULA USED";
}

std::string unit_names_line(const Model& m) {
  using layout::A;
  auto name = [&](Quantity q) { return unit_name(q, m.unit_codes[q]); };
  return " UNITS " + A(name(LENGTH), 7) + " " + A(name(DIAMETER), 7) + "   " + A(name(FLOW), 7) +
         "   " + A(name(HEADLOSS), 8) + "  " + A(name(ELEV), 6) + "  " + A(name(PRESSURE), 8) +
         "  " + A(name(VELOCITY), 8);
}

}  // namespace korvan
