// Numbering of the equations, the band it needs, and the preparation of the equations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/iteration.h"
#include "analysis/lines.h"
#include "analysis/ordering.h"
#include "analysis/results.h"
#include "analysis/topology.h"
#include "analysis/working_network.h"
#include "analysis/network_fixture.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::Harness;
using testing::NetworkBuilder;

bool up_to_ordering(Session& s) {
  testing::load_network(s);
  build_adjacency(s);
  return build_tree_flows(s) && find_circuits(s) && build_lines(s) && order_equations(s);
}

// Rows are a numbering of the equations, every coupling lies inside the band, and each
// pipe's rows are sorted and name the equations through it with its sign.
void expect_consistent_layout(const Session& s) {
  const AnalysisState& a = s.analysis;
  std::vector<bool> seen(a.equation_count + 1, false);
  for (int L = 1; L <= a.equation_count; ++L) {
    const int row = a.equation_row[L];
    ASSERT_GE(row, 1);
    ASSERT_LE(row, a.equation_count);
    EXPECT_FALSE(seen[row]);
    seen[row] = true;
    EXPECT_EQ(a.equation_order[row], L);
    for (int k = a.neighbour_start[L]; k < a.neighbour_start[L + 1]; ++k)
      EXPECT_LT(std::abs(row - a.equation_row[a.loop_neighbours[k]]), a.bandwidth);
  }
  for (int p = 1; p <= s.model.pipe_slots; ++p) {
    int previous = 0;
    for (int k = a.pipe_row_start[p]; k < a.pipe_row_start[p + 1]; ++k) {
      const int entry = a.pipe_rows[k];
      EXPECT_GT(std::abs(entry), previous);
      previous = std::abs(entry);
      const int loop = a.equation_order[std::abs(entry)];
      bool found = false;
      for (int e : testing::loop_entries(s, loop))
        if (e == (entry > 0 ? p : -p)) found = true;
      EXPECT_TRUE(found) << "pipe " << p << " row " << entry;
    }
  }
  for (int k = 1; k <= a.equation_count - a.loop_count; ++k)
    EXPECT_EQ(a.pseudo_row[k], a.equation_row[a.loop_count + k]);
}

TEST(Ordering, GridWithSourcesKeepsEveryCouplingInTheBand) {
  Harness h;
  NetworkBuilder b(h.session);
  const int16_t g = b.grid(6, 7, 1.0f);
  b.source(g, 100.0f);
  b.source(g + 41, 100.0f);
  b.source(g + 6, 100.0f);
  b.share_supply();
  ASSERT_TRUE(up_to_ordering(h.session));
  expect_consistent_layout(h.session);
  // A grid of 5 x 6 cells numbered breadth-first needs only a few rows of band.
  EXPECT_LE(h.session.analysis.bandwidth, 12);
}

// Loops that share no pipe are uncoupled: a band of one entry per row.
TEST(Ordering, IndependentLoopsHaveBandwidthOne) {
  Harness h;
  NetworkBuilder b(h.session);
  const int16_t hub = b.node("HUB");
  for (int i = 0; i < 4; ++i) {
    const int16_t x = b.node("X" + std::to_string(i), 1.0f);
    const int16_t y = b.node("Y" + std::to_string(i), 1.0f);
    b.pipe(hub, x);
    b.pipe(x, y);
    b.pipe(y, hub);
  }
  b.source(hub, 100.0f);
  b.share_supply();
  ASSERT_TRUE(up_to_ordering(h.session));
  EXPECT_EQ(h.session.analysis.loop_count, 4);
  EXPECT_EQ(h.session.analysis.bandwidth, 1);
  expect_consistent_layout(h.session);
  EXPECT_EQ(h.take_records().back(), " BANDWIDTH =    1");
}

