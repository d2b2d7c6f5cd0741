// Generated networks of thousands to hundreds of thousands of nodes, written as system
// description files, for the growth of a whole batch job's cost with the network's size.
#pragma once

#include <string>

namespace korvan::bench {

// A square grid of about `nodes` nodes, every neighbour joined (as many loops as nodes,
// near enough), fed by reservoirs at its four corners. US units, Hazen-Williams.
std::string city_grid_system_file(int nodes);

// A town of about `nodes` nodes laid out as real ones are: looped trunk mains on a coarse
// grid, and from each of their junctions a branched tree of streets ending in dead ends,
// a few of its streets joined to the next tree; some 3 % of the pipes close a loop. Fed
// by a reservoir in each district of some 8 x 8 trunk junctions (2,600 nodes), with every
// pipe sized for the demand it serves, so that pressures stay between some 55 and 90 psi
// at every size. US units, Hazen-Williams.
std::string town_system_file(int nodes);

}  // namespace korvan::bench
