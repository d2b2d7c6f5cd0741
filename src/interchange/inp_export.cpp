// The INP file of a network.
#include "interchange/inp_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/layout.h"
#include "base/text.h"
#include "interchange/engine_laws.h"
#include "model/elements.h"
#include "model/laws.h"

namespace korvan {

namespace {

// Points of the head curve that stands for a pump law: enough that straight lines between
// them stay within a few parts in a hundred thousand of the law's head.
constexpr int CURVE_SEGMENTS = 100;
using engine_law::PI;
// Where an added junction sits on the last stretch of its pipe, from the stretch's start.
constexpr double SPLIT_POSITION = 0.9;

// A number as the file holds it: seven significant digits (more than the job's reals
// carry), in fixed point without trailing zeros, or in exponent form when very large or
// very small.
std::string num(double value) {
  if (value == 0.0 || !std::isfinite(value)) return "0";
  const double magnitude = std::fabs(value);
  std::string text;
  if (magnitude >= 1.0e-6 && magnitude < 1.0e7) {
    const int decimals = std::max(0, 6 - static_cast<int>(std::floor(std::log10(magnitude))));
    text = layout::F(value, 40, decimals);
    if (text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
  } else {
    text = layout::E(value, 20, 7);
  }
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text == "-0" ? "0" : text;
}

// A node's name as an ID: its characters without the leading blanks; a semicolon (the
// start of a comment) or a double quote becomes an underscore.
std::string node_id(const Model& m, int node) {
  std::string id = trimmed(m.nodes[node].node_name);
  id.erase(0, id.find_first_not_of(' '));
  for (char& c : id)
    if (c == ';' || c == '"') c = '_';
  return id;
}

std::string columns(const std::vector<std::string>& items) {
  std::string line;
  for (const auto& item : items) {
    line += item;
    const int pad = 16 - static_cast<int>(item.size());
    line += std::string(static_cast<std::size_t>(std::max(pad, 1)), ' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The demand of a node as RUN takes it, category by category: a positive demand times
// its class multiplier and PERC, a negative one (an inflow) as it is.
std::array<double, 4> run_demands(const Model& m, const Node& node) {
  std::array<double, 4> d{};
  for (int j = 1; j <= 4; ++j) {
    const float v = node.node_demand[j - 1];
    d[j - 1] = v > 0.0f ? static_cast<double>(v * m.class_multiplier(node.node_class, j) * m.perc)
                        : static_cast<double>(v);
  }
  return d;
}

// A source has pumps when its fitted law adds head at zero flow.
bool source_has_pumps(const Reservoir& r) { return r.source_curve[0] > 0.0f; }
bool booster_has_head(const BoosterStation& b) { return b.booster_curve[0] > 0.0f; }

// The head of a pump law of `pumps` identical pumps at total flow q (>= 0).
double law_head(const float* c, int terms, double pumps, double q, bool reservoir) {
  return pump_law_head(c, terms, reservoir ? -q / pumps : q / pumps);
}

// The head curve of a pump law from zero flow to where it ends, in the file's units: its
// run-out, where the head falls to zero, or, when the law stops falling before that
// beyond the entered points (`rising_flow`, 0 when it does not), the flow where it starts
// to rise, from which the curve drops to zero within one step more. The heads are kept
// falling, as the engine requires of a head curve; the import takes the same law back
// from the entered points when the curve's heads are the law's, kept falling alike.
std::vector<std::pair<double, double>> law_curve(const float* c, int terms, double pumps,
                                                 bool reservoir, double largest_point_flow,
                                                 double rising_flow, const InpUnits& u) {
  std::vector<std::pair<double, double>> points;
  const double start = std::max(largest_point_flow * pumps, 1.0e-3);
  double q_max = pump_run_out_flow(c, terms, reservoir, pumps, start);
  const bool rises = rising_flow > 0.0 && (!(q_max > 0.0) || rising_flow < q_max);
  if (rises) q_max = rising_flow;
  if (!(q_max > 0.0)) q_max = 2.0 * start;
  const int segments = rises ? CURVE_SEGMENTS + 1 : CURVE_SEGMENTS;
  double previous = 0.0;
  for (int i = 0; i <= segments; ++i) {
    const double q = q_max * i / CURVE_SEGMENTS;
    double h = std::max(law_head(c, terms, pumps, q, reservoir), 0.0) * u.head_factor;
    if (i > 0) h = std::min(h, previous - 1.0e-6 * std::fabs(points.front().second) - 1.0e-9);
    if (i == segments) h = std::min(h, 0.0);
    points.emplace_back(q * u.flow_factor, h);
    previous = h;
  }
  return points;
}

// A value of a KORVAN note: as many digits as bring a real of the job back unchanged.
std::string note_num(double value) {
  if (value == 0.0 || !std::isfinite(value)) return "0";
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The measured points of a curve slot and the pump count, for the element's comment.
std::string pump_comment(const PumpCurve* curve, double pumps, const InpUnits& u) {
  std::string c = ";KORVAN PUMPS=" + num(pumps);
  if (curve == nullptr || curve->curve_point_count <= 0) return c;
  const int n = std::min<int>(curve->curve_point_count, CURVE_CAPACITY);
  std::string h = " H=", q = " Q=";
  for (int k = 0; k < n; ++k) {
    h += (k ? "," : "") + note_num(curve->curve_head[k] * u.head_factor);
    q += (k ? "," : "") + note_num(curve->curve_flow[k] * u.flow_factor);
  }
  return c + h + q;
}

double largest_flow(const PumpCurve* curve) {
  double q = 0.0;
  if (curve == nullptr) return q;
  for (int k = 0; k < std::min<int>(curve->curve_point_count, CURVE_CAPACITY); ++k)
    q = std::max(q, std::fabs(static_cast<double>(curve->curve_flow[k])));
  return q;
}

const PumpCurve* stored_curve(const Model& m, int kind, int slot) {
  if (slot < 1 || slot > m.capacity.curve_slots()) return nullptr;
  const PumpCurve& c = m.curves[kind][slot];
  return c.curve_point_count > 0 ? &c : nullptr;
}

}  // namespace

std::string split_junction_id(int pipe, int which) {
  return (which == 2 ? "SPLIT2_OF_PIPE_" : "SPLIT_OF_PIPE_") + std::to_string(pipe);
}
std::string booster_pump_id(int pipe) { return "PUMP_ON_PIPE_" + std::to_string(pipe); }
std::string prv_valve_id(int pipe) { return "PRV_ON_PIPE_" + std::to_string(pipe); }
std::string source_reservoir_id(const std::string& name) { return "SOURCE_OF_" + name; }
std::string source_pump_id(const std::string& name) { return "PUMP_OF_" + name; }

double matching_roughness(const Model& m, const InpUnits& u, const Pipe& pipe, double q) {
  const double d_ft = pipe.pipe_diameter * u.diameter_factor * u.diameter_to_feet;
  const double l_ft = pipe.pipe_length * u.length_factor * u.length_to_feet;
  if (!(std::fabs(q) > 0.0)) {
    // One foot per second through the pipe, in the job's flow unit.
    q = PI * d_ft * d_ft / 4.0 / (u.flow_factor * u.flow_to_cfs);
  }
  const double q_cfs = std::fabs(q) * u.flow_factor * u.flow_to_cfs;
  const double loss_ft = pipe_friction_loss(m, pipe, q) * u.head_factor * u.length_to_feet;
  const bool manning = m.friction_formula == MANNING;
  const double unit = engine_law::unit_roughness_loss(manning, l_ft, d_ft, q_cfs);
  if (!(loss_ft > 0.0) || !(unit > 0.0)) return pipe.pipe_rc;
  const double rc = engine_law::roughness_for_loss(manning, unit, loss_ft);
  return std::isfinite(rc) && rc > 0.0 ? rc : pipe.pipe_rc;
}

std::vector<int> sources_pumped_backwards(const Model& m, const Table<float>& net_demand) {
  std::vector<int> nodes;
  for (int entry = 1; entry <= m.reservoir_count; ++entry) {
    const Reservoir& r = m.reservoirs[entry];
    const int n = r.reservoir_node;
    if (n < 1 || n > m.node_slots || m.nodes[n].node_has_pressure || !source_has_pumps(r)) continue;
    if (net_demand[n] > 0.0f) nodes.push_back(n);
  }
  return nodes;
}

std::vector<std::string> inp_file_lines(const Model& m, const InpExportOptions& options) {
  const InpUnits u = inp_units_for(m);
  std::vector<std::string> junctions, reservoirs, pipes, pumps, valves, curves, demands,
      coordinates, vertices;

  // Junctions in node order; a plain source is a reservoir under the node's own name,
  // one with pumps makes its node a junction fed from an added reservoir through a pump.
  // Reservoirs follow the source table's order, which makes the first the reference.
  for (int n = 1; n <= m.node_slots; ++n) {
    const Node& node = m.nodes[n];
    if (is_blank(node.node_name)) continue;
    const std::string id = node_id(m, n);
    if (node.node_x != 0.0f || node.node_y != 0.0f)
      coordinates.push_back(columns({id, num(node.node_x), num(node.node_y)}));
    const int entry = reservoir_entry_at(m, n);
    if (entry > 0) {
      if (!node.node_has_pressure && source_has_pumps(m.reservoirs[entry]))
        junctions.push_back(columns({id, num(node.node_elevation * u.elevation_factor), "0"}));
      continue;
    }
    const auto d = run_demands(m, node);
    double total = 0.0;
    int categories = 0;
    for (double v : d) {
      total += v;
      categories += v != 0.0 ? 1 : 0;
    }
    junctions.push_back(columns({id, num(node.node_elevation * u.elevation_factor),
                                 num(total * u.flow_factor)}));
    if (categories > 1) {
      static constexpr const char* CATEGORY[] = {";A", ";B", ";C", ";D"};
      for (int j = 0; j < 4; ++j)
        if (d[j] != 0.0) demands.push_back(columns({id, num(d[j] * u.flow_factor)}) + " " + CATEGORY[j]);
    }
  }

  for (int entry = 1; entry <= m.reservoir_count; ++entry) {
    const Reservoir& r = m.reservoirs[entry];
    const int n = r.reservoir_node;
    if (n < 1 || n > m.node_slots || is_blank(m.nodes[n].node_name)) continue;
    const Node& node = m.nodes[n];
    const std::string id = node_id(m, n);
    const std::string head = num(r.reservoir_hgl * u.head_factor);
    const std::string fraction = " FRAC=" + num(node.node_supply_fraction);
    if (node.node_has_pressure || !source_has_pumps(r)) {
      reservoirs.push_back(columns({id, head}) + " ;KORVAN ELEV=" +
                           num(node.node_elevation * u.elevation_factor) + fraction +
                           (node.node_has_pressure ? " PRES" : ""));
      continue;
    }
    const std::string source = source_reservoir_id(id);
    reservoirs.push_back(columns({source, head}) + " ;KORVAN SOURCE" + fraction);
    if (node.node_x != 0.0f || node.node_y != 0.0f)
      coordinates.push_back(columns({source, num(node.node_x), num(node.node_y)}));
    const PumpCurve* points = stored_curve(m, RESERVOIR_CURVE, r.reservoir_curve_slot);
    const double count = r.source_pump_count > 0.0f ? r.source_pump_count : 1.0;
    const std::string curve = "CURVE_OF_" + id;
    pumps.push_back(columns({source_pump_id(id), source, id, "HEAD", curve}) + " " +
                    pump_comment(points, count, u));
    for (const auto& [q, h] : law_curve(r.source_curve.data(), 4, count, true, largest_flow(points),
                                        source_rising_supply(m, r), u))
      curves.push_back(columns({curve, num(q), num(h)}));
  }

  for (int p = 1; p <= m.pipe_slots; ++p) {
    const Pipe& pipe = m.pipes[p];
    if (pipe.pipe_from_node == 0) continue;
    const PipeElements on = find_elements_on_pipe(m, FIND_PIPE_ELEMENTS, p);
    const int booster = on.booster;
    const bool has_pump = booster > 0 && booster_has_head(m.boosters[booster]);
    const bool has_prv = on.prv > 0;
    const std::string from = node_id(m, pipe.pipe_from_node);
    const std::string to = node_id(m, pipe.pipe_to_node);
    // The pipe's own end, and the nodes the elements at its TO end join.
    std::string pipe_end = to;
    std::string pump_from, pump_to, prv_from;
    const Node& b = m.nodes[pipe.pipe_to_node];
    const std::string elevation = num(b.node_elevation * u.elevation_factor);
    std::vector<std::string> added;
    if (has_pump) added.push_back(split_junction_id(p, 1));
    if (has_prv) added.push_back(split_junction_id(p, has_pump ? 2 : 1));
    if (!added.empty()) pipe_end = added.front();
    for (const auto& j : added) junctions.push_back(columns({j, elevation, "0"}));
    if (has_pump) {
      pump_from = added.front();
      pump_to = has_prv ? added.back() : to;
    }
    if (has_prv) prv_from = added.back();

    double rc = pipe.pipe_rc;
    if (options.match_korvan) {
      const double q = options.reference_flows ? (*options.reference_flows)[p] : 0.0;
      rc = matching_roughness(m, u, pipe, q);
    }
    const bool check = on.check > 0;
    pipes.push_back(columns({std::to_string(p), from, pipe_end,
                             num(pipe.pipe_length * u.length_factor),
                             num(pipe.pipe_diameter * u.diameter_factor), num(rc), "0",
                             check ? "CV" : "Open"}));

    // Map points: the pseudo-nodes, and the added junctions along the last stretch.
    const Node& a = m.nodes[pipe.pipe_from_node];
    const int pseudo = std::clamp<int>(pipe.pipe_pseudo_count, 0, MAX_PSEUDO_NODES);
    for (int k = 0; k < pseudo; ++k)
      vertices.push_back(columns({std::to_string(p), num(pipe.pseudo_x[k]), num(pipe.pseudo_y[k])}));
    const bool placed = (a.node_x != 0.0f || a.node_y != 0.0f) && (b.node_x != 0.0f || b.node_y != 0.0f);
    if (placed) {
      const double x0 = pseudo > 0 ? pipe.pseudo_x[pseudo - 1] : a.node_x;
      const double y0 = pseudo > 0 ? pipe.pseudo_y[pseudo - 1] : a.node_y;
      for (std::size_t k = 0; k < added.size(); ++k) {
        const double t = SPLIT_POSITION + 0.05 * static_cast<double>(k);
        coordinates.push_back(columns({added[k], num(x0 + t * (b.node_x - x0)),
                                       num(y0 + t * (b.node_y - y0))}));
      }
    }

    if (has_pump) {
      const BoosterStation& s = m.boosters[booster];
      const PumpCurve* points = stored_curve(m, BOOSTER_CURVE, s.booster_curve_slot);
      const double count = s.booster_pump_count > 0.0f ? s.booster_pump_count : 1.0;
      const std::string curve = "CURVE_ON_PIPE_" + std::to_string(p);
      pumps.push_back(columns({booster_pump_id(p), pump_from, pump_to, "HEAD", curve}) + " " +
                      pump_comment(points, count, u));
      for (const auto& [q, h] : law_curve(s.booster_curve.data(), 5, count, false,
                                          largest_flow(points), booster_rising_flow(m, s), u))
        curves.push_back(columns({curve, num(q), num(h)}));
    }
    if (has_prv) {
      const Prv& v = m.prvs[on.prv];
      // The setting as the grade KORVAN holds, given back as a pressure in the file's
      // units at the downstream node.
      const double grade = grade_from_pressure(m, b.node_elevation, v.prv_setting) * u.head_factor;
      const double setting = (grade - b.node_elevation * u.elevation_factor) * u.pressure_per_head;
      double k = v.prv_loss_coef;
      if (options.match_korvan) {
        // The engine's valve loss made KORVAN's.
        const PrvInHeads h = prv_in_heads(m, v.prv_setting, v.prv_loss_coef, b.node_elevation,
                                          pipe.pipe_diameter);
        const double d_ft = pipe.pipe_diameter * u.diameter_factor * u.diameter_to_feet;
        const double per_cfs = 1.0 / (u.flow_factor * u.flow_to_cfs);
        const double loss_ft = h.q2_coefficient * per_cfs * per_cfs * u.head_factor * u.length_to_feet;
        if (d_ft > 0.0) k = loss_ft * std::pow(d_ft, 4) / engine_law::VALVE_LOSS_CONSTANT;
      }
      valves.push_back(columns({prv_valve_id(p), prv_from, to,
                                num(pipe.pipe_diameter * u.diameter_factor), "PRV", num(setting),
                                num(k)}) +
                       (v.prv_reservoir_node > 0 && v.prv_reservoir_node <= m.node_slots &&
                                !is_blank(m.nodes[v.prv_reservoir_node].node_name)
                            ? " ;KORVAN SOURCE=" + node_id(m, v.prv_reservoir_node)
                            : std::string()));
    }
  }

  std::vector<std::string> lines;
  auto section = [&](const char* name, const char* heading, const std::vector<std::string>& body) {
    lines.emplace_back(name);
    if (heading != nullptr) lines.emplace_back(heading);
    lines.insert(lines.end(), body.begin(), body.end());
    lines.emplace_back("");
  };
  std::string title = trimmed(m.network_title);
  section("[TITLE]", nullptr, {title});
  section("[JUNCTIONS]", ";ID             Elevation       Demand", junctions);
  section("[RESERVOIRS]", ";ID             Head", reservoirs);
  section("[PIPES]",
          ";ID             Node1           Node2           Length          Diameter        "
          "Roughness       MinorLoss       Status",
          pipes);
  section("[PUMPS]", ";ID             Node1           Node2           Parameters", pumps);
  section("[VALVES]",
          ";ID             Node1           Node2           Diameter        Type            "
          "Setting         MinorLoss",
          valves);
  section("[DEMANDS]", ";Junction       Demand          Pattern         Category", demands);
  section("[CURVES]", ";ID             X-Value         Y-Value", curves);
  section("[OPTIONS]", nullptr,
          {columns({"Units", std::string(inp_flow_name(u.flow))}),
           columns({"Headloss", m.friction_formula == MANNING ? "C-M" : "H-W"}),
           columns({"Accuracy", "0.000001"}), columns({"Trials", "500"})});
  section("[TIMES]", nullptr, {columns({"Duration", "0"})});
  section("[REPORT]",
          ";Every node and link is reported: a list of IDs after Nodes or Links, or None, makes "
          "the report shorter",
          {columns({"Nodes", "All"}), columns({"Links", "All"})});
  section("[COORDINATES]", ";Node           X-Coord         Y-Coord", coordinates);
  section("[VERTICES]", ";Link           X-Coord         Y-Coord", vertices);
  lines.emplace_back("[END]");
  return lines;
}

std::vector<std::string> inp_export_refusals(const Model& m) {
  std::vector<std::string> refusals;
  const InpUnits u = inp_units_for(m);
  for (int n = 1; n <= m.node_slots; ++n) {
    const Node& node = m.nodes[n];
    if (is_blank(node.node_name) || reservoir_entry_at(m, n) > 0) continue;
    const auto d = run_demands(m, node);
    if (!std::all_of(d.begin(), d.end(), [](double v) { return std::isfinite(v); }))
      refusals.push_back(" NODE " + node_id(m, n) +
                         " HAS A DEMAND BEYOND THE RANGE OF REALS ONCE ITS CLASS MULTIPLIER AND PERC ARE APPLIED.");
  }
  for (int p = 1; p <= m.pipe_slots; ++p) {
    const Pipe& pipe = m.pipes[p];
    if (pipe.pipe_from_node == 0) continue;
    const double length = pipe.pipe_length * u.length_factor;
    if (!(length > 0.0) || !std::isfinite(length))
      refusals.push_back(" PIPE" + layout::I_wide(p, 5) + " HAS NO LENGTH: AN INP FILE HOLDS ONLY PIPES OF SOME LENGTH.");
  }
  return refusals;
}

}  // namespace korvan
