// Pseudo-loops, PRV lines and the index of equations through each pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

bool up_to_lines(Session& s) {
  testing::load_network(s);
  build_adjacency(s);
  return build_tree_flows(s) && find_circuits(s) && build_lines(s);
}

// Follows signed entries that run back toward `origin`, starting at `start`; returns
// the node reached, or 0 when an entry does not continue the path.
int32_t walk_back(const Session& s, int32_t start, const std::vector<int>& entries) {
  int32_t at = start;
  for (int e : entries) {
    const Pipe& pipe = s.model.pipes[std::abs(e)];
    const int32_t ahead = e > 0 ? pipe.pipe_to_node : pipe.pipe_from_node;
    if (ahead != at) return 0;
    at = e > 0 ? pipe.pipe_from_node : pipe.pipe_to_node;
  }
  return at;
}

std::vector<int> line_entries(const Session& s, int line) {
  std::vector<int> entries;
  for (int k = s.analysis.line_start[line]; k < s.analysis.line_start[line + 1]; ++k)
    entries.push_back(s.analysis.line_pipes[k]);
  return entries;
}

// A 3 x 4 grid fed from three sources: every pseudo-loop is a path from its source to
// the reference, and the pipe index lists exactly the equations through each pipe.
TEST(Lines, PseudoLoopsJoinEverySourceToTheReference) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t g = b.grid(3, 4, 1.0f);
  b.source(g, 100.0f);
  b.source(g + 11, 95.0f);
  b.source(g + 3, 90.0f);
  b.share_supply();
  Session& s = h.session;
  ASSERT_TRUE(up_to_lines(s));
  const AnalysisState& a = s.analysis;
  ASSERT_EQ(a.equation_count, a.loop_count + 2);
  EXPECT_EQ(a.reference_node, g);
  std::vector<bool> on_pseudo(s.model.pipe_slots + 1, false);
  const int32_t sources[] = {static_cast<int32_t>(g + 11), static_cast<int32_t>(g + 3)};
  for (int k = 1; k <= 2; ++k) {
    const auto entries = testing::loop_entries(s, a.loop_count + k);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(walk_back(s, sources[k - 1], entries), a.reference_node) << "pseudo-loop " << k;
    for (int e : entries) on_pseudo[std::abs(e)] = true;
  }
  for (int32_t p = 1; p <= s.model.pipe_slots; ++p) {
    EXPECT_EQ(a.pipe_in_pseudo_loop[p], on_pseudo[p]) << p;
    std::vector<int> expected;
    for (int L = 1; L <= a.equation_count; ++L)
      for (int e : testing::loop_entries(s, L))
        if (std::abs(e) == p) expected.push_back(e > 0 ? L : -L);
    std::vector<int> listed(&a.pipe_rows[a.pipe_row_start[p]],
                            &a.pipe_rows[a.pipe_row_start[p]] +
                                (a.pipe_row_start[p + 1] - a.pipe_row_start[p]));
    EXPECT_EQ(listed, expected) << "pipe " << p;
  }
  // Neighbours: the equations sharing a pipe, each listed once, never the loop itself.
  for (int L = 1; L <= a.equation_count; ++L) {
    std::vector<int> shared;
    for (int e : testing::loop_entries(s, L))
      for (int M = 1; M <= a.equation_count; ++M)
        for (int f : testing::loop_entries(s, M))
          if (M != L && std::abs(f) == std::abs(e)) shared.push_back(M);
    std::sort(shared.begin(), shared.end());
    shared.erase(std::unique(shared.begin(), shared.end()), shared.end());
    std::vector<int> listed(&a.loop_neighbours[a.neighbour_start[L]],
                            &a.loop_neighbours[a.neighbour_start[L]] +
                                (a.neighbour_start[L + 1] - a.neighbour_start[L]));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, shared) << "loop " << L;
  }
}

// A source reached both through a loop and along a branch: its pseudo-loop avoids the
// loop pipes.
TEST(Lines, PseudoLoopPrefersPipesOutsideLoops) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t a = b.node("A", 1.0f);
  const int32_t c = b.node("C", 1.0f);
  const int32_t d = b.node("D", 1.0f);
  const int32_t x = b.node("X");
  b.pipe(r, a);
  b.pipe(a, c);
  b.pipe(c, d);
  b.pipe(d, a);  // loop A-C-D
  const int32_t p5 = b.pipe(r, x, 5.0f);
  b.source(r, 100.0f);
  b.source(x, 90.0f);
  b.share_supply();
  ASSERT_TRUE(up_to_lines(h.session));
  EXPECT_EQ(testing::loop_entries(h.session, h.session.analysis.loop_count + 1),
            (std::vector<int>{p5}));
}

TEST(Lines, NoLoopAndOneSourceLeaveAnEmptySystem) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t a = b.node("A", 1.0f);
  b.pipe(r, a);
  b.source(r, 100.0f);
  b.share_supply();
  ASSERT_TRUE(up_to_lines(h.session));
  EXPECT_EQ(h.session.analysis.equation_count, 0);
  EXPECT_EQ(h.session.analysis.bandwidth, 0);
}

