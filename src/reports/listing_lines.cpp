// Node and pipe lines, their headings, and the element sections of the listings.
#include "reports/listing_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/layout.h"
#include "model/elements.h"
#include "model/laws.h"
#include "reports/report_state.h"

namespace korvan {

namespace {

using layout::A;
using layout::E;
using layout::F;
using layout::G;
using layout::I;
using layout::I_wide;
using layout::X;

// Turns the model and the analysis results into fixed-width text records and hands each to
// s.out.line(). Node and pipe lines are separate calls for a listing loop that prints the matching
// heading itself. The element sections all run through print_sections, which walks the kinds in
// enum order, shares one SectionWriter between them and stops or continues by the chain mode. Each
// section prints an input part, a results part or both, and Row keeps neighbouring numbers apart.
// Indices taken from element records are range-checked before use, while node_line and pipe_line
// rely on their caller for a valid index.
const char* const NODE_INPUT_HEADING[] = {
    "                   DEMAND A    DEMAND B        XCOOR",
    "     NODE CL ND    DEMAND C    DEMAND D        YCOOR    ELEV PRESS",
};
// Heading texts are plain literals, so their columns match the rows only through the field widths
// in node_line, pipe_line and the section functions. Changing a width there means shifting the
// text here.
const char* const NODE_OUTPUT_HEADING = "     NODE ELEVATION     FLOW       HGL   PRESSURE";
const char* const PIPE_INPUT_HEADING[] = {
    "          FROM      TO                   ROUGHNESS",
    " PIPE     NODE     NODE   LENGTH   DIAM    COEFF",
};
const char* const PIPE_OUTPUT_HEADING[] = {
    "                                    HEAD   HEAD/UNIT",
    " PIPE     FROM       TO     FLOW    LOSS    LENGTH      VEL.",
};

// Written only for a kind asked for alone; in a chain an empty kind is passed over silently.
const char* const NONE_TO_OUTPUT = "THERE ARE NONE OF THESE TO OUTPUT.";

const char* const RESERVOIR_RESULTS_TITLE = " FINAL CONDITIONS AT RESERVOIRS AND PRESSURE NODES";
const char* const RESERVOIR_RESULTS_HEADING[] = {
    "                             HGL FROM",
    "     NODE TYPE PP     FLOW     PUMPS   TOTAL HGL  PRESSURE",
};
const char* const BOOSTER_RESULTS_TITLE = " FINAL ITERATION CONDITIONS OF BOOSTER PUMP STATIONS";
const char* const BOOSTER_RESULTS_HEADING[] = {
    "                  HEAD GENERATED       TOTAL HEAD CHANGE",
    " PIPE      FLOW     BY BOOSTER   PP      ALONG PIPE",
};
const char* const PRV_INPUT_TITLE = " INPUT DATA FOR PRESSURE REDUCING VALVES";
const char* const PRV_INPUT_HEADING[] = {
    "  PIPE      FROM      TO   CUT OFF  RESISTANCE  ASSOCIATED",
    " NUMBER     NODE     NODE  PRESSURE   FACTOR     RESERVOIR",
};
const char* const PRV_RESULTS_TITLE = " FINAL ITERATION CONDITIONS AT PRESSURE REDUCING VALVES";
const char* const PRV_RESULTS_HEADING[] = {
    "                     HEAD LOST     TOTAL HEAD CHANGE",
    " PIPE      FLOW    THROUGH VALVE     ALONG PIPE",
};
const char* const CHECK_TITLE = " CHECK VALVES EXIST ON THE FOLLOWING PIPES--";
const char* const CHECK_HEADING[] = {
    "   PIPE      FROM      TO",
    "  NUMBER     NODE     NODE      FLOW",
};

// With the nine-character label and fields of width 12, a full line of curve values is 9 + 5 * 12
// = 69 characters.
constexpr int CURVE_VALUES_PER_LINE = 5;



float value_at(const Table<float>& values, int node) {
  return in_table(values, node) ? values[node] : 0.0f;
}
float pipe_value(const Table<float>& values, int pipe) {
  return in_table(values, pipe) ? values[pipe] : 0.0f;
}

// A pump count as the integer it is printed as, kept inside 16 bits.
long whole_pumps(float count) {
  // NaN would pass through clamp unchanged and an integer cast of it is undefined, so it is caught
  // first. Infinities become 0 too, not the limits. Otherwise the fraction is dropped towards
  // zero: 2.9 gives 2, -1.5 gives -1, and 40000 gives 32767.
  if (!std::isfinite(count)) return 0;
  return static_cast<long>(std::trunc(std::clamp(count, -32768.0f, 32767.0f)));
}

// Entries in use of a table, never more than its capacity.
int entries(int32_t count, int capacity) { return std::clamp<int>(count, 0, capacity); }

float entry_set_pressure(const Model& m, int entry) {
  const Reservoir& r = m.reservoirs[entry];
  const float elevation =
      in_table(m.nodes, r.reservoir_node) ? m.nodes[r.reservoir_node].node_elevation : 0.0f;
  return pressure_from_grade(m, elevation, r.reservoir_hgl);
}

// A stored pump curve, or nullptr for a slot outside the store.
const PumpCurve* stored_curve(const Model& m, int kind, int slot) {
  if (slot < 1 || slot > m.capacity.curve_slots()) return nullptr;
  return &m.curves[kind][slot];
}

// A listing line built field by field, so that each number sees the column before it
// and keeps one blank in front of it (layout::F_column).
class Row {
 public:
  explicit Row(std::string start) : text_(std::move(start)) {}
  // Member calls bind tighter than <<, so a chain that goes on with .f() after << needs
  // parentheses around the part before it. A chain on a temporary Row must end in str() within the
  // same statement, because the returned reference dies with the temporary.
  Row& operator<<(const std::string& text) {
    text_ += text;
    return *this;
  }
  // The last argument tells F_column whether a blank already stands before the field. After " SET
  // AT " it is true; after "FRAC=" it is false, so the field itself has to keep the blank.
  Row& f(double value, int width, int decimals) {
    text_ += layout::F_column(value, width, decimals, text_.empty() || text_.back() == ' ');
    return *this;
  }
  // The flow field of the job's flow unit: F9.4 for the large units, F9.1 otherwise.
  Row& flow(const Model& model, double value) { return f(value, 9, flow_field_decimals(model)); }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// One row of curve values: the label, five values to a line, continued after nine blanks.
void curve_row(ReportContext& s, const char* label, const std::array<float, CURVE_CAPACITY>& values,
               int count) {
  // The line is flushed before the next value, not after the fifth, so no empty continuation line
  // can follow. Seven values give lines of five and two, five values give one line, and none gives
  // the label alone.
  std::string record = label;
  for (int k = 0; k < count; ++k) {
    if (k > 0 && k % CURVE_VALUES_PER_LINE == 0) {
      s.out.line(record);
      record = X(9);
    }
    record += G(values[k], 12, 5);
  }
  s.out.line(record);
}

void curve_rows(ReportContext& s, const PumpCurve* curve) {
  // A missing curve counts as one without points, so both labels are still printed with nothing
  // after them. The clamp keeps a bad stored count from reading past the arrays.
  const int count = curve == nullptr ? 0 : std::clamp<int>(curve->curve_point_count, 0, CURVE_CAPACITY);
  static const std::array<float, CURVE_CAPACITY> no_values{};
  curve_row(s, "     H   ", curve ? curve->curve_head : no_values, count);
  curve_row(s, "     Q   ", curve ? curve->curve_flow : no_values, count);
}

// Writes the leading empty lines, decoration and title of a section part.
struct SectionWriter {
  ReportContext& s;
  ListingForm form;
  // True for either chain mode. It adds the second empty line in opening() and keeps an INPUT
  // listing going after the current kind.
  bool chained;
  char page_mark;

