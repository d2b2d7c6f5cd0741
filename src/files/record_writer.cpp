// Line layouts of the system description file and the writer's record order.
//
// Every record after the fourth is read free-field, and the reader takes no item that
// follows one ending in column 100 or later, nor anything beyond column 120. So that
// every value reads back, three things are added to the plain layouts: a value too large
// for its field is written in a wider field with the same decimals, up to 15 columns;
// beyond that, or when a value that is not zero would show as zero, it is written in
// exponent form with the fewest digits that give back the same single-precision real
// (at most nine, in 15 columns); and a field that starts with a character right after another
// field's last character gets one blank before it. The widest records stay within the
// reader's columns even with every real at its widest. Ordinary values fit their fields
// with room to spare, so their lines are exactly the plain layouts.
#include "files/record_writer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/layout.h"
#include "files/field_reader.h"
#include "model/elements.h"
#include "model/laws.h"

namespace korvan {

namespace {

constexpr int VALUES_PER_CURVE_LINE = 8;
constexpr int CHECKS_PER_LINE = 15;
// The reader ends a line at an item that ends in column 100 or later, so every item of a
// line of check valves ends before it.
constexpr std::size_t CHECK_LINE_END = 99;
// The widest field of a real: E15.9, nine significant digits.
constexpr int WIDEST_FIELD = 15;

bool fits(const std::string& field) { return field.find('*') == std::string::npos; }

// A fixed-point field whose digits are all zero.
bool shows_zero(const std::string& field) {
  return field.find_first_of("123456789") == std::string::npos;
}

// A real as the file can hold it: the reader takes no infinity and no NaN.
float storable(double value) {
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// The exponent form in at least `width` columns with the fewest digits, four at least,
// that give the same real back (nine always do). Should the rounding carry a real next
// to the largest one beyond the range of reals, the next real toward zero is written.
std::string exponent_field(float value, int width) {
  std::string f;
  for (int attempt = 0; attempt < 4; ++attempt) {
    for (int digits = 4; digits <= WIDEST_FIELD - 6; ++digits) {
      f = layout::E(value, std::max(width, digits + 6), digits);
      // Rounded up beyond the largest real, a text does not read at all; more digits
      // bring it back within range.
      float back = 0.0f;
      if (convert_field_real(f.substr(f.find_first_not_of(' ')), back) && back == value) return f;
    }
    value = std::nextafter(value, 0.0f);
  }
  return f;
}

// The field is a real the reader takes.
bool reads_back(const std::string& field) {
  const std::size_t start = field.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  const std::size_t end = field.find_last_not_of(' ');
  float back = 0.0f;
  return convert_field_real(std::string_view(field).substr(start, end + 1 - start), back);
}

class Record {
 public:
  Record& text(std::string_view literal) {
    text_.append(literal);
    return *this;
  }
  Record& blanks(int count) { return text(layout::X(count)); }
  Record& I(long value, int width) {
    std::string f = layout::I(value, width);
    for (int w = width + 1; !fits(f) && w <= 20; ++w) f = layout::I(value, w);
    return field(f);
  }
  Record& F(double value, int width, int decimals) {
    const float v = storable(value);
    std::string f = layout::F(v, width, decimals);
    for (int w = width + 1; !fits(f) && w <= WIDEST_FIELD; ++w) f = layout::F(v, w, decimals);
    if (!fits(f) || (v != 0.0f && shows_zero(f))) f = exponent_field(v, width);
    return field(f);
  }
  // The general form already turns to the exponent form for large and small values; its
  // few digits may round a real next to the largest one beyond the range of reals, where
  // the reader would refuse the record, so it passes the same read-back as the exponent
  // form of the other fields.
  Record& G(double value, int width, int decimals) {
    const float v = storable(value);
    std::string f = layout::G(v, width, decimals);
    if (!fits(f) || !reads_back(f)) f = exponent_field(v, width);
    return field(f);
  }
  Record& A(std::string_view name, int width) { return field(layout::A(name, width)); }

  const std::string& line() const { return text_; }
  std::string squeezed() const { return squeeze_record(text_); }

 private:
  Record& field(const std::string& f) {
    if (!f.empty() && f.front() != ' ' && !text_.empty() && text_.back() != ' ')
      text_.push_back(' ');
    text_.append(f);
    return *this;
  }
  std::string text_;
};

void curve_lines(std::vector<std::string>& out, const float* values, int count) {
  if (count <= 0) {
    out.emplace_back();
    return;
  }
  for (int first = 0; first < count; first += VALUES_PER_CURVE_LINE) {
    Record r;
    for (int k = first; k < std::min(count, first + VALUES_PER_CURVE_LINE); ++k)
      r.G(values[k], 10, 4);
    out.push_back(r.line());
  }
}

void curve_records(std::vector<std::string>& out, const PumpCurve& curve, int points) {
  curve_lines(out, curve.curve_head.data(), points);
  curve_lines(out, curve.curve_flow.data(), points);
}

// A point count as stored in the file: within the curve table.
int stored_points(const PumpCurve& curve) {
  return std::clamp<int>(curve.curve_point_count, 0, CURVE_CAPACITY);
}

// The node of the source a PRV takes its grade from, as an analysis reads the PRV: its
// own node when a source is there, otherwise (none given, or a source deleted since)
// the reference source. Naming it in the file keeps the PRV on that source, since the
// reader gives a PRV without a name to the source listed last, and the file lists
// pressure nodes before reservoirs. 0 when the network has no source.
int32_t prv_source_node(const Model& m, const Prv& prv) {
  const int32_t n = prv.prv_reservoir_node;
  if (n >= 1 && n <= m.capacity.nodes && find_elements_on_pipe(m, FIND_RESERVOIR, n).reservoir != 0)
    return n;
  return m.reservoir_count > 0 ? m.reservoirs[1].reservoir_node : 0;
}

long truncated(float pumps) {
  if (!std::isfinite(pumps)) return 1;
  return static_cast<long>(std::clamp(std::trunc(pumps), -1.0e9f, 1.0e9f));
}

}  // namespace

std::string squeeze_record(std::string_view record) {
  std::string buffer(record);
  if (buffer.size() < 120) buffer.resize(120, ' ');
  std::string squeezed;
  bool previous_blank = true;
  for (char c : buffer) {
    bool blank = c == ' ';
    if (!(blank && previous_blank)) squeezed.push_back(c);
    previous_blank = blank;
  }
  return squeezed;
}

std::vector<std::string> system_description_lines(const Model& m) {
  std::vector<std::string> out;
  out.emplace_back("KORVAN");
  std::string title = m.network_title;
  title.resize(TITLE_LENGTH, ' ');
  out.push_back(title);
  out.emplace_back(m.friction_formula == MANNING ? "MANN" : "HAZE");
  std::string codes;
  for (int32_t code : m.unit_codes) codes += layout::I(std::clamp<int>(code, 0, 9), 1);
  out.push_back(codes);

  out.push_back(Record().text("EPSILON").blanks(2).F(m.epsi, 8, 5).line());
  out.push_back(Record().text("PERC").blanks(2).F(m.perc, 6, 3).line());
  const int highest_class = highest_class_in_use(m);
  for (int c = 1; c <= highest_class; ++c) {
    Record r;
    r.text("MULT ").I(c, 4);
    for (int d = 1; d <= 4; ++d) r.F(m.demand_multiplier[c][d], 7, 3);
    out.push_back(r.line());
  }
  out.push_back(Record().text("AXES ").I(m.map_axes[0], 3).I(m.map_axes[1], 3).line());
  out.push_back(Record().text("NODE ").I(m.node_count, 5).line());

  for (int n = 1; n <= m.node_slots; ++n) {
    const Node& node = m.nodes[n];
    if (is_blank(node.node_name)) continue;
    Record r;
    r.I(node.node_class, 2).A(node.node_name, NAME_LENGTH).F(node.node_elevation, 10, 2);
    for (float demand : node.node_demand) r.blanks(1).G(demand, 10, 4);
    // A node on one axis of the map keeps both coordinates: left out, they would read
    // back as (0, 0). A node without coordinates has both 0 and gets none.
    if (std::fabs(node.node_x) > 0.0f || std::fabs(node.node_y) > 0.0f)
      r.blanks(1).G(node.node_x, 10, 4).blanks(1).F(node.node_y, 10, 2);
    out.push_back(r.squeezed());
    if (node.node_has_pressure) {
      const int entry = reservoir_entry_at(m, n);
      if (entry != 0) {
        float pressure = pressure_from_grade(m, node.node_elevation, m.reservoirs[entry].reservoir_hgl);
        out.push_back(Record().text("PRES").F(pressure, 10, 4).line());
      }
    }
  }

  out.push_back(Record().text("PIPES").I(m.pipe_count, 5).line());
  for (int p = 1; p <= m.pipe_slots; ++p) {
    const Pipe& pipe = m.pipes[p];
    if (pipe.pipe_from_node == 0) continue;
    Record r;
    r.I(p, 4).blanks(2).A(m.nodes[pipe.pipe_from_node].node_name, NAME_LENGTH);
    r.blanks(2).A(m.nodes[pipe.pipe_to_node].node_name, NAME_LENGTH).F(pipe.pipe_diameter, 8, 2);
    if (m.friction_formula == MANNING) r.F(pipe.pipe_rc, 9, 4);
    else r.F(pipe.pipe_rc, 5, 0);
    int pseudo = std::clamp<int>(pipe.pipe_pseudo_count, 0, MAX_PSEUDO_NODES);
    r.F(pipe.pipe_length, 8, 2).I(pseudo, 4);
    out.push_back(r.squeezed());
    if (pseudo > 0) {
      Record points;
      for (int k = 0; k < pseudo; ++k) points.F(pipe.pseudo_x[k], 10, 2).F(pipe.pseudo_y[k], 10, 2);
      out.push_back(points.squeezed());
    }
  }

  for (int j = 1; j <= m.reservoir_count; ++j) {
    const Reservoir& source = m.reservoirs[j];
    const Node& node = m.nodes[source.reservoir_node];
    if (node.node_has_pressure) continue;
    const PumpCurve& curve = m.curves[RESERVOIR_CURVE][source.reservoir_curve_slot];
    int points = stored_points(curve);
    Record r;
    r.text("RESE ").A(node.node_name, NAME_LENGTH).F(source.reservoir_hgl, 10, 4);
    r.F(node.node_supply_fraction, 10, 4).I(points, 10).I(truncated(source.source_pump_count), 10);
    out.push_back(r.squeezed());
    if (points > 0) curve_records(out, curve, points);
  }

  for (int v = 1; v <= m.prv_count; ++v) {
    const Prv& prv = m.prvs[v];
    Record r;
    r.text("PRV ").I(prv.prv_pipe, 5).F(prv.prv_setting, 10, 4).F(prv.prv_loss_coef, 10, 4);
    // With one source the reader's default is that source, so a PRV on the reference
    // source keeps an empty name; with more, the name keeps the PRV on its source.
    const int32_t source =
        prv.prv_reservoir_node == 0 && m.reservoir_count <= 1 ? 0 : prv_source_node(m, prv);
    if (source >= 1 && source <= m.capacity.nodes && !is_blank(m.nodes[source].node_name))
      r.blanks(1).A(m.nodes[source].node_name, NAME_LENGTH);
    out.push_back(r.squeezed());
  }

  for (int b = 1; b <= m.booster_count; ++b) {
    const BoosterStation& booster = m.boosters[b];
    const PumpCurve& curve = m.curves[BOOSTER_CURVE][booster.booster_curve_slot];
    int points = stored_points(curve);
    out.push_back(Record()
                      .text("BOOS ")
                      .I(booster.booster_pipe, 4)
                      .I(points, 4)
                      .I(truncated(booster.booster_pump_count), 4)
                      .line());
    curve_records(out, curve, points);
  }

  // Fifteen pipes a line; pipe numbers of six digits or more take fewer, so that no
  // item ends beyond the reader's columns.
  for (int first = 1; first <= m.check_count;) {
    Record r;
    r.text("CHECK ");
    int k = first;
    for (; k <= std::min<int>(m.check_count, first + CHECKS_PER_LINE - 1); ++k) {
      Record longer = r;
      longer.I(m.check_pipe[k], 4);
      if (k > first && longer.line().size() > CHECK_LINE_END) break;
      r = longer;
    }
    out.push_back(r.line());
    first = k;
  }
  return out;
}

}  // namespace korvan
