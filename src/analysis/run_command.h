// The pieces of RUN: the demands the analysis works with, the PRV data held as grades
// and Q-squared coefficients while it runs, and the copy of everything the analysis
// alters, taken before it starts and put back when it ends.
#pragma once

#include "analysis/analysis_state.h"

#include <cstdint>

#include "model/network.h"

namespace korvan {

// RUN: checks that there is a source, writes the heading, confirms the solution
// parameters, analyses the network and reports the outcome through analysis_status.
void run_command(RunContext& context);

// Marks a source's node while the demands are summed.
constexpr float SOURCE_DEMAND_MARKER = 1.0e-10f;

// Fills node_net_demand: fixed-demand nodes get their demands scaled by the class
// multipliers and PERC (inflows unscaled), sources share the total by their supply
// fractions (reset to equal shares when the fractions do not add up to one).
// Returns the total demand of the fixed-demand nodes.
float set_net_demands(RunContext& session);

// Converts every PRV setting to a grade at the valve's downstream node and its loss
// coefficient to the coefficient of Q squared in head units.
void convert_prv_data(RunContext& session);

// The parts of the network description that the analysis changes while it works:
// pipe ends (removed pipes), the pipe count, the per-node pipe counts, the supply
// fractions (sources made fixed-demand nodes) and the PRV settings and coefficients.
class ProtectiveCopy {
 public:
  void take(const Model& model);
  // Puts everything back; the PRV flags of the pipes and the valves' active state are
  // left as the analysis ended them.
  void restore(Model& model) const;

 private:
  int16_t pipe_count_ = 0;
  Table<Pipe, PIPE_CAPACITY> pipes_;
  Table<int16_t, NODE_CAPACITY> node_pipe_count_;
  Table<float, NODE_CAPACITY> node_supply_fraction_;
  Table<float, VALVE_CAPACITY> prv_setting_;
  Table<float, VALVE_CAPACITY> prv_loss_coef_;
};

}  // namespace korvan
