// A pipe's length on the map, which the pipe commands offer as its length.
#pragma once

#include "model/network.h"

namespace korvan {

// The length of the pipe's line on the map: FROM node, pseudo-nodes in order, TO node.
// A pipe whose ends are not node numbers gives 0.0.
float map_length(const Model& model, const Pipe& pipe);

}  // namespace korvan
