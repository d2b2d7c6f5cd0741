// The work tables of RUN's steps, made once when the program starts, at the capacities
// it starts with, so that RUN makes none of its own while it runs. A step takes the
// tables it needs from here and sets, or clears, the part its network uses before it
// reads any of it: nothing a step reads is left from an earlier RUN. The tables are
// Table<T>, zero pages asked of the system, so the pages no network reaches are never
// touched.
//
// Apart: the terms of the equations and the pattern of the sparse matrix, whose sizes
// follow from the structure of a pass rather than from the capacities (as the sparse
// factor's storage does). They are held here too and keep their storage from one RUN to
// the next: they grow only for a network whose equations need more than any before.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "analysis/sparse_solver.h"
#include "analysis/tree_candidates.h"
#include "base/table.h"
#include "model/capacities.h"

namespace korvan {

// A pipe in the network as the iteration takes it: its booster station and its PRV
// (-1 when the pipe is marked as a PRV's but none is found for it), whether it has a
// check valve, and where its terms start. Plain values, so that their tables come zero
// from the system, untouched.
struct PipeStep {
  int32_t pipe;
  int32_t booster;
  int32_t prv;
  bool check;
  int32_t first_rhs_term;
  int32_t first_band_term;
};

// One term of a pipe in the equations: into entry `target` of the right-hand side or of
// the matrix, `sign` times the pipe's loss or slope; the pipe is the iteration's step
// `step`.
struct EquationTerm {
  int32_t target;
  float sign;
  int32_t step;
};
static_assert(std::is_trivially_default_constructible_v<PipeStep> &&
              std::is_trivially_default_constructible_v<EquationTerm>);

struct RunWorkArea {
  explicit RunWorkArea(const Capacities& cap)
      : capacities(cap),
        node_part(cap.nodes),
        part_supplied(cap.nodes),
        node_queue(cap.nodes),
        node_ends(cap.nodes + 2),
        node_next(cap.nodes + 2),
        tree_key(cap.nodes),
        tree_mark(cap.pipes),
        tree_candidates(cap.nodes),
        node_excess(cap.nodes),
        tree_leaves(cap.nodes),
        pipe_available(cap.pipes),
        node_degree(cap.nodes),
        degree_two_stack(2L * cap.nodes + 4L * cap.pipes + 8),
        node_predecessor(cap.nodes),
        node_via(cap.nodes),
        node_reached_in(cap.nodes),
        path_distance(cap.nodes),
        path_predecessor(cap.nodes),
        path_via(cap.nodes),
        path_queue(cap.nodes),
        around_distance(cap.nodes),
        around_predecessor(cap.nodes),
        around_via(cap.nodes),
        around_queue(cap.nodes),
        pipe_next(cap.pipes + 1),
        equation_listed_for(cap.equations()),
        trial_candidates(cap.equations()),
        trial_counts(cap.equations()),
        equation_part(cap.equations()),
        part_first(cap.equations()),
        part_reached(cap.equations()),
        equation_queue(cap.equations()),
        kept_order(cap.equations()),
        found_neighbours(cap.equations()),
        searched_for(cap.equations()),
        booster_of(cap.pipes),
        prv_of(cap.pipes),
        check_on(cap.pipes),
        steps(cap.pipes),
        special_steps(cap.pipes),
        entry_pipe(cap.loop_entries() + 1),
        entry_row(cap.loop_entries() + 1),
        entry_sign(cap.loop_entries() + 1),
        rhs_terms(cap.loop_entries()),
        step_power(cap.pipes),
        step_loss(cap.pipes),
        step_slope(cap.pipes),
        source_slope(cap.reservoirs),
        booster_rising(cap.boosters),
        booster_chord(cap.boosters),
        source_rising(cap.reservoirs),
        start_balance(cap.nodes),
        balance_now(cap.nodes),
        node_tolerance(cap.nodes),
        largest_flow(cap.nodes),
        flow_terms(cap.nodes),
        node_balance(cap.nodes),
        pipe_closed(cap.pipes),
        node_visited(cap.nodes),
        supply_fraction(cap.nodes) {}
  // The tables hold nothing from one step to the next, so a copy of the analysis state
  // has a work area of its own, and one state given another's values keeps its own
  // (made for the same capacities: the state's tables are copied at their sizes).
  RunWorkArea(const RunWorkArea& other) : RunWorkArea(other.capacities) {}
  RunWorkArea& operator=(const RunWorkArea&) { return *this; }

