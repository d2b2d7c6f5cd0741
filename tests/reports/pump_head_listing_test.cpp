// The listings show the pump heads the analysis applied: a source beyond its curve adds
// nothing, a source that receives water holds its shut-off head, and a booster with
// reverse flow holds its shut-off head. Each listed head and total is compared with the
// grades of the analysis.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/run_command.h"
#include "model/laws.h"
#include "model/units.h"
#include "reports/listing_lines.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::Harness;

// Units 1000 FT, INCHES, US GPM, FEET; nodes at elevation 0.
struct Net {
  Model& m;
  explicit Net(Model& model) : m(model) {
    m.unit_codes = {1, 1, 5, 1, 1, 1, 1};
    derive_unit_factors(m);
  }
  int node(const std::string& name, float demand = 0.0f) {
    const int n = ++m.node_slots;
    ++m.node_count;
    Node& node = m.nodes[n];
    node.node_name = std::string(8 - name.size(), ' ') + name;
    node.node_class = 1;
    node.node_demand[0] = demand;
    return n;
  }
  int pipe(int from, int to, float length = 1.0f, float diameter = 12.0f) {
    const int p = ++m.pipe_slots;
    ++m.pipe_count;
    Pipe& pipe = m.pipes[p];
    pipe.pipe_from_node = static_cast<int32_t>(from);
    pipe.pipe_to_node = static_cast<int32_t>(to);
    pipe.pipe_length = length;
    pipe.pipe_diameter = diameter;
    pipe.pipe_rc = 100.0f;
    pipe.pipe_resistance = pipe_resistance(m, pipe);
    ++m.nodes[from].node_pipe_count;
    ++m.nodes[to].node_pipe_count;
    return p;
  }
  void source(int node, float hgl, float fraction, std::array<float, 4> curve = {}) {
    const int r = ++m.reservoir_count;
    Reservoir& s = m.reservoirs[r];
    s.reservoir_node = static_cast<int32_t>(node);
    s.reservoir_hgl = hgl;
    s.source_pump_count = 1.0f;
    s.source_curve = curve;
    s.reservoir_curve_slot = static_cast<int32_t>(r);
    m.curves[RESERVOIR_CURVE][r].curve_point_count = 0;
    m.nodes[node].node_supply_fraction = fraction;
  }
  void booster(int pipe, std::array<float, 5> curve) {
    const int b = ++m.booster_count;
    m.boosters[b] = BoosterStation{static_cast<int32_t>(pipe), 1.0f, curve, static_cast<int32_t>(b)};
    m.curves[BOOSTER_CURVE][b].curve_point_count = 0;
  }
};

// Runs the analysis and returns the output lines of one section kind.
std::vector<std::string> run_and_list(Harness& h, SectionKind kind) {
  h.type({"YES YES YES"});
  h.run([](Session& s) { run_command(s); });
  EXPECT_EQ(h.session.analysis.analysis_status, ANALYSIS_CONVERGED);
  h.take_records();
  print_sections(h.session, kind, ListingForm::OUTPUT, SectionChain::SINGLE, '1');
  return h.take_records();
}

// The line of a reservoir results section for a node name.
std::string line_of(const std::vector<std::string>& lines, const std::string& name) {
  for (const auto& l : lines)
    if (l.size() > 9 && l.substr(1, 8) == std::string(8 - name.size(), ' ') + name) return l;
  ADD_FAILURE() << "no line for " << name;
  return std::string(64, ' ');
}

// Pump head (F11.2) and total HGL (F10.1) of a reservoir results line.
float listed_head(const std::string& line) { return std::stof(line.substr(26, 11)); }
float listed_total(const std::string& line) { return std::stof(line.substr(37, 10)); }

TEST(PumpHeadListing, SourceBeyondItsCurveAddsNothing) {
  // At the supply of 10 the curve 10 + 2x gives -10: the analysis takes 0, and the
  // grade at the source is its own grade of 200.
  Harness h;
  Net net(h.session.model);
  const int r = net.node("R");
  const int a = net.node("A", 10.0f);
  net.pipe(r, a);
  net.source(r, 200.0f, 1.0f, {10.0f, 2.0f, 0.0f, 0.0f});
  const std::string line = line_of(run_and_list(h, SectionKind::RESERVOIRS), "R");
  const float grade = h.session.analysis.node_hgl[r];
  EXPECT_FLOAT_EQ(grade, 200.0f);
  EXPECT_FLOAT_EQ(listed_head(line), 0.0f);
  EXPECT_NEAR(listed_total(line), grade, 0.05f);
}

TEST(PumpHeadListing, SourceReceivingWaterHoldsItsShutOffHead) {
  // S2 (grade 100, shut-off head 50) takes water from S1 at 300; its grade in the
  // analysis is 150 whatever it receives.
  Harness h;
  Net net(h.session.model);
  const int s1 = net.node("S1");
  const int j = net.node("J", 1.0f);
  const int s2 = net.node("S2");
  net.pipe(s1, j);
  net.pipe(j, s2);
  net.source(s1, 300.0f, 0.5f);
  net.source(s2, 100.0f, 0.5f, {50.0f, 1.0f, 0.0f, 0.0f});
  const std::string line = line_of(run_and_list(h, SectionKind::RESERVOIRS), "S2");
  const AnalysisState& a = h.session.analysis;
  ASSERT_GT(a.node_net_demand[s2], 0.0f);  // it receives water
  EXPECT_FLOAT_EQ(listed_head(line), 50.0f);
  EXPECT_NEAR(listed_total(line), 150.0f, 1e-4f);
  EXPECT_NEAR(a.node_hgl[s2], listed_total(line), 0.05f + 1e-3f);
}

TEST(PumpHeadListing, ReversedBoosterHoldsItsShutOffHead) {
  // Water from S2 at 200 runs back through the booster of S1's pipe (shut-off head 70,
  // curve 70 - x): the analysis gains 70 there, not the curve's value at negative
  // flow.
  Harness h;
  Net net(h.session.model);
  const int s1 = net.node("S1");
  const int j = net.node("J", 1.0f);
  const int s2 = net.node("S2");
  // Long narrow pipes keep the reverse flow small.
  const int p = net.pipe(s1, j, 10.0f, 2.0f);
  net.pipe(s2, j, 10.0f, 2.0f);
  net.source(s1, 100.0f, 0.5f);
  net.source(s2, 200.0f, 0.5f);
  net.booster(p, {70.0f, -1.0f, 0.0f, 0.0f, 0.0f});
  const std::vector<std::string> lines = run_and_list(h, SectionKind::BOOSTERS);
  const std::string line = lines.back();
  const AnalysisState& a = h.session.analysis;
  // Reverse flow through the station, large enough for the curve to give another head.
  ASSERT_LT(a.pipe_flow[p], -1.0f);
  const float listed = std::stof(line.substr(15, 15));
  const float change = std::stof(line.substr(35, 16));
  EXPECT_FLOAT_EQ(listed, 70.0f);
  // The grades of the analysis: along the pipe they drop by friction less the gain (the
  // last correction moved the flow within EPSI after the head losses were taken).
  const Model& m = h.session.model;
  const float friction = friction_loss(m, m.pipes[p].pipe_resistance, a.pipe_flow[p]).head;
  const float gain = friction - (a.node_hgl[s1] - a.node_hgl[j]);
  EXPECT_NEAR(listed, gain, 0.05f);
  EXPECT_NEAR(change, a.node_hgl[s1] - a.node_hgl[j], 0.005f + 1e-3f);
}

}  // namespace
}  // namespace korvan
