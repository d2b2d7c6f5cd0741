// The network map: one drawn element per pipe and node, legend ends equal to the
// extreme results, valve states, mirrored axes, pseudonodes, failures and nodes without
// coordinates stated in the caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "files/network_files.h"
#include "analysis/engineering_warnings.h"
#include "model/elements.h"
#include "session/network_map_job.h"

namespace korvan {
namespace {

using testing::Harness;
using Lines = std::vector<std::string>;

// The search resumes one character after each hit, so overlapping hits count too: "aa" in "aaa"
// gives 2. Callers steer it by how much of an attribute they quote: a pattern closed by a quote
// wants the whole class value, while one ending in a space, such as the one for nodes, accepts
// whatever class names follow.
int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The value of attribute `name` of the element whose id is `id`.
double attribute(const std::string& svg, const std::string& id, const std::string& name) {
  // The closing quote belongs to the pattern: without it "pipe-1" would also hit "pipe-10".
  const std::size_t at = svg.find("id=\"" + id + "\"");
  EXPECT_NE(at, std::string::npos) << id;
  // The fatal ASSERT macros cannot be used in a function that returns a value, so a miss is
  // recorded and NAN is returned; comparisons of NAN with a number fail in the caller as well.
  if (at == std::string::npos) return NAN;
  // The tag is cut from the id to the next '>', so an attribute is found only when it is written
  // after the id in the same tag.
  const std::size_t end = svg.find('>', at);
  const std::string tag = svg.substr(at, end - at);
  // The name is matched without a delimiter before it, so pass it in full: "min" would also match
  // inside data-min.
  const std::size_t v = tag.find(name + "=\"");
  EXPECT_NE(v, std::string::npos) << id << " " << name;
  if (v == std::string::npos) return NAN;
  // The 2 skips the equals sign and the opening quote; stod then stops at the closing quote by
  // itself. It throws when no number stands there.
  return std::stod(tag.substr(v + name.size() + 2));
}

// The x coordinates of the first point of each node's symbol, by node number.
double node_x(const std::string& svg, int node) {
  const std::size_t at = svg.find("id=\"node-" + std::to_string(node) + "\"");
  EXPECT_NE(at, std::string::npos);
  // The search starts after the hover text, so nothing written in the title can be mistaken for a
  // coordinate.
  const std::size_t title_end = svg.find("</title>", at);
  const std::string rest = svg.substr(title_end, 300);
  // A circle's or square's x, or a diamond's first point.
  std::size_t first = std::string::npos, length = 0;
  // The keys begin with a space so that " x=" does not match inside " cx=". The earliest hit wins,
  // which keeps an attribute of a later element from being taken; a key that is absent gives npos,
  // which is never smaller than `first`.
  for (const char* key : {" cx=\"", " x=\"", " points=\""}) {
    const std::size_t at_key = rest.find(key);
    if (at_key < first) {
      first = at_key;
      length = std::strlen(key);
    }
  }
  if (first == std::string::npos) {
    ADD_FAILURE() << "no position for node " << node;
    return NAN;
  }
  // Parsing ends at the first character that is not part of the number: the closing quote, or the
  // comma of a point list, so points="120,80 ..." gives 120.
  return std::stod(rest.substr(first + length));
}

// Both helpers use fixed file names, so a second call in one test overwrites net.dat and map.svg;
// a test that compares two maps has to keep the returned strings. The harness comes from the
// caller, which can then check the picture against the model and analysis left in its session.
class NetworkMapTest : public testing::WorkFolder {
 protected:
  // Runs the map job on `file` (written first when lines are given), replacing the map
  // drawn before; gives the SVG text.
  std::string draw(Harness& h, const std::string& file, int expected_status = EXIT_NORMAL) {
    EXPECT_EQ(network_map_job(h.session, file, "map.svg", {}, true), expected_status);
    const Lines lines = read_lines("map.svg");
    std::string svg;
    // The line ends are put back because some patterns span two lines, such as the title text
    // "PIPE 1" followed by its listing line.
    for (const std::string& line : lines) svg += line + "\n";
    return svg;
  }
  std::string draw_lines(Harness& h, const Lines& lines) {
    write_lines("net.dat", lines);
    return draw(h, "net.dat");
  }
};

TEST_F(NetworkMapTest, EveryExampleDrawsEachPipeAndNodeWithLegendEndsAtTheExtremeResults) {
  for (const char* name : {"looped.dat", "pumped.dat", "metric.dat"}) {
    SCOPED_TRACE(name);
    std::filesystem::copy_file(std::filesystem::path(KORVAN_SOURCE_DIR) / "examples" / name, name,
                               std::filesystem::copy_options::overwrite_existing);
    Harness h;
    const std::string svg = draw(h, name);
    const Model& m = h.session.model;
    const AnalysisState& a = h.session.analysis;
    // Fatal on purpose: the pressures compared below are meaningful only for a converged run.
    ASSERT_EQ(a.analysis_status, ANALYSIS_CONVERGED);
    EXPECT_EQ(count_of(svg, "class=\"pipe\""), m.pipe_count);
    EXPECT_EQ(count_of(svg, "class=\"node "), m.node_count);
    EXPECT_EQ(count_of(svg, "class=\"booster\""), m.booster_count);
    EXPECT_EQ(count_of(svg, "class=\"prv\""), m.prv_count);
    EXPECT_EQ(count_of(svg, "class=\"check "), m.check_count);
    // The pressure scale spans the junctions alone; sources are drawn by their symbols.
    float p_low = INFINITY, p_high = -INFINITY;
    // Node slots count from 1. A node with a reservoir entry is skipped, since its pressure must
    // not widen the expected range.
    for (int n = 1; n <= m.node_slots; ++n) {
      if (reservoir_entry_at(m, n) != 0) continue;
      p_low = std::min(p_low, a.node_pressure[n]);
      p_high = std::max(p_high, a.node_pressure[n]);
    }
    EXPECT_FLOAT_EQ(attribute(svg, "legend-pressure", "data-min"), p_low);
    EXPECT_FLOAT_EQ(attribute(svg, "legend-pressure", "data-max"), p_high);
    // Five to seven labelled ticks, in plain decimals.
    const double ticks = attribute(svg, "legend-headloss", "data-ticks");
    EXPECT_GE(ticks, 5);
    EXPECT_LE(ticks, 7);
    // Takes the text between the end of each tick's tag and the next '<'. A label in exponent form
    // such as 1e-05 fails here because of its letter.
    for (std::size_t at = svg.find("class=\"tick\""); at != std::string::npos;
         at = svg.find("class=\"tick\"", at + 1)) {
      const std::size_t text = svg.find('>', at) + 1;
      const std::string tick = svg.substr(text, svg.find('<', text) - text);
      EXPECT_EQ(tick.find_first_not_of("0123456789.-"), std::string::npos) << tick;
    }
    EXPECT_NE(svg.find("ANALYSIS CONVERGED IN"), std::string::npos);
    EXPECT_NE(svg.find("id=\"scale-bar\""), std::string::npos);
    // Each hover text is the element's listing line.
    EXPECT_NE(svg.find("<title>PIPE 1\n1 "), std::string::npos);
    EXPECT_EQ(svg.find('\a'), std::string::npos);
  }
}

// A tank whose only pipe has a check valve that the tank's higher grade closes.
const Lines CLOSING_VALVE = testing::with_fixed({
    "NODE 3", "1 R 100 0 0 0 0 100 100", "1 A 50 100 0 0 0 200 100", "1 T 50 0 0 0 0 300 100",
    "PIPES", "1 R A 8 100 1000", "2 A T 8 100 1000 2", "230 150 260 150",
    "RESE R 200", "RESE T 300", "CHECK 2"});

TEST_F(NetworkMapTest, AClosedCheckValveIsDrawnClosedAndPseudonodesBendThePipe) {
  Harness h;
  const std::string svg = draw_lines(h, CLOSING_VALVE);
  // Accepts the converged status and any status of a higher value, unlike the exact comparison
  // made for the example networks.
  ASSERT_GE(h.session.analysis.analysis_status, ANALYSIS_CONVERGED);
  EXPECT_EQ(count_of(svg, "class=\"check closed\""), 1);
  EXPECT_NE(svg.find("(CLOSED)"), std::string::npos);
  // Pipe 2 runs through its two pseudonodes: four points.
  const std::size_t at = svg.find("id=\"pipe-2\"");
  // Searching on from the id finds this pipe's own list; the 8 below is the length of the text
  // points=" that is skipped.
  const std::size_t points = svg.find("points=\"", at);
  const std::string list = svg.substr(points + 8, svg.find('"', points + 8) - points - 8);
  // Each x,y pair holds one comma, so two end nodes and two pseudonodes give 4.
  EXPECT_EQ(count_of(list, ","), 4) << list;
}

TEST_F(NetworkMapTest, AxesMinusOneMirrorsThePicture) {
  const Lines body = {"NODE 2", "1 R 100 0 0 0 0 100 100", "1 A 50 100 0 0 0 200 100", "PIPES",
                      "1 R A 8 100 1000", "RESE R 200"};
  Harness plain;
  const std::string straight = draw_lines(plain, testing::with_fixed(body));
  Lines mirrored_body = body;
  // The two inputs differ in this one line, so a changed left-to-right order can come only from
  // it. The test compares order, not positions, and so does not depend on the scale of the
  // drawing.
  mirrored_body.insert(mirrored_body.begin(), "AXES -1 1");
  Harness mirror;
  const std::string mirrored = draw_lines(mirror, testing::with_fixed(mirrored_body));
  EXPECT_LT(node_x(straight, 1), node_x(straight, 2));
  EXPECT_GT(node_x(mirrored, 1), node_x(mirrored, 2));
}

TEST_F(NetworkMapTest, AFailedAnalysisIsDrawnUncolouredWithTheReason) {
  Harness h;
  const std::string svg = draw_lines(
      h, testing::with_fixed({"NODE 2", "1 A 10 5 0 0 0 100 100", "1 B 10 5 0 0 0 200 100",
                              "PIPES", "1 A B 6 100 100"}));
  EXPECT_NE(svg.find("THE ANALYSIS FAILED:"), std::string::npos);
  EXPECT_NE(svg.find("THERE ARE NO RESERVOIRS OR OTHER NODES AT WHICH DEMANDS ARE NOT FIXED."),
            std::string::npos);
  // These are exact counts over the whole picture, so using the same grey for anything else, a
  // legend swatch for example, would break them.
  EXPECT_EQ(count_of(svg, "fill=\"#9e9e9e\""), 2);  // both nodes
  EXPECT_EQ(count_of(svg, "stroke=\"#9e9e9e\""), 1);  // the pipe
  // Without results there is no range to show, so no legend may carry its ends.
  EXPECT_EQ(svg.find("data-min"), std::string::npos);
}

TEST_F(NetworkMapTest, TheCaptionGivesTheEngineeringWarningsOfAConvergedRun) {
  Lines lines = read_lines(std::string(KORVAN_SOURCE_DIR) + "/examples/pumped.dat");
  // Replaces only lines equal to the whole text; if the example file words this line differently,
  // nothing changes and the run keeps its own setting.
  std::replace(lines.begin(), lines.end(), std::string("PERC 1.0"), std::string("PERC 100"));
  Harness h;
  const std::string svg = draw_lines(h, lines);
  ASSERT_TRUE(h.session.analysis.outcome.converged());
  const auto warnings = engineering_warnings(h.session.model, h.session.analysis, {});
  // There must be more than six, or the closing count in the caption would have nothing to say.
  // With 9 warnings the caption lists six and ends with AND 3 MORE WARNINGS.
  ASSERT_GT(warnings.size(), 6u);
  EXPECT_NE(svg.find("WARNING: NODE J1 PRESSURE -"), std::string::npos);
  // The colon keeps the closing line, which says WARNINGS, out of the count.
  EXPECT_EQ(count_of(svg, "WARNING: "), 6);
  EXPECT_NE(svg.find("AND " + std::to_string(warnings.size() - 6) + " MORE WARNINGS."), std::string::npos);
}

TEST_F(NetworkMapTest, ANodeWithoutCoordinatesIsNamedInTheCaptionNotDrawn) {
  Harness h;
  const std::string svg = draw_lines(
      h, testing::with_fixed({"NODE 3", "1 R 100 0 0 0 0 100 100", "1 A 50 100 0 0 0 200 100",
                              "1 LOOSE 50 10", "PIPES", "1 R A 8 100 1000", "2 A LOOSE 6 100 500",
                              "RESE R 200"}));
  EXPECT_NE(svg.find("NODES WITHOUT COORDINATES, NOT DRAWN: LOOSE"), std::string::npos);
  // LOOSE has no coordinates on its line, so two of three nodes remain; pipe 2 ends at LOOSE and
  // goes with it, which leaves one pipe.
  EXPECT_EQ(count_of(svg, "class=\"node "), 2);
  EXPECT_EQ(count_of(svg, "class=\"pipe\""), 1);
}

TEST_F(NetworkMapTest, AFourHundredNodeNetworkIsLabelledWithItsSourceAmongTheLabels) {
  Lines body = {"NODE 400"};
  // A grid of 20 by 20 nodes, 100 apart, numbered row by row: r = 1, c = 0 is N21 at x 100, y 200.
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 20; ++c)
      body.push_back("1 N" + std::to_string(r * 20 + c + 1) + " 10 1 0 0 0 " + std::to_string(100 * c + 100) +
                     " " + std::to_string(100 * r + 100));
  body.push_back("PIPES");
  int p = 0;
  // Joins neighbours within a row: 20 rows of 19 pipes make 380.
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c + 1 < 20; ++c)
      body.push_back(std::to_string(++p) + " N" + std::to_string(r * 20 + c + 1) + " N" +
                     std::to_string(r * 20 + c + 2) + " 8 100 100");
  // Adds pipes between rows at every second column until the total is 400. The 20 still free are
  // used up by the first two row gaps, so rows 0 to 2 are joined to each other and the rest are
  // not. The checks below concern symbols and labels, not results.
  for (int r = 0; r + 1 < 20 && p < 400; ++r)
    for (int c = 0; c < 20 && p < 400; c += 2)
      body.push_back(std::to_string(++p) + " N" + std::to_string(r * 20 + c + 1) + " N" +
                     std::to_string(r * 20 + c + 21) + " 8 100 100");
  body.push_back("RESE N1 200");
  Harness h;
  const std::string svg = draw_lines(h, testing::with_fixed(body));
  EXPECT_EQ(count_of(svg, "class=\"node "), 400);
  // Labels that find no free place are left out; the source is always labelled.
  EXPECT_GT(count_of(svg, "class=\"label\""), 100);
  EXPECT_NE(svg.find(">N1</text>"), std::string::npos);
}

