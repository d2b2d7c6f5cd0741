// The emptying of the network model that precedes reading a system description file.
#pragma once

#include "model/network.h"

namespace korvan {

// Returns the model to the empty state: no nodes, pipes, sources, boosters, valves or
// stored curves, an empty name table, all counts 0, default multipliers, PERC and axes,
// and no fatal input errors. The title, formula and unit codes are left for the reader;
// the results of an earlier analysis and the map are the caller's to clear.
void empty_network(Model& model);

}  // namespace korvan
