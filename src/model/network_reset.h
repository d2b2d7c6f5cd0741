// The emptying of the network model that precedes reading a system description file.
#pragma once

#include "analysis/analysis_state.h"
#include "model/network.h"

namespace korvan {

// Returns the model to the empty state: no nodes, pipes, sources, boosters, valves or
// stored curves, an empty name table, all counts 0, default multipliers, PERC and axes,
// and the run flags of a freshly read job (no analysis, map not scaled, no digitizer).
// Node pressures of the analysis are cleared too. The title, formula, unit codes and
// the map calibration are left for the reader and SCALE.
void empty_network(Model& model, AnalysisState& analysis);

}  // namespace korvan
