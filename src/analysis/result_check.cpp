// The results of a converged analysis against the fields that show them, and the inputs
// that are implausible because no field could show what they give.
#include "analysis/result_check.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/layout.h"
#include "model/elements.h"
#include "model/laws.h"
#include "model/units.h"

namespace korvan {

namespace {

using layout::A;
using layout::FixedField;
using layout::G;
using layout::I;
using layout::I_wide;

// Implausible inputs named one to a line; beyond these only their number.
constexpr int NAMED_INPUTS = 10;

// A value in G12.5 without its leading blanks; one beyond the reals in words, since the
// field would show it as stars.
std::string value_text(float value) {
  if (std::isnan(value)) return "NOT A NUMBER";
  if (std::isinf(value)) return value > 0.0f ? "INFINITE" : "-INFINITE";
  const std::string field = G(value, 12, 5);
  return field.substr(std::min(field.find_first_not_of(' '), field.size()));
}

bool shows(double value, FixedField field) {
  return layout::shows_F(value, field.width, field.decimals);
}

// The results that cannot be shown: how many, and the first, by the words that name its
// quantity, its node or pipe and its value. Nothing is written out for a result shown.
struct Unshown {
  int count = 0;
  bool finite = true;  // every one of them is finite
  const char* quantity = "";
  int32_t node = 0;
  int32_t pipe = 0;
  float value = 0.0f;

