// Which PRV, booster station and check valve sits on a pipe, which reservoir entry is at
// a node, and the highest node class in use: the lookups the commands make.
#pragma once

#include <cstdint>
#include <string>

#include "model/network.h"

namespace korvan {

// Kinds of search of find_elements_on_pipe.
enum ElementSearch : int {
  FIND_PRV = 1,
  FIND_BOOSTER = 2,
  FIND_CHECK = 3,
  FIND_PIPE_ELEMENTS = 4,   // boosters, PRVs and check valves
  FIND_RESERVOIR = 5        // key is a node slot
};

// Entry numbers found (the first matching entry of each table), 0 for none.
struct PipeElements {
  int32_t prv = 0, booster = 0, check = 0, reservoir = 0;
};

// Searches the tables that `kind` selects for `key`; any other kind searches the
// booster stations only.
PipeElements find_elements_on_pipe(const Model& model, ElementSearch kind, int key);

// The reservoir entry (source) at a node, 0 when the node has none.
int32_t reservoir_entry_at(const Model& model, int node);

// The name of node slot `node`, or eight blanks for a number that is no slot.
std::string node_name_of(const Model& model, int node);

// The highest class of a node in use, at most MAX_CLASSES; 0 without nodes.
int highest_class_in_use(const Model& model);

}  // namespace korvan
