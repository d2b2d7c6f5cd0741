// Small networks for the analysis tests: named nodes with demands, numbered pipes with
// their resistance, sources with a grade, built through the model builder, with the
// analysis state an analysis would have made of them.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/iteration.h"
#include "analysis/lines.h"
#include "analysis/ordering.h"
#include "analysis/results.h"
#include "analysis/topology.h"
#include "analysis/working_network.h"
#include "session/session.h"
#include "support/network_builder.h"

namespace korvan::testing {

class NetworkBuilder {
 public:
  explicit NetworkBuilder(Session& s) : s_(s), build_(s.model) {}

  // A node in the next slot; its demand goes to node_net_demand as it is.
  int32_t node(const std::string& name, float demand = 0.0f, float elevation = 0.0f) {
    NodeValues values;
    values.demand[0] = demand;
    values.elevation = elevation;
    const int32_t n = build_.node(name, values, static_cast<int32_t>(s_.model.node_slots + 1));
    s_.analysis.node_net_demand[n] = demand;
    return n;
  }

  // Pipe number `number` (next free number when 0) from `from` to `to`, with the
  // resistance given (the analysis takes it as it stands).
  int32_t pipe(int32_t from, int32_t to, float resistance = 1.0f, int32_t number = 0,
               float length = 1000.0f, float diameter = 12.0f) {
    const int32_t p = build_.pipe(from, to, length, diameter, 0.0f, number);
    s_.model.pipes[p].pipe_resistance = resistance;
    return p;
  }

  // A source at node n with grade hgl; supply shares are set by share_supply().
  int32_t source(int32_t n, float hgl) {
    const int32_t r = build_.reservoir(n, hgl);
    if (r == 1) s_.analysis.reference_node = n;
    return r;
  }

  // A PRV on pipe p with setting `grade` (held as a grade, as during an analysis) and
  // Q-squared loss coefficient `loss`; source_node 0: the reference source.
  int32_t prv(int32_t p, float grade, float loss = 0.0f, int32_t source_node = 0) {
    const int32_t i = build_.prv(p, grade, loss, source_node);
    s_.analysis.prv_present = true;
    s_.analysis.test_pipes[++s_.analysis.test_pipe_count] = p;
    return i;
  }

  // A check valve on pipe p, and a booster station on it with the given pump law.
  int32_t check_valve(int32_t p) { return build_.check_valve(p); }
  int32_t booster(int32_t p, const std::array<float, 5>& coefficients) {
    BoosterValues values;
    values.coefficients = coefficients;
    values.curve.curve_point_count = 0;
    return build_.booster(p, values);
  }

  // Every source supplies an equal share of the total demand of the other nodes; PRVs
  // without an associated source get the reference source.
  void share_supply() {
    Model& m = s_.model;
    AnalysisState& a = s_.analysis;
    float total = 0.0f;
    for (int32_t n = 1; n <= m.node_slots; ++n)
      if (!is_source(n)) total += a.node_net_demand[n];
    for (int32_t r = 1; r <= m.reservoir_count; ++r)
      a.node_net_demand[m.reservoirs[r].reservoir_node] = -total / m.reservoir_count;
    a.pseudo_loop_count = static_cast<int32_t>(m.reservoir_count - 1);
    // As RUN does, a PRV without an associated source gets the reference source.
    for (int32_t i = 1; i <= m.prv_count; ++i)
      if (m.prvs[i].prv_reservoir_node == 0)
        m.prvs[i].prv_reservoir_node = m.reservoirs[1].reservoir_node;
  }

  bool is_source(int32_t n) const {
    for (int32_t r = 1; r <= s_.model.reservoir_count; ++r)
      if (s_.model.reservoirs[r].reservoir_node == n) return true;
    return false;
  }

  // A rows x cols grid of nodes joined to their right and lower neighbours, each node
  // with demand `demand`; returns the slot of the first node.
  int32_t grid(int rows, int cols, float demand) {
    const int32_t first = static_cast<int32_t>(s_.model.node_slots + 1);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) node("G" + std::to_string(r * cols + c + 1), demand);
    auto at = [&](int r, int c) { return static_cast<int32_t>(first + r * cols + c); };
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const float resistance = 1.0f + 0.37f * std::fmod(float(r * 7 + c * 3), 5.0f);
        if (c + 1 < cols) pipe(at(r, c), at(r, c + 1), resistance);
        if (r + 1 < rows) pipe(at(r, c), at(r + 1, c), resistance * 1.3f);
      }
    }
    return first;
  }

 private:
  Session& s_;
  ModelBuilder build_;
};

// Signed flow into node n from its pipes, minus its demand.
inline float node_imbalance(const Session& s, int32_t n) {
  float net = 0.0f;
  for (int32_t p = 1; p <= s.model.pipe_slots; ++p) {
    const Pipe& pipe = s.model.pipes[p];
    if (pipe.pipe_from_node == 0) continue;
    if (pipe.pipe_to_node == n) net += s.analysis.pipe_flow[p];
    if (pipe.pipe_from_node == n) net -= s.analysis.pipe_flow[p];
  }
  return net - s.analysis.node_net_demand[n];
}

// The signed pipes of loop L (real or pseudo).
inline std::vector<int> loop_entries(const Session& s, int loop) {
  std::vector<int> entries;
  const AnalysisState& a = s.analysis;
  for (int k = a.loop_start[loop]; k < a.loop_start[loop + 1]; ++k)
    entries.push_back(a.loop_pipes[k]);
  return entries;
}

// The working network of the model as built, for the steps to start from.
inline void load_network(Session& s) { load_working_network(s.model, s.analysis.network); }

// One analysis pass from the first on the network as built: topology, equations,
// iteration and results.
inline bool analyse_once(Session& s) {
  load_network(s);
  build_adjacency(s);
  if (!build_tree_flows(s) || !find_circuits(s) || !build_lines(s)) return false;
  if (s.analysis.equation_count > 0 && !order_equations(s)) return false;
  return iterate_flows(s);
}

}  // namespace korvan::testing