  void add(bool shown, float v, const char* what, int32_t at_node, int32_t at_pipe) {
    if (shown) return;
    if (!std::isfinite(v)) finite = false;
    if (count++ == 0) {
      quantity = what;
      node = at_node;
      pipe = at_pipe;
      value = v;
    }
  }
};

// The implausible inputs, each as the line that names it, and the first by its kind and
// its node or pipe.
struct Implausible {
  std::vector<std::string> lines;
  ImplausibleInput first = ImplausibleInput::NONE;
  int32_t first_at = 0;
  void add(bool plausible, ImplausibleInput kind, int32_t at, const std::string& what, float value) {
    if (plausible) return;
    if (lines.empty()) {
      first = kind;
      first_at = at;
    }
    lines.push_back(" IMPLAUSIBLE INPUT: " + what + " = " + value_text(value));
  }
};

std::string node_words(const Model& m, int32_t n) { return "NODE " + A(m.nodes[n].node_name, 8); }
std::string pipe_words(int32_t p) { return "PIPE" + I_wide(p, 5); }

// The implausible inputs, as many as are named one to a line, then how many more.
void write_implausible(AnalysisContext& s, const Implausible& implausible) {
  const int named = static_cast<int>(implausible.lines.size());
  for (int k = 0; k < std::min(named, NAMED_INPUTS); ++k) s.out.line(implausible.lines[k]);
  if (named > NAMED_INPUTS)
    s.out.line(" AND" + I_wide(named - NAMED_INPUTS, 5) + " MORE IMPLAUSIBLE INPUTS");
}

}  // namespace

bool demands_can_be_shown(AnalysisContext& s) {
  const Model& m = s.model;
  AnalysisState& a = s.analysis;
  const FixedField flow{layout::FLOW_FIELD_WIDTH, flow_field_decimals(m)};
  Implausible implausible;
  for (int32_t n = 1; n <= m.node_slots; ++n) {
    // The words of a demand are made only for one that cannot be shown.
    if (shows(a.node_net_demand[n], flow) || is_blank(m.nodes[n].node_name) || reservoir_entry_at(m, n) != 0)
      continue;
    implausible.add(false, ImplausibleInput::DEMAND, n, "DEMAND OF " + node_words(m, n), a.node_net_demand[n]);
  }
  if (implausible.lines.empty()) return true;
  s.out.line(" ");
  write_implausible(s, implausible);
  a.fail(RunReason::IMPLAUSIBLE_INPUT, implausible.first_at);
  a.outcome.implausible = implausible.first;
  return false;
}

bool results_can_be_shown(AnalysisContext& s) {
  const Model& m = s.model;
  AnalysisState& a = s.analysis;
  const FixedField flow{layout::FLOW_FIELD_WIDTH, flow_field_decimals(m)};

  Unshown unshown;
  for (int32_t n = 1; n <= m.node_slots; ++n) {
    if (is_blank(m.nodes[n].node_name)) continue;
    unshown.add(shows(a.node_net_demand[n], flow), a.node_net_demand[n], "NET DEMAND AT ", n, 0);
    unshown.add(shows(a.node_hgl[n], layout::GRADE_FIELD), a.node_hgl[n], "HGL AT ", n, 0);
    unshown.add(shows(a.node_pressure[n], layout::PRESSURE_FIELD), a.node_pressure[n], "PRESSURE AT ",
                n, 0);
  }
  for (int32_t p = 1; p <= m.pipe_slots; ++p) {
    if (m.pipes[p].pipe_from_node == 0) continue;
    unshown.add(shows(a.pipe_flow[p], flow), a.pipe_flow[p], "FLOW IN ", 0, p);
    unshown.add(std::isfinite(a.pipe_headloss[p]), a.pipe_headloss[p], "HEAD LOSS IN ", 0, p);
    unshown.add(shows(a.pipe_velocity[p], layout::VELOCITY_FIELD), a.pipe_velocity[p], "VELOCITY IN ",
                0, p);
  }
  if (unshown.count == 0) return true;

  // The inputs each result starts from, against the field of the result it gives: a
  // source's grade with its pump's shut-off head and a booster's shut-off head against the
  // grades, an elevation (as a grade) against the grades too, since every pressure is a
  // grade less an elevation, a PRV's setting against the pressures, a demand against the
  // flows; and the diameter of a pipe whose flow can be shown but not its velocity.
  Implausible implausible;
  for (int32_t r = 1; r <= m.reservoir_count; ++r) {
    const Reservoir& source = m.reservoirs[r];
    const float grade = source.reservoir_hgl + std::max(source.source_curve[0], 0.0f);
    const int32_t n = source.reservoir_node;
    if (n < 1 || n > m.node_slots) continue;
    implausible.add(shows(grade, layout::GRADE_FIELD), ImplausibleInput::SOURCE_GRADE, n, "GRADE OF SOURCE AT " + node_words(m, n), grade);
  }
  for (int32_t n = 1; n <= m.node_slots; ++n) {
    const Node& node = m.nodes[n];
    if (is_blank(node.node_name)) continue;
    implausible.add(shows(grade_from_pressure(m, node.node_elevation, 0.0f), layout::GRADE_FIELD),
                    ImplausibleInput::ELEVATION, n, "ELEVATION OF " + node_words(m, n), node.node_elevation);
    if (reservoir_entry_at(m, n) == 0)
      implausible.add(shows(a.node_net_demand[n], flow), ImplausibleInput::DEMAND, n, "DEMAND OF " + node_words(m, n),
                      a.node_net_demand[n]);
  }
  for (int32_t b = 1; b <= m.booster_count; ++b) {
    const BoosterStation& station = m.boosters[b];
    implausible.add(shows(station.booster_curve[0], layout::GRADE_FIELD),
                    ImplausibleInput::BOOSTER_HEAD, station.booster_pipe, "SHUT-OFF HEAD OF BOOSTER ON " + pipe_words(station.booster_pipe),
                    station.booster_curve[0]);
  }
  for (int32_t i = 1; i <= m.prv_count; ++i) {
    const Prv& valve = m.prvs[i];
    implausible.add(shows(valve.prv_setting, layout::PRESSURE_FIELD),
                    ImplausibleInput::PRV_SETTING, valve.prv_pipe, "SETTING OF PRV ON " + pipe_words(valve.prv_pipe), valve.prv_setting);
  }
  for (int32_t p = 1; p <= m.pipe_slots; ++p) {
    if (m.pipes[p].pipe_from_node == 0) continue;
    implausible.add(shows(a.pipe_velocity[p], layout::VELOCITY_FIELD) || !shows(a.pipe_flow[p], flow),
                    ImplausibleInput::DIAMETER, p, "DIAMETER OF " + pipe_words(p), m.pipes[p].pipe_diameter);
  }

  // Results of the largest size a field shows may still come from plausible inputs;
  // only a result that is not finite is never an answer.
  const int named = static_cast<int>(implausible.lines.size());
  if (named == 0 && unshown.finite) return true;
  s.out.line(" ");
  const std::string where = unshown.node != 0 ? node_words(m, unshown.node) : pipe_words(unshown.pipe);
  s.out.line(" RESULTS THAT CANNOT BE SHOWN:" + I_wide(unshown.count, 5) + "; THE FIRST, " +
             unshown.quantity + where + " = " + value_text(unshown.value));
  write_implausible(s, implausible);
  if (named == 0) {
    s.out.line(" NO INPUT IS IMPLAUSIBLE ON ITS OWN: LOOK AT THEM TOGETHER");
    a.fail(RunReason::RESULTS_NOT_FINITE);
  } else {
    a.fail(RunReason::IMPLAUSIBLE_INPUT, implausible.first_at);
    a.outcome.implausible = implausible.first;
  }
  return false;
}

}  // namespace korvan
