// Results of an iteration: the grade of every node walked out from the reference
// source, velocities and pressures, and the reports of how well the loop, pseudo-loop
// and node balances are met.
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/analysis_steps.h"
#include "dialogue/layout.h"
#include "main/session.h"

namespace korvan {

namespace {

// Flow unit to cubic feet per second, by flow unit code.
constexpr double FLOW_TO_CFS[] = {1.8585, 1.5474, 1.0, 0.0026762, 0.0022283, 0.03532};
// Square feet per squared diameter unit, inverted, by diameter unit code.
constexpr double DIAMETER_SQUARED_INVERSE[] = {144.0, 1.0, 929.03, 0.092903};
// Feet per second to the velocity unit, by velocity unit code.
constexpr double FPS_TO_VELOCITY[] = {1.0, 0.304785};
constexpr double FOUR_OVER_PI = 1.2732399;

template <std::size_t N>
double factor_for(const double (&table)[N], int16_t code) {
  return code >= 1 && code <= static_cast<int16_t>(N) ? table[code - 1] : table[0];
}

// The grade a source's pump adds when its node takes x per pump: the shut-off head
// when it receives water, else the curve's head, never below 0 (as in the iteration).
float source_head(const Reservoir& source, float demand) {
  const float pumps = source.source_pump_count > 0.0f ? source.source_pump_count : 1.0f;
  const float x = demand / pumps;
  const auto& a = source.source_curve;
  const float h = x > 0.0f ? a[0] : ((a[3] * x + a[2]) * x + a[1]) * x + a[0];
  return h < 0.0f ? 0.0f : h;
}

}  // namespace

void finish_results(Session& s) {
  const Model& model = s.model;
  AnalysisState& a = s.analysis;

  const float velocity_factor =
      static_cast<float>(factor_for(FLOW_TO_CFS, model.unit_codes[FLOW]) *
                         factor_for(DIAMETER_SQUARED_INVERSE, model.unit_codes[DIAMETER]) *
                         factor_for(FPS_TO_VELOCITY, model.unit_codes[VELOCITY]) * FOUR_OVER_PI);

  const int16_t reference = a.reference_node;
  const Reservoir& first = model.reservoirs[1];
  a.node_hgl[reference] = first.reservoir_hgl + source_head(first, a.node_net_demand[reference]);

  // Grades outward from the reference, pipe by pipe. A closed check valve that cut a
  // source off carries no flow and holds whatever head stands across it, so the walk
  // does not cross it: the part beyond takes its grades from the cut-off source at its
  // own level, and only a node reached in no other way is reached across such a valve.
  Table<bool, PIPE_CAPACITY> closed;
  closed.fill(false);
  for (int16_t r = 2; r <= model.reservoir_count; ++r) {
    const int16_t n = model.reservoirs[r].reservoir_node;
    const int16_t p = a.source_cut_by[n];
    if (a.source_fixed[n] == 1 && p >= 1 && p <= PIPE_CAPACITY && a.pipe_flow[p] <= 0.0f) closed[p] = true;
  }
  Table<bool, NODE_CAPACITY> visited;
  visited.fill(false);
  Table<int16_t, NODE_CAPACITY> queue;
  int tail = 0;
  int head = 1;
  const auto walk = [&](bool across_closed) {
    for (; head <= tail && tail < model.node_count; ++head) {
      const int16_t u = queue[head];
      for (int k = a.node_first_pipe[u]; k < a.node_first_pipe[u + 1]; ++k) {
        const int16_t p = a.adjacency_list[k];
        if (closed[p] && !across_closed) continue;
        const Pipe& pipe = model.pipes[p];
        const bool from_u = pipe.pipe_from_node == u;
        const int16_t w = from_u ? pipe.pipe_to_node : pipe.pipe_from_node;
        if (visited[w]) continue;
        visited[w] = true;
        queue[++tail] = w;
        a.node_hgl[w] = from_u ? a.node_hgl[u] - a.pipe_headloss[p] : a.node_hgl[u] + a.pipe_headloss[p];
      }
    }
  };
  visited[reference] = true;
  queue[++tail] = reference;
  walk(false);
  for (int16_t r = 2; r <= model.reservoir_count; ++r) {
    const Reservoir& source = model.reservoirs[r];
    const int16_t n = source.reservoir_node;
    if (a.source_fixed[n] != 1 || visited[n]) continue;
    a.node_hgl[n] = source.reservoir_hgl + source_head(source, a.node_net_demand[n]);
    visited[n] = true;
    queue[++tail] = n;
    walk(false);
  }
  // The queue holds every node it has reached: start again from its first.
  head = 1;
  walk(true);

  for (int16_t p = 1; p <= model.pipe_slots; ++p) {
    const Pipe& pipe = model.pipes[p];
    if (pipe.pipe_from_node == 0) continue;
    const float d2 = pipe.pipe_diameter * pipe.pipe_diameter;
    // A pipe without a diameter has no meaningful velocity: it shows 0.
    a.pipe_velocity[p] = d2 > 0.0f ? a.pipe_flow[p] * velocity_factor / d2 : 0.0f;
  }

  for (int16_t n = 1; n <= model.node_slots; ++n) {
    const Node& node = model.nodes[n];
    if (is_blank(node.node_name)) continue;
    a.node_pressure[n] = (a.node_hgl[n] * model.head_to_feet - node.node_elevation * model.elev_to_feet) *
                         model.psi_per_foot * model.pressure_factor;
  }

  for (int16_t i = 1; i <= a.equation_count; ++i) a.loop_rhs[i] = 0.0f;

  if (a.pseudo_loop_count > 0 && a.equation_count > 0) {
    float largest = 0.0f;
    int16_t at_node = model.reservoir_count >= 2 ? model.reservoirs[2].reservoir_node : reference;
    int16_t k = 0;
    for (int16_t r = 2; r <= model.reservoir_count; ++r) {
      const Reservoir& source = model.reservoirs[r];
      const int16_t n = source.reservoir_node;
      if (a.source_fixed[n] == 1) continue;
      if (++k > a.equation_count - a.loop_count) break;
      const float grade = source.reservoir_hgl + source_head(source, a.node_net_demand[n]);
      const float imbalance = std::fabs(grade - a.node_hgl[n]);
      const int16_t row = a.pseudo_row[k];
      if (row >= 1 && row <= a.equation_count) a.loop_rhs[row] = grade - a.node_hgl[reference];
      if (imbalance > largest) {
        largest = imbalance;
        at_node = n;
      }
    }
    s.out.line(" MAX UNBALANCED HEAD IN A PSEUDO-LOOP IS" + layout::F(largest, 12, 4));
    s.out.line("  ASSOCIATED WITH RESERVOIR AT NODE " + layout::A(model.nodes[at_node].node_name, 8));
  }

  if (a.loop_count > 0 && a.equation_count > 0) {
    for (int16_t p = 1; p <= model.pipe_slots; ++p) {
      for (int k = a.pipe_row_start[p]; k < a.pipe_row_start[p + 1]; ++k) {
        const int16_t entry = a.pipe_rows[k];
        if (entry > 0)
          a.loop_rhs[entry] += a.pipe_headloss[p];
        else
          a.loop_rhs[-entry] -= a.pipe_headloss[p];
      }
    }
    // When every loop balances exactly, the first row is named.
    float largest = 0.0f;
    int16_t at_row = 1;
    for (int16_t i = 1; i <= a.loop_count; ++i) {
      if (std::fabs(a.loop_rhs[i]) > largest) {
        largest = std::fabs(a.loop_rhs[i]);
        at_row = i;
      }
    }
    s.out.line(" MAXIMUM UNBALANCED HEAD IN ANY LOOP" + layout::F(largest, 12, 4) + " IN LOOP NO" +
               layout::I(at_row, 5));
  }

  for (int16_t n = 1; n <= model.node_slots; ++n) {
    if (a.node_first_pipe[n + 1] == a.node_first_pipe[n]) continue;
    float net = 0.0f;
    for (int k = a.node_first_pipe[n]; k < a.node_first_pipe[n + 1]; ++k) {
      const int16_t p = a.adjacency_list[k];
      if (model.pipes[p].pipe_to_node == n) net += a.pipe_flow[p];
      if (model.pipes[p].pipe_from_node == n) net -= a.pipe_flow[p];
    }
    net -= a.node_net_demand[n];
    if (std::fabs(net) > balance_tolerance(s, n))
      s.out.line(" WARNING - NET FLOW AT NODE " + layout::A(model.nodes[n].node_name, 8) + " IS" +
                 layout::F(net, 12, 5));
  }
}

}  // namespace korvan
