// RUN: checks for a source, writes the analysis header, lets the user choose the
// reference source, confirms the solution parameters, prepares demands and PRVs, runs
// the analysis on a protected network and reports how it ended.
#include "analysis/run_command.h"

#include <array>
#include <cmath>
#include <string>

#include "analysis/passes.h"
#include "dialogue/commands.h"
#include "dialogue/layout.h"
#include "main/session.h"
#include "model/units.h"

namespace korvan {

namespace {

using layout::A;
using layout::F;
using layout::I;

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

// Diameter unit to feet, by diameter code.
constexpr std::array<double, 4> DIAMETER_TO_FEET = {0.08333, 1.0, 0.032808, 3.2808};
// Flow units per cubic foot per second, by flow code.
constexpr std::array<double, 6> FLOW_PER_CFS = {0.539, 0.64631, 1.0, 374.0, 448.83, 28.317};
// g times pi squared, g in feet per second squared.
constexpr double G_PI_SQUARED = 317.5066;

template <std::size_t N>
double factor_by_code(const std::array<double, N>& factors, int code) {
  return code >= 1 && code <= static_cast<int>(N) ? factors[code - 1] : 1.0;
}

bool valid_node(int node) { return node >= 1 && node <= NODE_CAPACITY; }

std::string node_name_of(const Model& m, int node) {
  return valid_node(node) ? m.nodes[node].node_name : blank_name();
}

std::string padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

void write_header(Session& s) {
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
  out.line(" THERE ARE " + I(m.pipe_count, 3) + " PIPES, " + I(m.node_count, 3) + " NODES, " +
           I(m.booster_count, 2) + " BOOSTER PUMP(S),");
  out.line("  " + I(m.prv_count, 2) + " PRESSURE REDUCING VALVE(S), AND " + I(m.check_count, 2) +
           " CHECK VALVES.");
  out.line(" OF THE NODES, " + I(m.reservoir_count, 3) +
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
bool choose_reference_source(Session& s) {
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

void write_page_eject(Session& s) {
  const std::string name = padded(s.model.batch_file_name, FILE_NAME_LENGTH);
  bool device = false;
  for (const char* d : {"LPT1:", "COM1:", "LPT2:", "COM2:"})
    if (name == padded(d, FILE_NAME_LENGTH)) device = true;
  s.out.line(device ? "1" : "\f");
}

void write_demand_sum(Session& s, float total) {
  s.out.line(DEMAND_SUM_1);
  s.out.line(DEMAND_SUM_2 + F(total, 12, 2));
}

// Check-valve pipes first, then the PRVs: their associated sources, their PRV marks and
// their pipes.
void prepare_valves(Session& s) {
  Model& m = s.model;
  AnalysisState& a = s.analysis;
  a.test_pipe_count = 0;
  for (int c = 1; c <= m.check_count; ++c) a.test_pipes[++a.test_pipe_count] = m.check_pipe[c];
  a.prv_present = m.prv_count > 0;
  if (!a.prv_present) return;
  convert_prv_data(s);
  const int reference = m.reservoirs[1].reservoir_node;
  for (int i = 1; i <= m.prv_count; ++i) {
    Prv& v = m.prvs[i];
    if (v.prv_reservoir_node == 0) {
      v.prv_reservoir_node = static_cast<int16_t>(reference);
    } else {
      bool found = false;
      for (int r = 1; r <= m.reservoir_count; ++r)
        if (m.reservoirs[r].reservoir_node == v.prv_reservoir_node) found = true;
      if (!found) {
        s.out.line(" WARNING--ASSOCIATED RESERVOIR FOR PRV ON PIPE" + I(v.prv_pipe, 4) +
                   "STORED IN DATA BASE");
        s.out.line("  AS THAT AT NODE " + A(node_name_of(m, v.prv_reservoir_node), 8) +
                   ", WHICH DOES NOT EXIST.");
        s.out.line("  RESERVOIR OR PRESSURE NODE AT " + A(node_name_of(m, reference), 8) +
                   " TO BE USED INSTEAD.");
        v.prv_reservoir_node = static_cast<int16_t>(reference);
      }
    }
    if (v.prv_pipe >= 1 && v.prv_pipe <= PIPE_CAPACITY) m.pipes[v.prv_pipe].pipe_has_prv = true;
    v.prv_active = false;
    a.test_pipes[++a.test_pipe_count] = v.prv_pipe;
  }
}

void report_outcome(Session& s) {
  auto& out = s.out;
  switch (s.analysis.analysis_status) {
    case ANALYSIS_NONE:
      if (!s.model.batch_job) {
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
  if (s.analysis.analysis_status == ANALYSIS_NONE) s.analysis.analysis_status = ANALYSIS_CONVERGED;
}

// Head loss per unit length; a pipe without length has none.
void set_gradients(Session& s) {
  const Model& m = s.model;
  for (int p = 1; p <= m.pipe_slots; ++p) {
    const Pipe& pipe = m.pipes[p];
    if (pipe.pipe_from_node == 0) continue;
    s.analysis.pipe_gradient[p] =
        pipe.pipe_length != 0.0f ? s.analysis.pipe_headloss[p] / pipe.pipe_length : 0.0f;
  }
}

}  // namespace

float set_net_demands(Session& s) {
  Model& m = s.model;
  AnalysisState& a = s.analysis;
  for (int n = 1; n <= m.node_slots; ++n) a.node_net_demand[n] = 0.0f;
  float fraction_sum = 0.0f;
  for (int r = 1; r <= m.reservoir_count; ++r) {
    const int n = m.reservoirs[r].reservoir_node;
    if (!valid_node(n)) continue;
    fraction_sum += m.nodes[n].node_supply_fraction;
    a.node_net_demand[n] = SOURCE_DEMAND_MARKER;
  }
  float total = 0.0f;
  for (int n = 1; n <= m.node_slots; ++n) {
    const Node& node = m.nodes[n];
    if (is_blank(node.node_name) || a.node_net_demand[n] == SOURCE_DEMAND_MARKER) continue;
    // A class outside 1..10 never reaches the multipliers: its demands are not scaled
    // by class.
    const bool class_ok = node.node_class >= 1 && node.node_class <= MAX_CLASSES;
    float demand = 0.0f;
    for (int j = 1; j <= 4; ++j) {
      const float d = node.node_demand[j - 1];
      if (d > 0.0f) {
        const float multiplier = class_ok ? m.demand_multiplier[node.node_class][j] : 1.0f;
        demand += d * multiplier * m.perc;
      } else {
        demand += d;
      }
    }
    a.node_net_demand[n] = demand;
    total += demand;
  }
  if (std::fabs(fraction_sum - 1.0f) >= 0.012f) {
    for (int n = 1; n <= m.node_slots; ++n) m.nodes[n].node_supply_fraction = 0.0f;
    for (int r = 1; r <= m.reservoir_count; ++r) {
      const int n = m.reservoirs[r].reservoir_node;
      if (valid_node(n)) m.nodes[n].node_supply_fraction = 1.0f / m.reservoir_count;
    }
  }
  for (int r = 1; r <= m.reservoir_count; ++r) {
    const int n = m.reservoirs[r].reservoir_node;
    if (valid_node(n)) a.node_net_demand[n] = m.nodes[n].node_supply_fraction * -total;
  }
  return total;
}

void convert_prv_data(Session& s) {
  Model& m = s.model;
  const double fd = factor_by_code(DIAMETER_TO_FEET, m.unit_codes[DIAMETER]);
  const double fq = factor_by_code(FLOW_PER_CFS, m.unit_codes[FLOW]);
  for (int i = 1; i <= m.prv_count; ++i) {
    Prv& v = m.prvs[i];
    if (v.prv_pipe < 1 || v.prv_pipe > PIPE_CAPACITY) continue;
    const Pipe& pipe = m.pipes[v.prv_pipe];
    const int b = pipe.pipe_to_node;
    const float elevation = valid_node(b) ? m.nodes[b].node_elevation : 0.0f;
    v.prv_setting = elevation * (m.elev_to_feet / m.head_to_feet) +
                    v.prv_setting / (m.psi_per_foot * m.pressure_factor * m.head_to_feet);
    const double d4 = std::pow(static_cast<double>(pipe.pipe_diameter), 4);
    const double scale = G_PI_SQUARED * std::pow(fd, 4) * fq * fq * m.head_to_feet * d4;
    // A valve on a pipe without diameter gets no minor loss rather than an infinite one.
    v.prv_loss_coef = scale > 0.0 ? static_cast<float>(v.prv_loss_coef * 8.0 / scale) : 0.0f;
  }
}

void ProtectiveCopy::take(const Model& m) {
  pipe_count_ = m.pipe_count;
  pipes_ = m.pipes;
  for (int n = 1; n <= NODE_CAPACITY; ++n) {
    node_pipe_count_[n] = m.nodes[n].node_pipe_count;
    node_supply_fraction_[n] = m.nodes[n].node_supply_fraction;
  }
  for (int i = 1; i <= VALVE_CAPACITY; ++i) {
    prv_setting_[i] = m.prvs[i].prv_setting;
    prv_loss_coef_[i] = m.prvs[i].prv_loss_coef;
  }
}

void ProtectiveCopy::restore(Model& m) const {
  m.pipe_count = pipe_count_;
  for (int p = 1; p <= PIPE_CAPACITY; ++p) {
    const bool has_prv = m.pipes[p].pipe_has_prv;
    m.pipes[p] = pipes_[p];
    m.pipes[p].pipe_has_prv = has_prv;
  }
  for (int n = 1; n <= NODE_CAPACITY; ++n) {
    m.nodes[n].node_pipe_count = node_pipe_count_[n];
    m.nodes[n].node_supply_fraction = node_supply_fraction_[n];
  }
  for (int i = 1; i <= VALVE_CAPACITY; ++i) {
    m.prvs[i].prv_setting = prv_setting_[i];
    m.prvs[i].prv_loss_coef = prv_loss_coef_[i];
  }
}

// A pipe whose two ends are one node closes on itself: no head difference can drive
// water round it, so it carries no flow and has no head loss whatever stands on it.
// It is taken out of the network for the analysis (the protective copy puts it back).
static void set_aside_closed_pipes(Session& s) {
  Model& m = s.model;
  AnalysisState& a = s.analysis;
  for (int16_t p = 1; p <= m.pipe_slots; ++p) {
    Pipe& pipe = m.pipes[p];
    if (pipe.pipe_from_node == 0 || pipe.pipe_from_node != pipe.pipe_to_node) continue;
    m.nodes[pipe.pipe_from_node].node_pipe_count -= 2;
    pipe.pipe_from_node = 0;
    pipe.pipe_to_node = 0;
    --m.pipe_count;
    a.pipe_flow[p] = 0.0f;
    a.pipe_headloss[p] = 0.0f;
    a.pipe_velocity[p] = 0.0f;
  }
}

void run_command(Session& s) {
  Model& m = s.model;
  AnalysisState& a = s.analysis;

  if (m.reservoir_count < 1) {
    s.out.line(" ");
    s.out.line(" " + s.alert() + NO_SOURCE);
    if (m.batch_job) {
      s.out.line(HALTED);
      throw ProgramExit{EXIT_FATAL};
    }
    s.out.line(RUN_CANCELLED);
    s.mark_cancelled();
    return;
  }

  if (!m.batch_job) {
    write_header(s);
    if (m.reservoir_count > 2 && !choose_reference_source(s)) return;
  }
  a.reference_node = m.reservoirs[1].reservoir_node;

  solution_parameters(s, PARAM_RUN);
  if (m.cancelled()) return;

  if (m.batch_job) write_page_eject(s);

  const float total = set_net_demands(s);
  write_demand_sum(s, total);

  a.analysis_status = ANALYSIS_NONE;
  ProtectiveCopy copy;
  copy.take(m);
  set_aside_closed_pipes(s);

  prepare_valves(s);

  // The analysis runs as written. Only when it does not converge is it repeated, from
  // the same start, with damped corrections; the output of the first attempt then gives
  // way to the second's.
  ProtectiveCopy start;
  start.take(m);
  const Table<float, NODE_CAPACITY> start_demand = a.node_net_demand;
  for (int attempt = 1;; ++attempt) {
    const bool damped = attempt == 2;
    for (auto& h : a.pipe_headloss) h = 0.0f;
    for (auto& f : a.source_fixed) f = 0;
    a.damped_corrections = damped;
    if (damped) {
      analyse_network(s);
      break;
    }
    {
      Output::Hold held(s.out);
      analyse_network(s);
      if (a.analysis_status != ANALYSIS_NOT_CONVERGED) {
        held.release();
        break;
      }
    }
    start.restore(m);
    for (int i = 1; i <= m.prv_count; ++i) m.prvs[i].prv_active = false;
    a.node_net_demand = start_demand;
    a.analysis_status = ANALYSIS_NONE;
    s.out.line(DAMPED_RETRY);
  }
  a.damped_corrections = false;

  copy.restore(m);
  report_outcome(s);
  set_gradients(s);
}

}  // namespace korvan
