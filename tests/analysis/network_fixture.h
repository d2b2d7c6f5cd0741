// Small networks for the analysis tests, built straight into the model tables: named
// nodes with demands, numbered pipes with their resistance, sources with a grade.
#pragma once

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

namespace korvan::testing {

class NetworkBuilder {
 public:
  explicit NetworkBuilder(Session& s) : s_(s) {}

  // A node in the next slot; its demand goes to node_net_demand as it is.
  int16_t node(const std::string& name, float demand = 0.0f, float elevation = 0.0f) {
    Model& m = s_.model;
    const int16_t n = ++m.node_slots;
    ++m.node_count;
    Node& node = m.nodes[n];
    node.node_name = std::string(NAME_LENGTH - name.size(), ' ') + name;
    node.node_class = 1;
    node.node_demand[0] = demand;
    node.node_elevation = elevation;
    s_.analysis.node_net_demand[n] = demand;
    return n;
  }

  // Pipe number `number` (next free number when 0) from `from` to `to`.
  int16_t pipe(int16_t from, int16_t to, float resistance = 1.0f, int16_t number = 0,
               float length = 1000.0f, float diameter = 12.0f) {
    Model& m = s_.model;
    const int16_t p = number != 0 ? number : static_cast<int16_t>(m.pipe_slots + 1);
    Pipe& pipe = m.pipes[p];
    pipe.pipe_from_node = from;
    pipe.pipe_to_node = to;
    pipe.pipe_resistance = resistance;
    pipe.pipe_length = length;
    pipe.pipe_diameter = diameter;
    ++m.pipe_count;
    if (p > m.pipe_slots) m.pipe_slots = p;
    ++m.nodes[from].node_pipe_count;
    ++m.nodes[to].node_pipe_count;
    return p;
  }

  // A source at node n with grade hgl; supply shares are set by share_supply().
  int16_t source(int16_t n, float hgl) {
    Model& m = s_.model;
    const int16_t r = ++m.reservoir_count;
    m.reservoirs[r].reservoir_node = n;
    m.reservoirs[r].reservoir_hgl = hgl;
    m.reservoirs[r].source_pump_count = 1.0f;
    if (r == 1) s_.analysis.reference_node = n;
    return r;
  }

  // A PRV on pipe p with setting `grade` (held as a grade, as during an analysis) and
  // Q-squared loss coefficient `loss`; source_node 0: the reference source.
  int16_t prv(int16_t p, float grade, float loss = 0.0f, int16_t source_node = 0) {
    Model& m = s_.model;
    const int16_t i = ++m.prv_count;
    m.prvs[i].prv_pipe = p;
    m.prvs[i].prv_setting = grade;
    m.prvs[i].prv_loss_coef = loss;
    m.prvs[i].prv_reservoir_node = source_node;
    m.pipes[p].pipe_has_prv = true;
    s_.analysis.prv_present = true;
    s_.analysis.test_pipes[++s_.analysis.test_pipe_count] = p;
    return i;
  }

  // Every source supplies an equal share of the total demand of the other nodes; PRVs
  // without an associated source get the reference source.
  void share_supply() {
    Model& m = s_.model;
    AnalysisState& a = s_.analysis;
    float total = 0.0f;
    for (int16_t n = 1; n <= m.node_slots; ++n)
      if (!is_source(n)) total += a.node_net_demand[n];
    for (int16_t r = 1; r <= m.reservoir_count; ++r)
      a.node_net_demand[m.reservoirs[r].reservoir_node] = -total / m.reservoir_count;
    a.pseudo_loop_count = static_cast<int16_t>(m.reservoir_count - 1);
    // As RUN does, a PRV without an associated source gets the reference source.
    for (int16_t i = 1; i <= m.prv_count; ++i)
      if (m.prvs[i].prv_reservoir_node == 0)
        m.prvs[i].prv_reservoir_node = m.reservoirs[1].reservoir_node;
  }

  bool is_source(int16_t n) const {
    for (int16_t r = 1; r <= s_.model.reservoir_count; ++r)
      if (s_.model.reservoirs[r].reservoir_node == n) return true;
    return false;
  }

  // A rows x cols grid of nodes joined to their right and lower neighbours, each node
  // with demand `demand`; returns the slot of the first node.
  int16_t grid(int rows, int cols, float demand) {
    const int16_t first = static_cast<int16_t>(s_.model.node_slots + 1);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) node("G" + std::to_string(r * cols + c + 1), demand);
    auto at = [&](int r, int c) { return static_cast<int16_t>(first + r * cols + c); };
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
};

// Signed flow into node n from its pipes, minus its demand.
inline float node_imbalance(const Session& s, int16_t n) {
  float net = 0.0f;
  for (int16_t p = 1; p <= s.model.pipe_slots; ++p) {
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
