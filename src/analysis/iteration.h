// The Newton iteration on the loop and pseudo-loop equations.
#pragma once

#include "analysis/analysis_state.h"

namespace korvan {

// Newton iteration on the loop equations. Ends with finish_results, unless it hands
// back with analysis.check_action set for check-valve action. Sets analysis_status to
// ANALYSIS_NOT_CONVERGED when it does not converge (returns true then: results exist);
// false when it failed (analysis_status ANALYSIS_FAILED).
bool iterate_flows(AnalysisContext& context);

// Each node's inflow less outflow and demand, over the pipes in the network, summed in
// double precision so that the sum adds no rounding of its own.
void node_balances(const AnalysisContext& context, Table<double>& net);

// The largest imbalance at node n that is no more than the resolution of its flows:
// EPSI, or, when more, a few float spacings of the largest flow or demand at the node
// for each term of its balance. Single-precision flows of thousands of units are
// spaced some 1E-4 apart, so a balance within EPSI = 1E-4 cannot be asked of them.
double balance_tolerance(const AnalysisContext& context, int32_t node);
// balance_tolerance of every node slot, worked out in one sweep of the pipes.
void balance_tolerances(const AnalysisContext& context, Table<double>& tolerance);
// True when an imbalance of `amount` may exceed its node's balance_tolerance: no
// tolerance is below EPSI, so a smaller amount never does, and the tolerances need not
// be worked out for it.
inline bool may_exceed_tolerance(const AnalysisContext& context, double amount) {
  return amount > static_cast<double>(context.model.epsi);
}

}  // namespace korvan
