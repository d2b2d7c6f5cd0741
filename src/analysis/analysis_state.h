// The values the analysis steps hand to one another and the results RUN leaves for
// LIST and BATCH: status, demands, reference source, tested pipes, flows, head losses,
// velocities, gradients, grades and pressures.
#pragma once

#include <array>
#include <cstdint>

#include "model/network.h"

namespace korvan {

// analysis_status values.
enum AnalysisStatus : int16_t {
  ANALYSIS_NONE = 0,       // no analysis since READ, or one in progress
  ANALYSIS_FAILED = 1,     // failed for a reason already reported
  ANALYSIS_CONVERGED = 2,
  ANALYSIS_NOT_CONVERGED = 3
};

struct AnalysisState {
  int16_t analysis_status = ANALYSIS_NONE;
  Table<float, NODE_CAPACITY> node_net_demand;
  int16_t reference_node = 0;
  bool prv_present = false;
  int16_t test_pipe_count = 0;
  Table<int16_t, 2 * VALVE_CAPACITY> test_pipes;
  int16_t pseudo_loop_count = 0;
  Table<int16_t, NODE_CAPACITY> source_fixed;
  bool check_action = false;

  // Results.
  Table<float, PIPE_CAPACITY> pipe_flow;
  Table<float, PIPE_CAPACITY> pipe_headloss;
  Table<float, PIPE_CAPACITY> pipe_velocity;
  Table<float, PIPE_CAPACITY> pipe_gradient;
  Table<float, NODE_CAPACITY> node_hgl;
  Table<float, NODE_CAPACITY> node_pressure;
};

}  // namespace korvan
