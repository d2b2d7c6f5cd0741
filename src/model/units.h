// The unit system: the names of the unit codes of the seven quantities, the
// double-precision conversion factors by friction formula, and the unit factors
// derived from the job's formula and codes.
#pragma once

#include <string>
#include <string_view>

#include "model/network.h"

namespace korvan {

// The 8-character name of a unit code; eight blanks for a code the quantity lacks.
std::string_view unit_name(Quantity q, int code);
// The highest unit code of a quantity: 3, 4, 6, 2, 2, 2, 2.
int largest_unit_code(Quantity q);
// The conversion factor of a unit for friction formula 1 or 2; 0.0 for a cell the
// table does not have (VELOCITY, codes beyond the quantity's range, other formulas).
double conversion_factor(int formula, Quantity q, int code);
// The exact size of a unit, by its definition: lengths, elevations and heads in feet,
// diameters in inches, flows in US gallons per minute, pressures in psi, velocities in
// feet per second. 0.0 for a code the quantity lacks. (The conversion factors above are
// the rounded ones the laws have always been evaluated with; these serve where a value
// must be given exactly in another unit.)
double exact_unit_size(Quantity q, int code);
// The default EPSI of a FLOW code (1.0E-5 for a code outside 1..6).
float default_epsi(int flow_code);
// Sets epsi to its default, perc to 1.0, and the derived unit factors from
// friction_formula and unit_codes. A code outside its quantity's range is taken as
// code 1, and a formula other than 2 as Hazen-Williams, so every factor stays finite.
void derive_unit_factors(Model& model);

// Feet per diameter unit and flow units per cubic foot per second, by unit code, as
// the PRV data are converted; 1.0 for a code outside the table.
double diameter_to_feet(int diameter_code);
double flow_per_cfs(int flow_code);
// Velocity units per (flow unit per squared diameter unit): the velocity of a pipe is its
// flow times this factor over its diameter squared. A code outside its table is taken as
// code 1.
float velocity_unit_factor(const Model& model);

// The decimals of the flow field F9.d: 4 for flow units IMP MGD, US MGD and CFS, 1 for
// the others.
int flow_field_decimals(const Model& model);

// The two lines that show the job's units, as start-up and RUN write them: the
// column heading and " UNITS " with the seven unit names.
constexpr const char* UNIT_COLUMN_HEADING =
    "        LENGTH  DIAMETER   FLOW    HEADLOSS    ELEV  PRESSURE   VELOC";
// The VELOCITY name takes velocity_width columns (the batch report gives it seven).
std::string unit_names_line(const Model& model, int velocity_width = 8);
// " HAZEN-WILLIAMS FORMULA USED" or " MANNING FORMULA USED".
std::string formula_line(const Model& model);

}  // namespace korvan
