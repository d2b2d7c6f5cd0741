// The units of an INP file and their relation to a KORVAN job's units: the INP flow unit
// that stands for each KORVAN flow unit, the unit family it implies (US customary: feet,
// inches, psi; SI: metres, millimetres, metres of head), the exact factors from the job's
// units to the file's, and the engine's own constants in which it evaluates friction and
// valve losses (cubic feet per second and feet).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/network.h"

namespace korvan {

// Flow units of INP files. The SI ones come after LPS.
enum class InpFlow { CFS, GPM, MGD, IMGD, AFD, LPS, LPM, MLD, CMH, CMD };

// The INP keyword of a flow unit, and the unit of a keyword (false when unknown).
std::string_view inp_flow_name(InpFlow flow);
bool inp_flow_from_name(std::string_view name, InpFlow& flow);
inline bool inp_flow_is_si(InpFlow flow) { return flow >= InpFlow::LPS; }

// Factors from a job's units to an INP file's: a value in the job's unit times the factor
// is the value in the file's unit.
struct InpUnits {
  InpFlow flow = InpFlow::GPM;
  bool si = false;
  double flow_factor = 1.0;       // job flow unit -> file flow unit
  double length_factor = 1.0;     // LENGTH -> ft or m
  double diameter_factor = 1.0;   // DIAMETER -> in or mm
  double elevation_factor = 1.0;  // ELEV -> ft or m
  double head_factor = 1.0;       // HEADLOSS -> ft or m
  // The engine's internal units: file flow -> cfs, file length/head -> ft, file diameter -> ft.
  double flow_to_cfs = 1.0;
  double length_to_feet = 1.0;
  double diameter_to_feet = 1.0 / 12.0;
  // Pressure units of the file per unit of head of the file (psi per ft, or 1 for metres).
  double pressure_per_head = 0.4333;
};

// The INP units for a job: the flow unit closest to the job's (IMP GPM becomes GPM).
InpUnits inp_units_for(const Model& model);

// The KORVAN unit codes that hold an INP file's values with the fewest conversions: the
// file's unit family for length, diameter, head, elevation, pressure and velocity, and the
// nearest flow unit (AFD becomes CFS, the SI flows L./SEC), with the factors between them.
struct KorvanUnitsForInp {
  std::array<int32_t, QUANTITY_COUNT> codes{};
  InpUnits units;  // the factors from these codes to the file's units
};
KorvanUnitsForInp korvan_units_for(InpFlow flow);

}  // namespace korvan
