// The SVG map: geometry from the stored coordinates, colours from the results, hover
// texts from the listing lines.
#include "drawing/network_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "base/layout.h"
#include "base/text.h"
#include "model/elements.h"
#include "model/units.h"
#include "reports/listing_lines.h"

namespace korvan {

namespace {

// Drawing area in pixels, the legend column beside it and the caption below.
constexpr double DRAW_SIZE = 800.0;
constexpr double MARGIN = 40.0;
constexpr double LEGEND_WIDTH = 240.0;
constexpr double CAPTION_LINE = 18.0;
// Networks up to this many nodes get their names written beside the nodes.
constexpr int LABELLED_NODES = 60;
constexpr const char* UNCOLOURED = "#9e9e9e";

// Viridis, a sequential scale that stays readable for colour-blind readers, at nine
// evenly spaced stops.
constexpr std::array<std::array<int, 3>, 9> VIRIDIS = {{{68, 1, 84},
                                                      {71, 44, 122},
                                                      {59, 81, 139},
                                                      {44, 113, 142},
                                                      {33, 144, 141},
                                                      {39, 173, 129},
                                                      {92, 200, 99},
                                                      {170, 220, 50},
                                                      {253, 231, 37}}};

std::string colour_at(double t) {
  t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
  const double at = t * (VIRIDIS.size() - 1);
  const std::size_t low = std::min<std::size_t>(static_cast<std::size_t>(at), VIRIDIS.size() - 2);
  const double f = at - static_cast<double>(low);
  char text[8];
  int rgb[3];
  for (int k = 0; k < 3; ++k)
    rgb[k] = static_cast<int>(std::lround(VIRIDIS[low][k] + f * (VIRIDIS[low + 1][k] - VIRIDIS[low][k])));
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

// A range of results and the colour of a value within it.
struct Scale {
  bool any = false;
  double low = 0.0;
  double high = 0.0;
  void add(double v) {
    if (!std::isfinite(v)) return;
    if (!any) low = high = v;
    low = std::min(low, v);
    high = std::max(high, v);
    any = true;
  }
  std::string colour(double v) const {
    if (!any) return UNCOLOURED;
    return colour_at(high > low ? (v - low) / (high - low) : 0.5);
  }
};

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters (the alert character among them) have no place in XML.
        if (static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
    }
  }
  return out;
}

std::string strip(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

std::string exact(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

struct Point {
  double x;
  double y;
};

class MapPainter {
 public:
  MapPainter(ReportContext& context, const AnalysisOutcome& outcome)
      : s_(context), m_(context.model), a_(context.analysis), outcome_(outcome) {}

  std::string paint();

 private:
  bool results() const { return a_.has_results(); }
  bool placed(int16_t node) const {
    if (node < 1 || node > NODE_CAPACITY || is_blank(m_.nodes[node].node_name)) return false;
    return m_.nodes[node].node_x != 0.0f || m_.nodes[node].node_y != 0.0f;
  }
  // Map coordinates with the axes' directions undone, as the listings show them.
  Point map_point(float x, float y) const {
    return {static_cast<double>(x) * m_.map_axes[0], static_cast<double>(y) * m_.map_axes[1]};
  }
  Point node_point(int16_t node) const {
    return map_point(m_.nodes[node].node_x, m_.nodes[node].node_y);
  }
  std::vector<Point> pipe_points(int16_t p) const;
  bool drawn(int16_t p) const {
    const Pipe& pipe = m_.pipes[p];
    return pipe.pipe_from_node != 0 && placed(pipe.pipe_from_node) && placed(pipe.pipe_to_node);
  }
  Point screen(Point p) const {
    return {MARGIN + (p.x - x0_) * factor_ + offset_x_, MARGIN + DRAW_SIZE - ((p.y - y0_) * factor_ + offset_y_)};
  }
  std::string listing(bool node, int16_t number);
  void frame();
  void pipes();
  void valves();
  void nodes();
  void legend();
  void scale_bar();
  void caption();

  ReportContext& s_;
  const Model& m_;
  const AnalysisState& a_;
  const AnalysisOutcome& outcome_;
  std::string svg_;
  double x0_ = 0.0, y0_ = 0.0, factor_ = 1.0, offset_x_ = 0.0, offset_y_ = 0.0;
  double height_ = 0.0;
  Scale pressure_, gradient_;
  float diameter_low_ = 0.0f, diameter_high_ = 0.0f;
  std::vector<std::string> unplaced_;
};

std::vector<Point> MapPainter::pipe_points(int16_t p) const {
  const Pipe& pipe = m_.pipes[p];
  std::vector<Point> points{node_point(pipe.pipe_from_node)};
  const int pseudo = std::clamp<int>(pipe.pipe_pseudo_count, 0, MAX_PSEUDO_NODES);
  for (int k = 0; k < pseudo; ++k) points.push_back(map_point(pipe.pseudo_x[k], pipe.pseudo_y[k]));
  points.push_back(node_point(pipe.pipe_to_node));
  return points;
}

std::string MapPainter::listing(bool node, int16_t number) {
  RecordCollector sink;
  {
    Output::Redirect to_sink(s_.out, sink);
    const ListingForm form = results() ? ListingForm::OUTPUT : ListingForm::INPUT;
    if (node) {
      node_line(s_, form, number);
    } else {
      pipe_line(s_, form, number);
    }
  }
  std::string text;
  for (const std::string& r : sink.records) {
    const std::string line = strip(r.size() > 1 ? std::string_view(r).substr(1) : std::string_view());
    if (line.empty()) continue;
    if (!text.empty()) text += "\n";
    text += line;
  }
  return text;
}

void MapPainter::frame() {
  bool any = false;
  double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
  auto include = [&](Point p) {
    if (!any) {
      x_low = x_high = p.x;
      y_low = y_high = p.y;
      any = true;
    }
    x_low = std::min(x_low, p.x);
    x_high = std::max(x_high, p.x);
    y_low = std::min(y_low, p.y);
    y_high = std::max(y_high, p.y);
  };
  for (int16_t n = 1; n <= m_.node_slots && n <= NODE_CAPACITY; ++n) {
    if (is_blank(m_.nodes[n].node_name)) continue;
    if (placed(n)) {
      include(node_point(n));
    } else {
      unplaced_.push_back(strip(m_.nodes[n].node_name));
    }
  }
  for (int16_t p = 1; p <= m_.pipe_slots && p <= PIPE_CAPACITY; ++p)
    if (drawn(p))
      for (Point q : pipe_points(p)) include(q);
  x0_ = x_low;
  y0_ = y_low;
  const double span = std::max(x_high - x_low, y_high - y_low);
  factor_ = span > 0.0 ? DRAW_SIZE / span : 1.0;
  // Centre the network in the square drawing area.
  offset_x_ = (DRAW_SIZE - (x_high - x_low) * factor_) / 2.0;
  offset_y_ = (DRAW_SIZE - (y_high - y_low) * factor_) / 2.0;

  for (int16_t p = 1; p <= m_.pipe_slots && p <= PIPE_CAPACITY; ++p) {
    if (!drawn(p)) continue;
    const float d = m_.pipes[p].pipe_diameter;
    if (diameter_high_ == 0.0f || d < diameter_low_) diameter_low_ = d;
    diameter_high_ = std::max(diameter_high_, d);
    if (results()) gradient_.add(std::fabs(a_.pipe_gradient[p]));
  }
  if (results())
    for (int16_t n = 1; n <= m_.node_slots && n <= NODE_CAPACITY; ++n)
      if (placed(n)) pressure_.add(a_.node_pressure[n]);
}

void MapPainter::pipes() {
  svg_ += "<g id=\"pipes\" fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  for (int16_t p = 1; p <= m_.pipe_slots && p <= PIPE_CAPACITY; ++p) {
    if (!drawn(p)) continue;
    const Pipe& pipe = m_.pipes[p];
    const double width =
        diameter_high_ > diameter_low_
            ? 1.5 + 6.5 * (pipe.pipe_diameter - diameter_low_) / (diameter_high_ - diameter_low_)
            : 3.0;
    const std::string colour =
        results() ? gradient_.colour(std::fabs(a_.pipe_gradient[p])) : std::string(UNCOLOURED);
    svg_ += "<g class=\"pipe\" id=\"pipe-" + std::to_string(p) + "\"><title>PIPE " +
            std::to_string(p) + "\n" + escaped(listing(false, p)) + "</title><polyline points=\"";
    for (Point q : pipe_points(p)) {
      const Point sp = screen(q);
      svg_ += number(sp.x) + "," + number(sp.y) + " ";
    }
    svg_ += "\" stroke=\"" + colour + "\" stroke-width=\"" + number(width) + "\"/></g>\n";
  }
  svg_ += "</g>\n";
}

// A point a share of the way along a pipe's line, on screen.
Point along(const std::vector<Point>& line, double share) {
  double total = 0.0;
  for (std::size_t k = 1; k < line.size(); ++k)
    total += std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
  double wanted = total * share;
  for (std::size_t k = 1; k < line.size(); ++k) {
    const double piece = std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
    if (piece >= wanted && piece > 0.0) {
      const double f = wanted / piece;
      return {line[k - 1].x + f * (line[k].x - line[k - 1].x),
              line[k - 1].y + f * (line[k].y - line[k - 1].y)};
    }
    wanted -= piece;
  }
  return line.back();
}

void MapPainter::valves() {
  svg_ += "<g id=\"valves\" stroke=\"#000000\" stroke-width=\"1.2\">\n";
  auto screen_line = [&](int16_t p) {
    std::vector<Point> line;
    for (Point q : pipe_points(p)) line.push_back(screen(q));
    return line;
  };
  for (int j = 1; j <= m_.booster_count && j <= BOOSTER_CAPACITY; ++j) {
    const int16_t p = m_.boosters[j].booster_pipe;
    if (p < 1 || p > PIPE_CAPACITY || !drawn(p)) continue;
    const Point c = along(screen_line(p), 0.5);
    svg_ += "<g class=\"booster\" id=\"booster-" + std::to_string(j) + "\"><title>BOOSTER ON PIPE " +
            std::to_string(p) + "\n" + escaped(listing(false, p)) + "</title><polygon points=\"" +
            number(c.x) + "," + number(c.y - 8) + " " + number(c.x - 7) + "," + number(c.y + 6) + " " +
            number(c.x + 7) + "," + number(c.y + 6) + "\" fill=\"#ffffff\"/></g>\n";
  }
  for (int j = 1; j <= m_.prv_count && j <= VALVE_CAPACITY; ++j) {
    const int16_t p = m_.prvs[j].prv_pipe;
    if (p < 1 || p > PIPE_CAPACITY || !drawn(p)) continue;
    const Point c = along(screen_line(p), 0.75);
    svg_ += "<g class=\"prv\" id=\"prv-" + std::to_string(j) + "\"><title>PRV ON PIPE " +
            std::to_string(p) + "\n" + escaped(listing(false, p)) + "</title><polygon points=\"" +
            number(c.x - 7) + "," + number(c.y - 6) + " " + number(c.x + 7) + "," + number(c.y + 6) +
            " " + number(c.x + 7) + "," + number(c.y - 6) + " " + number(c.x - 7) + "," +
            number(c.y + 6) + "\" fill=\"#ffffff\"/></g>\n";
  }
  for (int j = 1; j <= m_.check_count && j <= VALVE_CAPACITY; ++j) {
    const int16_t p = m_.check_pipe[j];
    if (p < 1 || p > PIPE_CAPACITY || !drawn(p)) continue;
    // A check valve that the analysis closed carries no flow.
    const bool closed = results() && a_.pipe_flow[p] == 0.0f;
    const Point c = along(screen_line(p), 0.25);
    svg_ += std::string("<g class=\"check ") + (closed ? "closed" : "open") + "\" id=\"check-" +
            std::to_string(j) + "\"><title>CHECK VALVE ON PIPE " + std::to_string(p) +
            (closed ? " (CLOSED)" : "") + "\n" + escaped(listing(false, p)) +
            "</title><circle cx=\"" + number(c.x) + "\" cy=\"" + number(c.y) + "\" r=\"6\" fill=\"" +
            (closed ? "#000000" : "#ffffff") + "\"/>";
    if (closed)
      svg_ += "<line x1=\"" + number(c.x - 9) + "\" y1=\"" + number(c.y - 9) + "\" x2=\"" +
              number(c.x + 9) + "\" y2=\"" + number(c.y + 9) + "\"/>";
    svg_ += "</g>\n";
  }
  svg_ += "</g>\n";
}

void MapPainter::nodes() {
  const bool labelled = m_.node_count <= LABELLED_NODES;
  svg_ += "<g id=\"nodes\" stroke=\"#000000\" stroke-width=\"1\">\n";
  for (int16_t n = 1; n <= m_.node_slots && n <= NODE_CAPACITY; ++n) {
    if (!placed(n)) continue;
    const Node& node = m_.nodes[n];
    const Point c = screen(node_point(n));
    const std::string colour = results() ? pressure_.colour(a_.node_pressure[n]) : std::string(UNCOLOURED);
    const bool source = reservoir_entry_at(m_, n) != 0;
    std::string kind = "junction";
    if (source) kind = node.node_has_pressure ? "pressure-node" : "reservoir";
    const std::string name = strip(node.node_name);
    svg_ += "<g class=\"node " + kind + "\" id=\"node-" + std::to_string(n) + "\"><title>" +
            escaped(name) + (source ? (node.node_has_pressure ? " (PRESSURE NODE)" : " (RESERVOIR)") : "") +
            "\n" + escaped(listing(true, n)) + "</title>";
    if (kind == "reservoir") {
      svg_ += "<rect x=\"" + number(c.x - 8) + "\" y=\"" + number(c.y - 8) +
              "\" width=\"16\" height=\"16\" fill=\"" + colour + "\"/>";
    } else if (kind == "pressure-node") {
      svg_ += "<polygon points=\"" + number(c.x) + "," + number(c.y - 9) + " " + number(c.x + 9) + "," +
              number(c.y) + " " + number(c.x) + "," + number(c.y + 9) + " " + number(c.x - 9) + "," +
              number(c.y) + "\" fill=\"" + colour + "\"/>";
    } else {
      svg_ += "<circle cx=\"" + number(c.x) + "\" cy=\"" + number(c.y) + "\" r=\"5\" fill=\"" + colour + "\"/>";
    }
    if (labelled)
      svg_ += "<text x=\"" + number(c.x + 9) + "\" y=\"" + number(c.y - 8) +
              "\" font-size=\"12\" stroke=\"none\" fill=\"#000000\">" + escaped(name) + "</text>";
    svg_ += "</g>\n";
  }
  svg_ += "</g>\n";
}

void MapPainter::legend() {
  const double x = MARGIN * 2 + DRAW_SIZE;
  double y = MARGIN;
  auto bar = [&](const std::string& id, const std::string& heading, const Scale& scale,
                 const std::string& low_text, const std::string& high_text) {
    svg_ += "<g class=\"legend\" id=\"" + id + "\"";
    if (scale.any) svg_ += " data-min=\"" + exact(scale.low) + "\" data-max=\"" + exact(scale.high) + "\"";
    svg_ += "><text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"13\">" + escaped(heading) +
            "</text>";
    y += 8;
    if (scale.any) {
      for (int k = 0; k < 20; ++k)
        svg_ += "<rect x=\"" + number(x + k * 9) + "\" y=\"" + number(y) + "\" width=\"9\" height=\"14\" fill=\"" +
                colour_at(k / 19.0) + "\"/>";
      svg_ += "<text class=\"low\" x=\"" + number(x) + "\" y=\"" + number(y + 30) + "\" font-size=\"12\">" +
              escaped(low_text) + "</text><text class=\"high\" x=\"" + number(x + 180) + "\" y=\"" +
              number(y + 30) + "\" font-size=\"12\" text-anchor=\"end\">" + escaped(high_text) + "</text>";
    } else {
      svg_ += "<text x=\"" + number(x) + "\" y=\"" + number(y + 14) +
              "\" font-size=\"12\">NO RESULTS</text>";
    }
    svg_ += "</g>\n";
    y += 60;
  };
  const std::string pressure_unit = strip(unit_name(PRESSURE, m_.unit_codes[PRESSURE]));
  const std::string head_unit = strip(unit_name(HEADLOSS, m_.unit_codes[HEADLOSS]));
  const std::string length_unit = strip(unit_name(LENGTH, m_.unit_codes[LENGTH]));
  bar("legend-pressure", "NODE PRESSURE (" + pressure_unit + ")", pressure_,
      strip(layout::F(pressure_.low, 9, 2)), strip(layout::F(pressure_.high, 9, 2)));
  bar("legend-headloss", "HEAD LOSS PER UNIT LENGTH (" + head_unit + "/" + length_unit + ")", gradient_,
      strip(layout::G(gradient_.low, 11, 3)), strip(layout::G(gradient_.high, 11, 3)));
  // Symbols.
  const char* keys[] = {"SQUARE: RESERVOIR", "DIAMOND: PRESSURE NODE", "TRIANGLE: BOOSTER",
                        "BOW TIE: PRV", "CIRCLE ON PIPE: CHECK VALVE", "FILLED, CROSSED: CLOSED",
                        "PIPE WIDTH: DIAMETER"};
  for (const char* key : keys) {
    svg_ += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"12\">" + key + "</text>\n";
    y += 16;
  }
  y += 10;
  svg_ += "<g id=\"north\"><polygon points=\"" + number(x + 10) + "," + number(y) + " " + number(x + 4) + "," +
          number(y + 16) + " " + number(x + 16) + "," + number(y + 16) +
          "\" fill=\"#000000\"/><text x=\"" + number(x + 22) + "\" y=\"" + number(y + 14) +
          "\" font-size=\"12\">NORTH</text></g>\n";
}

void MapPainter::scale_bar() {
  if (factor_ <= 0.0) return;
  // A round length near a quarter of the drawing.
  const double wanted = DRAW_SIZE / 4.0 / factor_;
  const double power = std::pow(10.0, std::floor(std::log10(wanted)));
  double length = power;
  for (double step : {1.0, 2.0, 5.0, 10.0})
    if (step * power <= wanted) length = step * power;
  const double pixels = length * factor_;
  const double y = MARGIN + DRAW_SIZE + 20;
  const std::string unit = strip(unit_name(LENGTH, m_.unit_codes[LENGTH]));
  char text[48];
  std::snprintf(text, sizeof text, "%g", length);
  svg_ += "<g id=\"scale-bar\" data-length=\"" + std::string(text) + "\"><line x1=\"" + number(MARGIN) +
          "\" y1=\"" + number(y) + "\" x2=\"" + number(MARGIN + pixels) + "\" y2=\"" + number(y) +
          "\" stroke=\"#000000\" stroke-width=\"3\"/><text x=\"" + number(MARGIN) + "\" y=\"" +
          number(y + 16) + "\" font-size=\"12\">" + text + " " + escaped(unit) + " (MAP UNITS)</text></g>\n";
}

void MapPainter::caption() {
  double y = MARGIN + DRAW_SIZE + 60;
  svg_ += "<g id=\"caption\" font-size=\"14\">\n";
  auto line = [&](const std::string& text) {
    svg_ += "<text x=\"" + number(MARGIN) + "\" y=\"" + number(y) + "\">" + escaped(text) + "</text>\n";
    y += CAPTION_LINE;
  };
  line(strip(m_.network_title.substr(0, 72)));
  for (const std::string& text : outcome_.lines) line(text);
  if (!results()) line("RESULTS NOT SHOWN: THE ANALYSIS DID NOT COMPLETE.");
  if (!unplaced_.empty()) {
    std::string names = "NODES WITHOUT COORDINATES, NOT DRAWN:";
    for (const std::string& name : unplaced_) {
      if (names.size() > 90) {
        line(names);
        names = "   ";
      }
      names += " " + name;
    }
    line(names);
  }
  svg_ += "</g>\n";
  height_ = y + MARGIN;
}

std::string MapPainter::paint() {
  frame();
  std::string body;
  svg_.clear();
  pipes();
  valves();
  nodes();
  legend();
  scale_bar();
  caption();
  body.swap(svg_);
  const double width = MARGIN * 3 + DRAW_SIZE + LEGEND_WIDTH;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" +
         number(height_) + "\" viewBox=\"0 0 " + number(width) + " " + number(height_) +
         "\" font-family=\"sans-serif\">\n";
  out += "<title>" + escaped(strip(m_.network_title.substr(0, 72))) + "</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += body;
  out += "</svg>\n";
  return out;
}

}  // namespace

AnalysisOutcome outcome_of_run(const Model& model, const RunOutcome& run,
                               const std::vector<EngineeringWarning>& warnings) {
  constexpr std::size_t WARNING_LINES = 6;
  AnalysisOutcome outcome;
  const std::string iterations = std::to_string(run.iterations);
  switch (run.end) {
    case RunEnd::CONVERGED:
      outcome.lines.push_back("ANALYSIS CONVERGED IN " + iterations + " ITERATIONS.");
      for (std::size_t k = 0; k < warnings.size() && k < WARNING_LINES; ++k)
        outcome.lines.push_back("WARNING: " + escaped(warning_text(model, warnings[k])));
      if (warnings.size() > WARNING_LINES)
        outcome.lines.push_back("AND " + std::to_string(warnings.size() - WARNING_LINES) + " MORE WARNINGS.");
      return outcome;
    case RunEnd::NOT_CONVERGED:
      outcome.lines.push_back("NO CONVERGENCE AFTER " + iterations +
                              " ITERATIONS: THE RESULTS SHOWN MAY HAVE LITTLE MEANING.");
      return outcome;
    default:
      break;
  }
  outcome.lines.push_back("THE ANALYSIS FAILED:");
  outcome.lines.push_back(escaped(reason_text(model, run)));
  return outcome;
}

std::string network_map_svg(ReportContext& context, const AnalysisOutcome& outcome) {
  return MapPainter(context, outcome).paint();
}

}  // namespace korvan
