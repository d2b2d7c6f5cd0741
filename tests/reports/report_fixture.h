// Small networks for the listing tests: the model built through its editing operations,
// the results written straight into the analysis state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"
#include "support/network_builder.h"

namespace korvan::testing {

// A node in `slot`, named right-justified and entered in the name table, class 1.
inline Node& put_node(Model& m, int slot, std::string_view name, float elevation, float x = 0.0f,
                      float y = 0.0f) {
  NodeValues values;
  values.elevation = elevation;
  values.x = x;
  values.y = y;
  return m.nodes[ModelBuilder(m).node(name, values, static_cast<int32_t>(slot))];
}

inline Pipe& put_pipe(Model& m, int number, int from, int to, float length = 100.0f,
                      float diameter = 6.0f, float rc = 100.0f) {
  return m.pipes[ModelBuilder(m).pipe(static_cast<int32_t>(from), static_cast<int32_t>(to), length,
                                      diameter, rc, static_cast<int32_t>(number))];
}

// Nodes A (reservoir with two pumps and a seven-point curve), B, C (pressure node at
// 100 ft set to HGL 200) and D; pipes 1 A-B (booster), 2 B-C (check valve), 3 B-D (PRV
// with no associated reservoir); flow unit US GPM; results of a converged analysis.
inline void small_network(Session& s) {
  Model& m = s.model;
  ModelBuilder build(m);
  m.unit_codes[FLOW] = 5;
  build.node("A", 50.0f);
  NodeValues b;
  b.node_class = 2;
  b.elevation = 20.0f;
  b.demand = {1.5f, 2.25f, 0.0f, 0.125f};
  b.x = -1234.5f;
  b.y = 56.25f;
  build.node("B", b);
  build.node("C", 100.0f);
  build.node("D", 10.0f, 5.0f, 5.0f);
  build.pipe(1, 2, 1000.0f, 12.0f, 100.0f, 1);
  build.pipe(2, 3, 500.0f, 8.0f, 120.0f, 2);
  build.pipe(2, 4, 250.0f, 6.0f, 130.0f, 3);
  m.pipes[3].pipe_resistance = 0.01f;

  SourceValues a;
  a.hgl = 150.0f;
  a.pump_count = 2.0f;
  a.coefficients = {100.0f, -1.0f, 0.0f, 0.0f};
  a.fraction = 0.8f;
  a.curve.curve_point_count = 7;
  const float heads[] = {120, 115, 110, 100, 90, 75, 50};
  for (int k = 0; k < 7; ++k) {
    a.curve.curve_head[k] = heads[k];
    a.curve.curve_flow[k] = static_cast<float>(k);
  }
  build.reservoir(1, a);
  // The pressure node's grade is held at 200 exactly.
  const int32_t c = build.pressure_node(3, 43.29f);
  m.reservoirs[c].reservoir_hgl = 200.0f;

  BoosterValues booster;
  booster.coefficients = {30.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  booster.curve.curve_point_count = 0;
  build.booster(1, booster);
  build.prv(3, 40.0f, 0.5f, 0);
  build.check_valve(2);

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
