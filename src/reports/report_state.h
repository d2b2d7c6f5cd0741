// State of the listings kept between commands: the alphabetical order of the nodes,
// and the revision of the node names it was built for.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/analysis_state.h"
#include "io/terminal.h"
#include "model/map.h"
#include "model/network.h"

namespace korvan {

struct ReportState {
  explicit ReportState(const Capacities& cap = Capacities{}) : sorted_keys(cap.nodes), sorted_nodes(cap.nodes) {}
  // The order matches the nodes while the model's name_revision equals this revision.
  bool node_order_valid = false;
  uint32_t sorted_revision = 0;
  // sorted_keys[p]: the sort key at position p, ascending over 1..node_slots.
  Table<std::string> sorted_keys;
  // sorted_nodes[p]: the node slot whose key stands at position p.
  Table<int32_t> sorted_nodes;
};

// What LIST and the listings work on: the terminal, the network and the results they
// show, the map for windows pointed on it, and the alphabetical order they keep. The
// network is not const only because finding a name may move it nearer its home slot
// in the name table; LIST changes nothing else of it.
struct ReportContext : TerminalAccess {
  ReportContext(Terminal& terminal, Model& model, const AnalysisState& analysis,
                const MapState& map, ReportState& reports)
      : TerminalAccess(terminal), model(model), analysis(analysis), map(map), reports(reports) {}
  Model& model;
  const AnalysisState& analysis;
  const MapState& map;
  ReportState& reports;
};

}  // namespace korvan
