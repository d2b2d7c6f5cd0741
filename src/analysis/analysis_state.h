// The values the analysis steps hand to one another and the results RUN leaves for
// LIST and BATCH: status, the working network, demands, reference source, tested pipes,
// the tables of the loop and pseudo-loop equations, flows, head losses, velocities,
// gradients, grades and pressures. Every table is made once, with the state, at the
// size the capacities give it.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/run_outcome.h"
#include "analysis/run_work_area.h"
#include "analysis/working_network.h"
#include "dialogue/dialogue_context.h"
#include "io/terminal.h"
#include "model/network.h"

namespace korvan {

// analysis_status values.
enum AnalysisStatus : int32_t {
  ANALYSIS_NONE = 0,       // no analysis since READ, or one in progress
  ANALYSIS_FAILED = 1,     // failed for a reason already reported
  ANALYSIS_CONVERGED = 2,
  ANALYSIS_NOT_CONVERGED = 3
};

// How RUN solves the loop and pseudo-loop equations. BAND numbers them for a narrow
// band and solves them in it, within the matrix capacity; SPARSE orders them for a
// sparse factor and solves them by the sparse factorization, however many there are.
// AUTOMATIC takes the band within its reach and the sparse factorization beyond it.
enum class EquationMethod : int8_t { AUTOMATIC, BAND, SPARSE };

// A tested pipe taken out of the network during the passes, with its saved ends.
struct RemovedPipe {
  int32_t test_index = 0;                     // entry of test_pipes
  int32_t from_node = 0;
  int32_t to_node = 0;
};

struct AnalysisState {
  explicit AnalysisState(const Capacities& capacities = Capacities{}) : cap(capacities) {}
  // The capacities every table here was made for.
  Capacities cap;
  int32_t analysis_status = ANALYSIS_NONE;
  // An analysis has been completed (converged or not): results exist to list.
  bool has_results() const { return analysis_status >= ANALYSIS_CONVERGED; }
  // How the last RUN ended; the steps note their reason through fail and not_converged.
  RunOutcome outcome;
  void fail(RunReason reason, int32_t detail = 0) {
    analysis_status = ANALYSIS_FAILED;
    outcome.reason = reason;
    outcome.detail = detail;
  }
  void not_converged(RunReason reason, int32_t detail = 0) {
    analysis_status = ANALYSIS_NOT_CONVERGED;
    outcome.reason = reason;
    outcome.detail = detail;
  }
  // No analysis since the file was read.
  void forget_run() {
    analysis_status = ANALYSIS_NONE;
    outcome = RunOutcome{};
  }
  // The network of the RUN: pipe ends, counts, supply shares and PRVs as the analysis
  // changes them.
  WorkingNetwork network{cap};
  Table<float> node_net_demand{cap.nodes};
  int32_t reference_node = 0;
  bool prv_present = false;
  int32_t test_pipe_count = 0;
  Table<int32_t> test_pipes{cap.test_pipes()};
  // Sources other than the reference still treated as sources in this RUN.
  int32_t pseudo_loop_count = 0;
  Table<bool> source_fixed{cap.nodes};
  // For a source made a fixed-demand node: the tested pipe whose reverse flow cut it off,
  // and the supply fraction it handed to the reference source.
  Table<int32_t> source_cut_by{cap.nodes};
  Table<float> source_handed_fraction{cap.nodes};
  bool check_action = false;
  // The iteration runs as written unless this is set; RUN sets it only to repeat an
  // analysis that did not converge. Then corrections far beyond every flow are
  // shortened, and none carries a pump onto the part of its fitted curve beyond the
  // last entered point where the head rises with the flow.
  bool damped_corrections = false;
  // Set only to repeat once more an analysis with PRVs that did not converge with damped
  // corrections: an active PRV's pipe then enters the equations with the slope of its
  // held loss, which does not change with the pipe's own flow, rather than with the
  // slope of its friction and minor loss. Valves in series or feeding one loop then no
  // longer slow every Newton step down to a small share of the change it needs.
  bool exact_prv_slopes = false;
  // Each node's inflow less outflow and demand once the first pass has set the initial
  // flows. Every later change of flows in the RUN moves water around loops and paths,
  // which leaves these as they are, so a converged result must still match them to
  // within EPSI, or the resolution of its flows where that is coarser. Taken by
  // build_tree_flows; analyse_network clears the mark.
  bool balance_recorded = false;
  Table<double> start_balance{cap.nodes};

  // Adjacency, rebuilt at the start of every pass: the pipes of node n are
  // adjacency_list[node_first_pipe[n] .. node_first_pipe[n + 1] - 1], increasing.
  Table<int32_t> node_first_pipe{cap.nodes + 1};
  Table<int32_t> adjacency_list{2 * cap.pipes};
  // Tree pipes at each node while the spanning tree grows; cleared at each pass.
  Table<int32_t> tree_degree{cap.nodes};

