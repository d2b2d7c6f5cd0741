// The steps of one analysis pass, in the order a pass runs them. Each works on the
// model and the analysis state of the session. A step that fails writes its messages,
// sets analysis_status to ANALYSIS_FAILED and returns false; the pass then runs no
// further step.
#pragma once

#include "model/network.h"

namespace korvan {

class Session;

// Adjacency of the current pipes (node_first_pipe, adjacency_list) from node_pipe_count,
// each node's pipes in increasing number; clears the tree-degree counts. Run at the
// start of every pass.
void build_adjacency(Session& session);

// First pass only: minimum spanning tree, connectivity check and initial flows.
bool build_tree_flows(Session& session);
// The independent loops and the starter loops; keeps the current flows. Never fails.
bool find_circuits(Session& session);
// Pseudo-loops, PRV lines, the pipe-to-equation index and the neighbour lists.
// Leaves equation_count 0 when there is neither a loop nor a pseudo-loop; the pass
// then skips order_equations.
bool build_lines(Session& session);
// Numbers the equations for a narrow band and checks the matrix storage; ends with
// prepare_equations.
bool order_equations(Session& session);
// Pipe rows in row numbers, starting circulations, rows of the pseudo-loops.
void prepare_equations(Session& session);
// Newton iteration on the loop equations. Ends with finish_results, unless it hands
// back with analysis.check_action set for check-valve action. Sets analysis_status to
// ANALYSIS_NOT_CONVERGED when it does not converge (returns true then: results exist).
bool iterate_flows(Session& session);
// Grades, velocities, pressures and the balance reports.
void finish_results(Session& session);

// Each node's inflow less outflow and demand, over the pipes in the network, summed in
// double precision so that the sum adds no rounding of its own.
void node_balances(const Session& session, Table<double, NODE_CAPACITY>& net);
// The largest imbalance at node n that is no more than the resolution of its flows:
// EPSI, or, when more, a few float spacings of the largest flow or demand at the node
// for each term of its balance. Single-precision flows of thousands of units are
// spaced some 1E-4 apart, so a balance within EPSI = 1E-4 cannot be asked of them.
double balance_tolerance(const Session& session, int16_t node);

}  // namespace korvan
