// Small networks for the listing tests, written straight into the model and the results.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/layout.h"
#include "session/session.h"
#include "model/node_names.h"

namespace korvan::testing {

// A node in `slot`, named right-justified and entered in the name table.
inline Node& put_node(Model& m, int slot, std::string_view name, float elevation, float x = 0.0f,
                      float y = 0.0f) {
  Node& n = m.nodes[slot];
  set_node_name(m, static_cast<int16_t>(slot), layout::A(name, 8));
  n.node_class = 1;
  n.node_elevation = elevation;
  n.node_x = x;
  n.node_y = y;
  ++m.node_count;
  m.node_slots = static_cast<int16_t>(std::max<int>(m.node_slots, slot));
  ++m.name_revision;
  return n;
}

inline Pipe& put_pipe(Model& m, int number, int from, int to, float length = 100.0f,
                      float diameter = 6.0f, float rc = 100.0f) {
  Pipe& p = m.pipes[number];
  p.pipe_from_node = static_cast<int16_t>(from);
  p.pipe_to_node = static_cast<int16_t>(to);
  p.pipe_length = length;
  p.pipe_diameter = diameter;
  p.pipe_rc = rc;
  ++m.nodes[from].node_pipe_count;
  ++m.nodes[to].node_pipe_count;
  ++m.pipe_count;
  m.pipe_slots = static_cast<int16_t>(std::max<int>(m.pipe_slots, number));
  return p;
}

// Nodes A (reservoir with two pumps and a seven-point curve), B, C (pressure node at
// 100 ft set to HGL 200) and D; pipes 1 A-B (booster), 2 B-C (check valve), 3 B-D (PRV
// with no associated reservoir); flow unit US GPM; results of a converged analysis.
inline void small_network(Session& s) {
  Model& m = s.model;
  m.unit_codes[FLOW] = 5;
  put_node(m, 1, "A", 50.0f);
  Node& b = put_node(m, 2, "B", 20.0f, -1234.5f, 56.25f);
  b.node_class = 2;
  b.node_demand = {1.5f, 2.25f, 0.0f, 0.125f};
  put_node(m, 3, "C", 100.0f).node_has_pressure = true;
  put_node(m, 4, "D", 10.0f, 5.0f, 5.0f);
  put_pipe(m, 1, 1, 2, 1000.0f, 12.0f, 100.0f);
  put_pipe(m, 2, 2, 3, 500.0f, 8.0f, 120.0f);
  put_pipe(m, 3, 2, 4, 250.0f, 6.0f, 130.0f).pipe_resistance = 0.01f;
  m.pipes[3].pipe_has_prv = true;

  m.reservoir_count = 2;
  Reservoir& a = m.reservoirs[1];
  a.reservoir_node = 1;
  a.reservoir_hgl = 150.0f;
  a.source_pump_count = 2.0f;
  a.source_curve = {100.0f, -1.0f, 0.0f, 0.0f};
  a.reservoir_curve_slot = 1;
  m.nodes[1].node_supply_fraction = 0.8f;
  PumpCurve& curve = m.curves[RESERVOIR_CURVE][1];
  curve.curve_point_count = 7;
  const float heads[] = {120, 115, 110, 100, 90, 75, 50};
  for (int k = 0; k < 7; ++k) {
    curve.curve_head[k] = heads[k];
    curve.curve_flow[k] = static_cast<float>(k);
  }
  Reservoir& c = m.reservoirs[2];
  c.reservoir_node = 3;
  c.reservoir_hgl = 200.0f;
  c.reservoir_curve_slot = 2;
  m.curves[RESERVOIR_CURVE][2].curve_point_count = 0;

  m.booster_count = 1;
  m.boosters[1] = BoosterStation{1, 1.0f, {30.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 1};
  m.curves[BOOSTER_CURVE][1].curve_point_count = 0;
  m.prv_count = 1;
  m.prvs[1] = Prv{3, 40.0f, 0.5f, 0, false};
  m.check_count = 1;
  m.check_pipe[1] = 2;

  AnalysisState& r = s.analysis;
  r.analysis_status = ANALYSIS_CONVERGED;
  const float demand[] = {-10.0f, 5.0f, -2.0f, 7.0f};
  const float hgl[] = {150.0f, 170.0f, 200.0f, 120.0f};
  const float pressure[] = {43.3f, 64.9f, 43.3f, 47.6f};
  for (int i = 1; i <= 4; ++i) {
    r.node_net_demand[i] = demand[i - 1];
    r.node_hgl[i] = hgl[i - 1];
    r.node_pressure[i] = pressure[i - 1];
  }
  const float flow[] = {10.0f, -2.0f, 7.0f};
  const float loss[] = {-20.0f, -30.0f, 50.0f};
  const float velocity[] = {0.03f, -0.0128f, 0.0794f};
  for (int j = 1; j <= 3; ++j) {
    r.pipe_flow[j] = flow[j - 1];
    r.pipe_headloss[j] = loss[j - 1];
    r.pipe_gradient[j] = loss[j - 1] / m.pipes[j].pipe_length;
    r.pipe_velocity[j] = velocity[j - 1];
  }
}

// Concatenation of record blocks.
inline std::vector<std::string> join(std::initializer_list<std::vector<std::string>> blocks) {
  std::vector<std::string> all;
  for (const auto& block : blocks) all.insert(all.end(), block.begin(), block.end());
  return all;
}

}  // namespace korvan::testing
