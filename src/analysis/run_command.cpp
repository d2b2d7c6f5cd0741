// RUN: checks for a source, writes the analysis header, lets the user choose the
// reference source, confirms the solution parameters, prepares demands and PRVs in the
// working network, runs the analysis on it, records in the description what the run
// decided, and reports how it ended.
#include "analysis/run_command.h"
#include "dialogue/solution_parameters.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/passes.h"
#include "analysis/result_check.h"
#include "base/layout.h"
#include "base/program_exit.h"
#include "analysis/analysis_state.h"
#include "dialogue/fatal_input.h"
#include "model/elements.h"
#include "model/laws.h"
#include "model/units.h"

namespace korvan {

namespace {

using layout::A;
using layout::F;
using layout::I;
using layout::I_wide;

constexpr const char* NO_SOURCE =
    "THERE ARE NO RESERVOIRS OR OTHER NODES AT WHICH DEMANDS ARE NOT FIXED.";
constexpr const char* HALTED = " EXECUTION OF KORVAN HALTED.";
constexpr const char* RUN_CANCELLED = " RUN COMMAND CANCELLED.";
constexpr const char* CONFIRM_REFERENCE = " CONFIRM WITH YES OR CHOOSE ONE OF THE FOLLOWING:";
constexpr const char* TYPE_HELP = " TYPE HELP FOR MORE INFORMATION.";
constexpr std::array<const char*, 14> REFERENCE_HELP = {
    " THE REFERENCE RESERVOIR IS THE RESERVOIR OR PRESSURE NODE FROM",
    "  WHICH KORVAN STARTS TO FORM THE SET OF EQUATIONS FOR THE PROBLEM.",
    " USUALLY, ANY CHOICE WORKS (BY DEFAULT KORVAN USES THE  RESERVOIR",
    "  OR PRESSURE NODE IT FINDS FIRST).",
    " HOWEVER, SYSTEMS WITH MULTIPLE RESERVOIRS OR PRESSURE  NODES WILL",
    "  SOMETIMES CONVERGE ONLY WITH SPECIFIC CHOICES FOR THE  REFERENCE RESERVOIR.",
    " IN SUCH CASES, FIRST TRY A RESERVOIR OR PRESSURE NODE",
    "  FOR WHICH THE SUM OF THE DISTANCES BETWEEN ITSELF AND",
    "  EACH OF THE OTHER PRESSURE NODES AND RESERVOIRS IS  MINIMUM.",
    " THE MEASURE OF DISTANCE SHOULD BE THE NUMBER OF PIPES, RATHER THAN",
    "  THE LENGTH OF THE PIPES.",
    " FOR SOME UNCOOPERATIVE SYSTEMS, SEVERAL CHOICES MAY BE NECESSARY",
    "  TO ACHIEVE CONVERGENCE (ASSUMING NO ERRORS IN THE SYSTEM DESCRIPTION AND",
    "  THAT THE SYSTEM DESCRIPTION REFLECTS REALISTIC PHYSICAL CONDITIONS)."};
constexpr const char* DEMAND_SUM_1 =
    " THE SUM OF DEMANDS FROM NODES WHICH ARE NOT PRESSURE NODES AND ";
constexpr const char* DEMAND_SUM_2 = "  WHICH DO NOT HAVE RESERVOIRS IS ";
constexpr const char* DAMPED_RETRY = " ANALYSIS REPEATED WITH DAMPED CORRECTIONS";
constexpr const char* EXACT_PRV_RETRY = " ANALYSIS REPEATED WITH EXACT SLOPES OF ACTIVE PRVS";
constexpr const char* SUCCESS =
    " FLOW ANALYSIS SUCCESSFUL.  USE LIST OR BATCH COMMANDS TO INSPECT RESULTS.";
constexpr std::array<const char*, 2> FAILURE = {
    " FLOW ANALYSIS UNSUCCESSFUL FOR REASON CITED.", " CORRECTIONS TO DATA MAY NOW BE MADE."};
constexpr std::array<const char*, 5> NO_CONVERGENCE = {
    " NO CONVERGENCE.  KORVAN USERS MANUAL INDICATES THE PROBABLE CAUSES",
    "  AND THEIR REMEDIES.",
    " USE LIST OR BATCH COMMANDS TO INSPECT RESULTS, BUT UNLESS THE SYSTEM",
    "  WAS NEAR CONVERGENCE OR EPS WAS TOO SMALL, THE RESULTS WILL PROBABLY",
    "  HAVE LITTLE MEANING."};


std::string padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

void write_header(RunContext& s) {
  const Model& m = s.model;
  auto& out = s.out;
  out.line(" ");
  out.line(" " + padded(m.network_title, TITLE_LENGTH));
  out.line(" ");
  out.line(formula_line(m));
  out.line(" ");
  out.line(UNIT_COLUMN_HEADING);
  out.line(unit_names_line(m));
  out.line(" ");
  out.line(" THERE ARE " + I_wide(m.pipe_count, 3) + " PIPES, " + I_wide(m.node_count, 3) + " NODES, " +
           I_wide(m.booster_count, 2) + " BOOSTER PUMP(S),");
  out.line("  " + I_wide(m.prv_count, 2) + " PRESSURE REDUCING VALVE(S), AND " + I_wide(m.check_count, 2) +
           " CHECK VALVES.");
  out.line(" OF THE NODES, " + I_wide(m.reservoir_count, 3) +
           " EITHER HAVE RESERVOIRS, OR ARE PRESSURE NODES.");
  out.line(" ");
}

// Moves source k to the front of the reservoir table, the entries before it one place
// down.
void make_reference(Model& m, int k) {
  Reservoir chosen = m.reservoirs[k];
  for (int j = k - 1; j >= 1; --j) m.reservoirs[j + 1] = m.reservoirs[j];
  m.reservoirs[1] = chosen;
}

// The reference-source question. False when the user ended RUN with CANC or ERRO.
bool choose_reference_source(RunContext& s) {
  Model& m = s.model;
  auto& out = s.out;
  const std::string yes_short = padded("Y", 20);
  const std::string yes = padded("YES", 20);
  const std::string canc = padded("CANC", 20);
  const std::string erro = padded("ERRO", 20);
  const std::string help = padded("HELP", 20);
  for (;;) {
    out.line(" ");
    out.line(" REFERENCE RESERVOIR IS " + A(node_name_of(m, m.reservoirs[1].reservoir_node), 10));
    out.line(CONFIRM_REFERENCE);
    std::string names = "   ";
    for (int r = 1; r <= m.reservoir_count; ++r) {
      names += A(node_name_of(m, m.reservoirs[r].reservoir_node), 10);
      if (r % 7 == 0 || r == m.reservoir_count) {
        out.line(names);
        names = "   ";
      }
    }
    out.line(TYPE_HELP);

    s.read_token(ANY);
    const std::string& name = s.reader.token_name_field();
    for (int r = 1; r <= m.reservoir_count; ++r) {
      if (node_name_of(m, m.reservoirs[r].reservoir_node) == name) {
        if (r != 1) make_reference(m, r);
        return true;
      }
    }
    const std::string& text = s.reader.token_text();
    if (text == yes_short || text == yes) return true;
    if (text == canc || text == erro) return false;
    if (text == help) {
      out.line(" ");
      for (const char* line : REFERENCE_HELP) out.line(line);
    }
  }
}

void write_page_eject(RunContext& s) {
  s.out.line(std::string(1, page_mark_for(s.term.job.batch_file_name)));
}

void write_demand_sum(RunContext& s, float total) {
  s.out.line(DEMAND_SUM_1);
  s.out.line(DEMAND_SUM_2 + F(total, 12, 2));
}

// Check-valve pipes first, then the PRVs: their data in head units, their associated
// sources, their PRV marks and their pipes; every PRV starts off.
void prepare_valves(AnalysisContext& s) {
  const Model& m = s.model;
  AnalysisState& a = s.analysis;
  WorkingNetwork& net = s.net;
  a.test_pipe_count = 0;
  for (int c = 1; c <= m.check_count; ++c) a.test_pipes[++a.test_pipe_count] = m.check_pipe[c];
  a.prv_present = m.prv_count > 0;
  if (!a.prv_present) return;
  convert_prv_data(s);
  const int reference = m.reservoirs[1].reservoir_node;
  for (int i = 1; i <= m.prv_count; ++i) {
    const int32_t pipe = m.prvs[i].prv_pipe;
    WorkingPrv& v = net.prvs[i];
    if (v.source_node == 0) {
      v.source_node = static_cast<int32_t>(reference);
    } else if (reservoir_entry_at(m, v.source_node) == 0) {
      s.out.line(" WARNING--ASSOCIATED RESERVOIR FOR PRV ON PIPE" + I_wide(pipe, 4) +
                 "STORED IN DATA BASE");
      s.out.line("  AS THAT AT NODE " + A(node_name_of(m, v.source_node), 8) +
                 ", WHICH DOES NOT EXIST.");
      s.out.line("  RESERVOIR OR PRESSURE NODE AT " + A(node_name_of(m, reference), 8) +
                 " TO BE USED INSTEAD.");
      v.source_node = static_cast<int32_t>(reference);
    }
    if (pipe >= 1 && pipe <= m.capacity.pipes) net.has_prv[pipe] = true;
    v.active = false;
    a.test_pipes[++a.test_pipe_count] = pipe;
  }
}

// Equal shares of the supply for every source, nothing for any other node.
void share_supply_equally(Table<float>& fraction, const Model& m) {
  for (int n = 1; n <= m.node_slots; ++n) fraction[n] = 0.0f;
  for (int r = 1; r <= m.reservoir_count; ++r) {
    const int n = m.reservoirs[r].reservoir_node;
    if (in_table(m.nodes, n)) fraction[n] = 1.0f / m.reservoir_count;
  }
}

void report_outcome(RunContext& s) {
  auto& out = s.out;
  switch (s.analysis.analysis_status) {
    case ANALYSIS_NONE:
      if (!s.term.job.batch_job) {
        out.line(" ");
        out.line(SUCCESS);
      }
      break;
    case ANALYSIS_FAILED:
      out.line(" ");
      for (const char* line : FAILURE) out.line(line);
      break;
    case ANALYSIS_NOT_CONVERGED:
      out.line(" ");
      for (const char* line : NO_CONVERGENCE) out.line(line);
      out.line(" ");
      break;
    default:
      break;
  }
  AnalysisState& a = s.analysis;
  if (a.analysis_status == ANALYSIS_NONE) a.analysis_status = ANALYSIS_CONVERGED;
  switch (a.analysis_status) {
    case ANALYSIS_CONVERGED:
      a.outcome.end = RunEnd::CONVERGED;
      a.outcome.reason = RunReason::NONE;
      break;
    case ANALYSIS_NOT_CONVERGED:
      a.outcome.end = RunEnd::NOT_CONVERGED;
      break;
    default:
      a.outcome.end = end_of_failure(a.outcome.reason);
      break;
  }
}

// A RUN that ends before any analysis, for `reason`.
void end_before_analysis(AnalysisState& a, RunReason reason) {
  a.outcome.reason = reason;
  a.outcome.end = end_of_failure(reason);
}

// Head loss per unit length; a pipe without length has none.
void set_gradients(RunContext& s) {
  const Model& m = s.model;
  for (int p = 1; p <= m.pipe_slots; ++p) {
    const Pipe& pipe = m.pipes[p];
    if (pipe.pipe_from_node == 0) continue;
    s.analysis.pipe_gradient[p] =
        pipe.pipe_length != 0.0f ? s.analysis.pipe_headloss[p] / pipe.pipe_length : 0.0f;
  }
}

// What every analysis of a RUN starts from: no head losses and no source made a
// fixed-demand node.
void start_analysis(AnalysisState& a) {
  for (auto& h : a.pipe_headloss) h = 0.0f;
  a.source_fixed.fill(false);
}

// One analysis from the start of the RUN, its output held back: written out when the
// analysis converged, failed for a reason it reported or stopped the program, or when it
// may not be repeated; dropped, with false returned, when it did not converge and may be.
bool analysed(AnalysisContext& analysis, Output& out, bool may_repeat) {
  Output::Hold held(out);
  start_analysis(analysis.analysis);
  try {
    analyse_network(analysis);
  } catch (...) {
    held.release();
    throw;
  }
  if (may_repeat && analysis.analysis.analysis_status == ANALYSIS_NOT_CONVERGED) {
    held.drop();
    return false;
  }
  held.release();
  return true;
}

// The ways of iterating an analysis that RUN sets for a repeat, cleared when it ends
// whatever its outcome.
class RepeatMode {
 public:
  RepeatMode(AnalysisState& a, bool exact_prv_slopes) : a_(a) {
    a_.damped_corrections = true;
    a_.exact_prv_slopes = exact_prv_slopes;
  }
  ~RepeatMode() {
    a_.damped_corrections = false;
    a_.exact_prv_slopes = false;
  }
  RepeatMode(const RepeatMode&) = delete;
  RepeatMode& operator=(const RepeatMode&) = delete;

