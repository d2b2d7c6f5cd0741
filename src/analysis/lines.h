// Pseudo-loops, PRV lines and the index of the equations through every pipe.
#pragma once

#include "analysis/analysis_state.h"

namespace korvan {

// Pseudo-loops from the reference source to every other source still a source, the
// lines of pipes from each PRV's source to the valve, the pipe-to-equation index and the
// neighbour lists. Leaves equation_count 0 when there is neither a loop nor a
// pseudo-loop; the pass then skips order_equations. False (analysis_status
// ANALYSIS_FAILED, messages written) when the network is fragmented or a line overflows.
bool build_lines(AnalysisContext& context);

}  // namespace korvan
