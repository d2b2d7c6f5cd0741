// INP flow units and the factors between a job's units and an INP file's.
#include "interchange/inp_units.h"

#include <array>
#include <cctype>

#include "model/units.h"

namespace korvan {

namespace {

constexpr double FEET_PER_METRE = 1.0 / 0.3048;

struct FlowUnit {
  InpFlow flow;
  std::string_view name;
  double per_cfs;
};

// The engine's own conversion constants.
constexpr std::array<FlowUnit, 10> FLOW_UNITS = {{
    {InpFlow::CFS, "CFS", 1.0},
    {InpFlow::GPM, "GPM", 448.831},
    {InpFlow::MGD, "MGD", 0.64632},
    {InpFlow::IMGD, "IMGD", 0.5382},
    {InpFlow::AFD, "AFD", 1.9837},
    {InpFlow::LPS, "LPS", 28.317},
    {InpFlow::LPM, "LPM", 1699.0},
    {InpFlow::MLD, "MLD", 2.4466},
    {InpFlow::CMH, "CMH", 101.94},
    {InpFlow::CMD, "CMD", 2446.6},
}};

const FlowUnit& unit_of(InpFlow flow) {
  for (const auto& u : FLOW_UNITS)
    if (u.flow == flow) return u;
  return FLOW_UNITS[1];
}

// The engine's factors of a unit family.
void set_engine_factors(InpUnits& u) {
  u.si = inp_flow_is_si(u.flow);
  u.flow_to_cfs = 1.0 / unit_of(u.flow).per_cfs;
  u.length_to_feet = u.si ? FEET_PER_METRE : 1.0;
  u.diameter_to_feet = u.si ? FEET_PER_METRE / 1000.0 : 1.0 / 12.0;
  u.pressure_per_head = u.si ? 1.0 : 0.4333;
}

int code_within(const Model& m, Quantity q, int largest) {
  const int code = m.unit_codes[q];
  return code >= 1 && code <= largest ? code : 1;
}

}  // namespace

std::string_view inp_flow_name(InpFlow flow) { return unit_of(flow).name; }

bool inp_flow_from_name(std::string_view name, InpFlow& flow) {
  for (const auto& u : FLOW_UNITS) {
    if (u.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i)
      same = same && std::toupper(static_cast<unsigned char>(name[i])) == u.name[i];
    if (same) {
      flow = u.flow;
      return true;
    }
  }
  return false;
}

InpUnits inp_units_for(const Model& m) {
  InpUnits u;
  // Flow codes 1..6: IMP MGD, US MGD, CFS, IMP GPM, US GPM, L./SEC, and the code of the
  // job's unit that each file unit is.
  constexpr std::array<InpFlow, 6> FLOW_OF_CODE = {InpFlow::IMGD, InpFlow::MGD, InpFlow::CFS,
                                                   InpFlow::GPM,  InpFlow::GPM, InpFlow::LPS};
  constexpr std::array<int, 6> CODE_OF_FILE_FLOW = {1, 2, 3, 5, 5, 6};
  const int flow_code = code_within(m, FLOW, 6);
  u.flow = FLOW_OF_CODE[flow_code - 1];
  u.flow_factor = exact_unit_size(FLOW, flow_code) /
                  exact_unit_size(FLOW, CODE_OF_FILE_FLOW[flow_code - 1]);
  set_engine_factors(u);
  const double ft = u.si ? 0.3048 : 1.0;  // file length or head units per foot
  const double inch = u.si ? 25.4 : 1.0;  // file diameter units per inch
  u.length_factor = exact_unit_size(LENGTH, code_within(m, LENGTH, 3)) * ft;
  u.diameter_factor = exact_unit_size(DIAMETER, code_within(m, DIAMETER, 4)) * inch;
  u.elevation_factor = exact_unit_size(ELEV, code_within(m, ELEV, 2)) * ft;
  u.head_factor = exact_unit_size(HEADLOSS, code_within(m, HEADLOSS, 2)) * ft;
  return u;
}

KorvanUnitsForInp korvan_units_for(InpFlow flow) {
  KorvanUnitsForInp k;
  InpUnits& u = k.units;
  u.flow = flow;
  set_engine_factors(u);
  int32_t flow_code = 5;
  double flow_factor = 1.0;  // KORVAN flow unit -> file flow unit
  switch (flow) {
    case InpFlow::CFS: flow_code = 3; break;
    case InpFlow::GPM: flow_code = 5; break;
    case InpFlow::MGD: flow_code = 2; break;
    case InpFlow::IMGD: flow_code = 1; break;
    case InpFlow::AFD: flow_code = 3; flow_factor = 1.9837; break;
    case InpFlow::LPS: flow_code = 6; break;
    case InpFlow::LPM: flow_code = 6; flow_factor = 60.0; break;
    case InpFlow::MLD: flow_code = 6; flow_factor = 86400.0 / 1.0e6; break;
    case InpFlow::CMH: flow_code = 6; flow_factor = 3.6; break;
    case InpFlow::CMD: flow_code = 6; flow_factor = 86.4; break;
  }
  u.flow_factor = flow_factor;
  if (u.si) {
    // METERS, CM, L./SEC, CM, METERS, GM/CM**2, M/SEC.
    k.codes = {3, 3, flow_code, 2, 2, 2, 2};
    u.length_factor = 1.0;
    u.diameter_factor = 10.0;
    u.elevation_factor = 1.0;
    u.head_factor = 0.01;
  } else {
    // FEET, INCHES, the flow, FEET, FEET, PSI, FT/SEC.
    k.codes = {2, 1, flow_code, 1, 1, 1, 1};
  }
  return k;
}

}  // namespace korvan
