// The steps of one analysis pass, in the order a pass runs them. Each works on the
// model and the analysis state of the session. A step that fails writes its messages,
// sets analysis_status to ANALYSIS_FAILED and returns false; the pass then runs no
// further step.
#pragma once

#include "analysis/analysis_state.h"

#include "model/network.h"

namespace korvan {

// Adjacency of the current pipes (node_first_pipe, adjacency_list) from node_pipe_count,
// each node's pipes in increasing number; clears the tree-degree counts. Run at the
// start of every pass.
void build_adjacency(RunContext& session);

// First pass only: minimum spanning tree, connectivity check and initial flows.
bool build_tree_flows(RunContext& session);
// The independent loops and the starter loops; keeps the current flows. Never fails.
bool find_circuits(RunContext& session);
// Pseudo-loops, PRV lines, the pipe-to-equation index and the neighbour lists.
// Leaves equation_count 0 when there is neither a loop nor a pseudo-loop; the pass
// then skips order_equations.
bool build_lines(RunContext& session);
// Numbers the equations for a narrow band and checks the matrix storage; ends with
// prepare_equations.
bool order_equations(RunContext& session);
// Pipe rows in row numbers, starting circulations, rows of the pseudo-loops.
void prepare_equations(RunContext& session);
// Newton iteration on the loop equations. Ends with finish_results, unless it hands
// back with analysis.check_action set for check-valve action. Sets analysis_status to
// ANALYSIS_NOT_CONVERGED when it does not converge (returns true then: results exist).
bool iterate_flows(RunContext& session);
// Grades, velocities, pressures and the balance reports.
void finish_results(RunContext& session);

// Each node's inflow less outflow and demand, over the pipes in the network.
void node_balances(const RunContext& session, Table<float, NODE_CAPACITY>& net);

}  // namespace korvan
