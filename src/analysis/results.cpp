// Results of an iteration: the grade of every node walked out from the reference
// source, velocities and pressures, and the reports of how well the loop, pseudo-loop
// and node balances are met.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/results.h"
#include "analysis/iteration.h"
#include "base/layout.h"
#include "analysis/analysis_state.h"
#include "model/laws.h"
#include "model/units.h"

namespace korvan {

void finish_results(AnalysisContext& s) {
  const Model& model = s.model;
  const WorkingNetwork& net = s.net;
  AnalysisState& a = s.analysis;

  const float velocity_factor = velocity_unit_factor(model);

  const int32_t reference = a.reference_node;
  const Reservoir& first = model.reservoirs[1];
  a.node_hgl[reference] = first.reservoir_hgl + source_pump_head(model, first, a.node_net_demand[reference]).head;

  // Grades outward from the reference, pipe by pipe. A closed check valve that cut a
  // source off carries no flow and holds whatever head stands across it, so the walk
  // does not cross it: the part beyond takes its grades from the cut-off source at its
  // own grade, and only a node reached in no other way is reached across such a valve.
  Table<bool>& closed = a.work.pipe_closed;
  std::fill_n(closed.begin(), model.pipe_slots, false);
  for (int32_t r = 2; r <= model.reservoir_count; ++r) {
    const int32_t n = model.reservoirs[r].reservoir_node;
    const int32_t p = a.source_cut_by[n];
    if (a.source_fixed[n] && p >= 1 && p <= model.pipe_slots && a.pipe_flow[p] <= 0.0f) closed[p] = true;
  }
  Table<bool>& visited = a.work.node_visited;
  std::fill_n(visited.begin(), model.node_slots, false);
  Table<int32_t>& queue = a.work.node_queue;
  int tail = 0;
  int head = 1;
  const auto walk = [&](bool across_closed) {
    for (; head <= tail && tail < model.node_count; ++head) {
      const int32_t u = queue[head];
      for (int k = a.node_first_pipe[u]; k < a.node_first_pipe[u + 1]; ++k) {
        const int32_t p = a.adjacency_list[k];
        if (closed[p] && !across_closed) continue;
        const bool from_u = net.pipes[p].from_node == u;
        const int32_t w = net.other_end(p, u);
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
  for (int32_t r = 2; r <= model.reservoir_count; ++r) {
    const Reservoir& source = model.reservoirs[r];
    const int32_t n = source.reservoir_node;
    if (!a.source_fixed[n] || visited[n]) continue;
    a.node_hgl[n] = source.reservoir_hgl + source_pump_head(model, source, a.node_net_demand[n]).head;
    visited[n] = true;
    queue[++tail] = n;
    walk(false);
  }
  // The queue holds every node reached so far: go over it again, now across the valves.
  head = 1;
  walk(true);

  for (int32_t p = 1; p <= model.pipe_slots; ++p) {
    const Pipe& pipe = model.pipes[p];
    if (!net.in_network(p)) continue;
    const float d2 = pipe.pipe_diameter * pipe.pipe_diameter;
    // A pipe without a diameter has no meaningful velocity: it shows 0.
    a.pipe_velocity[p] = d2 > 0.0f ? a.pipe_flow[p] * velocity_factor / d2 : 0.0f;
  }

  for (int32_t n = 1; n <= model.node_slots; ++n) {
    const Node& node = model.nodes[n];
    if (is_blank(node.node_name)) continue;
    a.node_pressure[n] = pressure_from_grade(model, node.node_elevation, a.node_hgl[n]);
  }

  for (int32_t i = 1; i <= a.equation_count; ++i) a.loop_rhs[i] = 0.0f;
  a.outcome.loop = Imbalance{};
  a.outcome.pseudo_loop = Imbalance{};

  if (a.pseudo_loop_count > 0 && a.equation_count > 0) {
    float largest = 0.0f;
    int32_t at_node = model.reservoir_count >= 2 ? model.reservoirs[2].reservoir_node : reference;
    int32_t k = 0;
    for (int32_t r = 2; r <= model.reservoir_count; ++r) {
      const Reservoir& source = model.reservoirs[r];
      const int32_t n = source.reservoir_node;
      if (a.source_fixed[n]) continue;
      if (++k > a.equation_count - a.loop_count) break;
      const float grade = source.reservoir_hgl + source_pump_head(model, source, a.node_net_demand[n]).head;
      const float imbalance = std::fabs(grade - a.node_hgl[n]);
      const int32_t row = a.pseudo_row[k];
      if (row >= 1 && row <= a.equation_count) a.loop_rhs[row] = grade - a.node_hgl[reference];
      if (imbalance > largest) {
        largest = imbalance;
        at_node = n;
      }
    }
    a.outcome.pseudo_loop = Imbalance{true, largest, at_node};
    s.out.line(" MAX UNBALANCED HEAD IN A PSEUDO-LOOP IS" + layout::F(largest, 12, 4));
    s.out.line("  ASSOCIATED WITH RESERVOIR AT NODE " + layout::A(model.nodes[at_node].node_name, 8));
  }

  if (a.loop_count > 0 && a.equation_count > 0) {
    for (int32_t p = 1; p <= model.pipe_slots; ++p) {
      for (int k = a.pipe_row_start[p]; k < a.pipe_row_start[p + 1]; ++k) {
        const int32_t entry = a.pipe_rows[k];
        if (entry > 0)
          a.loop_rhs[entry] += a.pipe_headloss[p];
        else
          a.loop_rhs[-entry] -= a.pipe_headloss[p];
      }
    }
    // When every loop balances exactly, the first row is named.
    float largest = 0.0f;
    int32_t at_row = 1;
    for (int32_t i = 1; i <= a.loop_count; ++i) {
      if (std::fabs(a.loop_rhs[i]) > largest) {
        largest = std::fabs(a.loop_rhs[i]);
        at_row = i;
      }
    }
    a.outcome.loop = Imbalance{true, largest, at_row};
    s.out.line(" MAXIMUM UNBALANCED HEAD IN ANY LOOP" + layout::F(largest, 12, 4) + " IN LOOP NO" +
               layout::I_wide(at_row, 5));
  }

  // The balance of every node with pipes; the tolerances are worked out only when some
  // balance may exceed its own.
  Table<float>& balance = a.work.node_balance;
  bool beyond_epsi = false;
  for (int32_t n = 1; n <= model.node_slots; ++n) {
    if (a.node_first_pipe[n + 1] == a.node_first_pipe[n]) continue;
    float b = 0.0f;
    for (int k = a.node_first_pipe[n]; k < a.node_first_pipe[n + 1]; ++k) {
      const int32_t p = a.adjacency_list[k];
      if (net.pipes[p].to_node == n) b += a.pipe_flow[p];
      if (net.pipes[p].from_node == n) b -= a.pipe_flow[p];
    }
    b -= a.node_net_demand[n];
    balance[n] = b;
    if (may_exceed_tolerance(s, std::fabs(b))) beyond_epsi = true;
  }
  if (beyond_epsi) {
    Table<double>& tolerance = a.work.node_tolerance;
    balance_tolerances(s, tolerance);
    for (int32_t n = 1; n <= model.node_slots; ++n) {
      if (a.node_first_pipe[n + 1] == a.node_first_pipe[n]) continue;
      if (std::fabs(balance[n]) > tolerance[n])
        s.out.line(" WARNING - NET FLOW AT NODE " + layout::A(model.nodes[n].node_name, 8) +
                   " IS" + layout::F(balance[n], 12, 5));
    }
  }
}

}  // namespace korvan
