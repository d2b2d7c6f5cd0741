// The network map as one self-contained SVG picture: pipes as polylines through their
// pseudonodes, coloured by their friction head loss per unit length (or velocity, or
// flow) and as wide as their diameter, pipes between the same two nodes side by side;
// junctions coloured by pressure (or grade, or demand), negative and low pressures marked
// apart; sources, boosters, PRVs and check valves as symbols; labels placed where they
// cover no other label or symbol; a legend of both colour scales with labelled ticks, a
// scale bar and a caption with the title and the outcome of the analysis. Every element
// carries a <title> with its listing line.
#pragma once

#include <string>
#include <vector>

#include "analysis/engineering_warnings.h"
#include "reports/report_state.h"

namespace korvan {

// What the map colours, and the pressure below which a junction is marked low.
enum class NodeColour { PRESSURE, HGL, DEMAND };
enum class PipeColour { HEADLOSS, VELOCITY, FLOW };
struct MapOptions {
  NodeColour node_colour = NodeColour::PRESSURE;
  PipeColour pipe_colour = PipeColour::HEADLOSS;
  bool marks_low_pressure = false;
  float min_pressure = 0.0f;  // in the job's PRESSURE units
};
// The option word of --colour: true when `word` names a node or pipe quantity.
bool set_map_colour(MapOptions& options, const std::string& word);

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
std::string network_map_svg(ReportContext& context, const AnalysisOutcome& outcome,
                            const MapOptions& options = {});

}  // namespace korvan
