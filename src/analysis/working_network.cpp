// The working network taken from the description.
#include "analysis/working_network.h"

namespace korvan {

// Copies slots up to the model's capacities, not up to pipe_count, overwriting what an earlier
// analysis changed there; the working tables must be at least that large.
void load_working_network(const Model& m, WorkingNetwork& w) {
  w.pipe_count = m.pipe_count;
  for (int p = 1; p <= m.capacity.pipes; ++p) {
    w.pipes[p] = PipeEnds{m.pipes[p].pipe_from_node, m.pipes[p].pipe_to_node};
    w.has_prv[p] = m.pipes[p].pipe_has_prv;
  }
  for (int n = 1; n <= m.capacity.nodes; ++n) w.supply_fraction[n] = m.nodes[n].node_supply_fraction;
  w.supply_shares_reset = false;
  for (int i = 1; i <= m.capacity.valves; ++i) {
    const Prv& v = m.prvs[i];
    // Setting and coefficient arrive unconverted, so each load needs its own conversion
    // afterwards.
    w.prvs[i] = WorkingPrv{v.prv_setting, v.prv_loss_coef, v.prv_reservoir_node, v.prv_active};
  }
}

}  // namespace korvan
