// Newton iteration on the loop and pseudo-loop equations: head losses of pipes, booster
// pumps and PRVs with their slopes, the band matrix and the banded solve (or, for large
// networks, the sparse matrix and its factorization), the flow and supply corrections,
// the switching of PRVs and the test of check valves.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "analysis/iteration.h"
#include "analysis/results.h"
#include "analysis/band_solver.h"
#include "analysis/sparse_solver.h"
#include "base/layout.h"
#include "analysis/analysis_state.h"
#include "model/laws.h"

namespace korvan {

namespace {

constexpr int ITERATION_LIMIT = 60;
constexpr int PRV_EXTRA_ITERATIONS = 60;
constexpr float SOLVE_TOLERANCE = 1.0e-7f;
constexpr float DIVERGED = 1.0e10f;
// Corrections below this many times EPSI make the valves testable.
constexpr float TESTABLE_FACTOR = 5.0f;
// A correction is shortened when it exceeds both this many times the largest flow and
// EPSI times two to this power (a flow that large still rounds to well within EPSI).
constexpr float STEP_FLOW_FACTOR = 10.0f;
constexpr int STEP_ROUNDING_BITS = 18;
// Booster slopes are scaled like the friction terms after this many iterations.
constexpr int BOOSTER_SCALING_AFTER = 3;

const char* const SOURCE_HEADING_1 =
    " 1ST ITERATION CONDITION OF RESERVOIRS, PRESSURE NODES AND BOOSTER PUMPS";
const char* const SOURCE_HEADING_2 = "      NODE   HGL FROM       TOTAL HGL     TOTAL FLOW";
const char* const SOURCE_HEADING_3 = "      NAME  PUMP ALONE       AT NODE       AT NODE";
const char* const SLOPE_WARNING_2 =
    " LOOK AT PUMP PARAMETERS IF AN ACCEPTABLE SOLUTION IS NOT FOUND.";
const char* const CONTINUITY_LOST =
    " WARNING - ROUNDING HAS UPSET THE FLOW BALANCE; CONVERGENCE NOT ACCEPTED";

// Pads record to put the next field at `column` (column 1 is the control character).
std::string& at_column(std::string& record, std::size_t column) {
  if (record.size() < column - 1) record.resize(column - 1, ' ');
  return record;
}

std::string booster_heading() {
  std::string r;
  at_column(r, 7) += "PIPE";
  at_column(r, 15) += "HEAD GAIN THROUGH PUMP";
  at_column(r, 44) += "FLOW";
  at_column(r, 61) += "BM";
  return r;
}

std::string booster_line(int pipe, float gain, float flow, float slope) {
  std::string r;
  at_column(r, 7) += layout::I_wide(pipe, 4);
  at_column(r, 20) += layout::G(gain, 12, 5);
  at_column(r, 41) += layout::G(flow, 12, 5);
  at_column(r, 56) += layout::G(slope, 12, 5);
  return r;
}

std::string prv_switch(int pipe, const char* state, int iteration) {
  return " PRV IN PIPE" + layout::I_wide(pipe, 5) + " IS BEING TURNED " + state + " AT ITER NO." +
         layout::I_wide(iteration, 5);
}

class Iteration {
 public:
  explicit Iteration(AnalysisContext& s)
      : s_(s), m_(s.model), net_(s.net), a_(s.analysis), w_(s.analysis.work) {}

  bool run();

 private:
  // A pipe in the network as each iteration takes it (PipeStep): its booster station (0:
  // none), its PRV (0: none; PRV_NOT_FOUND: marked, but no PRV is on it), whether it has
  // a check valve, and where its terms start in the term tables. A term (EquationTerm)
  // goes into entry `target` of the right-hand side or of the band, `sign` times the
  // loss or slope of steps_[step].
  static constexpr int32_t PRV_NOT_FOUND = -1;
  using Term = EquationTerm;

  // Band entry of row i, column j (i <= j).
  float& band(int i, int j) { return a_.band_matrix[(i - 1) * a_.bandwidth + (j - i) + 1]; }
  // The matrix entry of row i, column j (i <= j): in the band, or in the sparse matrix,
  // where the diagonal and the entries between pseudo-loop rows are always held.
  float& diagonal(int i) {
    return a_.sparse_equations ? sparse_values_[sparse_.diagonal_position(i)] : band(i, i);
  }
  void prepare_steps();
  void prepare_sparse_matrix();
  bool sources();
  void friction_powers();
  void plain_losses(std::size_t from, std::size_t to);
  void raise_empty_slopes();
  bool special_losses(std::size_t i);
  bool pipes();
  bool prv_loss(const PipeStep& step, float& loss, float& slope);
  void held_to_chord(const PipeStep& step, float q, bool scaled, BoosterPumpHead& pump) const;
  void add_terms(std::size_t rhs_terms, std::size_t band_terms);
  void correct_flows();
  void pseudo_loops();
  void regularise();
  bool valve_reverse_flow();
  float step_share(float largest) const;
  float pump_share() const;
  bool continuity_kept();

  AnalysisContext& s_;
  const Model& m_;
  WorkingNetwork& net_;
  AnalysisState& a_;
  RunWorkArea& w_;