// The colour of a pipe is its own friction: the head a booster adds and a PRV takes are
// not taken into it nor into the scale. Without either, the friction is the head loss
// the analysis found.
TEST_F(NetworkMapTest, APipeIsColouredByItsFrictionAloneWithABoosterOrPrvOnIt) {
  std::filesystem::copy_file(std::filesystem::path(KORVAN_SOURCE_DIR) / "examples" / "pumped.dat",
                             "pumped.dat");
  Harness h;
  const std::string svg = draw(h, "pumped.dat");
  const Model& m = h.session.model;
  const AnalysisState& a = h.session.analysis;
  // The counts are fatal checks because entry 1 of each table is read next.
  ASSERT_EQ(m.booster_count, 1);
  ASSERT_EQ(m.prv_count, 1);
  const int booster = m.boosters[1].booster_pipe, prv = m.prvs[1].prv_pipe;
  double high = 0.0;
  for (int p = 1; p <= m.pipe_slots; ++p) {
    SCOPED_TRACE(p);
    const double value = attribute(svg, "pipe-" + std::to_string(p), "data-value");
    high = std::max(high, value);
    // The drawn value is per thousand of length and has no sign, so the direction of flow is
    // dropped before comparing.
    const double whole = 1000.0 * std::fabs(a.pipe_gradient[p]);
    if (p == booster || p == prv) {
      // The gradient here still includes the head of the booster or PRV. If it is 50 per thousand,
      // the drawn friction must stay below 10.
      EXPECT_LT(value, whole / 5) << "the element's head is in the colour";
    } else {
      // The tolerance is 0.1 percent, so 2.0 allows about 0.002; the small constant leaves room
      // when the gradient is zero.
      EXPECT_NEAR(value, whole, 1e-3 * whole + 1e-9);
    }
  }
  // `high` was gathered from the drawn values, so this ties the legend to the pipes as they are
  // coloured.
  EXPECT_FLOAT_EQ(attribute(svg, "legend-headloss", "data-max"), high);
}

