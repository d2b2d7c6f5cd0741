// State of the listings kept between commands: the alphabetical order of the nodes,
// valid while the model's node_order_valid flag is set.
#pragma once

#include <cstdint>
#include <string>

#include "model/network.h"

namespace korvan {

struct ReportState {
  // sorted_keys[p]: the sort key at position p, ascending over 1..node_slots.
  Table<std::string, NODE_CAPACITY> sorted_keys;
  // sorted_nodes[p]: the node slot whose key stands at position p.
  Table<int16_t, NODE_CAPACITY> sorted_nodes;
};

}  // namespace korvan
