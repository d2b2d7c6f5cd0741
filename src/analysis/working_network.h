// The network as one RUN analyses it: what the analysis changes while it works, held
// apart from the description so that the description stays as it was entered. The pipe
// ends (a pipe taken out has none), the count of pipes in the network, the PRV marks of
// the pipes, the supply shares of the sources, and the PRVs with their associated
// sources, their settings and coefficients (converted to grades and Q-squared
// coefficients in head units by RUN) and their states. Everything else the analysis
// reads from the description itself.
#pragma once

#include <cstdint>

#include "base/table.h"
#include "model/network.h"

namespace korvan {

// Both ends 0: the pipe is not in the network.
struct PipeEnds {
  int32_t from_node = 0;
  int32_t to_node = 0;
};

struct WorkingPrv {
  float setting = 0.0f;       // as entered until RUN converts it to a grade
  float loss_coef = 0.0f;     // as entered until RUN converts it to a Q-squared coefficient
  int32_t source_node = 0;    // the associated source; 0 = the reference source
  bool active = false;
};

struct WorkingNetwork {
  explicit WorkingNetwork(const Capacities& cap = Capacities{})
      : pipes(cap.pipes), has_prv(cap.pipes), supply_fraction(cap.nodes), prvs(cap.valves) {}
  int32_t pipe_count = 0;
  Table<PipeEnds> pipes;
  Table<bool> has_prv;
  Table<float> supply_fraction;
  // The supply fractions did not add up and the sources share the supply equally.
  bool supply_shares_reset = false;
  Table<WorkingPrv> prvs;

  bool in_network(int pipe) const { return pipes[pipe].from_node != 0; }
  // The end of a pipe in the network opposite `node`.
  int32_t other_end(int pipe, int32_t node) const {
    const PipeEnds& e = pipes[pipe];
    return e.from_node == node ? e.to_node : e.from_node;
  }
};

// The working network of the description as it stands.
void load_working_network(const Model& model, WorkingNetwork& network);

}  // namespace korvan
