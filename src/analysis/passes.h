// The analysis proper: passes of topology, equations and iteration, repeated while the
// iteration finds reverse flow through a check valve or PRV. Between passes such pipes
// are taken out of the working network (their flow moved around a loop), or the source
// they feed is made a fixed-demand node; afterwards the removed pipes are put back with
// zero flow. The description is only read.
#pragma once

#include "analysis/analysis_state.h"

namespace korvan {

// Runs the passes. Reports through analysis_status and messages; stops the program
// with EXIT_PASS_FAILURE when a pipe marked as lying on a pseudo-loop is on none.
void analyse_network(AnalysisContext& context);

// One sweep over the tested pipes after a pass that asked for check-valve action:
// every pipe with reverse flow is taken out through a loop it lies on, or its source
// is made a fixed-demand node. False when the sweep failed (analysis_status set).
bool remove_reverse_flow_pipes(AnalysisContext& context);

}  // namespace korvan
