// The SVG map: geometry from the stored coordinates, colours from the results, hover
// texts from the listing lines.
#include "drawing/network_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/layout.h"
#include "base/text.h"
#include "model/elements.h"
#include "model/laws.h"
#include "model/units.h"
#include "reports/listing_lines.h"

namespace korvan {

namespace {

// Drawing area in pixels, the legend column beside it and the caption below.
constexpr double DRAW_SIZE = 800.0;
// The margin counts three times across the picture: left of the drawing, between drawing and
// legend, and right of the legend. That puts the legend at x = 880 and makes the picture 40 * 3 +
// 800 + 300 = 1220 pixels wide.
constexpr double MARGIN = 40.0;
constexpr double LEGEND_WIDTH = 300.0;
constexpr double CAPTION_LINE = 18.0;
// Grey for whatever has no value to show: the pipes and junctions of a run without results, and a
// value that is not finite.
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

// Mixes the two stops on either side of t, channel by channel. For t = 0.5 the position is 4 of 8,
// so the fifth stop comes out unmixed as #21908d; for t = 1 the result is the last stop, #fde725.
std::string colour_at(double t) {
  // A value that is not a number becomes 0 here, because clamp would let it through and converting
  // it to an index below would be undefined.
  t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
  const double at = t * (VIRIDIS.size() - 1);
  // The lower stop is held at 7 so that low + 1 still exists at t = 1, where f becomes 1 and gives
  // the last stop itself.
  const std::size_t low = std::min<std::size_t>(static_cast<std::size_t>(at), VIRIDIS.size() - 2);
  const double f = at - static_cast<double>(low);
  // Room for the seven characters of #rrggbb and the closing zero; each channel stays within 0 to
  // 255 because it is mixed from two stops within that range.
  char text[8];
  int rgb[3];
  for (int k = 0; k < 3; ++k)
    rgb[k] = static_cast<int>(std::lround(VIRIDIS[low][k] + f * (VIRIDIS[low + 1][k] - VIRIDIS[low][k])));
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

// A range of results, the exact extremes kept for the legend's data.
struct Range {
  // Until a finite value has been added, low and high mean nothing; the legend tests this flag and
  // writes NO RESULTS instead of a scale.
  bool any = false;
  double low = 0.0;
  double high = 0.0;
  void add(double v) {
    if (!std::isfinite(v)) return;
    // The first value sets both ends. Otherwise the starting zeros would count as data, and
    // pressures from 30 to 60 would give a range from 0.
    if (!any) low = high = v;
    low = std::min(low, v);
    high = std::max(high, v);
    any = true;
  }
};

// A value rounded to two significant digits, downwards or upwards.
double round_two_digits(double v, bool up) {
  // Zero has no logarithm, so it is answered before the unit is computed.
  if (v == 0.0 || !std::isfinite(v)) return 0.0;
  // The unit is the place of the second digit: 347 gives a unit of 10 and becomes 340 downwards or
  // 350 upwards. Downwards means towards minus infinity, so -347 becomes -350.
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 1.0);
  // The small allowance keeps a number that already has two digits where it is: a quotient of
  // 28.999999999999996 still rounds down to 29, and one a hair above 29 does not round up to 30.
  return (up ? std::ceil(v / unit - 1e-9) : std::floor(v / unit + 1e-9)) * unit;
}

// A tick value in plain decimals: as many decimals as two significant digits need.
std::string plain(double v) {
  if (v == 0.0 || !std::isfinite(v)) return "0";
  // The decimals follow from the place of the first digit: 0.034 gets three, 3.4 gets one, and 340
  // would get a negative count, which is raised to 0. The limit of 12 below keeps tiny values
  // within the buffer.
  const int decimals = std::max(0, 1 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", std::min(decimals, 12), v);
  return text;
}

// Colour classes of equal counts: the values of a typical network spread over every
// colour, however skewed they are (a few large head losses do not push all the others
// into one end of the scale). The class limits are the quantiles rounded to two
// significant digits, so each tick reads as a plain number.
struct ClassScale {
  // The unrounded extremes; the outer ticks are rounded outwards and so can lie beyond them.
  Range range;
  std::vector<double> ticks;  // class limits, ascending: classes = ticks - 1

  // The largest number of classes. Limits that become equal after rounding are merged, so a scale
  // can have fewer.
  static constexpr int CLASSES = 6;

  // Takes its own copy because it filters and sorts the values. It adds to range and ticks without
  // clearing them, so a scale is built once.
  void build(std::vector<double> values) {
    // Values that are not numbers must go before the sort, whose ordering they would break. They
    // do occur: pipe_value() gives one for a pipe without length.
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }),
                 values.end());
    for (double v : values) range.add(v);
    // With nothing to show, ticks stays empty and range.any false; classes() and colour() both
    // cope with that state.
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    ticks.push_back(round_two_digits(values.front(), false));
    // The inner limits are the values found at each sixth of the sorted list. With 12 values the
    // indexes are 2, 4, 6, 8 and 10, which leaves two values to a class before rounding. The index
    // stays below the size because k is at most 5.
    for (int k = 1; k < CLASSES; ++k) {
      const double q = values[values.size() * k / CLASSES];
      const double t = round_two_digits(q, false);
      // Keeps the limits strictly ascending. When many values are equal, several quantiles round
      // to the same number and their classes fall together.
      if (t > ticks.back()) ticks.push_back(t);
    }
    const double top = round_two_digits(values.back(), true);
    if (top > ticks.back()) ticks.push_back(top);
    // Two ticks are needed for one class. If every value is 50, both roundings give 50 and the
    // tick is doubled here; if every value is 347, the limits 340 and 350 are already there.
    if (ticks.size() < 2) ticks.push_back(ticks.back());  // every value the same
  }
  // The size is made an int before 1 is taken off, so an empty list gives -1, raised to 1, and not
  // a huge unsigned number.
  int classes() const { return std::max<int>(1, static_cast<int>(ticks.size()) - 1); }
  std::string class_colour(int k) const {
    // Spreads the classes over the whole colour scale: three classes take the positions 0, 0.5 and
    // 1. A single class takes the middle, which also avoids dividing by zero.
    return colour_at(classes() > 1 ? static_cast<double>(k) / (classes() - 1) : 0.5);
  }
  std::string colour(double v) const {
    if (!range.any || !std::isfinite(v)) return UNCOLOURED;
    // Finds the last class whose lower limit the value reaches. With ticks 10, 20 and 40, a value
    // of 20 belongs to the upper class. Values outside the ticks stay in the first or last class,
    // so the index is valid for class_colour().
    int k = 0;
    while (k + 1 < classes() && v >= ticks[k + 1]) ++k;
    return class_colour(k);
  }
};