// Lines run from the valve's from-node back to its source, in PRV order; a valve at its
// source's node has an empty line; a valve entered from its downstream end is reported.
TEST(Lines, PrvLinesFromTheirSources) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t a = b.node("A", 1.0f);
  const int32_t c = b.node("C", 1.0f);
  const int32_t d = b.node("D", 1.0f);
  const int32_t x = b.node("X");
  const int32_t p1 = b.pipe(r, a);
  const int32_t p2 = b.pipe(a, c);
  const int32_t p3 = b.pipe(d, c);   // entered from its downstream end
  const int32_t p4 = b.pipe(x, d);   // at its own source
  b.source(r, 100.0f);
  b.source(x, 100.0f);
  const int32_t v1 = b.prv(p2, 50.0f);
  const int32_t v2 = b.prv(p3, 50.0f);
  const int32_t v3 = b.prv(p4, 50.0f, 0.0f, x);
  b.share_supply();
  Session& s = h.session;
  ASSERT_TRUE(up_to_lines(s));
  const AnalysisState& st = s.analysis;
  EXPECT_EQ(st.source_node_count, 2);
  EXPECT_EQ(st.prv_source[v3], 2);
  EXPECT_EQ(line_entries(s, st.prv_line[v1]), (std::vector<int>{p1}));
  EXPECT_EQ(line_entries(s, st.prv_line[v2]), (std::vector<int>{-p3, p2, p1}));
  EXPECT_TRUE(line_entries(s, st.prv_line[v3]).empty());
  const auto records = h.take_records();
  EXPECT_NE(std::find(records.begin(), records.end(),
                      " PRV WITH INDEX NO.    2 IN PIPE NO.    3 PROBABLY IN BACKWARDS"),
            records.end());
}

// The shortest path from the source reaches a valve's from-node A across the valve (B to
// A on the loop B-A-C); its line runs around it, from A back through C and B, and nothing
// is said of a valve entered backwards.
TEST(Lines, APrvLineRunsAroundTheValve) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t nb = b.node("B", 1.0f);
  const int32_t na = b.node("A", 1.0f);
  const int32_t nc = b.node("C", 1.0f);
  const int32_t p1 = b.pipe(r, nb);
  const int32_t valve = b.pipe(na, nb);
  const int32_t p3 = b.pipe(nc, na);
  const int32_t p4 = b.pipe(nb, nc);
  b.source(r, 100.0f);
  const int32_t v = b.prv(valve, 50.0f);
  b.share_supply();
  Session& s = h.session;
  ASSERT_TRUE(up_to_lines(s));
  EXPECT_EQ(line_entries(s, s.analysis.prv_line[v]), (std::vector<int>{p3, p4, p1}));
  for (const auto& line : h.take_records()) EXPECT_EQ(line.find("PROBABLY IN BACKWARDS"), std::string::npos) << line;
}

TEST(Lines, LineEntriesBeyondTheTableFail) {
  Harness h;
  NetworkBuilder b(h.session);
  std::vector<int32_t> chain;
  for (int i = 0; i < 202; ++i) chain.push_back(b.node("N" + std::to_string(i)));
  for (int i = 0; i + 1 < 202; ++i) b.pipe(chain[i], chain[i + 1]);
  b.source(chain[0], 100.0f);
  b.prv(201, 50.0f);  // from-node 200 pipes away from the source
  b.share_supply();
  EXPECT_FALSE(up_to_lines(h.session));
  EXPECT_EQ(h.session.analysis.analysis_status, ANALYSIS_FAILED);
  EXPECT_EQ(h.take_records().back(),
            " ARRAY SIZE OF NPIPE EXCEEDED WHILE WORKING ON PRV WHOSE INDEX NUMBER IS    1");
}

TEST(Lines, NetworkCutByARemovedPipeIsFragmented) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t a = b.node("A", 1.0f);
  const int32_t c = b.node("C", 1.0f);
  b.pipe(r, a);
  b.pipe(a, c);
  b.source(r, 100.0f);
  b.share_supply();
  testing::load_network(h.session);
  build_adjacency(h.session);
  ASSERT_TRUE(build_tree_flows(h.session));
  // A later pass: the pipe to C is out of the network.
  h.session.analysis.network.pipes[2] = PipeEnds{};
  h.session.analysis.network.pipe_count = 1;
  build_adjacency(h.session);
  ASSERT_TRUE(find_circuits(h.session));
  h.take_records();
  EXPECT_FALSE(build_lines(h.session));
  EXPECT_EQ(h.take_records(),
            (std::vector<std::string>{" ", " ",
                                      " NETWORK FRAGMENTED - LOOK FOR ERRORS IN INPUT DATA"}));
}

}  // namespace
}  // namespace korvan
