// Pseudo-loops from the reference source to every other source, the lines of pipes from
// each PRV's source to the valve, and the index of the equations through every pipe.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "analysis/lines.h"
#include "base/layout.h"
#include "analysis/analysis_state.h"

namespace korvan {

namespace {

const char* const FRAGMENTED = " NETWORK FRAGMENTED - LOOK FOR ERRORS IN INPUT DATA";

// Farther than any path: a path weighs at most the number of all loop entries.
constexpr int32_t FAR_AWAY = 1 << 30;

std::string backwards_warning(int prv, int pipe) {
  return " PRV WITH INDEX NO." + layout::I_wide(prv, 5) + " IN PIPE NO." + layout::I_wide(pipe, 5) +
         " PROBABLY IN BACKWARDS";
}

std::string line_overflow(int prv) {
  return " ARRAY SIZE OF NPIPE EXCEEDED WHILE WORKING ON PRV WHOSE INDEX NUMBER IS" +
         layout::I_wide(prv, 5);
}

// Paths from one origin to every node, each pipe weighted by the equations through it:
// the predecessor of each node and the signed pipe it was reached by (+p when the path
// passes p from its from-node to its to-node).
struct PathSearch {
  explicit PathSearch(RunWorkArea& w)
      : distance(w.path_distance), predecessor(w.path_predecessor), via(w.path_via), queue(w.path_queue) {}
  PathSearch(Table<int32_t>& d, Table<int32_t>& p, Table<int32_t>& v, Table<int32_t>& q)
      : distance(d), predecessor(p), via(v), queue(q) {}
  Table<int32_t>& distance;
  Table<int32_t>& predecessor;
  Table<int32_t>& via;
  Table<int32_t>& queue;