// A junction above what its source can lift water to: a negative pressure, marked in a
// colour of its own that the legend names; with a minimum pressure the low ones too.
const Lines HILL = testing::with_fixed({
    "NODE 4", "1 R 100 0 0 0 0 100 100", "1 A 50 10 0 0 0 300 100", "1 B 80 10 0 0 0 500 100",
    "1 TOP 240 10 0 0 0 700 100", "PIPES", "1 R A 8 100 1000", "2 A B 8 100 1000",
    "3 B TOP 8 100 1000", "RESE R 200"});

TEST_F(NetworkMapTest, NegativeAndLowPressuresAreMarkedAndNamed) {
  Harness h;
  write_lines("hill.dat", HILL);
  EXPECT_EQ(network_map_job(h.session, "hill.dat", "map.svg"), EXIT_NORMAL);
  const AnalysisState& a = h.session.analysis;
  // Nodes are numbered in input order: 2 is A, 3 is B and 4 is TOP. The sample works only while
  // TOP alone is below zero.
  ASSERT_LT(a.node_pressure[4], 0.0f);
  ASSERT_GT(a.node_pressure[3], 0.0f);
  std::string svg;
  for (const std::string& line : read_lines("map.svg")) svg += line + "\n";
  EXPECT_EQ(count_of(svg, "negative-pressure"), 1);
  EXPECT_NE(svg.find("id=\"node-4\""), std::string::npos);
  // With a single mark in the picture, this order shows that it comes before the id of node 4.
  EXPECT_LT(svg.find("negative-pressure"), svg.find("id=\"node-4\""));
  EXPECT_NE(svg.find("NEGATIVE PRESSURE"), std::string::npos);
  EXPECT_NE(svg.find("WARNING: NODE"), std::string::npos);

  MapOptions options;
  options.marks_low_pressure = true;
  // The limit is taken from the first run, so it falls between B and A whatever the exact results
  // are; the next line stops the test if A is not above it.
  options.min_pressure = a.node_pressure[3] + 1.0f;  // B is low, A is not
  ASSERT_GT(a.node_pressure[2], options.min_pressure);
  Harness low;
  EXPECT_EQ(network_map_job(low.session, "hill.dat", "low.svg", options), EXIT_NORMAL);
  std::string low_svg;
  for (const std::string& line : read_lines("low.svg")) low_svg += line + "\n";
  // TOP is below the limit as well but must keep only its negative mark; carrying both would make
  // this count 2.
  EXPECT_EQ(count_of(low_svg, "low-pressure"), 1);
  EXPECT_EQ(count_of(low_svg, "negative-pressure"), 1);
  EXPECT_NE(low_svg.find("PRESSURE BELOW"), std::string::npos);
}

