// Spanning tree, initial flows and independent loops on small networks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "analysis/iteration.h"
#include "analysis/lines.h"
#include "analysis/ordering.h"
#include "analysis/results.h"
#include "analysis/topology.h"
#include "analysis/working_network.h"
#include "analysis/network_fixture.h"
#include "support/records.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::Harness;
using testing::NetworkBuilder;

bool topology(Session& s) {
  testing::load_network(s);
  build_adjacency(s);
  return build_tree_flows(s) && find_circuits(s);
}

using testing::has_line;

// Rank of the loop-by-pipe incidence matrix.
int loop_rank(const Session& s) {
  const int loops = s.analysis.loop_count;
  const int pipes = s.model.pipe_slots;
  std::vector<std::vector<double>> m(loops, std::vector<double>(pipes + 1, 0.0));
  for (int L = 1; L <= loops; ++L)
    for (int e : testing::loop_entries(s, L)) m[L - 1][std::abs(e)] += e > 0 ? 1.0 : -1.0;
  int rank = 0;
  for (int col = 1; col <= pipes && rank < loops; ++col) {
    int pivot = -1;
    for (int r = rank; r < loops; ++r)
      if (std::fabs(m[r][col]) > 1e-9) pivot = r;
    if (pivot < 0) continue;
    std::swap(m[pivot], m[rank]);
    for (int r = 0; r < loops; ++r) {
      if (r == rank || std::fabs(m[r][col]) < 1e-9) continue;
      const double f = m[r][col] / m[rank][col];
      for (int c = 1; c <= pipes; ++c) m[r][c] -= f * m[rank][c];
    }
    ++rank;
  }
  return rank;
}

// Every loop is closed: walking its signed pipes, each node is left as often as entered.
void expect_closed_loops(const Session& s) {
  for (int L = 1; L <= s.analysis.loop_count; ++L) {
    std::vector<int> balance(s.model.node_slots + 1, 0);
    for (int e : testing::loop_entries(s, L)) {
      const Pipe& pipe = s.model.pipes[std::abs(e)];
      const int from = e > 0 ? pipe.pipe_from_node : pipe.pipe_to_node;
      const int to = e > 0 ? pipe.pipe_to_node : pipe.pipe_from_node;
      --balance[from];
      ++balance[to];
    }
    for (int n = 1; n <= s.model.node_slots; ++n) EXPECT_EQ(balance[n], 0) << "loop " << L;
  }
}

struct NetworkCase {
  const char* name;
  std::function<void(NetworkBuilder&)> build;
};

void PrintTo(const NetworkCase& c, std::ostream* os) { *os << c.name; }

class LoopSets : public ::testing::TestWithParam<NetworkCase> {};

// Loops are closed, independent and number pipes - nodes + 1; initial flows balance
// every node's demand.
TEST_P(LoopSets, CompleteIndependentSetWithBalancedFlows) {
  Harness h;
  NetworkBuilder b(h.session);
  GetParam().build(b);
  b.share_supply();
  Session& s = h.session;
  ASSERT_TRUE(topology(s));
  EXPECT_EQ(s.analysis.loop_count, s.model.pipe_count - s.model.node_count + 1);
  EXPECT_EQ(loop_rank(s), s.analysis.loop_count);
  expect_closed_loops(s);
  for (int32_t n = 1; n <= s.model.node_slots; ++n)
    EXPECT_NEAR(testing::node_imbalance(s, n), 0.0f, 1e-4f) << "node " << n;
}

