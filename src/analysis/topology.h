// Network topology for one analysis pass: the adjacency of the pipes in the working
// network, the minimum spanning tree with the initial flows, and the basic set of
// independent loops. A step that fails writes its messages, sets analysis_status to
// ANALYSIS_FAILED and returns false.
#pragma once

#include "analysis/analysis_state.h"

namespace korvan {

// Adjacency of the pipes in the network (node_first_pipe, adjacency_list), each node's
// pipes in increasing number; clears the tree-degree counts. Run at the start of every
// pass.
void build_adjacency(AnalysisContext& context);

// First pass only: minimum spanning tree, connectivity check and initial flows.
bool build_tree_flows(AnalysisContext& context);
// The independent loops and the starter loops; keeps the current flows. Never fails.
bool find_circuits(AnalysisContext& context);

}  // namespace korvan
