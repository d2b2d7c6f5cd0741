// The network map as one self-contained SVG picture: pipes as polylines through their
// pseudonodes, coloured by head loss per unit length and as wide as their diameter;
// nodes coloured by pressure; sources, boosters, PRVs and check valves as symbols; a
// legend of both colour scales, a scale bar and a caption with the title and the outcome
// of the analysis. Every element carries a <title> with its listing line.
#pragma once

#include <string>
#include <vector>

#include "analysis/engineering_warnings.h"
#include "reports/report_state.h"

namespace korvan {

// How the analysis ended, in the caption's lines.
struct AnalysisOutcome {
  std::vector<std::string> lines;
};

// The caption's lines for how RUN ended: converged in N iterations with the first of its
// engineering warnings, no convergence, or the failure with its reason.
AnalysisOutcome outcome_of_run(const Model& model, const RunOutcome& run,
                               const std::vector<EngineeringWarning>& warnings = {});

// The SVG text of the map. Reads the network and the results; LIST's lines give the
// hover texts, so they are written through the context's output while it is composed
// (captured, never shown).
std::string network_map_svg(ReportContext& context, const AnalysisOutcome& outcome);

}  // namespace korvan