  // Returns the number of nodes reached, the origin included. Every node of the
  // network is one of the first node_slots. A pipe `blocked` is not walked.
  int run(const WorkingNetwork& net, const AnalysisState& a, int32_t origin, int32_t node_slots,
          int32_t blocked = 0) {
    std::fill_n(distance.begin(), node_slots, FAR_AWAY);
    std::fill_n(predecessor.begin(), node_slots, 0);
    distance[origin] = 0;
    int tail = 0;
    queue[++tail] = origin;
    for (int head = 1; head <= tail; ++head) {
      const int32_t u = queue[head];
      for (int k = a.node_first_pipe[u]; k < a.node_first_pipe[u + 1]; ++k) {
        const int32_t p = a.adjacency_list[k];
        if (p == blocked) continue;
        const int32_t w = net.other_end(p, u);
        const int d = distance[u] + a.loops_per_pipe[p];
        if (distance[w] <= d) continue;
        distance[w] = d;
        if (predecessor[w] == 0 && tail < queue.size()) queue[++tail] = w;
        via[w] = net.pipes[p].to_node == w ? p : static_cast<int32_t>(-p);
        predecessor[w] = u;
      }
    }
    return tail;
  }
};

}  // namespace

bool build_lines(AnalysisContext& s) {
  const Model& model = s.model;
  const WorkingNetwork& net = s.net;
  AnalysisState& a = s.analysis;

  a.reference_node = model.reservoirs[1].reservoir_node;
  a.source_node_count = 1;
  a.source_nodes[1] = a.reference_node;
  if (a.prv_present) {
    for (int32_t i = 1; i <= model.prv_count; ++i) {
      a.prv_source[i] = 1;
      const int32_t node = net.prvs[i].source_node;
      if (node == 0) continue;
      int32_t found = 0;
      for (int32_t k = 1; k <= a.source_node_count && found == 0; ++k)
        if (a.source_nodes[k] == node) found = k;
      if (found == 0) {
        found = ++a.source_node_count;
        a.source_nodes[found] = node;
      }
      a.prv_source[i] = found;
    }
  }

  a.pipe_in_pseudo_loop.fill(false);
  a.equation_count = static_cast<int32_t>(a.loop_count + a.pseudo_loop_count);
  a.loops_per_pipe.fill(0);
  for (int k = 1; k <= a.loop_start[a.loop_count + 1] - 1; ++k)
    ++a.loops_per_pipe[std::abs(a.loop_pipes[k])];
  a.loop_entry_count = a.loop_start[a.loop_count + 1] - 1;
  a.line_count = 0;
  a.line_start[1] = 1;
  int line_entries = 0;

  PathSearch paths(a.work);
  // Paths around a valve, in tables of their own.
  PathSearch around(a.work.around_distance, a.work.around_predecessor, a.work.around_via, a.work.around_queue);
  int32_t last_equation = a.loop_count;
  for (int32_t origin_index = 1; origin_index <= a.source_node_count; ++origin_index) {
    const int32_t origin = a.source_nodes[origin_index];
    if (paths.run(net, a, origin, model.node_slots) != model.node_count) {
      s.out.line(" ");
      s.out.line(" ");
      s.out.line(FRAGMENTED);
      a.fail(RunReason::PATHS_INCOMPLETE);
      return false;
    }

    if (origin_index == 1 && a.pseudo_loop_count > 0) {
      int32_t& pseudo = last_equation;
      for (int32_t r = 2; r <= model.reservoir_count; ++r) {
        const int32_t source = model.reservoirs[r].reservoir_node;
        if (a.source_fixed[source]) continue;
        if (pseudo - a.loop_count == a.pseudo_loop_count) break;
        a.loop_start[++pseudo] = a.loop_entry_count + 1;
        for (int32_t n = source; n != a.reference_node; n = paths.predecessor[n]) {
          if (a.loop_entry_count == a.loop_pipes.size()) {
            s.out.line(" LOOPS TOO LONG FOR THIS VERSION OF KORVAN: MORE THAN" +
                       layout::I(a.loop_pipes.size(), 10) + " PIPE ENTRIES");
            a.analysis_status = ANALYSIS_FAILED;
            return false;
          }
          const int32_t entry = paths.via[n];
          a.loop_pipes[++a.loop_entry_count] = entry;
          a.pipe_in_pseudo_loop[std::abs(entry)] = true;
          ++a.loops_per_pipe[std::abs(entry)];
        }
        a.loop_start[pseudo + 1] = a.loop_entry_count + 1;
      }
    }

    if (!a.prv_present) continue;
    for (int32_t i = 1; i <= model.prv_count; ++i) {
      if (a.prv_source[i] != origin_index) continue;
      const int32_t line = ++a.line_count;
      a.prv_line[i] = line;
      const int32_t valve_pipe = model.prvs[i].prv_pipe;
      const int32_t n0 = net.pipes[valve_pipe].from_node;
      // A valve at its source's node, or on a pipe taken out, needs no line: its line
      // stays empty.
      if (n0 != origin && n0 != 0) {
        // The grade upstream of the valve cannot be found through the valve itself, whose
        // held loss depends on it: a path reaching its from-node across the valve gives way
        // to the shortest one around it. Only a valve whose from-node the source reaches
        // through the valve alone is entered from its downstream end.
        const PathSearch* line_paths = &paths;
        if (std::abs(paths.via[n0]) == valve_pipe) {
          around.run(net, a, origin, model.node_slots, valve_pipe);
          if (around.distance[n0] < FAR_AWAY)
            line_paths = &around;
          else
            s.out.line(backwards_warning(i, valve_pipe));
        }
        for (int32_t n = n0; n != origin; n = line_paths->predecessor[n]) {
          if (line_entries >= a.line_pipes.size() - 1) {  // one entry fewer usable
            s.out.line(line_overflow(i));
            a.fail(RunReason::PRV_LINES_TOO_LONG, valve_pipe);
            return false;
          }
          a.line_pipes[++line_entries] = line_paths->via[n];
        }
      }
      a.line_start[line + 1] = static_cast<int32_t>(line_entries + 1);
    }
  }

  a.equation_count = last_equation;
  if (a.loop_entry_count == 0) {
    a.equation_count = 0;
    a.bandwidth = 0;
    a.sparse_equations = false;
    return true;
  }

  // The equations through each pipe, increasing, signed like the pipe's entry.
  a.pipe_row_start[1] = 1;
  for (int32_t p = 1; p <= model.pipe_slots; ++p)
    a.pipe_row_start[p + 1] = a.pipe_row_start[p] + a.loops_per_pipe[p];
  Table<int32_t>& next = a.work.pipe_next;
  for (int32_t p = 1; p <= model.pipe_slots; ++p) next[p] = a.pipe_row_start[p];
  for (int32_t loop = 1; loop <= a.equation_count; ++loop) {
    for (int k = a.loop_start[loop]; k < a.loop_start[loop + 1]; ++k) {
      const int32_t entry = a.loop_pipes[k];
      a.pipe_rows[next[std::abs(entry)]++] = entry > 0 ? loop : static_cast<int32_t>(-loop);
    }
  }

  // Equations sharing a pipe, in the order first met. Lists longer than the table
  // belong to equations no band of the matrix can hold; they are not kept.
  Table<int32_t>& listed_for = a.work.equation_listed_for;
  std::fill_n(listed_for.begin(), a.equation_count, 0);
  int32_t neighbours = 0;
  a.neighbours_listed = true;
  for (int32_t loop = 1; loop <= a.equation_count && a.neighbours_listed; ++loop) {
    a.neighbour_start[loop] = neighbours + 1;
    for (int k = a.loop_start[loop]; k < a.loop_start[loop + 1]; ++k) {
      const int32_t p = static_cast<int32_t>(std::abs(a.loop_pipes[k]));
      for (int j = a.pipe_row_start[p]; j < a.pipe_row_start[p + 1]; ++j) {
        const int32_t other = static_cast<int32_t>(std::abs(a.pipe_rows[j]));
        if (other == loop || listed_for[other] == loop) continue;
        if (neighbours == a.loop_neighbours.size()) {
          a.neighbours_listed = false;
          break;
        }
        listed_for[other] = loop;
        a.loop_neighbours[++neighbours] = other;
      }
    }
  }
  if (a.neighbours_listed) a.neighbour_start[a.equation_count + 1] = neighbours + 1;
  return true;
}

}  // namespace korvan
