// System description files generated for the benchmarks: the ladder network of the batch
// job case, and square grids of a chosen size for the growth of RUN's cost.
#pragma once

#include <string>

namespace korvan::bench {

// A ladder of two mains of 140 nodes joined by 101 rungs, fed from a reservoir at each
// end (the first through a check valve on its main), with three low zones behind PRVs,
// a high zone behind a booster and two more check valves on rungs: 300 nodes, 399 pipes,
// 101 loops (one of them between the two reservoirs). US units, Hazen-Williams.
std::string ladder_system_file();

// A grid of rows x columns nodes, every neighbour joined, fed by a reservoir at one
// corner: rows*(columns-1) + (rows-1)*columns pipes.
std::string grid_system_file(int rows, int columns);

}  // namespace korvan::bench
