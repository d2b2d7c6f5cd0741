// The results as tables of cells, written out as JSON or as CSV from the same rows.
#include "reports/results_data.h"

#include <charconv>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "analysis/run_outcome.h"
#include "model/elements.h"
#include "model/laws.h"
#include "model/units.h"

namespace korvan {

namespace {

// One value of a table: a real, an integer, a text, a truth value, or none (a result
// the RUN did not give).
struct Cell {
  // Tells which one of the members below holds the value; the other members keep their defaults
  // and mean nothing. A default Cell is NONE, which JSON writes as null and CSV as an empty field.
  enum Kind { REAL, INTEGER, TEXT, TRUTH, NONE } kind = NONE;
  float real = 0.0f;
  long integer = 0;
  std::string text;
  bool truth = false;
};
// These makers set the kind together with the one member it names. They fill the struct by
// position, so a member added or moved in Cell must be followed in each of them.
Cell real(float v) { return {Cell::REAL, v, 0, {}, false}; }
Cell integer(long v) { return {Cell::INTEGER, 0.0f, v, {}, false}; }
Cell text(std::string v) { return {Cell::TEXT, 0.0f, 0, std::move(v), false}; }
Cell truth(bool v) { return {Cell::TRUTH, 0.0f, 0, {}, v}; }
Cell none() { return {}; }

// A column: its key and the unit its values are in, if any.
struct Column {
  // The same key serves as the member name in every JSON row and as the heading in the CSV table.
  // It is held as a bare pointer, so it must outlive the table; the tables here give string
  // literals.
  const char* key;
  std::string unit;
};

// A table ready for either writer. Each row must hold one cell per column, in column order: the
// JSON writer indexes a row by the column count and the CSV writer by the row's own length, so a
// short row would be read past its end in the one and shift fields in the other.
struct ResultTable {
  const char* name;
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;
};

// A name or unit name without the blanks it is held with.
std::string bare(std::string_view s) {
  // An empty or all-blank text gives "", which also keeps the length below from being worked out
  // from positions that were not found. "  AB " has its first character at 2 and its last at 3, so
  // 3 - 2 + 1 = 2 characters are taken.
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

std::string unit_of(const Model& m, Quantity q) { return bare(unit_name(q, m.unit_codes[q])); }

// A node number outside 1..capacity, 0 included, gives an empty name instead of an index outside
// the table. The PRV table relies on this when a valve's source is 0.
std::string name_of(const Model& m, int node) {
  return node >= 1 && node <= m.capacity.nodes ? bare(m.nodes[node].node_name) : "";
}

// Blanks a computed value when there are no results. The caller has already read the value by
// then, so the analysis arrays must be indexable even before a RUN; only the value is dropped
// here.
Cell result(bool results, float v) { return results ? real(v) : none(); }

bool has_check_valve(const Model& m, int p) {
  // A linear search of the check valve list, made once for each pipe written.
  for (int c = 1; c <= m.check_count; ++c)
    if (m.check_pipe[c] == p) return true;
  return false;
}

ResultTable node_table(const Model& m, const AnalysisState& a) {
  const std::string flow = unit_of(m, FLOW), elev = unit_of(m, ELEV);
  // The columns stand in the order in which the cells are pushed below; change the two together.
  // An empty unit means the value has none to show.
  ResultTable t{"nodes",
          {{"name", ""}, {"x", ""}, {"y", ""}, {"class", ""}, {"elevation", elev}, {"demand_a", flow},
           {"demand_b", flow}, {"demand_c", flow}, {"demand_d", flow}, {"net_demand", flow}, {"hgl", elev},
           {"pressure", unit_of(m, PRESSURE)}},
          {}};
  const bool results = a.has_results();
  for (int n = 1; n <= m.node_slots; ++n) {
    const Node& node = m.nodes[n];
    // Slots without a name are left out, so a row's place in the table is not its node slot.
    if (!node_has_name(node)) continue;
    // Entered data is written whether or not there was a RUN; only the last three cells depend on
    // the results. The demands at indexes 0 to 3 go to demand_a to demand_d.
    t.rows.push_back({text(bare(node.node_name)), real(node.node_x), real(node.node_y), integer(node.node_class),
                      real(node.node_elevation), real(node.node_demand[0]), real(node.node_demand[1]),
                      real(node.node_demand[2]), real(node.node_demand[3]), result(results, a.node_net_demand[n]),
                      result(results, a.node_hgl[n]), result(results, a.node_pressure[n])});
  }
  return t;
}

ResultTable pipe_table(const Model& m, const AnalysisState& a) {
  const std::string flow = unit_of(m, FLOW);
  // The gradient's unit is put together from two others: a headloss in FT over a length in FT
  // reads "FT/FT".
  ResultTable t{"pipes",
          {{"number", ""}, {"from", ""}, {"to", ""}, {"length", unit_of(m, LENGTH)},
           {"diameter", unit_of(m, DIAMETER)}, {"roughness", ""}, {"flow", flow},
           {"headloss", unit_of(m, HEADLOSS)}, {"gradient", unit_of(m, HEADLOSS) + "/" + unit_of(m, LENGTH)},
           {"velocity", unit_of(m, VELOCITY)}, {"check_valve", ""}, {"check_valve_state", ""}, {"prv", ""},
           {"booster", ""}},
          {}};
  const bool results = a.has_results();
  for (int p = 1; p <= m.pipe_slots; ++p) {
    const Pipe& pipe = m.pipes[p];
    // A from node of 0 marks a slot without a pipe. The number column keeps the slot number p, so
    // the numbers written may have gaps.
    if (pipe.pipe_from_node == 0) continue;
    bool booster = false, prv = false;
    // Boosters and PRVs point at their pipe, not the pipe at them, so both lists are searched for
    // each pipe.
    for (int b = 1; b <= m.booster_count; ++b) booster = booster || m.boosters[b].booster_pipe == p;
    for (int i = 1; i <= m.prv_count; ++i) prv = prv || m.prvs[i].prv_pipe == p;
    const bool check = has_check_valve(m, p);
    // A check valve that the analysis closed carries no flow.
    Cell state = check && results ? text(a.pipe_flow[p] == 0.0f ? "closed" : "open") : none();
    t.rows.push_back({integer(p), text(name_of(m, pipe.pipe_from_node)), text(name_of(m, pipe.pipe_to_node)),
                      real(pipe.pipe_length), real(pipe.pipe_diameter), real(pipe.pipe_rc),
                      result(results, a.pipe_flow[p]), result(results, a.pipe_headloss[p]),
                      result(results, a.pipe_gradient[p]), result(results, a.pipe_velocity[p]), truth(check),
                      std::move(state), truth(prv), truth(booster)});
  }
  return t;
}

ResultTable source_table(const Model& m, const AnalysisState& a) {
  const std::string elev = unit_of(m, ELEV);
  ResultTable t{"sources",
          {{"node", ""}, {"kind", ""}, {"grade", elev}, {"supply_fraction", ""}, {"pumps", ""},
           {"supply", unit_of(m, FLOW)}, {"pump_head", elev}, {"hgl", elev}},
          {}};
  const bool results = a.has_results();
  for (int r = 1; r <= m.reservoir_count; ++r) {
    const Reservoir& source = m.reservoirs[r];
    const int n = source.reservoir_node;
    // The node is checked before it indexes the model and the analysis; a source whose node is out
    // of range gets no row.
    if (n < 1 || n > m.capacity.nodes) continue;
    // A source counts as pumped when its curve has an entered flow above zero. Otherwise its pump
    // count is written as 0, whatever the model stores, and its pump head as none.
    const bool pumped = largest_entered_flow(m, RESERVOIR_CURVE, source.reservoir_curve_slot) > 0.0f;
    const float head = results ? source_pump_head(m, source, a.node_net_demand[n]).head : 0.0f;
    // The supply is the net demand with its sign turned: a net demand of -250 at the source is
    // written as a supply of 250. The pump head above is worked out from the net demand as it
    // stands.
    t.rows.push_back({text(name_of(m, n)), text(m.nodes[n].node_has_pressure ? "pressure-node" : "reservoir"),
                      real(source.reservoir_hgl), real(m.nodes[n].node_supply_fraction),
                      pumped ? real(source.source_pump_count) : integer(0), result(results, -a.node_net_demand[n]),
                      results && pumped ? real(head) : none(), result(results, a.node_hgl[n])});
  }
  return t;
}

ResultTable booster_table(const Model& m, const AnalysisState& a) {
  ResultTable t{"boosters",
          {{"pipe", ""}, {"pumps", ""}, {"flow", unit_of(m, FLOW)}, {"head", unit_of(m, ELEV)},
           {"headloss", unit_of(m, HEADLOSS)}},
          {}};
  const bool results = a.has_results();
  for (int b = 1; b <= m.booster_count; ++b) {
    const BoosterStation& booster = m.boosters[b];
    const int p = booster.booster_pipe;
    // The pipe number indexes the flow and headloss arrays below, so a booster with one out of
    // range is passed over.
    if (p < 1 || p > m.capacity.pipes) continue;
    // The head is worked out only from the flow of a RUN; without results the 0 is a placeholder
    // that result() turns into none.
    const float gain = results ? booster_pump_head(m, booster, a.pipe_flow[p], BoosterSlope::CURVE).gain : 0.0f;
    t.rows.push_back({integer(p), real(booster.booster_pump_count), result(results, a.pipe_flow[p]),
                      result(results, gain), result(results, a.pipe_headloss[p])});
  }
  return t;
}

ResultTable prv_table(const Model& m, const AnalysisState& a) {
  ResultTable t{"prvs",
          {{"pipe", ""}, {"setting", unit_of(m, PRESSURE)}, {"loss_coefficient", ""}, {"source", ""},
           {"flow", unit_of(m, FLOW)}, {"state", ""}},
          {}};
  const bool results = a.has_results();
  for (int i = 1; i <= m.prv_count; ++i) {
    const Prv& v = m.prvs[i];
    const int p = v.prv_pipe;
    if (p < 1 || p > m.capacity.pipes) continue;
    // The source the RUN gave the valve; before one, the stored one (0: the reference).
    const int source = results ? a.network.prvs[i].source_node : v.prv_reservoir_node;
    Cell state = none();
    // Zero flow is tested first, so a valve that the analysis marks active but that passes nothing
    // is written as closed. Without results the state stays none.
    if (results)
      state = text(a.pipe_flow[p] == 0.0f ? "closed" : a.network.prvs[i].active ? "active" : "open");
    t.rows.push_back({integer(p), real(v.prv_setting), real(v.prv_loss_coef), text(name_of(m, source)),
                      result(results, a.pipe_flow[p]), std::move(state)});
  }
  return t;
}

ResultTable warning_table(const Model& m, const std::vector<EngineeringWarning>& warnings) {
  ResultTable t{"warnings", {{"kind", ""}, {"element", ""}, {"at", ""}, {"value", ""}, {"limit", ""}, {"text", ""}}, {}};
  for (const EngineeringWarning& w : warnings) {
    // For a node or a source the index is a node number and is written as the node's name; for the
    // other elements the number itself is written. Both go out as text, so the column keeps one
    // type.
    const bool by_node = w.element == WarnedElement::NODE || w.element == WarnedElement::SOURCE;
    t.rows.push_back({text(warning_kind_name(w.kind)), text(warned_element_name(w.element)),
                      text(by_node ? name_of(m, w.index) : std::to_string(w.index)), real(w.value), real(w.limit),
                      text(warning_text(m, w))});
  }
  return t;
}

std::vector<ResultTable> all_tables(const Model& m, const AnalysisState& a,
                              const std::vector<EngineeringWarning>& warnings) {
  // This order is the order of the tables in the JSON document and of the CSV list, and it matches
  // CSV_TABLES in the header.
  std::vector<ResultTable> tables;
  tables.push_back(node_table(m, a));
  tables.push_back(pipe_table(m, a));
  tables.push_back(source_table(m, a));
  tables.push_back(booster_table(m, a));
  tables.push_back(prv_table(m, a));
  tables.push_back(warning_table(m, warnings));
  return tables;
}

// --- JSON --------------------------------------------------------------------------
// The document is composed here, its strings escaped by the JSON library and its reals
// written as their shortest text, which the library's own number form (that of a double)
// would not give for a single precision value.

std::string json_string(const std::string& s) {
  // Written compactly, with characters beyond ASCII left as they are. The replace handler puts a
  // substitute character for bytes that are not valid UTF-8, where the library's default would
  // throw and lose the whole document.
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_cell(const Cell& c) {
  switch (c.kind) {
    case Cell::REAL: {
      // NaN and infinity come back as an empty text and are written as null, since JSON has no
      // number for them.
      const std::string t = shortest_text(c.real);
      return t.empty() ? "null" : t;
    }
    case Cell::INTEGER: return std::to_string(c.integer);
    case Cell::TEXT: return json_string(c.text);
    case Cell::TRUTH: return c.truth ? "true" : "false";
    case Cell::NONE: return "null";
  }
  return "null";
}

std::string json_real(float v) { return json_cell(real(v)); }

std::string json_rows(const ResultTable& t) {
  std::string out = "[";
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    out += r == 0 ? "\n    {" : ",\n    {";
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
      if (c > 0) out += ", ";
      // Only the key is written with the value; the units stand once, in the document's units
      // object.
      out += json_string(t.columns[c].key) + ": " + json_cell(t.rows[r][c]);
    }
    out += "}";
  }
  // A table without rows closes at once as "[]"; otherwise the bracket goes on a line of its own.
  return out + (t.rows.empty() ? "]" : "\n  ]");
}

std::string json_outcome(const Model& m, const AnalysisState& a) {
  const RunOutcome& o = a.outcome;
  const std::string reason = reason_text(m, o);
  std::string out = "{\"status\": " + json_string(run_end_name(o.end));
  out += ", \"converged\": " + std::string(o.converged() ? "true" : "false");
  out += ", \"iterations\": " + std::to_string(o.iterations);
  out += ", \"repeated\": " + std::string(o.damped ? "true" : "false");
  // An empty reason becomes null, not "", so a reader can test for its presence.
  out += ", \"reason\": " + (reason.empty() ? std::string("null") : json_string(reason));
  out += ", \"summary\": " + json_string(outcome_line(m, o));
  out += ", \"loop_imbalance\": ";
  // An imbalance that is not present is null as a whole. Here the place is a loop number; for the
  // pseudo loop below it is a node, written by name.
  out += o.loop.present ? "{\"head\": " + json_real(o.loop.head) + ", \"loop\": " + std::to_string(o.loop.where) + "}"
                        : std::string("null");
  out += ", \"pseudo_loop_imbalance\": ";
  out += o.pseudo_loop.present ? "{\"head\": " + json_real(o.pseudo_loop.head) +
                                     ", \"source\": " + json_string(name_of(m, o.pseudo_loop.where)) + "}"
                               : std::string("null");
  return out + "}";
}

std::string json_units(const Model& m) {
  // KEYS[q] names the quantity numbered q, so this list must follow the order of the Quantity
  // enumeration.
  static constexpr const char* KEYS[QUANTITY_COUNT] = {"length", "diameter", "flow", "headloss",
                                                         "elevation", "pressure", "velocity"};
  std::string out = "{";
  for (int q = 0; q < QUANTITY_COUNT; ++q)
    out += (q > 0 ? ", " : "") + json_string(KEYS[q]) + ": " + json_string(unit_of(m, static_cast<Quantity>(q)));
  return out + "}";
}

std::string json_settings(const Model& m) {
  std::string out = "{\"epsi\": " + json_real(m.epsi) + ", \"perc\": " + json_real(m.perc) + ", \"multipliers\": [";
  // Classes 1 up to the highest in use are written, including those between that nothing uses.
  // Both classes and factors count from 1 here, unlike the node demands, which count from 0.
  const int classes = highest_class_in_use(m);
  for (int c = 1; c <= classes; ++c) {
    // One side must be a std::string already, because two character literals cannot be joined with
    // +.
    out += (c > 1 ? ", " : "") + std::string("{\"class\": ") + std::to_string(c) + ", \"factors\": [";
    for (int d = 1; d <= 4; ++d) out += (d > 1 ? ", " : "") + json_real(m.demand_multiplier[c][d]);
    out += "]}";
  }
  return out + "]}";
}

// --- CSV ---------------------------------------------------------------------------

std::string csv_cell(const Cell& c) {
  switch (c.kind) {
    // A value that is not finite gives an empty field, the same as a result that is missing.
    case Cell::REAL: return shortest_text(c.real);
    case Cell::INTEGER: return std::to_string(c.integer);
    case Cell::TEXT: return csv_field(c.text);
    case Cell::TRUTH: return c.truth ? "true" : "false";
    case Cell::NONE: return "";
  }
  return "";
}

std::string csv_text(const ResultTable& t) {
  std::string out;
  for (std::size_t c = 0; c < t.columns.size(); ++c) {
    const Column& col = t.columns[c];
    // The unit follows the key in brackets: the key "length" with the unit FT gives "length (FT)",
    // and a column without a unit gives its key alone. The heading is quoted as a whole if the
    // unit calls for it.
    out += (c > 0 ? "," : "") + csv_field(col.unit.empty() ? std::string(col.key) : std::string(col.key) + " (" + col.unit + ")");
  }
  // RFC 4180 ends its lines with CR LF. The heading line is written even when the table has no
  // rows.
  out += "\r\n";
  for (const auto& row : t.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) out += (c > 0 ? "," : "") + csv_cell(row[c]);
    out += "\r\n";
  }
  return out;
}

}  // namespace