INSTANTIATE_TEST_SUITE_P(
    Topology, LoopSets,
    ::testing::Values(
        NetworkCase{"grid_4x5",
                    [](NetworkBuilder& b) {
                      b.source(b.grid(4, 5, 1.5f), 100.0f);
                    }},
        NetworkCase{"grid_with_parallel_pipes_and_tails",
                    [](NetworkBuilder& b) {
                      const int32_t g = b.grid(3, 3, 2.0f);
                      b.pipe(g, g + 1, 3.0f);
                      b.pipe(g + 4, g + 5, 0.5f);
                      const int32_t t1 = b.node("T1", 1.0f);
                      const int32_t t2 = b.node("T2", 4.0f);
                      b.pipe(g + 8, t1);
                      b.pipe(t1, t2);
                      b.source(g + 2, 50.0f);
                      b.source(t2, 40.0f);
                    }},
        NetworkCase{"two_rings_joined_by_a_pipe",
                    [](NetworkBuilder& b) {
                      std::vector<int32_t> n;
                      for (int i = 0; i < 10; ++i) n.push_back(b.node("R" + std::to_string(i), 1.0f));
                      for (int i = 0; i < 5; ++i) b.pipe(n[i], n[(i + 1) % 5]);
                      for (int i = 0; i < 5; ++i) b.pipe(n[5 + i], n[5 + (i + 1) % 5], 2.0f);
                      b.pipe(n[2], n[7]);
                      b.source(n[0], 10.0f);
                    }},
        // The middle node of the bridge is tried first as a loop root; its pipes lead
        // into no loop, so the search drops them and tries again.
        NetworkCase{"two_rings_joined_through_a_node",
                    [](NetworkBuilder& b) {
                      std::vector<int32_t> n;
                      for (int i = 0; i < 8; ++i) n.push_back(b.node("R" + std::to_string(i), 1.0f));
                      for (int i = 0; i < 4; ++i) b.pipe(n[i], n[(i + 1) % 4]);
                      for (int i = 0; i < 4; ++i) b.pipe(n[4 + i], n[4 + (i + 1) % 4]);
                      const int32_t middle = b.node("MID", 2.0f);
                      b.pipe(n[1], middle);
                      b.pipe(middle, n[6]);
                      b.source(n[0], 10.0f);
                    }},
        NetworkCase{"tree",
                    [](NetworkBuilder& b) {
                      const int32_t s = b.node("S");
                      const int32_t a = b.node("A", 1.0f);
                      const int32_t c = b.node("C", 2.0f);
                      const int32_t d = b.node("D", 3.0f);
                      b.pipe(s, a);
                      b.pipe(c, a);
                      b.pipe(a, d);
                      b.source(s, 10.0f);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Topology, TreeFlowsAreFinalAndNoLoopIsFound) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t s = b.node("S");
  const int32_t a = b.node("A", 1.0f);
  const int32_t c = b.node("C", 2.0f);
  const int32_t d = b.node("D", 3.0f);
  const int32_t p1 = b.pipe(s, a);
  const int32_t p2 = b.pipe(c, a);
  const int32_t p3 = b.pipe(a, d);
  b.source(s, 10.0f);
  b.share_supply();
  ASSERT_TRUE(topology(h.session));
  EXPECT_EQ(h.session.analysis.loop_count, 0);
  EXPECT_FLOAT_EQ(h.session.analysis.pipe_flow[p1], 6.0f);
  EXPECT_FLOAT_EQ(h.session.analysis.pipe_flow[p2], -2.0f);
  EXPECT_FLOAT_EQ(h.session.analysis.pipe_flow[p3], 3.0f);
  const auto records = h.take_records();
  EXPECT_EQ(records, (std::vector<std::string>{" ", " OUTFLO-INFLO=   0.00000",
                                                " FIND BASIC SET OF CIRCUITS"}));
}

// The tree takes the lightest pipes: the heaviest pipe of a triangle starts with no flow.
TEST(Topology, SpanningTreeAvoidsTheHeaviestPipe) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t a = b.node("A", 1.0f);
  const int32_t c = b.node("C", 1.0f);
  const int32_t s = b.node("S");
  b.pipe(a, c, 5.0f);
  const int32_t light1 = b.pipe(s, a, 1.0f);
  const int32_t light2 = b.pipe(s, c, 2.0f);
  b.source(s, 10.0f);
  b.share_supply();
  ASSERT_TRUE(topology(h.session));
  EXPECT_EQ(h.session.analysis.pipe_flow[1], 0.0f);
  EXPECT_FLOAT_EQ(h.session.analysis.pipe_flow[light1], 1.0f);
  EXPECT_FLOAT_EQ(h.session.analysis.pipe_flow[light2], 1.0f);
}

// Two pipes between the same nodes make a loop of two, closed at the root, never a
// starter; the pipe to the source hangs off and belongs to no loop.
TEST(Topology, ParallelPipesFormALoopOfTwo) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t s = b.node("S");
  const int32_t a = b.node("A");
  const int32_t c = b.node("C", 2.0f);
  b.pipe(s, a);
  b.pipe(a, c);
  b.pipe(a, c, 2.0f);
  b.source(s, 10.0f);
  b.share_supply();
  ASSERT_TRUE(topology(h.session));
  const AnalysisState& st = h.session.analysis;
  ASSERT_EQ(st.loop_count, 1);
  EXPECT_EQ(testing::loop_entries(h.session, 1), (std::vector<int>{-2, 3}));
  EXPECT_EQ(st.starter_count, 0);
}

struct StarterCase {
  const char* name;
  int ring;            // nodes on the ring
  bool spokes;         // a dead-end pipe at every ring node
  bool starter;
};

void PrintTo(const StarterCase& c, std::ostream* os) { *os << c.name; }

class StarterLoops : public ::testing::TestWithParam<StarterCase> {};