  void line(const std::string& record) const { s.out.line(record); }
  void empty() const { s.out.line(" "); }
  void stars() const { s.out.line(" " + std::string(140, '*')); }
  // Empty line (two in a chain), page mark and stars in REPORT form, the title.
  void opening(const std::string& title, bool new_page, bool second_empty_line) const {
    empty();
    if (second_empty_line && chained) empty();
    if (form == ListingForm::REPORT) {
      if (new_page) line(std::string(1, page_mark));
      stars();
    }
    line(title);
    if (form == ListingForm::REPORT) stars();
  }
  // REPORT satisfies both tests and so prints both parts, but the results part also needs a
  // finished analysis. OUTPUT without results therefore prints neither part.
  bool input_part() const { return form != ListingForm::OUTPUT; }
  bool output_part() const { return form != ListingForm::INPUT && s.analysis.has_results(); }
};

// Each section returns false when the listing ends with it.

bool reservoir_section(const SectionWriter& w) {
  ReportContext& s = w.s;
  const Model& m = s.model;
  const int count = entries(m.reservoir_count, m.capacity.reservoirs);
  if (w.input_part()) {
    w.opening(" DATA FOR" + I_wide(m.reservoir_count, 3) +
                  " RESERVOIRS OR OTHER NODES AT WHICH DEMANDS ARE NOT FIXED.",
              true, false);
    w.empty();
    for (int j = 1; j <= count; ++j) {
      const Reservoir& r = m.reservoirs[j];
      const int node = r.reservoir_node;
      const bool pressure_node = in_table(m.nodes, node) && m.nodes[node].node_has_pressure;
      if (pressure_node) {
        w.line((Row(" PRESSURE AT NODE " + A(node_name_of(m, node), 8) + " SET AT ")
                    .f(entry_set_pressure(m, j), 5, 1)
                << "   (EQUIVALENT TO HGL OF ")
                   .f(r.reservoir_hgl, 7, 1)
                   .str() +
               ")");
      } else {
        const float fraction = in_table(m.nodes, node) ? m.nodes[node].node_supply_fraction : 0.0f;
        w.line((Row(" RESERVOIR AT NODE " + A(node_name_of(m, node), 8) + "     ,GRAD CONS=")
                    .f(r.reservoir_hgl, 8, 1)
                << "     FRAC=")
                   .f(fraction, 7, 3)
                   .str());
        const PumpCurve* curve = stored_curve(m, RESERVOIR_CURVE, r.reservoir_curve_slot);
        if (curve != nullptr && curve->curve_point_count > 0) {
          w.line(Row(" ").f(r.source_pump_count, 3, 0).str() +
                 " PUMPS IN PARALLEL EACH WITH FOLLOWING H-Q CURVE--");
          curve_rows(s, curve);
        }
      }
      if (j < count) w.empty();
    }
    if (w.form == ListingForm::INPUT && !w.chained) return false;
  }
  if (w.output_part()) {
    w.opening(RESERVOIR_RESULTS_TITLE, false, true);
    w.empty();
    for (const char* heading : RESERVOIR_RESULTS_HEADING) w.line(heading);
    for (int j = 1; j <= count; ++j) {
      const Reservoir& r = m.reservoirs[j];
      const int node = r.reservoir_node;
      const bool pressure_node = in_table(m.nodes, node) && m.nodes[node].node_has_pressure;
      const float supply = value_at(s.analysis.node_net_demand, node);
      // Head added by the source's pumps, as the analysis applied it at this supply.
      const float head = pressure_node ? 0.0f : source_pump_head(m, r, supply).head;
      const float total = r.reservoir_hgl + head;
      Row row(" " + A(node_name_of(m, node), 8) + "   " +
              (pressure_node ? A("PN", 2) + "   " : A(" R", 2) + I(whole_pumps(r.source_pump_count), 3)));
      row.flow(m, supply).f(head, 11, 2).f(total, 10, 1).f(value_at(s.analysis.node_pressure, node), 11, 1);
      w.line(row.str());
    }
  }
  return true;
}

bool booster_section(const SectionWriter& w) {
  ReportContext& s = w.s;
  const Model& m = s.model;
  const int count = entries(m.booster_count, m.capacity.boosters);
  if (w.input_part()) {
    w.opening(" INPUT DATA FOR " + I_wide(m.booster_count, 5) + " BOOSTER PUMP STATION(S)", true, true);
    w.empty();
    for (int j = 1; j <= count; ++j) {
      const BoosterStation& b = m.boosters[j];
      w.line(" PIPE" + I_wide(b.booster_pipe, 4) + "      " + I(whole_pumps(b.booster_pump_count), 2) +
             " PUMP(S) IN PARALLEL");
      curve_rows(s, stored_curve(m, BOOSTER_CURVE, b.booster_curve_slot));
    }
    if (w.form == ListingForm::INPUT && !w.chained) return false;
  }
  if (w.output_part()) {
    w.opening(BOOSTER_RESULTS_TITLE, false, true);
    w.empty();
    for (const char* heading : BOOSTER_RESULTS_HEADING) w.line(heading);
    for (int j = 1; j <= count; ++j) {
      const BoosterStation& b = m.boosters[j];
      const float flow = pipe_value(s.analysis.pipe_flow, b.booster_pipe);
      // Head generated by the station, as the analysis applied it at this flow.
      const float head = booster_pump_head(m, b, flow, BoosterSlope::CURVE).gain;
      w.line((Row(" " + I_wide(b.booster_pipe, 4) + " ").flow(m, flow).f(head, 15, 2)
              << I(whole_pumps(b.booster_pump_count), 5))
                 .f(pipe_value(s.analysis.pipe_headloss, b.booster_pipe), 16, 2)
                 .str());
    }
  }
  return true;
}

bool prv_section(const SectionWriter& w) {
  ReportContext& s = w.s;
  const Model& m = s.model;
  const int count = entries(m.prv_count, m.capacity.valves);
  auto end_nodes = [&](int pipe, int& from, int& to) {
    from = in_table(m.pipes, pipe) ? m.pipes[pipe].pipe_from_node : 0;
    to = in_table(m.pipes, pipe) ? m.pipes[pipe].pipe_to_node : 0;
  };
  if (w.input_part()) {
    w.opening(PRV_INPUT_TITLE, true, true);
    w.empty();
    for (const char* heading : PRV_INPUT_HEADING) w.line(heading);
    for (int j = 1; j <= count; ++j) {
      const Prv& v = m.prvs[j];
      int from = 0, to = 0;
      end_nodes(v.prv_pipe, from, to);
      // Node 0 stands for the reference reservoir and has no name to show.
      w.line(Row(" " + I_wide(v.prv_pipe, 4) + "   " + A(node_name_of(m, from), 8) + " " +
                 A(node_name_of(m, to), 8))
                 .f(v.prv_setting, 9, 1)
                 .str() +
             E(v.prv_loss_coef, 12, 3) + "   " + A(node_name_of(m, v.prv_reservoir_node), 8));
    }
    if (w.form == ListingForm::INPUT && !w.chained) return false;
  }
  if (w.output_part()) {
    w.opening(PRV_RESULTS_TITLE, false, true);
    w.empty();
    for (const char* heading : PRV_RESULTS_HEADING) w.line(heading);
    for (int j = 1; j <= count; ++j) {
      const int pipe = m.prvs[j].prv_pipe;
      int from = 0, to = 0;
      end_nodes(pipe, from, to);
      const float flow = pipe_value(s.analysis.pipe_flow, pipe);
      // Head lost in the valve itself: the drop between its end grades less friction.
      float lost = 0.0f;
      if (flow > 0.0f) {
        const float resistance = in_table(m.pipes, pipe) ? m.pipes[pipe].pipe_resistance : 0.0f;
        lost = value_at(s.analysis.node_hgl, from) - friction_loss(m, resistance, flow).head -
               value_at(s.analysis.node_hgl, to);
      }
      w.line((Row(" " + I_wide(pipe, 4) + " ").flow(m, flow).f(lost, 15, 2) << X(8))
                 .f(pipe_value(s.analysis.pipe_headloss, pipe), 16, 2)
                 .str());
    }
  }
  return true;
}

void check_section(const SectionWriter& w) {
  ReportContext& s = w.s;
  const Model& m = s.model;
  const int count = entries(m.check_count, m.capacity.valves);
  w.opening(CHECK_TITLE, true, true);
  w.empty();
  for (const char* heading : CHECK_HEADING) w.line(heading);
  const bool with_flow = w.form != ListingForm::INPUT && s.analysis.has_results();
  for (int j = 1; j <= count; ++j) {
    const int pipe = m.check_pipe[j];
    const int from = in_table(m.pipes, pipe) ? m.pipes[pipe].pipe_from_node : 0;
    const int to = in_table(m.pipes, pipe) ? m.pipes[pipe].pipe_to_node : 0;
    std::string record = " " + I(pipe, 7) + " " + A(node_name_of(m, from), 8) + " " + A(node_name_of(m, to), 8);
    if (with_flow) record += G(pipe_value(s.analysis.pipe_flow, pipe), 14, 6);
    w.line(record);
  }
}

// Gives the stored count unclamped; print_sections treats zero and negative counts alike as an
// empty kind.
int kind_count(const Model& m, SectionKind kind) {
  switch (kind) {
    case SectionKind::RESERVOIRS: return m.reservoir_count;
    case SectionKind::BOOSTERS: return m.booster_count;
    case SectionKind::PRVS: return m.prv_count;
    case SectionKind::CHECK_VALVES: return m.check_count;
  }
  return 0;
}

}  // namespace

bool set_pressure(const Model& model, int32_t node, float& pressure) {
  const int entry = reservoir_entry_at(model, node);
  if (entry == 0) return false;
  pressure = entry_set_pressure(model, entry);
  return true;
}

void node_heading(ReportContext& s, ListingForm form) {
  s.out.line(" ");
  if (form == ListingForm::INPUT) {
    for (const char* heading : NODE_INPUT_HEADING) s.out.line(heading);
  } else {
    s.out.line(NODE_OUTPUT_HEADING);
  }
}

void node_line(ReportContext& s, ListingForm form, int32_t node) {
  const Model& m = s.model;
  const Node& n = m.nodes[node];
  if (form == ListingForm::INPUT) {
    Row first(" " + A(n.node_name, 8) + I(n.node_class, 3) + I_wide(n.node_pipe_count, 3));
    first.f(n.node_demand[0], 12, 4).f(n.node_demand[1], 12, 4).f(std::fabs(n.node_x), 13, 2);
    first.f(n.node_elevation, 8, 1);
    float pressure = 0.0f;
    if (n.node_has_pressure && set_pressure(m, node, pressure)) first.f(pressure, 6, 1);
    s.out.line(first.str());
    s.out.line(Row(X(15)).f(n.node_demand[2], 12, 4).f(n.node_demand[3], 12, 4).f(std::fabs(n.node_y), 13, 2).str());
    return;
  }
  Row row(" " + A(n.node_name, 8));
  (row.f(n.node_elevation, 9, 1) << " ").flow(m, s.analysis.node_net_demand[node]) << " ";
  row.f(s.analysis.node_hgl[node], 9, 2).f(s.analysis.node_pressure[node], 9, 2) << X(10);
  s.out.line(row.str());
}

void pipe_heading(ReportContext& s, ListingForm form) {
  s.out.line(" ");
  // Both headings have exactly two records, which the two fixed indexes below depend on.
  const char* const* heading = form == ListingForm::INPUT ? PIPE_INPUT_HEADING : PIPE_OUTPUT_HEADING;
  s.out.line(heading[0]);
  s.out.line(heading[1]);
}

void pipe_line(ReportContext& s, ListingForm form, int32_t pipe) {
  const Model& m = s.model;
  const Pipe& p = m.pipes[pipe];
  const std::string start =
      " " + I_wide(pipe, 4) + " " + A(node_name_of(m, p.pipe_from_node), 8) + " " + A(node_name_of(m, p.pipe_to_node), 8);
  if (form == ListingForm::INPUT) {
    s.out.line(Row(start).f(p.pipe_length, 9, 1).f(p.pipe_diameter, 7, 1).f(p.pipe_rc, 11, 4).str());
    return;
  }
  const AnalysisState& a = s.analysis;
  s.out.line((Row(start).flow(m, a.pipe_flow[pipe]).f(a.pipe_headloss[pipe], 8, 2)
              << G(a.pipe_gradient[pipe], 11, 3))
                 .f(a.pipe_velocity[pipe], 8, 1)
                 .str());
}

void print_sections(ReportContext& s, SectionKind first, ListingForm form, SectionChain chain,
                    char page_mark) {
  const bool chained = chain != SectionChain::SINGLE;
  const SectionWriter w{s, form, chained, page_mark};
  // Stepping through the kinds relies on the enum values being consecutive and in listing order,
  // with CHECK_VALVES last. Starting at BOOSTERS with THROUGH_PRVS prints boosters, then PRVs, and
  // returns on reaching the check valves.
  for (int k = static_cast<int>(first); k <= static_cast<int>(SectionKind::CHECK_VALVES); ++k) {
    const auto kind = static_cast<SectionKind>(k);
    // The dialogue's ALL ends before the check valves.
    if (kind == SectionKind::CHECK_VALVES && chain == SectionChain::THROUGH_PRVS) return;
    // Tested before any section is called, so no title or page mark is written for an empty kind.
    if (kind_count(s.model, kind) <= 0) {
      if (!chained) {
        s.out.line(" " + s.alert() + NONE_TO_OUTPUT);
        return;
      }
      continue;
    }
    bool go_on = true;
    switch (kind) {
      case SectionKind::RESERVOIRS: go_on = reservoir_section(w); break;
      case SectionKind::BOOSTERS: go_on = booster_section(w); break;
      case SectionKind::PRVS: go_on = prv_section(w); break;
      case SectionKind::CHECK_VALVES: check_section(w); return;
    }
    // A single kind ends here whatever its section returned; a chain moves on to the next kind.
    if (!go_on || !chained) return;
  }
}

}  // namespace korvan