// Colours of their own for junctions whose pressure is negative or below the minimum.
constexpr const char* NEGATIVE_COLOUR = "#d62728";
constexpr const char* LOW_COLOUR = "#ff7f0e";
// Sources are told by their shape and stay off the colour scale. The legend's key calls the square
// and the diamond white, so its words must change with this colour.
constexpr const char* SOURCE_FILL = "#ffffff";

// Works through the text one character at a time, so the ampersand of an entity just written is
// not escaped again within the same call.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // The cast to unsigned char matters where char is signed: bytes from 0x80 up, which make up
      // the non-ASCII letters of UTF-8, would be negative and would be dropped with the control
      // characters.
      default:
        // Control characters (the alert character among them) have no place in XML.
        if (static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
    }
  }
  return out;
}

// Takes blanks off both ends and leaves those inside; text made of blanks gives an empty string.
std::string strip(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// For positions and sizes in the picture, where a hundredth of a pixel is fine enough and keeps
// the text short.
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// For the data attributes. Nine significant digits are enough to tell any two different float
// values apart.
std::string exact(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// Used both for map coordinates, where y grows upwards, and for pixels, where y grows downwards.
// The type does not say which, so a point must go through screen() exactly once.
struct Point {
  double x;
  double y;
};

// A box on screen, in pixels.
struct Box {
  // The corner (x0, y0) is the upper left and (x1, y1) the lower right; the tests rely on x0 <= x1
  // and y0 <= y1.
  double x0, y0, x1, y1;
  // The comparisons are strict, so boxes that just touch, such as 0 to 10 and 10 to 20, do not
  // meet.
  bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Labels are written in a monospaced face, whose widths are known before the picture is
// shown: each character takes 0.6 of the size, a little more is allowed.
constexpr double LABEL_SIZE = 11.0;
// This gives 7.04 pixels a character, against the 6.6 that the face itself takes.
constexpr double LABEL_ADVANCE = 0.64 * LABEL_SIZE;
constexpr double LABEL_ASCENT = 0.95 * LABEL_SIZE;
constexpr double LABEL_DESCENT = 0.3 * LABEL_SIZE;
// Pipes that join the same two nodes are drawn this far apart.
constexpr double PARALLEL_SPACING = 9.0;
// Wider than the box of a symbol, which is 16 or 18 pixels across, so symbols at the same share of
// two parallel pipes do not overlap.
constexpr double SYMBOL_SPACING = 20.0;

// The screen is divided into square cells so that what lies near a box is found without
// looking at everything drawn: f is called with the key of every cell the box touches.
constexpr double GRID_CELL = 40.0;
// A box from x = 30 to 90 and y = 10 to 20 touches the columns 0 to 2 of row 0, so f gets the keys
// 0, 100003 and 200006. Should two cells ever share a key, that would only bring in more
// candidates, since both users of the grid test the actual shapes afterwards.
template <typename F>
void for_grid_cells(const Box& b, F f) {
  // floor and not a plain cast, which would round -5 / 40 to cell 0 instead of -1 and give the
  // cells at zero twice their size.
  const long cx0 = static_cast<long>(std::floor(b.x0 / GRID_CELL)), cx1 = static_cast<long>(std::floor(b.x1 / GRID_CELL));
  const long cy0 = static_cast<long>(std::floor(b.y0 / GRID_CELL)), cy1 = static_cast<long>(std::floor(b.y1 / GRID_CELL));
  for (long cx = cx0; cx <= cx1; ++cx)
    for (long cy = cy0; cy <= cy1; ++cy) f(cx * 100003L + cy);
}

// The boxes taken on screen by symbols and labels, found through a grid of cells.
class Occupied {
 public:
  // The cells hold indexes into boxes_, which stay valid when the vector grows and moves; pointers
  // would not.
  void add(const Box& b) {
    const int index = static_cast<int>(boxes_.size());
    boxes_.push_back(b);
    for_grid_cells(b, [&](long key) { cells_[key].push_back(index); });
  }
  // Answers for the boxes added so far, so the order in which labels are tried decides who gets a
  // place.
  bool free(const Box& b) const {
    bool clear = true;
    for_grid_cells(b, [&](long key) {
      // The walk over the cells cannot be broken off from in here, so the remaining calls return
      // at once when the answer is known.
      if (!clear) return;
      const auto found = cells_.find(key);
      if (found == cells_.end()) return;
      // Sharing a cell is only a hint that the boxes are near; the exact test decides. A box
      // listed in several cells may be tested more than once, which changes nothing.
      for (int i : found->second)
        if (boxes_[i].meets(b)) clear = false;
    });
    return clear;
  }

 private:
  std::vector<Box> boxes_;
  std::unordered_map<long, std::vector<int>> cells_;
};

// The pipes' segments on screen, found through a grid of cells: a label is placed off
// the pipes where it can be.
class Segments {
 public:
  void add(Point a, Point b) {
    const int index = static_cast<int>(lines_.size());
    lines_.push_back({a, b});
    // The segment is entered in the cells of its whole bounding box, so a long diagonal is also
    // listed in cells it does not pass. crosses() sorts these out with the exact test.
    for_grid_cells(Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)},
              [&](long key) { cells_[key].push_back(index); });
  }
  bool crosses(const Box& b) const {
    bool crossed = false;
    for_grid_cells(b, [&](long key) {
      if (crossed) return;
      const auto found = cells_.find(key);
      if (found == cells_.end()) return;
      for (int i : found->second)
        if (meets(lines_[i].first, lines_[i].second, b)) crossed = true;
    });
    return crossed;
  }

 private:
  // Whether the segment a-b passes through the box (clipped against it, Liang-Barsky).
  static bool meets(Point a, Point b, const Box& box) {
    // t0 to t1 is the part of the segment still inside, as shares of its length; each side of the
    // box cuts it down. For a segment from (0, 5) to (20, 5) and a box from (10, 0) to (15, 10),
    // the left side raises t0 to 0.5 and the right side lowers t1 to 0.75, so the segment passes
    // through.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
    for (int k = 0; k < 4; ++k) {
      // The segment runs parallel to this side, so there is no crossing to divide for: it is
      // outside when q is negative, and otherwise this side sets no limit.
      if (p[k] == 0.0) {
        if (q[k] < 0.0) return false;
      } else {
        const double t = q[k] / p[k];
        // A negative p means that the segment enters across this side, which can only raise the
        // start; a positive one means that it leaves, which can only lower the end.
        if (p[k] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
      }
    }
    return true;
  }
  std::vector<std::pair<Point, Point>> lines_;
  std::unordered_map<long, std::vector<int>> cells_;
};

// A label that wants a place beside a symbol at `at`, `radius` pixels across from its
// centre; those that must be kept are placed first and may go further out.
struct LabelWish {
  // Kept unescaped, because labels() estimates the width from the number of characters; it is
  // escaped when it is written.
  std::string text;
  Point at;
  double radius;
  bool kept;
};

// Paints one picture in steps that hand results on through the members. frame() fixes the scale
// and the colour classes, parallels() the shifts of pipes; pipes(), valves() and nodes() draw, and
// record what is taken on screen and which labels are wanted; labels() then places these. The
// lists and counts are not reset, so an object serves for one painting.
class MapPainter {
 public:
  // Keeps references to all three arguments, which must outlive the painter.
  MapPainter(ReportContext& context, const AnalysisOutcome& outcome, const MapOptions& options)
      : s_(context), m_(context.model), a_(context.analysis), outcome_(outcome), options_(options) {}

  std::string paint();

 private:
  bool results() const { return a_.has_results(); }
  // Coordinates of exactly (0, 0) stand for a node that has none; x = 0 with y = 5 counts as
  // placed. A slot with a blank name is not a node. The range test comes first, so callers may
  // pass a node number that has not been checked.
  bool placed(int32_t node) const {
    if (node < 1 || node > m_.capacity.nodes || is_blank(m_.nodes[node].node_name)) return false;
    return m_.nodes[node].node_x != 0.0f || m_.nodes[node].node_y != 0.0f;
  }
  // Pressure nodes count as sources too; nodes() tells them from reservoirs by node_has_pressure.
  bool is_source(int32_t node) const { return reservoir_entry_at(m_, node) != 0; }
  // Map coordinates with the axes' directions undone, as the listings show them.
  Point map_point(float x, float y) const {
    return {static_cast<double>(x) * m_.map_axes[0], static_cast<double>(y) * m_.map_axes[1]};
  }
  Point node_point(int32_t node) const {
    return map_point(m_.nodes[node].node_x, m_.nodes[node].node_y);
  }
  std::vector<Point> pipe_points(int32_t p) const;
  // The pipe's line on screen, moved aside when other pipes join the same two nodes.
  std::vector<Point> screen_line(int32_t p) const;
  // To be tested before pipe_points() or screen_line(), which use both end nodes as indexes
  // without a check. The pipe number itself must already be in range.
  bool drawn(int32_t p) const {
    const Pipe& pipe = m_.pipes[p];
    return pipe.pipe_from_node != 0 && placed(pipe.pipe_from_node) && placed(pipe.pipe_to_node);
  }
  // Needs the values that frame() computes. The vertical term is subtracted from the lower edge of
  // the drawing, at 840, because pixels count downwards while the map counts upwards.
  Point screen(Point p) const {
    return {MARGIN + (p.x - x0_) * factor_ + offset_x_, MARGIN + DRAW_SIZE - ((p.y - y0_) * factor_ + offset_y_)};
  }
  double pipe_value(int32_t p) const;
  double node_value(int32_t n) const;
  // A junction whose pressure is marked: "negative", "low" or "".
  const char* pressure_mark(int32_t n) const;
  std::string listing(bool node, int32_t number);
  void frame();
  void parallels();
  void pipes();
  void valves();
  void nodes();
  void labels();
  void legend();
  void scale_bar();
  void caption();

  ReportContext& s_;
  const Model& m_;
  const AnalysisState& a_;
  const AnalysisOutcome& outcome_;
  const MapOptions& options_;
  // The drawing steps append to this text in turn; what is written later lies on top in SVG.
  std::string svg_;
  double x0_ = 0.0, y0_ = 0.0, factor_ = 1.0, offset_x_ = 0.0, offset_y_ = 0.0;
  double height_ = 0.0;
  ClassScale node_scale_, pipe_scale_;
  float diameter_low_ = 0.0f, diameter_high_ = 0.0f;
  std::vector<std::string> unplaced_;
  std::unordered_map<int, double> shift_;  // pixels aside, by pipe
  Occupied occupied_;
  Segments segments_;
  // The order of this list is the order of priority in labels().
  std::vector<LabelWish> wishes_;
  int negative_count_ = 0, low_count_ = 0;
  // Set by legend() and read by caption(), which makes the picture tall enough for both.
  double legend_bottom_ = 0.0;
};

// The points run from the from node through the bends to the to node, so there are at least two.
std::vector<Point> MapPainter::pipe_points(int32_t p) const {
  const Pipe& pipe = m_.pipes[p];
  std::vector<Point> points{node_point(pipe.pipe_from_node)};
  // The stored count is held between 0 and MAX_PSEUDO_NODES before it is used as the loop's limit;
  // a negative count gives a straight pipe.
  const int pseudo = std::clamp<int>(pipe.pipe_pseudo_count, 0, MAX_PSEUDO_NODES);
  for (int k = 0; k < pseudo; ++k) points.push_back(map_point(pipe.pseudo_x[k], pipe.pseudo_y[k]));
  points.push_back(node_point(pipe.pipe_to_node));
  return points;
}

std::vector<Point> MapPainter::screen_line(int32_t p) const {
  std::vector<Point> line;
  for (Point q : pipe_points(p)) line.push_back(screen(q));
  const auto found = shift_.find(p);
  // Bent pipes are left as they are: parallels() gives no shift to them, and a line of more than
  // two points has no single normal.
  if (found == shift_.end() || line.size() != 2) return line;
  // Aside along the normal of the line from the lower-numbered node to the other, so
  // that pipes drawn in either direction share one sense of "aside".
  const Pipe& pipe = m_.pipes[p];
  Point a = line.front(), b = line.back();
  // Two pipes drawn in opposite directions would have opposite normals, and shifts of -4.5 and 4.5
  // would then put both on the same side.
  if (pipe.pipe_from_node > pipe.pipe_to_node) std::swap(a, b);
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  // Nodes that coincide on screen give no direction to move in, and dividing by the length would
  // fail.
  if (length <= 0.0) return line;
  // The normal is the direction turned by a quarter and scaled to the shift. From (100, 100) to
  // (200, 100) with a shift of 4.5, nx is 0 and ny is 4.5, so the pipe moves down by 4.5 pixels.
  const double nx = -(b.y - a.y) / length * found->second, ny = (b.x - a.x) / length * found->second;
  for (Point& q : line) {
    q.x += nx;
    q.y += ny;
  }
  return line;
}

// The sign of a velocity or flow tells its direction along the pipe; the colour shows the size
// alone. A result that is not a number makes the pipe grey and leaves out its data-value.
double MapPainter::pipe_value(int32_t p) const {
  const Pipe& pipe = m_.pipes[p];
  switch (options_.pipe_colour) {
    case PipeColour::VELOCITY: return std::fabs(a_.pipe_velocity[p]);
    case PipeColour::FLOW: return std::fabs(a_.pipe_flow[p]);
    case PipeColour::HEADLOSS: break;
  }
  // The pipe's own friction, per 1000 units of length: the head a booster adds or a PRV
  // takes is no part of it.
  if (!(pipe.pipe_length > 0.0f)) return NAN;
  // A loss of 0.5 over a length of 250 gives 2 per 1000.
  return pipe_friction_loss(m_, pipe, a_.pipe_flow[p]) / pipe.pipe_length * 1000.0;
}

double MapPainter::node_value(int32_t n) const {
  switch (options_.node_colour) {
    case NodeColour::HGL: return a_.node_hgl[n];
    case NodeColour::DEMAND: return a_.node_net_demand[n];
    case NodeColour::PRESSURE: break;
  }
  return a_.node_pressure[n];
}

// The one place that decides on marks: frame() leaves marked junctions out of the colour classes,
// and nodes() gives them their own colour and class, so the two agree.
const char* MapPainter::pressure_mark(int32_t n) const {
  if (!results() || is_source(n)) return "";
  const float p = a_.node_pressure[n];
  // Tested before the minimum, so with a minimum of 20 a pressure of -3 is negative, 12 is low and
  // 20 is unmarked.
  if (p < 0.0f) return "negative";
  if (options_.marks_low_pressure && p < options_.min_pressure) return "low";
  return "";
}

// Borrows the text of the printed listing: the line is written to the ordinary output while that
// is redirected into a collector, so the hover text follows the listing's format.
std::string MapPainter::listing(bool node, int32_t number) {
  RecordCollector sink;
  {
    // The inner braces end the life of the redirection before the records are read.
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
    // Drops the first character of the record before trimming. The size is tested first because
    // substr(1) on an empty record would throw.
    const std::string line = strip(r.size() > 1 ? std::string_view(r).substr(1) : std::string_view());
    if (line.empty()) continue;
    if (!text.empty()) text += "\n";
    text += line;
  }
  return text;
}

// Must run before the other steps. It works in two passes: the first finds the extent of the
// network and from it the scale, the second collects the diameters and results for line widths and
// colours.
void MapPainter::frame() {
  bool any = false;
  double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
  auto include = [&](Point p) {
    // The first point sets the limits; starting from zero would stretch the frame to the map's
    // origin, however far away the network lies.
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
  for (int32_t n = 1; n <= m_.node_slots && n <= m_.capacity.nodes; ++n) {
    if (is_blank(m_.nodes[n].node_name)) continue;
    if (placed(n)) {
      include(node_point(n));
    } else {
      // Nodes that have a name but no coordinates are listed by caption().
      unplaced_.push_back(strip(m_.nodes[n].node_name));
    }
  }
  // The bends count too, since a pipe may swing out beyond the outermost nodes.
  for (int32_t p = 1; p <= m_.pipe_slots && p <= m_.capacity.pipes; ++p)
    if (drawn(p))
      for (Point q : pipe_points(p)) include(q);
  x0_ = x_low;
  y0_ = y_low;
  // One factor serves both directions, so the network keeps its proportions and its longer side
  // fills the drawing area.
  const double span = std::max(x_high - x_low, y_high - y_low);
  factor_ = span > 0.0 ? DRAW_SIZE / span : 1.0;
  // Centre the network in the square drawing area.
  offset_x_ = (DRAW_SIZE - (x_high - x_low) * factor_) / 2.0;
  // For a network of 1000 by 500 the factor is 0.8, the horizontal offset 0 and the vertical one
  // 200, so it takes y = 240 to 640. A single node has no span; with the factor 1 it lands in the
  // centre, at (440, 440).
  offset_y_ = (DRAW_SIZE - (y_high - y_low) * factor_) / 2.0;

  std::vector<double> pipe_values, node_values;
  for (int32_t p = 1; p <= m_.pipe_slots && p <= m_.capacity.pipes; ++p) {
    if (!drawn(p)) continue;
    const float d = m_.pipes[p].pipe_diameter;
    // A highest diameter of 0 shows that none has been recorded yet; without this test the lowest
    // would stay at its starting 0.
    if (diameter_high_ == 0.0f || d < diameter_low_) diameter_low_ = d;
    diameter_high_ = std::max(diameter_high_, d);
    if (results()) pipe_values.push_back(pipe_value(p));
  }
  // Junctions only, and not those marked: sources hold their own grades, and a few
  // negative pressures would flatten the colours of all the others.
  if (results())
    for (int32_t n = 1; n <= m_.node_slots && n <= m_.capacity.nodes; ++n) {
      if (!placed(n) || is_source(n)) continue;
      const std::string_view mark = pressure_mark(n);
      if (mark == "negative") ++negative_count_;
      if (mark == "low") ++low_count_;
      if (mark.empty()) node_values.push_back(node_value(n));
    }
  // Called even without results: the empty scales make legend() write NO RESULTS.
  pipe_scale_.build(std::move(pipe_values));
  node_scale_.build(std::move(node_values));
}

// Gives a shift to straight pipes that share both end nodes; without it they would be drawn on top
// of one another. Must run before pipes() and valves(), which take their lines from screen_line().
void MapPainter::parallels() {
  // Straight pipes by the pair of nodes they join, either way round.
  std::map<std::pair<int, int>, std::vector<int32_t>> by_ends;
  for (int32_t p = 1; p <= m_.pipe_slots && p <= m_.capacity.pipes; ++p) {
    if (!drawn(p) || m_.pipes[p].pipe_pseudo_count > 0) continue;
    const int a = m_.pipes[p].pipe_from_node, b = m_.pipes[p].pipe_to_node;
    // The smaller number goes first in the key, so a pipe from 3 to 7 and one from 7 to 3 fall
    // into one group.
    by_ends[{std::min(a, b), std::max(a, b)}].push_back(p);
  }
  // Pipes that carry a symbol (pumps in parallel, say) are drawn a symbol apart.
  std::vector<bool> carries(static_cast<std::size_t>(m_.capacity.pipes) + 1, false);
  // Checks the range because the lists of boosters and valves hold pipe numbers that are used here
  // as indexes.
  auto mark = [&](int p) {
    if (p >= 1 && p <= m_.capacity.pipes) carries[static_cast<std::size_t>(p)] = true;
  };
  for (int j = 1; j <= m_.booster_count && j <= m_.capacity.boosters; ++j) mark(m_.boosters[j].booster_pipe);
  for (int j = 1; j <= m_.prv_count && j <= m_.capacity.valves; ++j) mark(m_.prvs[j].prv_pipe);
  for (int j = 1; j <= m_.check_count && j <= m_.capacity.valves; ++j) mark(m_.check_pipe[j]);
  for (const auto& [ends, group] : by_ends) {
    if (group.size() < 2) continue;
    bool symbols = false;
    for (int32_t p : group) symbols = symbols || carries[static_cast<std::size_t>(p)];
    const double spacing = symbols ? SYMBOL_SPACING : PARALLEL_SPACING;
    // The shifts lie evenly about the line between the nodes: two pipes get -4.5 and 4.5, three
    // get -9, 0 and 9. With symbols, two get -10 and 10.
    for (std::size_t k = 0; k < group.size(); ++k)
      shift_[group[k]] = (static_cast<double>(k) - (group.size() - 1) / 2.0) * spacing;
  }
}

// Drawn before the valves and nodes so that the symbols cover the ends and middles of the lines.
void MapPainter::pipes() {
  svg_ += "<g id=\"pipes\" fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  for (int32_t p = 1; p <= m_.pipe_slots && p <= m_.capacity.pipes; ++p) {
    if (!drawn(p)) continue;
    const Pipe& pipe = m_.pipes[p];
    // Widths run from 1.5 to 6 pixels in proportion to the diameter: with diameters from 100 to
    // 300, a pipe of 200 is 3.75 wide. When all are equal the division would be by zero, so a
    // fixed width is used.
    const double width =
        diameter_high_ > diameter_low_
            ? 1.5 + 4.5 * (pipe.pipe_diameter - diameter_low_) / (diameter_high_ - diameter_low_)
            : 3.0;
    const double value = results() ? pipe_value(p) : NAN;
    const std::string colour = results() ? pipe_scale_.colour(value) : std::string(UNCOLOURED);
    svg_ += "<g class=\"pipe\" id=\"pipe-" + std::to_string(p) + "\"";
    if (std::isfinite(value)) svg_ += " data-value=\"" + exact(value) + "\"";
    svg_ += "><title>PIPE " + std::to_string(p) + "\n" + escaped(listing(false, p)) + "</title><polyline points=\"";
    const std::vector<Point> line = screen_line(p);
    // The line is recorded as drawn, with its shift, so that labels() avoids the pipe where it is
    // seen.
    for (std::size_t k = 1; k < line.size(); ++k) segments_.add(line[k - 1], line[k]);
    for (Point sp : line) svg_ += number(sp.x) + "," + number(sp.y) + " ";
    svg_ += "\" stroke=\"" + colour + "\" stroke-width=\"" + number(width) + "\"/></g>\n";
  }
  svg_ += "</g>\n";
}

// A point a share of the way along a pipe's line, on screen.
Point along(const std::vector<Point>& line, double share) {
  // First measures the whole line, then walks along it until the wanted length falls inside a
  // piece. For (0, 0), (30, 0), (30, 10) and a share of 0.5, 20 of 40 are wanted; the first piece
  // is 30 long, so the point is (20, 0).
  double total = 0.0;
  for (std::size_t k = 1; k < line.size(); ++k)
    total += std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
  double wanted = total * share;
  for (std::size_t k = 1; k < line.size(); ++k) {
    const double piece = std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
    // A piece of no length is passed over, since dividing by it would fail.
    if (piece >= wanted && piece > 0.0) {
      const double f = wanted / piece;
      return {line[k - 1].x + f * (line[k].x - line[k - 1].x),
              line[k - 1].y + f * (line[k].y - line[k - 1].y)};
    }
    wanted -= piece;
  }
  // Reached when rounding leaves a trace of length over, or when the points of the line all
  // coincide.
  return line.back();
}

Box around(Point c, double r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }

// Boosters sit at half of the pipe's line, PRVs at three quarters and check valves at one quarter,
// counted from the from node, so that different symbols on one pipe are spaced out.
void MapPainter::valves() {
  svg_ += "<g id=\"valves\" stroke=\"#000000\" stroke-width=\"1.2\">\n";
  for (int j = 1; j <= m_.booster_count && j <= m_.capacity.boosters; ++j) {
    const int32_t p = m_.boosters[j].booster_pipe;
    // The range is tested before drawn(), which uses the number as an index.
    if (p < 1 || p > m_.capacity.pipes || !drawn(p)) continue;
    const Point c = along(screen_line(p), 0.5);
    // The place is taken now, before labels() runs, so that no label covers the symbol.
    occupied_.add(around(c, 8));
    wishes_.push_back({"BOOSTER " + std::to_string(p), c, 8, true});
    svg_ += "<g class=\"booster\" id=\"booster-" + std::to_string(j) + "\"><title>BOOSTER ON PIPE " +
            std::to_string(p) + "\n" + escaped(listing(false, p)) + "</title><polygon points=\"" +
            number(c.x) + "," + number(c.y - 8) + " " + number(c.x - 7) + "," + number(c.y + 6) + " " +
            number(c.x + 7) + "," + number(c.y + 6) + "\" fill=\"#ffffff\"/></g>\n";
  }
  for (int j = 1; j <= m_.prv_count && j <= m_.capacity.valves; ++j) {
    const int32_t p = m_.prvs[j].prv_pipe;
    if (p < 1 || p > m_.capacity.pipes || !drawn(p)) continue;
    const Point c = along(screen_line(p), 0.75);
    occupied_.add(around(c, 8));
    wishes_.push_back({"PRV " + std::to_string(p), c, 8, true});
    svg_ += "<g class=\"prv\" id=\"prv-" + std::to_string(j) + "\"><title>PRV ON PIPE " +
            std::to_string(p) + "\n" + escaped(listing(false, p)) + "</title><polygon points=\"" +
            number(c.x - 7) + "," + number(c.y - 6) + " " + number(c.x + 7) + "," + number(c.y + 6) +
            " " + number(c.x + 7) + "," + number(c.y - 6) + " " + number(c.x - 7) + "," +
            number(c.y + 6) + "\" fill=\"#ffffff\"/></g>\n";
  }
  for (int j = 1; j <= m_.check_count && j <= m_.capacity.valves; ++j) {
    const int32_t p = m_.check_pipe[j];
    if (p < 1 || p > m_.capacity.pipes || !drawn(p)) continue;
    // A check valve that the analysis closed carries no flow.
    const bool closed = results() && a_.pipe_flow[p] == 0.0f;
    const Point c = along(screen_line(p), 0.25);
    // The circle has a radius of 6, but the stroke through a closed valve reaches 9 pixels out.
    occupied_.add(around(c, 9));
    wishes_.push_back({"CV " + std::to_string(p), c, 9, true});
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
  svg_ += "<g id=\"nodes\" stroke=\"#000000\" stroke-width=\"1\">\n";
  // Held back here so that they can be put behind the labels of sources, boosters and valves.
  std::vector<LabelWish> junction_labels;
  for (int32_t n = 1; n <= m_.node_slots && n <= m_.capacity.nodes; ++n) {
    if (!placed(n)) continue;
    const Node& node = m_.nodes[n];
    const Point c = screen(node_point(n));
    const bool source = is_source(n);
    const std::string mark = pressure_mark(n);
    std::string colour = UNCOLOURED;
    if (source) colour = SOURCE_FILL;
    else if (mark == "negative") colour = NEGATIVE_COLOUR;
    else if (mark == "low") colour = LOW_COLOUR;
    else if (results()) colour = node_scale_.colour(node_value(n));
    std::string kind = "junction";
    if (source) kind = node.node_has_pressure ? "pressure-node" : "reservoir";
    const std::string name = strip(node.node_name);
    svg_ += "<g class=\"node " + kind + (mark.empty() ? "" : " " + mark + "-pressure") + "\" id=\"node-" +
            std::to_string(n) + "\"><title>" + escaped(name) +
            (source ? (node.node_has_pressure ? " (PRESSURE NODE)" : " (RESERVOIR)") : "") + "\n" +
            escaped(listing(true, n)) + "</title>";
    double radius = 5.0;
    if (kind == "reservoir") {
      radius = 8.0;
      svg_ += "<rect x=\"" + number(c.x - 8) + "\" y=\"" + number(c.y - 8) +
              "\" width=\"16\" height=\"16\" fill=\"" + colour + "\"/>";
    } else if (kind == "pressure-node") {
      radius = 9.0;
      svg_ += "<polygon points=\"" + number(c.x) + "," + number(c.y - 9) + " " + number(c.x + 9) + "," +
              number(c.y) + " " + number(c.x) + "," + number(c.y + 9) + " " + number(c.x - 9) + "," +
              number(c.y) + "\" fill=\"" + colour + "\"/>";
    } else {
      // A marked junction stands out a little larger.
      if (!mark.empty()) radius = 6.5;
      svg_ += "<circle cx=\"" + number(c.x) + "\" cy=\"" + number(c.y) + "\" r=\"" + number(radius) +
              "\" fill=\"" + colour + "\"/>";
    }
    // One pixel more than the symbol, to allow for its outline; the label's wish uses the same
    // radius.
    occupied_.add(around(c, radius + 1.0));
    (source ? wishes_ : junction_labels).push_back({name, c, radius + 1.0, source});
    svg_ += "</g>\n";
  }
  svg_ += "</g>\n";
  // Sources first, then the pumps and valves already wished for, then the junctions.
  std::stable_partition(wishes_.begin(), wishes_.end(), [&](const LabelWish& w) {
    // Boosters and valves are known by their text alone, so these prefixes must match the ones
    // valves() writes. The partition is stable, which keeps the drawing order within both groups.
    return w.text.rfind("BOOSTER ", 0) != 0 && w.text.rfind("PRV ", 0) != 0 && w.text.rfind("CV ", 0) != 0;
  });
  wishes_.insert(wishes_.end(), junction_labels.begin(), junction_labels.end());
}

// Each label takes the first place that is free and is not moved again, so earlier wishes win. One
// that finds no place is left out; the name is still in the symbol's hover text.
void MapPainter::labels() {
  // Labels stay inside the drawing area, clear of the legend and the scale bar.
  const Box bounds{2.0, 2.0, MARGIN * 2 + DRAW_SIZE - 2.0, MARGIN + DRAW_SIZE + 8.0};
  svg_ += "<g id=\"labels\" font-family=\"monospace\" font-size=\"" + number(LABEL_SIZE) +
          "\" fill=\"#000000\">\n";
  for (const LabelWish& w : wishes_) {
    // The text PRV 12 has six characters and takes 44.24 pixels; the height is 13.75.
    const double width = LABEL_ADVANCE * static_cast<double>(w.text.size()) + 2.0;
    const double height = LABEL_ASCENT + LABEL_DESCENT;
    bool done = false;
    // Eight places around the symbol, first off the pipes, then anywhere free; a label
    // that must be kept tries further out.
    for (int attempt = 0; attempt < (w.kept ? 8 : 2) && !done; ++attempt) {
      // Attempts go in pairs on one ring: the even one refuses places on a pipe, the odd one
      // accepts them. Junctions stop after the first ring, the kept labels after the fourth.
      const bool off_pipes = attempt % 2 == 0;
      const int ring = attempt / 2 + 1;
      // For a reservoir, with a radius of 9, the gap is 11 on the first ring and 26.75 on the
      // second: each ring lies one label height and 2 pixels further out.
      const double gap = w.radius + 2.0 + (ring - 1) * (height + 2.0);
      const double cx = w.at.x, cy = w.at.y;
      // The upper left corners of the candidate boxes, in order of preference: right, left, above,
      // below, then the four diagonals.
      const Point corners[] = {
          {cx + gap, cy - height / 2}, {cx - gap - width, cy - height / 2},
          {cx - width / 2, cy - gap - height}, {cx - width / 2, cy + gap},
          {cx + gap * 0.7, cy - gap * 0.7 - height}, {cx - gap * 0.7 - width, cy - gap * 0.7 - height},
          {cx + gap * 0.7, cy + gap * 0.7}, {cx - gap * 0.7 - width, cy + gap * 0.7}};
      for (const Point& corner : corners) {
        const Box box{corner.x, corner.y, corner.x + width, corner.y + height};
        // The whole box must fit: it ends by x = 878, just before the legend at 880, and by y =
        // 848, above the scale bar at 860.
        if (box.x0 < bounds.x0 || box.y0 < bounds.y0 || box.x1 > bounds.x1 || box.y1 > bounds.y1) continue;
        if (!occupied_.free(box) || (off_pipes && segments_.crosses(box))) continue;
        occupied_.add(box);
        // SVG places text by its baseline, which lies one ascent below the top of the box.
        svg_ += "<text class=\"label\" x=\"" + number(box.x0 + 1.0) + "\" y=\"" +
                number(box.y0 + LABEL_ASCENT) + "\">" + escaped(w.text) + "</text>\n";
        done = true;
        break;
      }
    }
  }
  svg_ += "</g>\n";
}

void MapPainter::legend() {
  const double x = MARGIN * 2 + DRAW_SIZE;
  // The pen of the legend: the blocks below move it down past what they have written, so their
  // order here is their order in the picture.
  double y = MARGIN;
  // The words are escaped here, but extra goes into the tag as it stands and must be ready-made
  // attributes.
  auto text = [&](double at_x, double at_y, int size, const std::string& words, const char* extra = "") {
    svg_ += "<text x=\"" + number(at_x) + "\" y=\"" + number(at_y) + "\" font-size=\"" +
            std::to_string(size) + "\"" + extra + ">" + escaped(words) + "</text>";
  };
  // A colour scale: its title on two lines, then its classes from the top down, each
  // limit labelled.
  auto scale = [&](const std::string& id, const std::string& title, const std::string& unit,
                   const ClassScale& classes) {
    svg_ += "<g class=\"legend\" id=\"" + id + "\"";
    if (classes.range.any)
      svg_ += " data-min=\"" + exact(classes.range.low) + "\" data-max=\"" + exact(classes.range.high) +
              "\" data-ticks=\"" + std::to_string(classes.ticks.size()) + "\"";
    svg_ += ">";
    text(x, y, 13, title);
    text(x, y + 16, 12, "(" + unit + ")");
    y += 26;
    if (!classes.range.any) {
      text(x, y + 12, 12, "NO RESULTS");
      y += 30;
    } else {
      const int n = classes.classes();
      // The highest class comes first, so values grow upwards in the legend.
      for (int k = n - 1; k >= 0; --k) {
        svg_ += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"22\" height=\"16\" fill=\"" +
                classes.class_colour(k) + "\"/>";
        y += 16;
      }
      // Goes back to the top of the colour bands to label the limits between them. Six classes
      // make 96 pixels of bands and seven ticks, the first and last at the outer edges.
      double tick_y = y - 16.0 * n;
      for (int k = static_cast<int>(classes.ticks.size()) - 1; k >= 0; --k) {
        text(x + 28, tick_y + 4, 11, plain(classes.ticks[k]), " class=\"tick\"");
        tick_y += 16;
      }
      y += 14;
    }
    svg_ += "</g>\n";
    y += 6;
  };
  const std::string pressure_unit = strip(unit_name(PRESSURE, m_.unit_codes[PRESSURE]));
  const std::string head_unit = strip(unit_name(HEADLOSS, m_.unit_codes[HEADLOSS]));
  const std::string length_unit = strip(unit_name(LENGTH, m_.unit_codes[LENGTH]));
  const std::string flow_unit = strip(unit_name(FLOW, m_.unit_codes[FLOW]));
  const std::string velocity_unit = strip(unit_name(VELOCITY, m_.unit_codes[VELOCITY]));
  switch (options_.node_colour) {
    case NodeColour::PRESSURE: scale("legend-pressure", "JUNCTION PRESSURE", pressure_unit, node_scale_); break;
    case NodeColour::HGL: scale("legend-hgl", "JUNCTION GRADE (HGL)", head_unit, node_scale_); break;
    case NodeColour::DEMAND: scale("legend-demand", "JUNCTION DEMAND", flow_unit, node_scale_); break;
  }
  // The marks, named whenever they are drawn or asked for.
  auto mark_key = [&](const char* colour, const std::string& words) {
    svg_ += "<g class=\"legend-mark\"><circle cx=\"" + number(x + 8) + "\" cy=\"" + number(y - 4) +
            "\" r=\"6\" fill=\"" + colour + "\" stroke=\"#000000\"/>";
    text(x + 22, y, 12, words);
    svg_ += "</g>\n";
    y += 18;
  };
  if (negative_count_ > 0) mark_key(NEGATIVE_COLOUR, "NEGATIVE PRESSURE");
  if (options_.marks_low_pressure)
    mark_key(LOW_COLOUR, "PRESSURE BELOW " + plain(options_.min_pressure) + " " + pressure_unit);
  y += 8;
  switch (options_.pipe_colour) {
    case PipeColour::HEADLOSS:
      scale("legend-headloss", "PIPE FRICTION LOSS", head_unit + " PER 1000 " + length_unit, pipe_scale_);
      break;
    case PipeColour::VELOCITY: scale("legend-velocity", "PIPE VELOCITY", velocity_unit, pipe_scale_); break;
    case PipeColour::FLOW: scale("legend-flow", "PIPE FLOW", flow_unit, pipe_scale_); break;
  }
  // Symbols.
  const char* keys[] = {"WHITE SQUARE: RESERVOIR", "WHITE DIAMOND: PRESSURE NODE", "TRIANGLE: BOOSTER",
                        "BOW TIE: PRV", "CIRCLE ON PIPE: CHECK VALVE", "FILLED, CROSSED: CLOSED",
                        "PIPE WIDTH: DIAMETER"};
  y += 4;
  // These words describe the shapes that valves() and nodes() draw and have to change with them.
  for (const char* key : keys) {
    text(x, y, 12, key);
    svg_ += "\n";
    y += 16;
  }
  y += 10;
  // The arrow points up whatever the calibration, because screen() puts larger vertical map
  // coordinates higher.
  svg_ += "<g id=\"north\"><polygon points=\"" + number(x + 10) + "," + number(y) + " " + number(x + 4) + "," +
          number(y + 16) + " " + number(x + 16) + "," + number(y + 16) +
          "\" fill=\"#000000\"/><text x=\"" + number(x + 22) + "\" y=\"" + number(y + 14) +
          "\" font-size=\"12\">NORTH</text></g>\n";
  legend_bottom_ = y + 30;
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
  // The coordinates are in the job's length unit when the pipes' lengths agree with the
  // distances on the map (the reader measures a pipe given no length there); otherwise
  // they are units of the map's own.
  std::vector<double> ratios;
  for (int32_t p = 1; p <= m_.pipe_slots && p <= m_.capacity.pipes; ++p) {
    if (!drawn(p)) continue;
    const std::vector<Point> points = pipe_points(p);
    double distance = 0.0;
    for (std::size_t k = 1; k < points.size(); ++k)
      distance += std::hypot(points[k].x - points[k - 1].x, points[k].y - points[k - 1].y);
    // The pipe's length over its distance on the map, bends included; pipes where either is
    // missing say nothing about the unit.
    if (distance > 0.0 && m_.pipes[p].pipe_length > 0.0f) ratios.push_back(m_.pipes[p].pipe_length / distance);
  }
  std::string unit = "MAP UNITS";
  if (!ratios.empty()) {
    // The median is used so that a few pipes with odd lengths do not decide. nth_element is
    // enough, since the rest need not be sorted.
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    const double median = ratios[ratios.size() / 2];
    // Agreement means within ten percent. Lengths of about 328 for map distances of 100 give 3.28,
    // so the bar is marked in map units.
    if (median > 0.9 && median < 1.1) unit = strip(unit_name(LENGTH, m_.unit_codes[LENGTH]));
  }
  char text[48];
  std::snprintf(text, sizeof text, "%g", length);
  svg_ += "<g id=\"scale-bar\" data-length=\"" + std::string(text) + "\"><line x1=\"" + number(MARGIN) +
          "\" y1=\"" + number(y) + "\" x2=\"" + number(MARGIN + pixels) + "\" y2=\"" + number(y) +
          "\" stroke=\"#000000\" stroke-width=\"3\"/><text x=\"" + number(MARGIN) + "\" y=\"" +
          number(y + 16) + "\" font-size=\"12\">" + text + " " + escaped(unit) + "</text></g>\n";
}

// Must come after legend(), whose lower end it needs for the height of the picture.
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
      // The length is tested before a name is added, so a line can pass 90 characters by one name;
      // the list then goes on in a new line.
      if (names.size() > 90) {
        line(names);
        names = "   ";
      }
      names += " " + name;
    }
    line(names);
  }
  svg_ += "</g>\n";
  height_ = std::max(y + MARGIN, legend_bottom_);
}