// The coordinates are in the length unit when the pipes' lengths are the distances on
// the map; otherwise the scale bar is in units of the map.
TEST_F(NetworkMapTest, TheScaleBarIsInTheLengthUnitOnlyWhenTheLengthsMatchTheMap) {
  struct Case {
    const char* length;
    const char* unit;
  };
  // Both pipes span 200 on the map, from x 100 to 300 and then from y 100 to 300. A length of 200
  // therefore matches, 5000 is 25 times too long, and a length of 0 must not count against the
  // match.
  for (const Case& c : {Case{"200", "FEET"}, Case{"0", "FEET"}, Case{"5000", "MAP UNITS"}}) {
    SCOPED_TRACE(c.length);
    Harness h;
    const std::string svg = draw_lines(
        h, testing::with_fixed({"NODE 3", "1 R 100 0 0 0 0 100 100", "1 A 50 100 0 0 0 300 100",
                                "1 B 50 100 0 0 0 300 300", "PIPES", std::string("1 R A 8 100 ") + c.length,
                                std::string("2 A B 8 100 ") + c.length, "RESE R 200"}));
    const std::size_t bar = svg.find("id=\"scale-bar\"");
    ASSERT_NE(bar, std::string::npos);
    // Only the scale bar's own group is searched, so a unit named elsewhere in the picture cannot
    // satisfy the check.
    const std::string text = svg.substr(bar, svg.find("</g>", bar) - bar);
    EXPECT_NE(text.find(std::string(" ") + c.unit + "</text>"), std::string::npos) << text;
  }
}