  // Loops, then pseudo-loops (loop_count + k): loop L holds the signed pipes
  // loop_pipes[loop_start[L] .. loop_start[L + 1] - 1]; +p runs from-node to to-node.
  int32_t loop_count = 0;
  Table<int32_t> loop_start{cap.equations() + 1};
  Table<int32_t> loop_pipes{cap.loop_entries()};
  int32_t loop_entry_count = 0;               // entries of loop_pipes in use
  int32_t starter_count = 0;
  Table<int32_t> starter_loops{cap.equations()};

  // Origins of the path searches and each PRV's index among them.
  int32_t source_node_count = 0;
  Table<int32_t> source_nodes{cap.source_nodes()};
  Table<int32_t> prv_source{cap.valves};
  // loop_count + pseudo_loop_count.
  int32_t equation_count = 0;
  // The pipe lies on at least one pseudo-loop.
  Table<bool> pipe_in_pseudo_loop{cap.pipes};
  // PRV lines: line k holds line_pipes[line_start[k] .. line_start[k + 1] - 1], from the
  // valve's from-node back to its source; prv_line gives each PRV its line.
  int32_t line_count = 0;
  Table<int32_t> line_pipes{cap.line_entries()};
  Table<int32_t> line_start{cap.valves + 1};
  Table<int32_t> prv_line{cap.valves};
  // Loops and pseudo-loops through each pipe.
  Table<int32_t> loops_per_pipe{cap.pipes};
  // The equations through pipe p: pipe_rows[pipe_row_start[p] .. pipe_row_start[p+1]-1],
  // signed like the pipe's entry; loop numbers until the ordering turns them into rows.
  Table<int32_t> pipe_row_start{cap.pipes + 1};
  Table<int32_t> pipe_rows{cap.loop_entries()};
  // The equations sharing a pipe with equation L:
  // loop_neighbours[neighbour_start[L] .. neighbour_start[L + 1] - 1], when
  // neighbours_listed (lists too long for the table are not kept).
  bool neighbours_listed = false;
  Table<int32_t> neighbour_start{cap.equations() + 1};
  Table<int32_t> loop_neighbours{cap.neighbours()};

  // The method RUN is to use, and the one this pass takes: with sparse_equations the
  // rows are the equations in their own order and there is no band.
  EquationMethod equation_method = EquationMethod::AUTOMATIC;
  bool sparse_equations = false;
  // Ordering: the row of each loop, the loop at each row, entries stored per row.
  Table<int32_t> equation_row{cap.equations()};
  Table<int32_t> equation_order{cap.equations()};
  int32_t bandwidth = 0;
  // Upper band, row by row: row i, column j (i <= j < i + bandwidth) at
  // (i - 1) * bandwidth + (j - i) + 1.
  // On the heap, as the other long work tables: zero when made, at no cost.
  Table<float> band_matrix{cap.matrix()};
  Table<float> loop_rhs{cap.equations()};
  // Row of pseudo-loop k.
  Table<int32_t> pseudo_row{cap.reservoirs};

  // Check-valve passes: pipes taken out, and the loops that lost a pipe in this sweep.
  int32_t removal_count = 0;
  Table<RemovedPipe> removals{cap.test_pipes()};
  Table<bool> loop_missing{cap.equations()};

  // Results.
  Table<float> pipe_flow{cap.pipes};
  Table<float> pipe_headloss{cap.pipes};
  Table<float> pipe_velocity{cap.pipes};
  Table<float> pipe_gradient{cap.pipes};
  Table<float> node_hgl{cap.nodes};
  Table<float> node_pressure{cap.nodes};

  // The work tables of the steps, which no step hands to another.
  RunWorkArea work{cap};
};

// What RUN works on: the terminal, the network description (whose settings its
// dialogues change, and which it changes where it records what the run decided), and
// the analysis state and results.
struct RunContext : DialogueContext {
  RunContext(Terminal& terminal, Model& model, AnalysisState& analysis)
      : DialogueContext(terminal, model), analysis(analysis) {}
  AnalysisState& analysis;
};

// What the analysis steps work on: the terminal, the description read-only, and the
// analysis state with its working network.
struct AnalysisContext : TerminalAccess {
  AnalysisContext(Terminal& terminal, const Model& model, AnalysisState& analysis)
      : TerminalAccess(terminal), model(model), analysis(analysis), net(analysis.network) {}
  const Model& model;
  AnalysisState& analysis;
  WorkingNetwork& net;
};

}  // namespace korvan
