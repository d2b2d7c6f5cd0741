// Unit names, conversion factors and the derived unit factors of a job.
#include "model/units.h"

#include "base/layout.h"
#include "model/laws.h"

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

// The exact sizes of the units: a foot is 0.3048 m, an inch 2.54 cm, a US gallon
// 231 cubic inches (3.785411784 L), an imperial gallon 4.54609 L, a psi 6894.757293168 Pa
// (a gram-force per square centimetre 98.0665 Pa).
constexpr double FEET_PER_METRE = 1.0 / 0.3048;
constexpr double US_GALLONS_PER_IMPERIAL = 4.54609 / 3.785411784;
constexpr double US_GPM_PER_MGD = 1.0e6 / 1440.0;
constexpr std::array<FactorRow, QUANTITY_COUNT> EXACT_SIZES = {{
    // LENGTH: 1000 FT, FEET, METERS in feet.
    {1000.0, 1.0, FEET_PER_METRE},
    // DIAMETER: INCHES, FEET, CM, METERS in inches.
    {1.0, 12.0, 1.0 / 2.54, 100.0 / 2.54},
    // FLOW: IMP MGD, US MGD, CFS, IMP GPM, US GPM, L./SEC in US gallons per minute.
    {US_GPM_PER_MGD * US_GALLONS_PER_IMPERIAL, US_GPM_PER_MGD,
     0.3048 * 0.3048 * 0.3048 * 1000.0 / 3.785411784 * 60.0, US_GALLONS_PER_IMPERIAL, 1.0,
     60.0 / 3.785411784},
    // HEADLOSS: FEET, CM in feet.
    {1.0, FEET_PER_METRE / 100.0},
    // ELEV: FEET, METERS in feet.
    {1.0, FEET_PER_METRE},
    // PRESSURE: PSI, GM/CM**2 in psi.
    {1.0, 98.0665 / 6894.757293168},
    // VELOCITY: FT/SEC, M/SEC in feet per second.
    {1.0, FEET_PER_METRE},
}};

// Diameter unit to feet, by diameter code.
constexpr std::array<double, 4> DIAMETER_TO_FEET = {0.08333, 1.0, 0.032808, 3.2808};
// Flow units per cubic foot per second, by flow code.
constexpr std::array<double, 6> FLOW_PER_CFS = {0.539, 0.64631, 1.0, 374.0, 448.83, 28.317};
// Flow unit to cubic feet per second, by flow code.
constexpr std::array<double, 6> FLOW_TO_CFS = {1.8585, 1.5474, 1.0, 0.0026762, 0.0022283, 0.03532};
// Square feet per squared diameter unit, inverted, by diameter code.
constexpr std::array<double, 4> DIAMETER_SQUARED_INVERSE = {144.0, 1.0, 929.03, 0.092903};
// Feet per second to the velocity unit, by velocity code.
constexpr std::array<double, 2> FPS_TO_VELOCITY = {1.0, 0.304785};
constexpr double FOUR_OVER_PI = 1.2732399;

// The factor of a code, or `outside` for a code the table does not have.
template <std::size_t N>
double by_code(const std::array<double, N>& factors, int code, double outside) {
  return code >= 1 && code <= static_cast<int>(N) ? factors[code - 1] : outside;
}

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

double exact_unit_size(Quantity q, int code) {
  return valid_code(q, code) ? EXACT_SIZES[q][code - 1] : 0.0;
}

float default_epsi(int flow_code) {
  if (flow_code == 4 || flow_code == 5) return 0.01f;
  if (flow_code == 6) return 1.0E-4f;
  return 1.0E-5f;
}

void derive_unit_factors(Model& model) {
  const int formula = model.friction_formula == MANNING ? 2 : 1;
  auto factor = [&](Quantity q) {
    const int code = model.unit_codes[q];
    return conversion_factor(formula, q, valid_code(q, code) ? code : 1);
  };
  const int flow_code = model.unit_codes[FLOW];
  model.epsi = default_epsi(valid_code(FLOW, flow_code) ? flow_code : 1);
  model.perc = 1.0f;
  model.manning_constant = static_cast<float>(manning_resistance_constant());
  const double headloss = factor(HEADLOSS);
  model.friction_unit_factor =
      static_cast<float>(1.0 * factor(LENGTH) * factor(DIAMETER) * factor(FLOW) * headloss);
  model.elev_to_feet = static_cast<float>(factor(ELEV));
  model.head_to_feet = headloss == 1.0 ? 1.0f : 0.03281f;
  model.pressure_factor = static_cast<float>(factor(PRESSURE));
  model.psi_per_foot = 0.4329004f;
  const FrictionLaw& law = formula == 1 ? HAZEN_WILLIAMS_LAW : MANNING_LAW;
  model.friction_power_inverse = law.power_inverse;
  model.friction_power_less_one = law.power_less_one;
}

double diameter_to_feet(int diameter_code) {
  return by_code(DIAMETER_TO_FEET, diameter_code, 1.0);
}

double flow_per_cfs(int flow_code) { return by_code(FLOW_PER_CFS, flow_code, 1.0); }

float velocity_unit_factor(const Model& m) {
  return static_cast<float>(by_code(FLOW_TO_CFS, m.unit_codes[FLOW], FLOW_TO_CFS[0]) *
                            by_code(DIAMETER_SQUARED_INVERSE, m.unit_codes[DIAMETER],
                                    DIAMETER_SQUARED_INVERSE[0]) *
                            by_code(FPS_TO_VELOCITY, m.unit_codes[VELOCITY], FPS_TO_VELOCITY[0]) *
                            FOUR_OVER_PI);
}

std::string formula_line(const Model& m) {
  return m.friction_formula == MANNING ? " MANNING FORMULA USED" : " HAZEN-WILLIAMS FORMULA USED";
}

std::string unit_names_line(const Model& m, int velocity_width) {
  using layout::A;
  auto name = [&](Quantity q) { return unit_name(q, m.unit_codes[q]); };
  return " UNITS " + A(name(LENGTH), 7) + " " + A(name(DIAMETER), 7) + "   " + A(name(FLOW), 7) +
         "   " + A(name(HEADLOSS), 8) + "  " + A(name(ELEV), 6) + "  " + A(name(PRESSURE), 8) +
         "  " + A(name(VELOCITY), velocity_width);
}

int flow_field_decimals(const Model& model) {
  const int code = model.unit_codes[FLOW];
  return code >= 1 && code <= 3 ? 4 : 1;
}

}  // namespace korvan