  Capacities capacities;

  // A fragmented network: the part of each node, whether each part has a source.
  Table<int32_t> node_part;
  Table<bool> part_supplied;
  // The nodes of a breadth-first walk (the parts, the grades of the results).
  Table<int32_t> node_queue;
  // The adjacency list: pipe ends at each node, and the next place of each node.
  Table<int32_t> node_ends;
  Table<int32_t> node_next;
  // The spanning tree: each node's candidate position (0 once in the tree), each pipe's
  // mark, the candidates, and the leaves with the excess each passes on.
  Table<int32_t> tree_key;
  Table<int8_t> tree_mark;
  TreeCandidates tree_candidates;
  Table<float> node_excess;
  Table<int32_t> tree_leaves;
  // The loop search: pipes still available, degrees, the stack of nodes of degree 2, and
  // the shortest routes that close the loops.
  Table<bool> pipe_available;
  Table<int32_t> node_degree;
  Table<int32_t> degree_two_stack;
  Table<int32_t> node_predecessor;
  Table<int32_t> node_via;
  Table<int32_t> node_reached_in;
  // The paths of the PRV lines from each origin.
  Table<int32_t> path_distance;
  Table<int32_t> path_predecessor;
  Table<int32_t> path_via;
  Table<int32_t> path_queue;
  // The path around a PRV that the shortest path from its origin crosses.
  Table<int32_t> around_distance;
  Table<int32_t> around_predecessor;
  Table<int32_t> around_via;
  Table<int32_t> around_queue;
  // The next place of each pipe in the table of the equations through it.
  Table<int32_t> pipe_next;
  // The equation whose neighbours last listed each equation.
  Table<int32_t> equation_listed_for;
  // The numbering trials of the band.
  Table<int32_t> trial_candidates;
  Table<int> trial_counts;
  Table<int32_t> equation_part;
  Table<int32_t> part_first;
  Table<bool> part_reached;
  Table<int32_t> equation_queue;
  Table<int32_t> kept_order;
  Table<int32_t> found_neighbours;
  Table<int32_t> searched_for;
  // The iteration: each pipe's booster station, PRV and check valve; the pipes in the
  // network with their terms; the entries of the equations unpacked; the friction power,
  // loss and slope of each step; the slopes of the sources; where the pumps' fitted heads
  // rise, and the chord slopes of the stations' curves.
  Table<int32_t> booster_of;
  Table<int32_t> prv_of;
  Table<bool> check_on;
  Table<PipeStep> steps;
  Table<int32_t> special_steps;
  Table<int32_t> entry_pipe;
  Table<int32_t> entry_row;
  Table<float> entry_sign;
  Table<EquationTerm> rhs_terms;
  Table<float> step_power;
  Table<float> step_loss;
  Table<float> step_slope;
  Table<float> source_slope;
  Table<float> booster_rising;
  Table<float> booster_chord;
  Table<float> source_rising;
  // Node balances: those the flows must keep, those they have now, and their tolerances
  // with the largest flow and the number of flows at each node they come from.
  Table<double> start_balance;
  Table<double> balance_now;
  Table<double> node_tolerance;
  Table<float> largest_flow;
  Table<int> flow_terms;
  // The results: each node's balance, the closed check valves the grades do not cross,
  // the nodes given a grade.
  Table<float> node_balance;
  Table<bool> pipe_closed;
  Table<bool> node_visited;
  // The supply shares RUN writes back to the description.
  Table<float> supply_fraction;

  // Sized with the structure of a pass (see above): the matrix terms of the pipes, the
  // pattern of the sparse matrix with the value of each of its entries, the value of
  // each pair of pseudo-loop rows, and the sparse solver with its factor.
  std::vector<EquationTerm> band_terms;
  std::vector<SparseEntry> sparse_entries;
  std::vector<int32_t> sparse_positions;
  std::vector<float> sparse_values;
  std::vector<int32_t> pseudo_pair_value;
  SparseSolver sparse;
};

}  // namespace korvan