// Pipe 2 is entered from A to R while 1 and 3 go from R to A, so the sample covers both directions
// between one pair of nodes.
TEST_F(NetworkMapTest, PipesBetweenTheSameTwoNodesAreDrawnSideBySide) {
  Harness h;
  const std::string svg = draw_lines(
      h, testing::with_fixed({"NODE 2", "1 R 100 0 0 0 0 100 100", "1 A 50 100 0 0 0 300 100", "PIPES",
                              "1 R A 8 100 1000", "2 A R 8 100 1000", "3 R A 6 100 1000", "RESE R 200"}));
  std::vector<std::string> lines;
  for (int p = 1; p <= 3; ++p) {
    const std::size_t at = svg.find("id=\"pipe-" + std::to_string(p) + "\"");
    const std::size_t points = svg.find("points=\"", at);
    lines.push_back(svg.substr(points + 8, svg.find('"', points + 8) - points - 8));
  }
  EXPECT_NE(lines[0], lines[1]);
  EXPECT_NE(lines[1], lines[2]);
  EXPECT_NE(lines[0], lines[2]);
}

TEST_F(NetworkMapTest, AMapThatCannotBeWrittenOrAFileThatCannotBeReadEndsWithStatusOne) {
  std::filesystem::copy_file(std::filesystem::path(KORVAN_SOURCE_DIR) / "examples" / "looped.dat",
                             "looped.dat");
  Harness h;
  EXPECT_EQ(network_map_job(h.session, "looped.dat", "no/such/folder/map.svg"), EXIT_FATAL);
  // A fresh harness keeps the network loaded by the first call out of the second.
  Harness missing;
  EXPECT_EQ(network_map_job(missing.session, "nothing.dat", "map.svg"), EXIT_FATAL);
  // The first call aimed at another path, so this shows that an unreadable network leaves no map
  // behind.
  EXPECT_FALSE(std::filesystem::exists("map.svg"));
}

}  // namespace
}  // namespace korvan
