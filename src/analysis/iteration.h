// The Newton iteration on the loop and pseudo-loop equations.
#pragma once

#include "analysis/analysis_state.h"

namespace korvan {

// Newton iteration on the loop equations. Ends with finish_results, unless it hands
// back with analysis.check_action set for check-valve action. Sets analysis_status to
// ANALYSIS_NOT_CONVERGED when it does not converge (returns true then: results exist);
// false when it failed (analysis_status ANALYSIS_FAILED).
bool iterate_flows(AnalysisContext& context);

// Each node's inflow less outflow and demand, over the pipes in the network.
void node_balances(const AnalysisContext& context, Table<float, NODE_CAPACITY>& net);

}  // namespace korvan