// A field as RFC 4180 has it: quoted when it holds a comma, a quote or a line end, its
// quotes doubled.
std::string csv_field(const std::string& s) {
  // Most plain fields go out unchanged. Blanks alone do not cause quoting.
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    // The extra quote goes in just before the one from the text: 5" MAIN becomes "5"" MAIN".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string shortest_text(float value) {
  // Without this test to_chars would write words such as "inf" or "nan", which are not JSON
  // numbers.
  if (!std::isfinite(value)) return "";
  char buffer[32];
  // The float form of to_chars is what keeps the text short: 0.1f gives "0.1", while the same
  // value widened to double would give 0.10000000149011612. The buffer is ample for any float in
  // this form.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero, so the string is built from the range up to end.
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

const char* run_end_name(RunEnd end) {
  // These words are the status in the JSON document, so changing one changes what other programs
  // read. A value outside the list falls through to "none".
  switch (end) {
    case RunEnd::NONE: return "none";
    case RunEnd::CONVERGED: return "converged";
    case RunEnd::NOT_CONVERGED: return "not-converged";
    case RunEnd::FRAGMENTED: return "fragmented";
    case RunEnd::NO_SOURCE: return "no-source";
    case RunEnd::MATRIX_OVERFLOW: return "matrix-overflow";
    case RunEnd::FAILED: return "failed";
    case RunEnd::UNUSABLE_INPUT: return "unusable-input";
    case RunEnd::CANCELLED: return "cancelled";
    case RunEnd::STOPPED: return "stopped";
  }
  return "none";
}

std::string results_json(const Model& m, const AnalysisState& a, const std::vector<EngineeringWarning>& warnings) {
  std::string out = "{\n  \"title\": " + json_string(bare(m.network_title));
  // Any formula other than MANNING is written as HAZEN-WILLIAMS. Each member from here on brings
  // its own leading comma, so the title must stay first.
  out += ",\n  \"formula\": " + json_string(m.friction_formula == MANNING ? "MANNING" : "HAZEN-WILLIAMS");
  out += ",\n  \"units\": " + json_units(m);
  out += ",\n  \"settings\": " + json_settings(m);
  out += ",\n  \"outcome\": " + json_outcome(m, a);
  // The tables become members of the outer object under their own names, beside units, settings
  // and outcome, so a table must not take one of those names.
  for (const ResultTable& t : all_tables(m, a, warnings)) out += ",\n  " + json_string(t.name) + ": " + json_rows(t);
  return out + "\n}\n";
}

std::vector<CsvTable> results_csv(const Model& m, const AnalysisState& a,
                                  const std::vector<EngineeringWarning>& warnings) {
  std::vector<CsvTable> files;
  // Only the tables go to CSV. The title, formula, settings and outcome are in the JSON document
  // alone, and the units appear in the headings.
  for (const ResultTable& t : all_tables(m, a, warnings)) files.push_back({t.name, csv_text(t)});
  return files;
}

}  // namespace korvan