 private:
  AnalysisState& a_;
};

}  // namespace

float set_net_demands(AnalysisContext& s) {
  const Model& m = s.model;
  AnalysisState& a = s.analysis;
  WorkingNetwork& net = s.net;
  for (int n = 1; n <= m.node_slots; ++n) a.node_net_demand[n] = 0.0f;
  float fraction_sum = 0.0f;
  for (int r = 1; r <= m.reservoir_count; ++r) {
    const int n = m.reservoirs[r].reservoir_node;
    if (!in_table(m.nodes, n)) continue;
    fraction_sum += net.supply_fraction[n];
    a.node_net_demand[n] = SOURCE_DEMAND_MARKER;
  }
  // A network of more nodes than the 400-node version holds has its total summed in
  // double precision: a float sum of thousands of demands drifts by rounding steps of
  // its growing total, and the sources would start out of balance with the demands by
  // as much (a tenth of a flow unit at some 30,000 nodes). Up to 400 nodes the residue
  // of the float sum is far below EPSI, and the reports keep it.
  const bool double_sum = m.node_count > Capacities{}.nodes;
  float total = 0.0f;
  double exact_total = 0.0;
  for (int n = 1; n <= m.node_slots; ++n) {
    const Node& node = m.nodes[n];
    if (is_blank(node.node_name) || a.node_net_demand[n] == SOURCE_DEMAND_MARKER) continue;
    float demand = 0.0f;
    for (int j = 1; j <= 4; ++j) {
      const float d = node.node_demand[j - 1];
      if (d > 0.0f) {
        demand += d * m.class_multiplier(node.node_class, j) * m.perc;
      } else {
        demand += d;
      }
    }
    a.node_net_demand[n] = demand;
    total += demand;
    exact_total += demand;
  }
  if (double_sum) total = static_cast<float>(exact_total);
  // Shares summing to within 0.012 of one are accepted; those that do not sum to one
  // exactly are taken in proportion to their sum, so that the sources together supply
  // the whole demand. Used as they stand, shares summing to 0.995 would leave half a
  // percent of the demand without a source, and the tree's flows would break continuity
  // where they meet. Shares that sum to one (to the float's spacing) are used as given.
  float share_scale = 1.0f;
  if (std::fabs(fraction_sum - 1.0f) >= 0.012f) {
    share_supply_equally(net.supply_fraction, m);
    net.supply_shares_reset = true;
  } else if (std::fabs(fraction_sum - 1.0f) > 4.0f * std::numeric_limits<float>::epsilon()) {
    share_scale = 1.0f / fraction_sum;
  }
  for (int r = 1; r <= m.reservoir_count; ++r) {
    const int n = m.reservoirs[r].reservoir_node;
    if (!in_table(m.nodes, n)) continue;
    const float share = net.supply_fraction[n] * share_scale;
    a.node_net_demand[n] = double_sum ? static_cast<float>(share * -exact_total) : share * -total;
  }
  return total;
}

void convert_prv_data(AnalysisContext& s) {
  const Model& m = s.model;
  WorkingNetwork& net = s.net;
  for (int i = 1; i <= m.prv_count; ++i) {
    const int p = m.prvs[i].prv_pipe;
    if (p < 1 || p > m.capacity.pipes) continue;
    WorkingPrv& v = net.prvs[i];
    // The downstream node as the pipe stands in the network: a pipe set aside has none.
    const int b = net.pipes[p].to_node;
    const float elevation = in_table(m.nodes, b) ? m.nodes[b].node_elevation : 0.0f;
    const PrvInHeads heads = prv_in_heads(m, v.setting, v.loss_coef, elevation, m.pipes[p].pipe_diameter);
    v.setting = heads.setting_grade;
    v.loss_coef = heads.q2_coefficient;
  }
}

void record_run_in_description(Model& m, const WorkingNetwork& net) {
  if (net.supply_shares_reset) {
    // The equal shares, written straight into the nodes of the description.
    for (int n = 1; n <= m.node_slots; ++n) m.nodes[n].node_supply_fraction = 0.0f;
    for (int r = 1; r <= m.reservoir_count; ++r) {
      const int n = m.reservoirs[r].reservoir_node;
      if (n >= 1 && n <= m.node_slots) m.nodes[n].node_supply_fraction = 1.0f / m.reservoir_count;
    }
  }
  for (int i = 1; i <= m.prv_count; ++i) {
    m.prvs[i].prv_reservoir_node = net.prvs[i].source_node;
    m.prvs[i].prv_active = net.prvs[i].active;
  }
  for (int p = 1; p <= m.capacity.pipes; ++p) m.pipes[p].pipe_has_prv = net.has_prv[p];
}

// A pipe whose two ends are one node closes on itself: no head difference can drive
// water round it, so it carries no flow and has no head loss whatever stands on it.
// It is taken out of the working network; the description keeps it.
static void set_aside_closed_pipes(AnalysisContext& s) {
  const Model& m = s.model;
  AnalysisState& a = s.analysis;
  WorkingNetwork& net = s.net;
  for (int32_t p = 1; p <= m.pipe_slots; ++p) {
    PipeEnds& pipe = net.pipes[p];
    if (pipe.from_node == 0 || pipe.from_node != pipe.to_node) continue;
    pipe = PipeEnds{};
    --net.pipe_count;
    a.pipe_flow[p] = 0.0f;
    a.pipe_headloss[p] = 0.0f;
    a.pipe_velocity[p] = 0.0f;
  }
}

namespace {

// The analysis runs as written. Only when it does not converge is it repeated, from the
// same start, with damped corrections, its output in place of the first one's; a network
// with PRVs that still does not converge is repeated once more, its active PRVs at the
// exact slope of their held loss. An EPSI that is not positive asks for iterations to the
// limit, which no repeat can change: that analysis stands as it ended.
void analyse_with_repeats(AnalysisContext& analysis, Output& out) {
  const Model& m = analysis.model;
  AnalysisState& a = analysis.analysis;
  const WorkingNetwork start_network = a.network;
  const Table<float> start_demand = a.node_net_demand;
  const auto restart = [&](const char* announcement) {
    a.network = start_network;
    a.node_net_demand = start_demand;
    a.analysis_status = ANALYSIS_NONE;
    a.outcome = RunOutcome{};
    a.outcome.damped = true;
    out.line(announcement);
  };
  if (!analysed(analysis, out, m.epsi > 0.0f)) {
    restart(DAMPED_RETRY);
    bool done = false;
    {
      const RepeatMode damped(a, false);
      done = analysed(analysis, out, a.prv_present);
    }
    if (!done) {
      restart(EXACT_PRV_RETRY);
      a.outcome.exact_prv_slopes = true;
      const RepeatMode exact(a, true);
      analysed(analysis, out, false);
    }
  }
}

}  // namespace

void run_command(RunContext& s, RunRecord record) {
  Model& m = s.model;
  AnalysisState& a = s.analysis;
  a.outcome = RunOutcome{};

  // Without the unit factors of a usable file there is nothing to analyse.
  if (m.input_has_fatal_errors) end_before_analysis(a, RunReason::UNUSABLE_INPUT);
  if (refuse_after_fatal_input(s.term, m)) return;
  if (m.reservoir_count < 1) {
    end_before_analysis(a, RunReason::NO_SOURCE);
    s.out.line(" ");
    s.out.line(" " + s.alert() + NO_SOURCE);
    if (s.term.job.batch_job) {
      s.out.line(HALTED);
      throw ProgramExit{EXIT_FATAL, "NO RESERVOIRS OR OTHER NODES AT WHICH DEMANDS ARE NOT FIXED"};
    }
    s.out.line(RUN_CANCELLED);
    s.mark_cancelled();
    return;
  }

  if (!s.term.job.batch_job) {
    write_header(s);
    if (m.reservoir_count > 2 && !choose_reference_source(s))
      return end_before_analysis(a, RunReason::CANCELLED);
  }
  a.reference_node = m.reservoirs[1].reservoir_node;

  solution_parameters(s, ParameterKind::RUN);
  if (s.term.cancelled()) return end_before_analysis(a, RunReason::CANCELLED);

  if (s.term.job.batch_job) write_page_eject(s);

  // From here on the analysis reads the description and works on its own network.
  AnalysisContext analysis(s.term, m, a);
  load_working_network(m, a.network);
  const float total = set_net_demands(analysis);
  write_demand_sum(s, total);

  a.analysis_status = ANALYSIS_NONE;
  set_aside_closed_pipes(analysis);
  prepare_valves(analysis);

  // Demands beyond every flow are named before any iteration.
  if (demands_can_be_shown(analysis)) analyse_with_repeats(analysis, s.out);

  // A converged analysis whose results no field can show, because an input is
  // implausible, is no success: the check records it as a failure.
  if (a.analysis_status == ANALYSIS_NONE) results_can_be_shown(analysis);

  if (record == RunRecord::IN_DESCRIPTION) record_run_in_description(m, a.network);
  report_outcome(s);
  set_gradients(s);
}

}  // namespace korvan
