// Analysis passes and the check-valve sweep between them.
#include "analysis/passes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/iteration.h"
#include "analysis/lines.h"
#include "analysis/ordering.h"
#include "analysis/topology.h"
#include "base/layout.h"
#include "base/program_exit.h"
#include "analysis/analysis_state.h"
#include "model/elements.h"
#include "model/laws.h"

namespace korvan {

namespace {

using layout::A;
using layout::F;
using layout::I;
using layout::I_wide;

constexpr const char* PSEUDO_LOOP_PIPE = " PIPE IS IN A PSEUDO-LOOP - GET FLOW IN PIPE TO BE ZERO";
constexpr const char* NOT_IN_PSEUDO_LOOP =
    " **ERROR*, PIPE IS NOT IN ANY PSEUDO-LOOPS, LOOK FOR PROGRAM ERROR ";
constexpr const char* DEMAND_SUM_1 =
    " THE SUM OF DEMANDS FROM NODES WHICH ARE NOT PRESSURE NODES AND ";
constexpr const char* DEMAND_SUM_2 = "  WHICH DO NOT HAVE RESERVOIRS IS ";

std::string removal_line(int pipe) {
  return " PIPE NO." + I_wide(pipe, 5) + " CONTAINING A CHECKVALVE IS BEING REMOVED";
}
std::string refusal_line(int pipe) {
  return " REMOVING OF PIPE #" + I_wide(pipe, 5) + " NOT DONE- DUE TO ADVERSE CIRCUMSTANCES";
}

int sign_of(int entry) { return entry < 0 ? -1 : 1; }

// Ends of a pipe, taken from the removal list when the pipe is out of the network.
int pipe_end(const AnalysisContext& s, int pipe, bool to_end) {
  const PipeEnds& p = s.net.pipes[pipe];
  if (p.from_node != 0) return to_end ? p.to_node : p.from_node;
  const AnalysisState& a = s.analysis;
  for (int k = 1; k <= a.removal_count; ++k) {
    const RemovedPipe& r = a.removals[k];
    if (a.test_pipes[r.test_index] == pipe) return to_end ? r.to_node : r.from_node;
  }
  return 0;
}

// Moves the circulation c around loop L: every pipe's flow is lowered by c in the
// direction of its entry. False (with its message) when a pipe of L is out of the
// network.
bool move_flow_around(AnalysisContext& s, int loop, float c, bool check_ends) {
  AnalysisState& a = s.analysis;
  for (int32_t e = a.loop_start[loop]; e < a.loop_start[loop + 1]; ++e) {
    const int entry = a.loop_pipes[e];
    const int q = std::abs(entry);
    if (check_ends) {
      const PipeEnds& pipe = s.net.pipes[q];
      if (pipe.from_node == 0 || pipe.to_node == 0) {
        s.out.line(" TRYING TO PUT WATER THROUGH PIPE #" + I_wide(q, 5) + "  WHICH IS NOT AVAILABLE");
        a.fail(RunReason::PIPE_NOT_AVAILABLE, q);
        return false;
      }
    }
    a.pipe_flow[q] -= static_cast<float>(sign_of(entry)) * c;
  }
  return true;
}

// Takes pipe p of test entry i out of the network through real loop L (p runs in L
// with sign sgn).
bool take_out_through_loop(AnalysisContext& s, int i, int p, int loop, int sgn) {
  WorkingNetwork& net = s.net;
  AnalysisState& a = s.analysis;
  const float c = static_cast<float>(sgn) * a.pipe_flow[p];
  if (!move_flow_around(s, loop, c, true)) return false;
  --net.pipe_count;
  RemovedPipe& removed = a.removals[++a.removal_count];
  removed.test_index = static_cast<int32_t>(i);
  removed.from_node = net.pipes[p].from_node;
  removed.to_node = net.pipes[p].to_node;
  net.pipes[p] = PipeEnds{};
  a.pipe_flow[p] = 0.0f;
  for (int32_t k = a.pipe_row_start[p]; k < a.pipe_row_start[p + 1]; ++k)
    a.loop_missing[a.equation_order[std::abs(a.pipe_rows[k])]] = true;
  return true;
}

// Makes source x a fixed-demand node with the supply it has once the reverse flow c of
// its pseudo-loop L is taken off.
void fix_source(AnalysisContext& s, int x, int loop, float c, int p) {
  const Model& m = s.model;
  WorkingNetwork& net = s.net;
  AnalysisState& a = s.analysis;
  const int reference = a.reference_node;
  a.node_net_demand[x] -= c;
  a.node_net_demand[reference] += c;
  a.source_cut_by[x] = static_cast<int32_t>(p);
  a.source_handed_fraction[x] = net.supply_fraction[x];
  net.supply_fraction[reference] += net.supply_fraction[x];
  net.supply_fraction[x] = 0.0f;
  s.out.line(" MAKING RESEVOIR AT NODE #" + A(m.nodes[x].node_name, 8) + " A FIXED DEMAND NODE");
  s.out.line("  OF DEMAND " + F(a.node_net_demand[x], 12, 5));
  s.out.line(" ");
  a.source_fixed[x] = true;
  float total = 0.0f;
  for (int n = 1; n <= m.node_slots; ++n)
    if (reservoir_entry_at(m, n) == 0 || a.source_fixed[n]) total += a.node_net_demand[n];
  s.out.line(DEMAND_SUM_1);
  s.out.line(DEMAND_SUM_2 + F(total, 12, 2));
  --a.pseudo_loop_count;
  move_flow_around(s, loop, c, false);
  a.pipe_flow[p] = 0.0f;
}

enum class PseudoOutcome { NEXT_PIPE, END_SWEEP };

// A reverse-flow pipe on no real loop but on a pseudo-loop: the pseudo-loop's source
// takes no more water through it.
PseudoOutcome handle_pseudo_loop_pipe(AnalysisContext& s, int p) {
  AnalysisState& a = s.analysis;
  s.out.line(removal_line(p));
  s.out.line(PSEUDO_LOOP_PIPE);
  int loop = 0;
  int sgn = 0;
  for (int L = a.loop_count + 1; L <= a.equation_count && loop == 0; ++L) {
    for (int32_t e = a.loop_start[L]; e < a.loop_start[L + 1]; ++e) {
      if (std::abs(a.loop_pipes[e]) == p) {
        loop = L;
        sgn = sign_of(a.loop_pipes[e]);
        break;
      }
    }
  }
  if (loop == 0) {
    s.out.line(NOT_IN_PSEUDO_LOOP);
    a.outcome.reason = RunReason::INTERNAL_STOP;
    a.outcome.end = RunEnd::STOPPED;
    throw ProgramExit{EXIT_PASS_FAILURE, "INTERNAL CONSISTENCY STOP OF THE ANALYSIS PASSES"};
  }
  const int first = a.loop_pipes[a.loop_start[loop]];
  const int x = pipe_end(s, std::abs(first), first > 0);
  if (x < 1 || x > s.model.capacity.nodes) {
    s.out.line(NOT_IN_PSEUDO_LOOP);
    a.outcome.reason = RunReason::INTERNAL_STOP;
    a.outcome.end = RunEnd::STOPPED;
    throw ProgramExit{EXIT_PASS_FAILURE, "INTERNAL CONSISTENCY STOP OF THE ANALYSIS PASSES"};
  }
  if (a.source_fixed[x]) return PseudoOutcome::END_SWEEP;
  s.out.line(" PIPE IS IN LOOP # " + I_wide(loop, 5) + " - A PSEUDO-LOOP ");
  if (a.loop_missing[loop]) {
    s.out.line(refusal_line(p));
    s.out.line(" ");
    return PseudoOutcome::NEXT_PIPE;
  }
  fix_source(s, x, loop, static_cast<float>(sgn) * a.pipe_flow[p], p);
  return PseudoOutcome::NEXT_PIPE;
}

// Puts every removed pipe back as a closed pipe: no flow, no head loss and no velocity,
// whatever an earlier pass or analysis left in its results, and a PRV on it closed
// rather than holding its setting.
void restore_removed_pipes(AnalysisContext& s) {
  WorkingNetwork& net = s.net;
  AnalysisState& a = s.analysis;
  for (int k = 1; k <= a.removal_count; ++k) {
    const RemovedPipe& r = a.removals[k];
    const int p = a.test_pipes[r.test_index];
    net.pipes[p] = PipeEnds{r.from_node, r.to_node};
    a.pipe_flow[p] = 0.0f;
    a.pipe_headloss[p] = 0.0f;
    a.pipe_velocity[p] = 0.0f;
    for (int i = 1; i <= s.model.prv_count; ++i)
      if (s.model.prvs[i].prv_pipe == p) net.prvs[i].active = false;
    ++net.pipe_count;
  }
  a.removal_count = 0;
}

std::string put_back_line(int pipe) {
  return " PIPE NO." + I_wide(pipe, 5) + " CONTAINING A CHECKVALVE IS BEING PUT BACK";
}

// Head loss of pipe p at forward flow q by the laws the iteration uses: friction, a
// PRV's minor loss, less a booster station's gain.
float forward_loss(const AnalysisContext& s, int p, float q) {
  const Model& m = s.model;
  float loss = friction_loss(m, m.pipes[p].pipe_resistance, q).head;
  for (int b = 1; b <= m.booster_count; ++b) {
    if (m.boosters[b].booster_pipe != p) continue;
    loss -= booster_pump_head(m, m.boosters[b], q, BoosterSlope::CURVE).gain;
    break;
  }
  for (int i = 1; i <= m.prv_count; ++i) {
    if (m.prvs[i].prv_pipe != p) continue;
    loss += prv_minor_loss(s.net.prvs[i].loss_coef, q).head;
    break;
  }
  return loss;
}

// Whether the grades at the ends of the closed valve on pipe p (from `from` to `to`)
// push more than EPSI forward through it; for a PRV, whose setting is held as a grade,
// the grade it would let through. A head within a few float spacings of the grades is
// no push: it is only the rounding of grades that balance.
bool drives_forward(const AnalysisContext& s, int p, int from, int to) {
  constexpr float GRADE_SPACINGS = 16.0f;
  const AnalysisState& a = s.analysis;
  if (from < 1 || to < 1) return false;
  float upstream = a.node_hgl[from];
  const float downstream = a.node_hgl[to];
  for (int i = 1; i <= s.model.prv_count; ++i)
    if (s.model.prvs[i].prv_pipe == p) upstream = std::min(upstream, s.net.prvs[i].setting);
  const float larger = std::max(std::fabs(upstream), std::fabs(downstream));
  const float spacing = std::nextafter(larger, HUGE_VALF) - larger;
  return upstream - downstream > forward_loss(s, p, s.model.epsi) + GRADE_SPACINGS * spacing;
}

// Whether the closed valve that cut off source x would open on the final grades.
bool cut_off_source_opens(const AnalysisContext& s, int x) {
  const int p = s.analysis.source_cut_by[x];
  if (!s.analysis.source_fixed[x] || p < 1 || p > s.model.capacity.pipes || !s.net.in_network(p))
    return false;
  return drives_forward(s, p, s.net.pipes[p].from_node, s.net.pipes[p].to_node);
}

// Whether some closed valve would open on the final grades.
bool some_valve_opens(const AnalysisContext& s) {
  const AnalysisState& a = s.analysis;
  for (int k = 1; k <= a.removal_count; ++k) {
    const RemovedPipe& r = a.removals[k];
    if (drives_forward(s, a.test_pipes[r.test_index], r.from_node, r.to_node)) return true;
  }
  for (int r = 2; r <= s.model.reservoir_count; ++r)
    if (cut_off_source_opens(s, s.model.reservoirs[r].reservoir_node)) return true;
  return false;
}

// Puts back every closed valve that the final grades open: a removed pipe returns to the
// network with zero flow, and a source cut off by its valve becomes a source again, its
// supply the one it has now. Returns how many were put back.
int put_back_opening_valves(AnalysisContext& s) {
  const Model& m = s.model;
  WorkingNetwork& net = s.net;
  AnalysisState& a = s.analysis;
  int put_back = 0;
  int kept = 0;
  for (int k = 1; k <= a.removal_count; ++k) {
    const RemovedPipe r = a.removals[k];
    const int p = a.test_pipes[r.test_index];
    if (!drives_forward(s, p, r.from_node, r.to_node)) {
      a.removals[++kept] = r;
      continue;
    }
    s.out.line(put_back_line(p));
    net.pipes[p] = PipeEnds{r.from_node, r.to_node};
    ++net.pipe_count;
    a.pipe_flow[p] = 0.0f;
    a.pipe_headloss[p] = 0.0f;
    ++put_back;
  }
  a.removal_count = static_cast<int32_t>(kept);
  for (int r = 2; r <= m.reservoir_count; ++r) {
    const int x = m.reservoirs[r].reservoir_node;
    if (!cut_off_source_opens(s, x)) continue;
    s.out.line(put_back_line(a.source_cut_by[x]));
    s.out.line(" MAKING RESERVOIR AT NODE #" + A(m.nodes[x].node_name, 8) + " A SOURCE AGAIN");
    a.source_fixed[x] = false;
    a.source_cut_by[x] = 0;
    ++a.pseudo_loop_count;
    net.supply_fraction[a.reference_node] -= a.source_handed_fraction[x];
    net.supply_fraction[x] = a.source_handed_fraction[x];
    ++put_back;
  }
  return put_back;
}

// One pass of the analysis steps. False when a step failed.
bool run_pass(AnalysisContext& s, bool first_pass) {
  const auto ok = [&s](bool step_ok) {
    return step_ok && s.analysis.analysis_status != ANALYSIS_FAILED;
  };
  build_adjacency(s);
  if (first_pass && !ok(build_tree_flows(s))) return false;
  if (!ok(find_circuits(s))) return false;
  if (!ok(build_lines(s))) return false;
  if (s.analysis.equation_count > 0 && !ok(order_equations(s))) return false;
  return ok(iterate_flows(s));
}

}  // namespace

bool remove_reverse_flow_pipes(AnalysisContext& s) {
  AnalysisState& a = s.analysis;
  for (int L = 1; L <= s.model.capacity.equations(); ++L) a.loop_missing[L] = false;
  for (int i = 1; i <= a.test_pipe_count; ++i) {
    const int p = a.test_pipes[i];
    if (p < 1 || p > s.model.capacity.pipes || a.pipe_flow[p] >= 0.0f) continue;
    bool taken_out = false;
    bool refused = false;
    bool on_real_loop = false;
    // Without equations in this pass the pipe index is not built: the pipe is on no loop.
    if (a.equation_count > 0) {
      for (int32_t k = a.pipe_row_start[p]; k < a.pipe_row_start[p + 1]; ++k) {
        const int entry = a.pipe_rows[k];
        const int loop = a.equation_order[std::abs(entry)];
        if (loop > a.loop_count) continue;
        if (!on_real_loop) s.out.line(removal_line(p));
        on_real_loop = true;
        if (a.loop_missing[loop]) {
          refused = true;
          continue;
        }
        if (!take_out_through_loop(s, i, p, loop, sign_of(entry))) return false;
        taken_out = true;
        break;
      }
    }
    if (taken_out) continue;
    if (refused) {
      s.out.line(refusal_line(p));
      s.out.line(" ");
      continue;
    }
    if (a.equation_count == 0 || !a.pipe_in_pseudo_loop[p]) {
      s.out.line(" TRYING TO REMOVE PIPE" + I_wide(p, 5) +
                 " WHICH IS NOT IN A LOOP - RESULT IS A FRAGMENTED NETWORK");
      a.fail(RunReason::VALVE_SPLITS_NETWORK, p);
      return false;
    }
    if (handle_pseudo_loop_pipe(s, p) == PseudoOutcome::END_SWEEP) break;
  }
  return true;
}

void analyse_network(AnalysisContext& s) {
  const Model& m = s.model;
  AnalysisState& a = s.analysis;
  a.removal_count = 0;
  a.balance_recorded = false;
  a.source_cut_by.fill(0);
  a.pseudo_loop_count = static_cast<int32_t>(m.reservoir_count - 1);
  // Every pass after the first follows a sweep that took a pipe out or made a source a
  // fixed-demand node, so the passes of a round cannot outnumber the valves and sources.
  const int pass_limit = m.check_count + m.prv_count + m.reservoir_count + 1;
  // A round of passes follows the valves put back after the one before; a valve may
  // close and open again, but not without end.
  const int round_limit = 2 * a.test_pipe_count;
  bool first_pass = true;
  for (int round = 0;; ++round) {
    for (int pass = 1;; ++pass) {
      if (pass > pass_limit) {
        s.out.line(" CHECK VALVE ACTION NOT RESOLVED AFTER" + I_wide(pass_limit, 5) + " PASSES");
        a.fail(RunReason::VALVE_PASSES_EXHAUSTED, pass_limit);
        break;
      }
      const bool ran = run_pass(s, first_pass);
      first_pass = false;
      if (!ran) break;
      if (!a.check_action || a.analysis_status == ANALYSIS_FAILED) break;
      if (!remove_reverse_flow_pipes(s)) break;
    }
    // Only a converged answer is tested against its closed valves.
    if (a.analysis_status != ANALYSIS_NONE) break;
    if (round == round_limit) {
      if (some_valve_opens(s)) {
        s.out.line(" WARNING - CHECK VALVES NOT SETTLED AFTER" + I_wide(round_limit, 5) +
                   " REOPENINGS; CONVERGENCE NOT ACCEPTED");
        a.not_converged(RunReason::VALVES_NOT_SETTLED);
      }
      break;
    }
    if (put_back_opening_valves(s) == 0) break;
  }
  restore_removed_pipes(s);
}

}  // namespace korvan