  bool valves_testable_ = false;
  bool first_round_ = true;
  bool announced_ = false;
  bool regularising_ = false;
  bool last_solve_failed_ = false;
  bool prv_changed_ = false;
  // Stations on check-valve pipes held to their chord slopes (held_to_chord): in a repeat
  // with damped corrections, and from the start on the sparse path. A station whose
  // fitted curve rises near shut-off gives its pipe a slope below nought at the small
  // flow it starts from: the factor then meets pivots that are not positive, and the
  // iteration regularises round after round, the few rounds it solves running the flows
  // away (a public city network of 43 such stations did so for all its iterations). A
  // network in a band keeps its curves' own slopes in its first analysis, as its
  // listings have always shown them.
  bool chord_slopes_ = false;
  float level_ = 0.0f;
  float factor_ = 1.0f;
  int successes_ = 0;
  int iterations_ = 0;
  // What every iteration would otherwise work out again for each pipe, taken once per
  // call: the pipes in the network with their stations and valves, the entries of
  // pipe_rows unpacked, each with its pipe, its row and its sign as a factor, and the
  // terms of the pipes in the network in the order of the pipes: one per entry into the
  // right-hand side, one per two entries of a pipe within the band into the band. The
  // network does not change while the iteration runs. All of them lie in the work area
  // (from index 0 in these views); the steps with a station or a valve, in order, are
  // w_.special_steps[1 .. special_count_].
  std::span<PipeStep> steps_;
  std::size_t special_count_ = 0;
  std::span<int32_t> entry_pipe_;
  std::span<int32_t> entry_row_;
  std::span<float> entry_sign_;
  std::span<Term> rhs_terms_;
  std::vector<Term>& band_terms_ = w_.band_terms;
  // The sparse path: the solver with the pattern of this call's equations, the matrix
  // values in its layout (band_terms_ then target them), and the value of each pair of
  // pseudo-loop rows k < l in the order (1, 2), (1, 3) .. (2, 3) ..
  SparseSolver& sparse_ = w_.sparse;
  std::vector<SparseEntry>& sparse_entries_ = w_.sparse_entries;
  std::vector<float>& sparse_values_ = w_.sparse_values;
  std::vector<int32_t>& pseudo_pair_value_ = w_.pseudo_pair_value;
  // The friction power, loss and slope of each of steps_ in this round.
  std::span<float> step_power_;
  std::span<float> step_loss_;
  std::span<float> step_slope_;
  Table<float>& slope_ = w_.source_slope;
  // Damped corrections: the flow of each booster station and the supply of each source
  // at which its pump's fitted head starts to rise beyond the last entered point
  // (0: no such flow).
  Table<float>& booster_rising_ = w_.booster_rising;
  // The chord slope of each booster station's curve, where stations are held to it.
  Table<float>& booster_chord_ = w_.booster_chord;
  Table<float>& source_rising_ = w_.source_rising;
  // The node balances the flows must keep.
  Table<double>& start_balance_ = w_.start_balance;
};

// Grades and slopes of the sources from their pump curves; false when they diverged.
bool Iteration::sources() {
  for (int32_t r = 1; r <= m_.reservoir_count; ++r) {
    const Reservoir& source = m_.reservoirs[r];
    const int32_t n = source.reservoir_node;
    if (a_.source_fixed[n]) continue;
    const SourcePumpHead pump = source_pump_head(m_, source, a_.node_net_demand[n]);
    const float grade = source.reservoir_hgl + pump.head;
    a_.node_hgl[n] = grade;
    if (first_round_)
      s_.out.line("  " + layout::A(m_.nodes[n].node_name, 8) + layout::F(pump.head, 10, 2) +
                  layout::F(grade, 16, 2) + layout::F(a_.node_net_demand[n], 14, 2));
    const float g = pump.curve_slope;
    const float x = pump.per_pump;
    if (g < 0.0f && x < 0.0f) {
      s_.out.line(" WARNING - DH/DQ NOT NEGATIVE AT NODE " + layout::A(m_.nodes[n].node_name, 8));
      s_.out.line(SLOPE_WARNING_2);
    }
    if (!(std::fabs(g) <= DIVERGED) || !(std::fabs(x) <= DIVERGED)) return false;
    slope_[r] = pump.slope;
  }
  return true;
}

// The pipes in the network in order, each with the booster station and PRV on it, and
// the entries of the equations unpacked. A pipe carries the first station and the first
// PRV entered for it.
void Iteration::prepare_steps() {
  // Only the pipes of the network are read.
  Table<int32_t>& booster_of = w_.booster_of;
  Table<int32_t>& prv_of = w_.prv_of;
  std::fill_n(booster_of.begin(), m_.pipe_slots, 0);
  std::fill_n(prv_of.begin(), m_.pipe_slots, 0);
  const auto pipe_of = [&](int32_t p) { return p >= 1 && p <= m_.capacity.pipes; };
  for (int32_t b = 1; b <= m_.booster_count; ++b) {
    const int32_t p = m_.boosters[b].booster_pipe;
    if (pipe_of(p) && booster_of[p] == 0) booster_of[p] = b;
  }
  Table<bool>& check_on = w_.check_on;
  std::fill_n(check_on.begin(), m_.pipe_slots, false);
  for (int32_t k = 1; k <= m_.check_count; ++k) {
    const int32_t p = m_.check_pipe[k];
    if (pipe_of(p)) check_on[p] = true;
  }
  for (int32_t k = 1; k <= m_.prv_count; ++k) {
    const int32_t p = m_.prvs[k].prv_pipe;
    if (pipe_of(p) && prv_of[p] == 0) prv_of[p] = k;
  }

  // Without equations the entry tables are those of an earlier pass, and not used.
  const bool equations = a_.equation_count > 0;
  const int32_t entries = equations ? a_.pipe_row_start[m_.pipe_slots + 1] - 1 : 0;
  const auto entries_of = [&](int32_t p) {
    return equations ? a_.pipe_row_start[p + 1] - a_.pipe_row_start[p] : 0;
  };
  // The tables are sized first and filled in place: at most every two entries of a pipe
  // give a band term.
  std::size_t step_count = 0;
  std::size_t rhs_count = 0;
  std::size_t band_bound = 0;
  for (int32_t p = 1; p <= m_.pipe_slots; ++p) {
    if (!net_.in_network(p)) continue;
    const std::size_t n = static_cast<std::size_t>(entries_of(p));
    ++step_count;
    rhs_count += n;
    band_bound += n * (n + 1) / 2;
  }
  const auto entry_views = static_cast<std::size_t>(entries) + 1;
  entry_pipe_ = std::span<int32_t>(w_.entry_pipe.data(), entry_views);
  entry_row_ = std::span<int32_t>(w_.entry_row.data(), entry_views);
  entry_sign_ = std::span<float>(w_.entry_sign.data(), entry_views);
  std::fill(entry_pipe_.begin(), entry_pipe_.end(), 0);
  std::fill(entry_row_.begin(), entry_row_.end(), 0);
  std::fill(entry_sign_.begin(), entry_sign_.end(), 0.0f);
  steps_ = std::span<PipeStep>(w_.steps.data(), step_count);
  special_count_ = 0;
  rhs_terms_ = std::span<Term>(w_.rhs_terms.data(), rhs_count);
  band_terms_.resize(band_bound);
  if (a_.sparse_equations) sparse_entries_.resize(band_bound);
  std::size_t index = 0;
  std::size_t rhs_term = 0;
  std::size_t band_term = 0;
  const int m = a_.bandwidth;
  for (int32_t p = 1; p <= m_.pipe_slots; ++p) {
    const int32_t first = equations ? a_.pipe_row_start[p] : 0;
    const int32_t last = first + entries_of(p);
    for (int32_t k = first; k < last; ++k) {
      const int32_t entry = a_.pipe_rows[k];
      entry_pipe_[k] = p;
      entry_row_[k] = std::abs(entry);
      entry_sign_[k] = entry > 0 ? 1.0f : -1.0f;
    }
    if (!net_.in_network(p)) continue;
    PipeStep& step = steps_[index];
    step.pipe = p;
    step.booster = booster_of[p];
    step.check = check_on[p];
    step.prv = 0;
    if (a_.prv_present && net_.has_prv[p]) step.prv = prv_of[p] != 0 ? prv_of[p] : PRV_NOT_FOUND;
    step.first_rhs_term = static_cast<int32_t>(rhs_term);
    step.first_band_term = static_cast<int32_t>(band_term);
    if (step.booster != 0 || step.prv != 0) w_.special_steps[++special_count_] = static_cast<int32_t>(index);
    // Row i and the later rows j of the pipe within the band of i, in entry order: band
    // entry (i, j) at (i - 1) * m + (j - i) + 1. The signs multiply to exactly 1 or -1,
    // so the sign of the term is their product taken once.
    const auto step_index = static_cast<int32_t>(index);
    for (int32_t k = first; k < last; ++k) {
      const int row = entry_row_[k];
      const float sign = entry_sign_[k];
      rhs_terms_[rhs_term++] = Term{row, sign, step_index};
      if (a_.sparse_equations) {
        // Every later row of the pipe: the entry of the term waits in sparse_entries_
        // for the solver to place it.
        for (int32_t l = k; l < last; ++l) {
          sparse_entries_[band_term] = SparseEntry{row, entry_row_[l]};
          band_terms_[band_term++] = Term{0, sign * entry_sign_[l], step_index};
        }
        continue;
      }
      for (int32_t l = k; l < last && entry_row_[l] - row < m; ++l)
        band_terms_[band_term++] =
            Term{(row - 1) * m + (entry_row_[l] - row) + 1, sign * entry_sign_[l], step_index};
    }
    ++index;
  }
  band_terms_.resize(band_term);
  if (a_.sparse_equations) prepare_sparse_matrix();
  step_power_ = std::span<float>(w_.step_power.data(), step_count);
  step_loss_ = std::span<float>(w_.step_loss.data(), step_count);
  step_slope_ = std::span<float>(w_.step_slope.data(), step_count);
  std::fill(step_power_.begin(), step_power_.end(), 0.0f);
  std::fill(step_loss_.begin(), step_loss_.end(), 0.0f);
  std::fill(step_slope_.begin(), step_slope_.end(), 0.0f);
}

// The pattern of the sparse matrix: the entries of the pipes' terms and every pair of
// pseudo-loop rows, coupled through the reference source. The solver places them, and
// each term then targets its value.
void Iteration::prepare_sparse_matrix() {
  const std::size_t terms = band_terms_.size();
  sparse_entries_.resize(terms);
  const int pseudo = a_.equation_count - a_.loop_count;
  for (int k = 1; k <= pseudo; ++k)
    for (int l = k + 1; l <= pseudo; ++l) {
      const int i = a_.pseudo_row[k];
      const int j = a_.pseudo_row[l];
      sparse_entries_.push_back(SparseEntry{std::min(i, j), std::max(i, j)});
    }
  std::vector<int32_t>& positions = w_.sparse_positions;
  positions.resize(sparse_entries_.size());
  // The pseudo-loop rows, in order: pseudo_row[1 .. pseudo].
  const std::span<const int32_t> last(a_.pseudo_row.data(), static_cast<std::size_t>(pseudo));
  sparse_.analyse(a_.equation_count, sparse_entries_, positions, last);
  sparse_values_.assign(sparse_.value_count(), 0.0f);
  for (std::size_t k = 0; k < terms; ++k) band_terms_[k].target = positions[k];
  pseudo_pair_value_.assign(positions.begin() + static_cast<std::ptrdiff_t>(terms), positions.end());
}

// The friction power of every pipe's flow. The power is a call that may set errno, after
// which everything in memory is loaded again: the loop holds what it needs in locals.
void Iteration::friction_powers() {
  const Model& model = m_;
  const Table<float>& flow = a_.pipe_flow;
  const PipeStep* const steps = steps_.data();
  float* const power = step_power_.data();
  const std::size_t count = steps_.size();
  for (std::size_t i = 0; i < count; ++i) power[i] = friction_power(model, flow[steps[i].pipe]);
}

// The friction losses and slopes of steps_ from .. to - 1, pipes without a station or
// a valve.
void Iteration::plain_losses(std::size_t from, std::size_t to) {
  const Table<Pipe>& pipe = m_.pipes;
  const Table<float>& flow = a_.pipe_flow;
  Table<float>& headloss = a_.pipe_headloss;
  const PipeStep* const steps = steps_.data();
  const float* const power = step_power_.data();
  float* const loss = step_loss_.data();
  float* const slope = step_slope_.data();
  for (std::size_t i = from; i < to; ++i) {
    const int32_t p = steps[i].pipe;
    const HeadSlope friction = friction_from_power(pipe[p].pipe_resistance, power[i], flow[p]);
    headloss[p] = friction.head;
    loss[i] = friction.head;
    slope[i] = friction.slope;
  }
}

// The sparse path, and the band path of a network larger than the 400-node version
// holds, leave no plain pipe without slope (the 400-node program keeps its own rule and
// its reports). The first flows put the whole demand on a spanning tree and nothing on
// the other pipes, and a loop of such pipes alone makes the matrix singular: the first
// solve fails, and the diagonal strengthened after it holds back the ten iterations that
// follow. So in the first round a pipe
// with no more than EPSI takes the slope it has at the mean flow of the pipes (the
// first correction then shares the flow among the loops as linear resistances would,
// instead of driving it through the pipes of least slope), and later the slope it has
// at EPSI. Only the slopes change: the losses, and with them the solution the
// corrections lead to, are those of the flows.
void Iteration::raise_empty_slopes() {
  const Table<Pipe>& pipe = m_.pipes;
  const Table<float>& flow = a_.pipe_flow;
  const float epsi = std::max(m_.epsi, 0.0f);
  float least = epsi;
  if (first_round_ && !steps_.empty()) {
    double sum = 0.0;
    for (const PipeStep& step : steps_) sum += std::fabs(flow[step.pipe]);
    least = static_cast<float>(sum / static_cast<double>(steps_.size()));
  }
  if (!(least > 0.0f) || !std::isfinite(least)) return;
  const float power = friction_power(m_, least);
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    const PipeStep& step = steps_[i];
    if (step.booster != 0 || step.prv != 0) continue;
    const float q = std::fabs(flow[step.pipe]);
    if (q <= epsi && q < least) step_slope_[i] = pipe[step.pipe].pipe_resistance * power;
  }
}

// The losses and slopes of steps_[i], a pipe with a booster station or a PRV on it;
// false when the analysis fails.
bool Iteration::special_losses(std::size_t i) {
  const PipeStep& step = steps_[i];
  const int32_t p = step.pipe;
  const float q = a_.pipe_flow[p];
  const HeadSlope friction = friction_from_power(m_.pipes[p].pipe_resistance, step_power_[i], q);
  float slope = friction.slope;
  float loss = friction.head;
  a_.pipe_headloss[p] = loss;

  if (step.booster != 0) {
    const bool scaled = iterations_ > BOOSTER_SCALING_AFTER;
    BoosterPumpHead pump = booster_pump_head(m_, m_.boosters[step.booster], q,
                                             scaled ? BoosterSlope::SCALED : BoosterSlope::CURVE);
    if (chord_slopes_) held_to_chord(step, q, scaled, pump);
    a_.pipe_headloss[p] -= pump.gain;
    loss -= pump.gain;
    slope -= pump.slope;
    if (first_round_) s_.out.line(booster_line(p, pump.gain, pump.per_pump, pump.slope));
  }

  if (step.prv != 0 && !prv_loss(step, loss, slope)) return false;
  step_loss_[i] = loss;
  step_slope_[i] = slope;
  return true;
}

// On the sparse path, and repeated with damped corrections, a booster station on a pipe
// with a check valve, which may stand idle, is taken at no less than the chord slope of
// its curve. Near shut-off a fitted curve is flat, or even rising a little: stations side
// by side between two nodes, each on a short pipe, then form a loop with hardly any slope,
// or one below nought that leaves the equations without a factor, and its corrections run
// away. Under reverse flow such a station gains its shut-off head plus the chord's head for
// the flow run backwards, with the chord's slope: the iteration then settles on a small
// reverse flow, which the check valve takes out, where the shut-off head alone would leave
// only the short pipe's friction to stop the water. Only the path of the iteration changes:
// a converged analysis has no flow against a check valve, and the slopes of a solve do not
// move where it converges.
void Iteration::held_to_chord(const PipeStep& step, float q, bool scaled, BoosterPumpHead& pump) const {
  if (!step.check) return;
  const float chord = booster_chord_[step.booster] * (scaled ? m_.friction_power_inverse : 1.0f);
  if (q <= 0.0f) {
    pump.gain = m_.boosters[step.booster].booster_curve[0] + booster_chord_[step.booster] * pump.per_pump;
    pump.slope = chord;
  } else if (pump.gain > 0.0f && pump.slope > chord) {
    pump.slope = chord;
  }
}

// Head losses and slopes of every pipe, into the right-hand side and the band. They are
// worked out pipe by pipe in order: a PRV takes the losses of the pipes of its line as
// they stand, this round's for the pipes before it, the last round's for those after.
// The pipes between two with a station or a valve take a loop without calls. The terms
// are added after all losses: each entry of the right-hand side and the band still sums
// its terms in the order of the pipes, and no loss depends on those entries.
bool Iteration::pipes() {
  friction_powers();
  std::size_t from = 0;
  for (std::size_t k = 1; k <= special_count_; ++k) {
    const auto special = static_cast<std::size_t>(w_.special_steps[k]);
    plain_losses(from, special);
    if (!special_losses(special)) {
      const PipeStep& failed = steps_[special];
      add_terms(failed.first_rhs_term, failed.first_band_term);
      return false;
    }
    from = special + 1;
  }
  plain_losses(from, steps_.size());
  if (a_.sparse_equations || m_.node_count > Capacities{}.nodes) raise_empty_slopes();
  add_terms(rhs_terms_.size(), band_terms_.size());
  return true;
}

// The minor loss of the PRV on the pipe of `step`, and its state: turned on or off
// against the grade upstream, and while on, the loss that holds its setting.
bool Iteration::prv_loss(const PipeStep& step, float& loss, float& slope) {
  const int32_t p = step.pipe;
  if (step.prv == PRV_NOT_FOUND) {
    s_.out.line(" THE PRV WHOSE INDEX IS" + layout::I_wide(p, 5) + " CANT BE FOUND");
    a_.fail(RunReason::PRV_NOT_FOUND, p);
    return false;
  }
  const int32_t i = step.prv;
  const float q = a_.pipe_flow[p];
  WorkingPrv& prv = net_.prvs[i];
  const HeadSlope minor = prv_minor_loss(prv.loss_coef, q);
  a_.pipe_headloss[p] += minor.head;
  loss += minor.head;
  slope += minor.slope;
  if (!valves_testable_ && !prv.active) return true;
  float upstream = 0.0f;
  if (net_.pipes[p].from_node != a_.source_nodes[a_.prv_source[i]]) {
    const int32_t line = a_.prv_line[i];
    for (int k = a_.line_start[line]; k < a_.line_start[line + 1]; ++k) {
      const int32_t entry = a_.line_pipes[k];
      if (entry > 0)
        upstream -= a_.pipe_headloss[entry];
      else
        upstream += a_.pipe_headloss[-entry];
    }
  }
  upstream += a_.node_hgl[prv.source_node];
  const float open_grade = upstream - std::fabs(loss);
  if (!prv.active) {
    if (prv.setting <= open_grade) {
      prv.active = true;
      prv_changed_ = true;
      s_.out.line(prv_switch(p, "ON", iterations_));
    }
  } else if (valves_testable_) {
    // Without loop equations the flows never change, so a setting exactly at the
    // open-valve grade would switch the valve on and off for ever: it stays on.
    const bool off =
        a_.equation_count == 0 ? prv.setting > open_grade : prv.setting >= open_grade;
    if (off) {
      prv.active = false;
      prv_changed_ = true;
      s_.out.line(prv_switch(p, "OFF", iterations_));
    }
  }
  if (prv.active) {
    loss = prv_held_loss(upstream, prv.setting);
    a_.pipe_headloss[p] = loss;
    if (a_.exact_prv_slopes) slope = 0.0f;
  }
  return true;
}

// The first `rhs_terms` terms of the right-hand side and `band_terms` of the band, with
// the losses and slopes of this round.
void Iteration::add_terms(std::size_t rhs_terms, std::size_t band_terms) {
  for (std::size_t k = 0; k < rhs_terms; ++k) {
    const Term& t = rhs_terms_[k];
    a_.loop_rhs[t.target] -= t.sign * step_loss_[t.step];
  }
  if (a_.sparse_equations) {
    for (std::size_t k = 0; k < band_terms; ++k) {
      const Term& t = band_terms_[k];
      sparse_values_[t.target] += t.sign * step_slope_[t.step];
    }
    return;
  }
  for (std::size_t k = 0; k < band_terms; ++k) {
    const Term& t = band_terms_[k];
    a_.band_matrix[t.target] += t.sign * step_slope_[t.step];
  }
}

// Every pipe's flow takes the corrections of the equations through it, in entry order.
// On the sparse path a pipe's corrections are summed first and added once: a main near
// the reference source lies on the pseudo-loop of nearly every source, and each of its
// many corrections rounded into its large flow on its own would let the balance of the
// nodes at its ends drift, iteration after iteration, beyond what rounding allows.
void Iteration::correct_flows() {
  const int32_t entries = static_cast<int32_t>(entry_pipe_.size()) - 1;
  if (!a_.sparse_equations) {
    for (int32_t k = 1; k <= entries; ++k) {
      const float correction = a_.loop_rhs[entry_row_[k]];
      a_.pipe_flow[entry_pipe_[k]] += entry_sign_[k] > 0.0f ? correction : -correction;
    }
    return;
  }
  for (int32_t k = 1; k <= entries;) {
    const int32_t p = entry_pipe_[k];
    double sum = 0.0;
    for (; k <= entries && entry_pipe_[k] == p; ++k) {
      const double correction = a_.loop_rhs[entry_row_[k]];
      sum += entry_sign_[k] > 0.0f ? correction : -correction;
    }
    a_.pipe_flow[p] = static_cast<float>(a_.pipe_flow[p] + sum);
  }
}

// Pseudo-loop rows: the grade difference of the two sources and their pump slopes.
void Iteration::pseudo_loops() {
  const int32_t reference = a_.reference_node;
  const float href = a_.node_hgl[reference];
  const float g1 = slope_[1];
  const int pseudo = a_.equation_count - a_.loop_count;
  std::size_t pair = 0;
  int32_t k = 0;
  for (int32_t r = 2; r <= m_.reservoir_count; ++r) {
    const int32_t n = m_.reservoirs[r].reservoir_node;
    if (a_.source_fixed[n]) continue;
    if (++k > pseudo) break;
    const int i = a_.pseudo_row[k];
    a_.loop_rhs[i] += href - a_.node_hgl[n];
    diagonal(i) += g1 + slope_[r];
    if (a_.sparse_equations) {
      for (int later = k + 1; later <= pseudo; ++later)
        sparse_values_[pseudo_pair_value_[pair++]] += g1;
      continue;
    }
    for (int32_t later = static_cast<int32_t>(k + 1); later <= pseudo; ++later) {
      const int j = a_.pseudo_row[later];
      if (std::abs(i - j) < a_.bandwidth) band(std::min(i, j), std::max(i, j)) += g1;
    }
  }
}

// After a failed solve the diagonal is strengthened, and relaxed again step by step
// once solves succeed.
void Iteration::regularise() {
  if (!regularising_) return;
  if (last_solve_failed_) {
    successes_ = 0;
    level_ += 0.1f;
    factor_ = 1.0f + level_;
  }
  for (int i = 1; i <= a_.equation_count; ++i) diagonal(i) = std::fabs(diagonal(i)) * factor_;
  if (!last_solve_failed_ && ++successes_ == 5) {
    successes_ = 0;
    level_ -= 0.05f;
    if (level_ <= 0.0f) {
      level_ = 0.0f;
      factor_ = 1.0f;
      regularising_ = false;
    }
  }
}

// A check valve, then a PRV, still in the network with flow against it.
bool Iteration::valve_reverse_flow() {
  for (int32_t k = 1; k <= m_.check_count; ++k) {
    const int32_t p = m_.check_pipe[k];
    if (p >= 1 && net_.in_network(p) && a_.pipe_flow[p] < 0.0f) return true;
  }
  for (int32_t k = 1; k <= m_.prv_count; ++k) {
    const int32_t p = m_.prvs[k].prv_pipe;
    if (p >= 1 && net_.in_network(p) && a_.pipe_flow[p] < 0.0f) return true;
  }
  return false;
}

// The share of a correction to take. A correction far beyond every flow of the network
// comes from equations with hardly any slope yet (pipes still without flow, sources
// without a pump); taken whole, it would make flows so large that their rounding breaks
// continuity. Such a step is shortened to the largest flow, or to the size that still
// rounds to well within EPSI when that is larger.
float Iteration::step_share(float largest) const {
  float largest_flow = 0.0f;
  for (int32_t p = 1; p <= m_.pipe_slots; ++p)
    if (net_.in_network(p))
      largest_flow = std::max(largest_flow, std::fabs(a_.pipe_flow[p]));
  const float safe = m_.epsi > 0.0f ? std::ldexp(m_.epsi, STEP_ROUNDING_BITS) : 0.0f;
  const float allowed = std::max(largest_flow, safe);
  if (allowed <= 0.0f || largest <= std::max(STEP_FLOW_FACTOR * largest_flow, safe)) return 1.0f;
  return allowed / largest;
}

// The share of the corrections in loop_rhs that keeps every pump on its side of the
// flow where its fitted head starts rising: a step that would carry a pump across it
// goes half the way there.
float Iteration::pump_share() const {
  float share = 1.0f;
  const auto limit = [&share](float now, float change, float rising) {
    if (rising > 0.0f && change > 0.0f && now <= rising && now + change > rising)
      share = std::min(share, 0.5f * (rising - now) / change);
  };
  for (int32_t b = 1; b <= m_.booster_count; ++b) {
    const int32_t p = m_.boosters[b].booster_pipe;
    if (p < 1 || p > m_.capacity.pipes || !net_.in_network(p)) continue;
    float change = 0.0f;
    for (int32_t k = a_.pipe_row_start[p]; k < a_.pipe_row_start[p + 1]; ++k) {
      const int32_t entry = a_.pipe_rows[k];
      change += entry > 0 ? a_.loop_rhs[entry] : -a_.loop_rhs[-entry];
    }
    limit(a_.pipe_flow[p], change, booster_rising_[b]);
  }
  // A pseudo-loop correction d moves supply d from source r to the reference source.
  float to_reference = 0.0f;
  int32_t k = 0;
  for (int32_t r = 2; r <= m_.reservoir_count; ++r) {
    const int32_t n = m_.reservoirs[r].reservoir_node;
    if (a_.source_fixed[n]) continue;
    if (++k > a_.equation_count - a_.loop_count) break;
    const float d = a_.loop_rhs[a_.pseudo_row[k]];
    to_reference += d;
    limit(-a_.node_net_demand[n], -d, source_rising_[r]);
  }
  limit(-a_.node_net_demand[a_.reference_node], to_reference, source_rising_[1]);
  return share;
}

// False when rounding has moved some node's balance by more than its flows can hold
// since the initial flows were set: such flows are no solution, however small the last
// correction was.
bool Iteration::continuity_kept() {
  Table<double>& now = w_.balance_now;
  node_balances(s_, now);
  bool beyond_epsi = false;
  for (int32_t n = 1; n <= m_.node_slots && !beyond_epsi; ++n)
    beyond_epsi = may_exceed_tolerance(s_, std::fabs(now[n] - start_balance_[n]));
  if (!beyond_epsi) return true;
  Table<double>& tolerance = w_.node_tolerance;
  balance_tolerances(s_, tolerance);
  for (int32_t n = 1; n <= m_.node_slots; ++n)
    if (std::fabs(now[n] - start_balance_[n]) > tolerance[n]) return false;
  return true;
}

bool Iteration::run() {
  const int32_t equations = a_.equation_count;
  valves_testable_ = equations == 0;
  const int limit = ITERATION_LIMIT + (a_.prv_present ? PRV_EXTRA_ITERATIONS : 0);

  s_.out.line(" NUMBER OF LOOPS = " + layout::I_wide(equations, 5));
  s_.out.line(" ");
  s_.out.line(" ");
  s_.out.line(SOURCE_HEADING_1);
  s_.out.line(" ");
  s_.out.line(SOURCE_HEADING_2);
  s_.out.line(SOURCE_HEADING_3);

  prepare_steps();
  slope_.fill(0.0f);
  booster_rising_.fill(0.0f);
  booster_chord_.fill(-1.0f);
  source_rising_.fill(0.0f);
  chord_slopes_ = a_.damped_corrections || a_.sparse_equations;
  if (chord_slopes_)
    for (int32_t b = 1; b <= m_.booster_count; ++b)
      booster_chord_[b] = booster_chord_slope(m_, m_.boosters[b]);
  if (a_.damped_corrections) {
    for (int32_t b = 1; b <= m_.booster_count; ++b)
      booster_rising_[b] = booster_rising_flow(m_, m_.boosters[b]);
    for (int32_t r = 1; r <= m_.reservoir_count; ++r)
      source_rising_[r] = source_rising_supply(m_, m_.reservoirs[r]);
  }
  // The balances of the initial flows of this RUN, or of the flows this call starts
  // from when it runs on its own.
  if (a_.balance_recorded)
    start_balance_ = a_.start_balance;
  else
    node_balances(s_, start_balance_);

  const int band_size = a_.bandwidth * equations;
  for (;;) {
    if (a_.sparse_equations)
      std::fill(sparse_values_.begin(), sparse_values_.end(), 0.0f);
    else
      for (int k = 1; k <= band_size; ++k) a_.band_matrix[k] = 0.0f;
    for (int i = 1; i <= equations; ++i) a_.loop_rhs[i] = 0.0f;
    prv_changed_ = false;
    float largest = 0.0f;
    bool solved = false;

    if (!sources()) {
      a_.not_converged(RunReason::SOURCE_PUMP_DIVERGED);
      break;
    }
    if (first_round_ && m_.booster_count > 0) {
      s_.out.line(" ");
      s_.out.line(booster_heading());
    }
    if (!pipes()) return false;
    first_round_ = false;

    bool test_valves = true;
    if (equations > 0) {
      if (a_.pseudo_loop_count > 0) pseudo_loops();
      for (int i = 1; i <= equations; ++i) a_.loop_rhs[i] *= m_.friction_power_inverse;
      regularise();
      float tolerance = SOLVE_TOLERANCE;
      const std::span<float> corrections(&a_.loop_rhs[1], equations);
      const int failed_row =
          a_.sparse_equations
              ? sparse_.factor_and_solve(tolerance, sparse_values_, corrections)
              : band_solve(tolerance, BandMode::FACTOR_AND_SOLVE, a_.bandwidth, equations,
                           corrections, std::span<float>(&a_.band_matrix[1], band_size));
      if (failed_row > 0) s_.out.console_line(band_row_message(failed_row));
      ++iterations_;
      solved = true;
      if (iterations_ < limit) {
        if (tolerance <= 0.0f) {
          regularising_ = true;
          last_solve_failed_ = true;
          continue;
        }
        last_solve_failed_ = false;
        bool finite = true;
        for (int i = 1; i <= equations; ++i) {
          const float correction = std::fabs(a_.loop_rhs[i]);
          if (!std::isfinite(correction)) finite = false;
          largest = std::max(largest, correction);
        }
        // Corrections that overflowed can only come from flows that ran away.
        if (!finite) {
          a_.not_converged(RunReason::CORRECTIONS_OVERFLOWED);
          break;
        }
        // As written the corrections are taken whole; repeated with damped corrections,
        // they are shortened where they reach far beyond every flow or would carry a pump
        // onto the rising part of its fitted curve.
        if (a_.damped_corrections) {
          const float share = step_share(largest);
          if (share < 1.0f) {
            for (int i = 1; i <= equations; ++i) a_.loop_rhs[i] *= share;
          }
          const float pumps = pump_share();
          if (pumps < 1.0f) {
            for (int i = 1; i <= equations; ++i) a_.loop_rhs[i] *= pumps;
          }
        }
        correct_flows();
        int32_t k = 0;
        for (int32_t r = 2; r <= m_.reservoir_count; ++r) {
          const int32_t n = m_.reservoirs[r].reservoir_node;
          if (a_.source_fixed[n]) continue;
          if (++k > equations - a_.loop_count) break;
          const float d = a_.loop_rhs[a_.pseudo_row[k]];
          a_.node_net_demand[n] += d;
          a_.node_net_demand[a_.reference_node] -= d;
        }
        a_.check_action = false;
        valves_testable_ = false;
        if (largest > TESTABLE_FACTOR * m_.epsi) {
          test_valves = false;
        } else {
          valves_testable_ = true;
          if (!announced_) {
            announced_ = true;
            if (m_.prv_count > 0 || m_.check_count > 0) {
              s_.out.line(" ");
              s_.out.line(" ");
              s_.out.line(" PRVS AND/OR CHECKVALVES BECOME TESTABLE AFTER" +
                          layout::I_wide(iterations_, 5) + " ITERATIONS");
            }
            continue;
          }
        }
      } else {
        test_valves = false;
      }
    }

    if (test_valves && valve_reverse_flow()) {
      s_.out.line(" CHECK VALVE ACTION REQD; ITERATION NO." + layout::I_wide(iterations_, 5));
      a_.check_action = true;
      return true;
    }

    a_.check_action = false;
    if (iterations_ >= limit) {
      s_.out.line(" WARNING - NO CONVERGENCE AFTER " + layout::I_wide(iterations_, 5) +
                  " ITERATIONS; CONVERGENCE CRITERION IGNORED");
      a_.not_converged(RunReason::ITERATION_LIMIT);
      break;
    }
    if (prv_changed_ || largest > m_.epsi) {
      // A round without a solve counts too, so that the limit always ends the iteration.
      if (!solved) ++iterations_;
      continue;
    }
    if (!continuity_kept()) {
      s_.out.line(CONTINUITY_LOST);
      a_.not_converged(RunReason::CONTINUITY_LOST);
    }
    break;
  }

  s_.out.line(" ");
  s_.out.line(" NUMBER OF ITERATIONS=" + layout::I_wide(iterations_, 4));
  a_.outcome.iterations = iterations_;
  s_.out.line(" ");
  finish_results(s_);
  return true;
}

}  // namespace