// The order of the calls matters: each step uses what earlier ones left in the members. The body
// is written first and the header last, because the height is known only after caption().
std::string MapPainter::paint() {
  frame();
  parallels();
  std::string body;
  svg_.clear();
  pipes();
  valves();
  nodes();
  labels();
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
  // Without this the picture would be transparent and take the colour of the page behind it.
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out += body;
  out += "</svg>\n";
  return out;
}

}  // namespace

// A word sets either the node colour or the pipe colour and leaves the other alone, so two calls
// can choose both. An unknown word, capitals included, returns false and changes nothing.
bool set_map_colour(MapOptions& options, const std::string& word) {
  if (word == "pressure") options.node_colour = NodeColour::PRESSURE;
  else if (word == "hgl") options.node_colour = NodeColour::HGL;
  else if (word == "demand") options.node_colour = NodeColour::DEMAND;
  else if (word == "headloss") options.pipe_colour = PipeColour::HEADLOSS;
  else if (word == "velocity") options.pipe_colour = PipeColour::VELOCITY;
  else if (word == "flow") options.pipe_colour = PipeColour::FLOW;
  else return false;
  return true;
}

AnalysisOutcome outcome_of_run(const Model& model, const RunOutcome& run,
                               const std::vector<EngineeringWarning>& warnings) {
  // With 8 warnings, six are written out and a last line says that 2 more exist.
  constexpr std::size_t WARNING_LINES = 6;
  AnalysisOutcome outcome;
  const std::string iterations = std::to_string(run.iterations);
  // How the iteration got there, when the analysis as written did not settle.
  auto repeated = [&] {
    // Tested before the damping, because its sentence already names the damped corrections and is
    // the fuller account when both flags are set.
    if (run.exact_prv_slopes)
      outcome.lines.push_back("THE ANALYSIS WAS REPEATED WITH DAMPED CORRECTIONS, THEN WITH EXACT PRV SLOPES.");
    else if (run.damped)
      outcome.lines.push_back("THE ANALYSIS WAS REPEATED WITH DAMPED CORRECTIONS.");
  };
  switch (run.end) {
    case RunEnd::CONVERGED:
      outcome.lines.push_back("ANALYSIS CONVERGED IN " + iterations + " ITERATIONS.");
      repeated();
      for (std::size_t k = 0; k < warnings.size() && k < WARNING_LINES; ++k)
        outcome.lines.push_back("WARNING: " + escaped(warning_text(model, warnings[k])));
      if (warnings.size() > WARNING_LINES)
        outcome.lines.push_back("AND " + std::to_string(warnings.size() - WARNING_LINES) + " MORE WARNINGS.");
      return outcome;
    case RunEnd::NOT_CONVERGED:
      outcome.lines.push_back("NO CONVERGENCE AFTER " + iterations +
                              " ITERATIONS: THE RESULTS SHOWN MAY HAVE LITTLE MEANING.");
      repeated();
      return outcome;
    // Whatever is neither converged nor stopped short of convergence is reported below as a
    // failure, with its reason.
    default:
      break;
  }
  outcome.lines.push_back("THE ANALYSIS FAILED:");
  outcome.lines.push_back(escaped(reason_text(model, run)));
  return outcome;
}

// The painter lives for this one call, so the references it holds stay valid while it paints.
std::string network_map_svg(ReportContext& context, const AnalysisOutcome& outcome,
                            const MapOptions& options) {
  return MapPainter(context, outcome, options).paint();
}

}  // namespace korvan
