// Results of an iteration.
#pragma once

#include "analysis/analysis_state.h"

namespace korvan {

// Grades, velocities, pressures and the balance reports.
void finish_results(AnalysisContext& context);

}  // namespace korvan