void node_balances(const AnalysisContext& s, Table<double>& net) {
  const Model& m = s.model;
  for (int32_t n = 1; n <= m.node_slots; ++n)
    net[n] = -static_cast<double>(s.analysis.node_net_demand[n]);
  for (int32_t p = 1; p <= m.pipe_slots; ++p) {
    const PipeEnds& pipe = s.net.pipes[p];
    if (pipe.from_node == 0) continue;
    net[pipe.to_node] += s.analysis.pipe_flow[p];
    net[pipe.from_node] -= s.analysis.pipe_flow[p];
  }
}

namespace {

// Float spacings allowed per term of a node's balance.
constexpr double SPACINGS_PER_TERM = 4.0;

double tolerance_of(const Model& m, float largest, int terms) {
  const double spacing = std::nextafter(largest, HUGE_VALF) - largest;
  return std::max(static_cast<double>(m.epsi), SPACINGS_PER_TERM * terms * spacing);
}

}  // namespace

double balance_tolerance(const AnalysisContext& s, int32_t node) {
  const Model& m = s.model;
  const AnalysisState& a = s.analysis;
  float largest = std::fabs(a.node_net_demand[node]);
  int terms = 1;
  for (int32_t p = 1; p <= m.pipe_slots; ++p) {
    const PipeEnds& ends = s.net.pipes[p];
    if (ends.from_node != node && ends.to_node != node) continue;
    largest = std::max(largest, std::fabs(a.pipe_flow[p]));
    ++terms;
  }
  return tolerance_of(m, largest, terms);
}

