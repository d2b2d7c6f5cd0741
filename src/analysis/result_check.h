// Whether the results of a converged analysis can be shown: every one finite and within
// the field the reports give it. Results that cannot be shown come from inputs no water
// network has (a grade or an elevation near the largest real, a demand beyond every
// flow field, a pipe a millionth of an inch wide); the check names them.
#pragma once

#include "analysis/analysis_state.h"

namespace korvan {

// True when every result can be shown, or when some cannot but no input is implausible
// on its own. Otherwise writes the first result that cannot be shown, how many there
// are, and each implausible input, records the analysis as failed for the first of them
// (or for results that are not finite) and returns false.
bool results_can_be_shown(AnalysisContext& s);

// True when the demand of every node that is not a source, with its class multiplier and
// PERC, fits the flow field. Otherwise names each demand that does not and records the
// analysis as failed for the first: the supply such demands ask of the sources would
// stop the iterations for a reason that does not point to them, and a converged
// analysis could show none of their flows.
bool demands_can_be_shown(AnalysisContext& s);

}  // namespace korvan