TEST(Ordering, BandBeyondTheMatrixStorageFails) {
  Harness h;
  NetworkBuilder b(h.session);
  b.source(b.grid(3, 3, 1.0f), 100.0f);
  b.share_supply();
  h.session.model.limits.matrix_capacity = 4;  // 4 loops need 4 x bandwidth > 4
  EXPECT_FALSE(up_to_ordering(h.session));
  EXPECT_EQ(h.session.analysis.analysis_status, ANALYSIS_FAILED);
  const auto records = h.take_records();
  ASSERT_GE(records.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(records.end() - 4, records.end()),
            (std::vector<std::string>{" ", " ", " ", " A-MATRIX OVERFLOW"}));
}

// A loop whose pipes carry no flow gets a circulation of 1; a pseudo-loop without flow
// moves half of the reference supply to its source. Continuity still holds.
TEST(Ordering, StartingCirculationsForLoopsWithoutFlow) {
  Harness h;
  NetworkBuilder b(h.session);
  const int16_t r1 = b.node("R1");
  const int16_t r2 = b.node("R2");
  const int16_t a = b.node("A", 2.0f);
  const int16_t c = b.node("C");
  const int16_t d = b.node("D");
  const int16_t feed = b.pipe(r1, a);
  const int16_t tie = b.pipe(r1, r2, 3.0f);
  // A loop C-D hanging off A through two parallel pipes carries nothing.
  const int16_t to_c = b.pipe(a, c);
  const int16_t cd1 = b.pipe(c, d);
  const int16_t cd2 = b.pipe(d, c);
  b.source(r1, 100.0f);
  b.source(r2, 100.0f);
  Session& s = h.session;
  s.analysis.node_net_demand[r1] = -2.0f;  // all the supply from the reference
  s.analysis.pseudo_loop_count = 1;
  ASSERT_TRUE(up_to_ordering(s));
  const AnalysisState& st = s.analysis;
  // C to D and back: one circulation of 1 in either sense.
  EXPECT_FLOAT_EQ(std::abs(st.pipe_flow[cd1]), 1.0f);
  EXPECT_FLOAT_EQ(st.pipe_flow[cd2], st.pipe_flow[cd1]);
  EXPECT_FLOAT_EQ(st.node_net_demand[r1], -1.0f);
  EXPECT_FLOAT_EQ(st.node_net_demand[r2], -1.0f);
  EXPECT_FLOAT_EQ(st.pipe_flow[tie], -1.0f);
  EXPECT_FLOAT_EQ(st.pipe_flow[feed], 2.0f);
  EXPECT_FLOAT_EQ(st.pipe_flow[to_c], 0.0f);
  for (int16_t n = 1; n <= s.model.node_slots; ++n)
    EXPECT_NEAR(testing::node_imbalance(s, n), 0.0f, 1e-6f) << n;
  expect_consistent_layout(s);
}

// The starter pointer is shared by the trials, so re-running the best trial can start
// a part elsewhere and need a wider band than first recorded; the wider band is used.
// Equations: a chain 2 - 1 - 3 and a lone equation 4; starters 2 and 4.
TEST(Ordering, RerunOfTheBestTrialThatNeedsMoreBandWidensIt) {
  Harness h;
  Session& s = h.session;
  AnalysisState& a = s.analysis;
  a.loop_count = 4;
  a.equation_count = 4;
  const std::vector<std::vector<int16_t>> neighbours = {{2, 3}, {1}, {1}, {}};
  int32_t next = 1;
  for (int L = 1; L <= 4; ++L) {
    a.neighbour_start[L] = next;
    for (int16_t M : neighbours[L - 1]) a.loop_neighbours[next++] = M;
    a.loop_start[L] = 1;
  }
  a.neighbour_start[5] = next;
  a.loop_start[5] = 1;
  a.pipe_row_start[1] = 1;
  a.starter_count = 2;
  a.starter_loops[1] = 2;
  a.starter_loops[2] = 4;
  ASSERT_TRUE(order_equations(s));
  EXPECT_EQ(a.equation_row[1], 2);  // the chain now starts at its middle
  EXPECT_EQ(a.bandwidth, 3);
  expect_consistent_layout(s);
}

}  // namespace
}  // namespace korvan
