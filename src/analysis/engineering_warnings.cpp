// The warnings over a converged RUN's results.
#include "analysis/engineering_warnings.h"

#include <cmath>
#include <cstdio>

#include "base/text.h"
#include "model/elements.h"
#include "model/laws.h"
#include "model/units.h"

namespace korvan {

namespace {

constexpr int SOURCE_TERMS = 4;

float pump_count(float count) { return count > 0.0f ? count : 1.0f; }

// A name or a unit name without the blanks it is held with.
std::string bare(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string unit_of(const Model& m, Quantity q) { return bare(unit_name(q, m.unit_codes[q])); }

// A value as the listings give it, with as many decimals as say it.
std::string number(float value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return text;
}

void warn(std::vector<EngineeringWarning>& list, WarningKind kind, WarnedElement element, int index,
          float value, float limit) {
  list.push_back({kind, element, static_cast<int32_t>(index), value, limit});
}

// A pump's flow per pump beyond the last entered point of its curve, and a curve head
// below zero at that flow.
void check_pump(std::vector<EngineeringWarning>& list, WarnedElement element, int index, float per_pump,
                float last_entered, float head) {
  if (last_entered > 0.0f && per_pump > last_entered)
    warn(list, WarningKind::PUMP_BEYOND_CURVE, element, index, per_pump, last_entered);
  if (head < 0.0f) warn(list, WarningKind::PUMP_NEGATIVE_HEAD, element, index, head, 0.0f);
}

}  // namespace

std::vector<EngineeringWarning> engineering_warnings(const Model& m, const AnalysisState& a,
                                                     const WarningLimits& limits) {
  std::vector<EngineeringWarning> list;
  if (!a.outcome.converged()) return list;
  // Only junctions are judged by their pressure: a reservoir's or a pressure node's is the
  // one the file gives it (a reservoir at its own elevation shows -0.00 from rounding).
  std::vector<bool> source_node(static_cast<std::size_t>(m.node_slots) + 1, false);
  for (int r = 1; r <= m.reservoir_count; ++r) {
    const int n = m.reservoirs[r].reservoir_node;
    if (n >= 1 && n <= m.node_slots) source_node[static_cast<std::size_t>(n)] = true;
  }
  for (int n = 1; n <= m.node_slots; ++n) {
    if (!node_has_name(m.nodes[n]) || source_node[static_cast<std::size_t>(n)] ||
        m.nodes[n].node_has_pressure)
      continue;
    const float p = a.node_pressure[n];
    if (p < 0.0f)
      warn(list, WarningKind::NEGATIVE_PRESSURE, WarnedElement::NODE, n, p, 0.0f);
    else if (limits.min_pressure && p < *limits.min_pressure)
      warn(list, WarningKind::LOW_PRESSURE, WarnedElement::NODE, n, p, *limits.min_pressure);
  }
  for (int r = 1; r <= m.reservoir_count; ++r) {
    const Reservoir& source = m.reservoirs[r];
    const int n = source.reservoir_node;
    if (n < 1 || n > m.capacity.nodes) continue;
    const float last = largest_entered_flow(m, RESERVOIR_CURVE, source.reservoir_curve_slot);
    if (last <= 0.0f) continue;  // no pump
    // The net demand of a source is negative while it supplies; its cubic is written in
    // that flow per pump, and a source that receives holds its shut-off head.
    const float x = a.node_net_demand[n] / pump_count(source.source_pump_count);
    const float head = x > 0.0f ? source.source_curve[0] : pump_law_head(source.source_curve.data(), SOURCE_TERMS, x);
    check_pump(list, WarnedElement::SOURCE, n, -x, last, head);
  }
  for (int b = 1; b <= m.booster_count; ++b) {
    const BoosterStation& booster = m.boosters[b];
    const int p = booster.booster_pipe;
    if (p < 1 || p > m.capacity.pipes) continue;
    const float q = a.pipe_flow[p];
    const float last = largest_entered_flow(m, BOOSTER_CURVE, booster.booster_curve_slot);
    const float gain = booster_pump_head(m, booster, q, BoosterSlope::CURVE).gain;
    check_pump(list, WarnedElement::BOOSTER, p, q / pump_count(booster.booster_pump_count), last, gain);
  }
  for (int i = 1; i <= m.prv_count; ++i) {
    const int p = m.prvs[i].prv_pipe;
    if (p < 1 || p > m.capacity.pipes) continue;
    const int upstream = m.pipes[p].pipe_from_node;
    if (upstream < 1 || upstream > m.capacity.nodes) continue;
    // The working network holds the setting as the grade it keeps downstream.
    const float setting_grade = a.network.prvs[i].setting;
    if (a.node_hgl[upstream] < setting_grade)
      warn(list, WarningKind::PRV_CANNOT_HOLD, WarnedElement::PRV, p, a.node_hgl[upstream], setting_grade);
  }
  if (limits.max_velocity) {
    for (int p = 1; p <= m.pipe_slots; ++p) {
      if (m.pipes[p].pipe_from_node == 0) continue;
      const float v = std::fabs(a.pipe_velocity[p]);
      if (v > *limits.max_velocity)
        warn(list, WarningKind::HIGH_VELOCITY, WarnedElement::PIPE, p, a.pipe_velocity[p], *limits.max_velocity);
    }
  }
  return list;
}

std::string warning_text(const Model& m, const EngineeringWarning& w) {
  const std::string pressure = " " + unit_of(m, PRESSURE);
  const std::string flow = " " + unit_of(m, FLOW);
  const std::string head = " " + unit_of(m, ELEV);
  std::string where;
  switch (w.element) {
    case WarnedElement::NODE: where = "NODE " + bare(node_name_of(m, w.index)); break;
    case WarnedElement::SOURCE: where = "SOURCE PUMP AT NODE " + bare(node_name_of(m, w.index)); break;
    case WarnedElement::BOOSTER: where = "BOOSTER ON PIPE " + std::to_string(w.index); break;
    case WarnedElement::PRV: where = "PRV ON PIPE " + std::to_string(w.index); break;
    case WarnedElement::PIPE: where = "PIPE " + std::to_string(w.index); break;
  }
  switch (w.kind) {
    case WarningKind::NEGATIVE_PRESSURE:
      return where + " PRESSURE " + number(w.value, 2) + pressure + " IS BELOW ZERO";
    case WarningKind::LOW_PRESSURE:
      return where + " PRESSURE " + number(w.value, 2) + pressure + " IS BELOW " + number(w.limit, 2) + pressure;
    case WarningKind::PUMP_BEYOND_CURVE:
      return where + " DELIVERS " + number(w.value, 3) + flow + " PER PUMP, BEYOND THE LAST POINT OF ITS CURVE AT " +
             number(w.limit, 3) + flow;
    case WarningKind::PUMP_NEGATIVE_HEAD:
      // A source's pumps past their run-out add nothing to its grade, as the results show
      // them; a booster's head below zero is the loss the results give it.
      if (w.element == WarnedElement::SOURCE)
        return where + " IS PAST ITS RUN-OUT FLOW AND ADDS NO HEAD (0.00" + head + "): ITS CURVE GIVES " +
               number(w.value, 2) + head + " THERE";
      return where + " DELIVERS A NEGATIVE HEAD OF " + number(w.value, 2) + head;
    case WarningKind::PRV_CANNOT_HOLD:
      return where + " CANNOT HOLD ITS SETTING: THE GRADE UPSTREAM " + number(w.value, 2) + head +
             " IS BELOW THE SETTING'S " + number(w.limit, 2) + head;
    case WarningKind::HIGH_VELOCITY:
      return where + " VELOCITY " + number(std::fabs(w.value), 2) + " " + unit_of(m, VELOCITY) + " IS ABOVE " +
             number(w.limit, 2) + " " + unit_of(m, VELOCITY);
  }
  return where;
}

const char* warning_kind_name(WarningKind kind) {
  switch (kind) {
    case WarningKind::NEGATIVE_PRESSURE: return "negative-pressure";
    case WarningKind::LOW_PRESSURE: return "low-pressure";
    case WarningKind::PUMP_BEYOND_CURVE: return "pump-beyond-curve";
    case WarningKind::PUMP_NEGATIVE_HEAD: return "pump-negative-head";
    case WarningKind::PRV_CANNOT_HOLD: return "prv-cannot-hold";
    case WarningKind::HIGH_VELOCITY: return "high-velocity";
  }
  return "";
}

const char* warned_element_name(WarnedElement element) {
  switch (element) {
    case WarnedElement::NODE: return "node";
    case WarnedElement::SOURCE: return "source";
    case WarnedElement::BOOSTER: return "booster";
    case WarnedElement::PRV: return "prv";
    case WarnedElement::PIPE: return "pipe";
  }
  return "";
}

}  // namespace korvan