void balance_tolerances(const AnalysisContext& s, Table<double>& tolerance) {
  const Model& m = s.model;
  const AnalysisState& a = s.analysis;
  // One sweep of the pipes, in the order balance_tolerance takes them for each node.
  Table<float>& largest = s.analysis.work.largest_flow;
  Table<int>& terms = s.analysis.work.flow_terms;
  for (int32_t n = 1; n <= m.node_slots; ++n) {
    largest[n] = std::fabs(a.node_net_demand[n]);
    terms[n] = 1;
  }
  for (int32_t p = 1; p <= m.pipe_slots; ++p) {
    const PipeEnds& ends = s.net.pipes[p];
    const float flow = std::fabs(a.pipe_flow[p]);
    for (const int32_t n : {ends.from_node, ends.to_node}) {
      if (n < 1 || n > m.node_slots) continue;
      largest[n] = std::max(largest[n], flow);
      ++terms[n];
      if (ends.from_node == ends.to_node) break;  // a pipe counts once at its node
    }
  }
  for (int32_t n = 1; n <= m.node_slots; ++n) tolerance[n] = tolerance_of(m, largest[n], terms[n]);
}

bool iterate_flows(AnalysisContext& s) {
  Iteration iteration(s);
  return iteration.run();
}

}  // namespace korvan
