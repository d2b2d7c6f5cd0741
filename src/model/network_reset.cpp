// Emptying the network model.
#include "model/network_reset.h"

#include "model/node_names.h"

namespace korvan {

void empty_network(Model& model) {
  for (Node& node : model.nodes) clear_node(node);
  model.pipes.fill(Pipe{});
  // Filling the table with empty slots, rather than deleting name by name, leaves no deleted
  // marks, which would lengthen searches and make NameIndex::build return false.
  clear_name_table(model);

  model.node_count = 0;
  model.node_slots = 0;
  model.pipe_count = 0;
  model.pipe_slots = 0;
  model.reservoir_count = 0;
  model.booster_count = 0;
  model.prv_count = 0;
  model.check_count = 0;
  model.reservoirs.fill(Reservoir{});
  model.boosters.fill(BoosterStation{});
  model.prvs.fill(Prv{});
  model.check_pipe.fill(0);

  for (auto& row : model.demand_multiplier) row.fill(1.0f);
  model.perc = 1.0f;
  model.map_axes = {1, 1};
  // Every curve slot of both kinds: not in use.
  for (auto& kind : model.curves) kind.fill(PumpCurve{});

  // clear_name_table does not count this change itself. The revision goes up instead of back to 0,
  // so a number noted before the emptying does not come round again.
  ++model.name_revision;
  model.input_has_fatal_errors = false;
}

}  // namespace korvan