// A loop is a starter when it passes a node with only two pipes or has more than
// seven pipes; dead-end spokes are pruned and join no loop.
TEST_P(StarterLoops, FlaggedByNodesWithTwoPipesOrLength) {
  const StarterCase& c = GetParam();
  Harness h;
  NetworkBuilder b(h.session);
  std::vector<int32_t> ring;
  for (int i = 0; i < c.ring; ++i) ring.push_back(b.node("R" + std::to_string(i), 1.0f));
  for (int i = 0; i < c.ring; ++i) b.pipe(ring[i], ring[(i + 1) % c.ring]);
  if (c.spokes)
    for (int i = 0; i < c.ring; ++i) b.pipe(ring[i], b.node("S" + std::to_string(i), 1.0f));
  b.source(ring[0], 10.0f);
  b.share_supply();
  ASSERT_TRUE(topology(h.session));
  ASSERT_EQ(h.session.analysis.loop_count, 1);
  const auto entries = testing::loop_entries(h.session, 1);
  EXPECT_EQ(static_cast<int>(entries.size()), c.ring);
  for (int e : entries) EXPECT_LE(std::abs(e), c.ring) << "a spoke joined the loop";
  EXPECT_EQ(h.session.analysis.starter_count, c.starter ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Topology, StarterLoops,
                         ::testing::Values(StarterCase{"bare_ring", 4, false, true},
                                           StarterCase{"seven_with_spokes", 7, true, false},
                                           StarterCase{"eight_with_spokes", 8, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A node without pipes, or a part not joined to the rest, fragments the network; the
// report lists the pipes left outside the tree, ten to a line.
TEST(Topology, FragmentedNetworkListsThePipesOutsideTheTree) {
  Harness h;
  NetworkBuilder b(h.session);
  std::vector<int32_t> chain;
  for (int i = 0; i < 13; ++i) chain.push_back(b.node("C" + std::to_string(i), 1.0f));
  for (int i = 0; i + 1 < 13; ++i) b.pipe(chain[i], chain[i + 1]);
  const int32_t x = b.node("X");
  const int32_t y = b.node("Y");
  b.pipe(x, y);
  b.source(x, 10.0f);
  b.share_supply();
  testing::load_network(h.session);
  build_adjacency(h.session);
  EXPECT_FALSE(build_tree_flows(h.session));
  EXPECT_EQ(h.session.analysis.analysis_status, ANALYSIS_FAILED);
  EXPECT_EQ(h.take_records(),
            (std::vector<std::string>{
                " ", " NETWORK FRAGMENTED - LOOK FOR ERRORS IN INPUT DATA",
                " THE FOLLOWING PIPES CANNOT BE CONNECTED TO THE NETWORK",
                "     1    2    3    4    5    6    7    8    9   10", "    11   12"}));
}

// A node without pipes is named on a line of its own; until now the list stayed empty.
TEST(Topology, NodeWithoutPipesFragmentsTheNetwork) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t s = b.node("S");
  const int32_t a = b.node("A", 1.0f);
  b.pipe(s, a);
  b.node("LONE");
  b.source(s, 10.0f);
  b.share_supply();
  testing::load_network(h.session);
  build_adjacency(h.session);
  EXPECT_FALSE(build_tree_flows(h.session));
  EXPECT_EQ(h.take_records(), (std::vector<std::string>{
                                  " ", " NETWORK FRAGMENTED - LOOK FOR ERRORS IN INPUT DATA",
                                  " THE FOLLOWING PIPES CANNOT BE CONNECTED TO THE NETWORK",
                                  " NODE     LONE HAS NO PIPES."}));
  EXPECT_EQ(h.session.analysis.analysis_status, ANALYSIS_FAILED);
}

// The report names the part that no source reaches, wherever the tree started: with a
// reservoir feeding pipes 1-4 and a pair of nodes joined by pipe 5, pipe 5 (until now the
// report listed 1 2 3 4). When every part has a source, the parts without the reference
// source are named.
struct PartsCase {
  const char* name;
  bool pair_has_source;
  bool pair_is_reference;
  std::string listed;
};

class FragmentedParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(FragmentedParts, ListThePipesOfThePartsThatCannotBeSupplied) {
  const PartsCase& c = GetParam();
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  std::vector<int32_t> town;
  for (int i = 1; i <= 4; ++i) town.push_back(b.node("T" + std::to_string(i), 1.0f));
  b.pipe(r, town[0]);
  b.pipe(town[0], town[1]);
  b.pipe(town[1], town[2]);
  b.pipe(town[1], town[3]);
  const int32_t x = b.node("X", 1.0f);
  const int32_t y = b.node("Y", 1.0f);
  b.pipe(x, y);
  if (c.pair_is_reference) b.source(x, 10.0f);
  b.source(r, 10.0f);
  if (c.pair_has_source && !c.pair_is_reference) b.source(x, 10.0f);
  b.share_supply();
  testing::load_network(h.session);
  build_adjacency(h.session);
  EXPECT_FALSE(build_tree_flows(h.session));
  EXPECT_EQ(h.take_records(), (std::vector<std::string>{
                                  " ", " NETWORK FRAGMENTED - LOOK FOR ERRORS IN INPUT DATA",
                                  " THE FOLLOWING PIPES CANNOT BE CONNECTED TO THE NETWORK", c.listed}));
}

INSTANTIATE_TEST_SUITE_P(
    Topology, FragmentedParts,
    ::testing::Values(PartsCase{"pair_without_source", false, false, "     5"},
                      PartsCase{"both_supplied_town_is_reference", true, false, "     5"},
                      PartsCase{"both_supplied_pair_is_reference", true, true, "     1    2    3    4"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvan
