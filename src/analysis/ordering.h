// Numbering of the loop and pseudo-loop equations for a narrow band.
#pragma once

#include "analysis/analysis_state.h"

namespace korvan {

// Numbers the equations for a narrow band and checks the matrix storage; ends with
// prepare_equations. False (analysis_status ANALYSIS_FAILED) when the band does not fit.
bool order_equations(AnalysisContext& context);
// Pipe rows in row numbers, starting circulations, rows of the pseudo-loops.
void prepare_equations(AnalysisContext& context);

}  // namespace korvan
