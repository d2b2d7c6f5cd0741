// Numbering of the equations, the band it needs, and the preparation of the equations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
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

// The ordering as every trial runs to the end: each numbers all equations, the whole
// band is measured, and the first of the narrowest is numbered again. A trial cut short
// must choose the same, so order_equations is compared with this on many networks.
struct ExhaustiveOrdering {
  std::vector<int> row;    // by equation
  std::vector<int> order;  // by row
  int bandwidth = 0;
};

ExhaustiveOrdering exhaustive_ordering(const AnalysisState& a) {
  const int count = a.equation_count;
  ExhaustiveOrdering o;
  int starter_pointer = a.starter_count;
  int placed = 0;
  auto place = [&](int L) {
    o.row[L] = ++placed;
    o.order[placed] = L;
  };
  auto unnumbered = [&](int L) {
    int n = 0;
    for (int k = a.neighbour_start[L]; k < a.neighbour_start[L + 1]; ++k)
      if (o.row[a.loop_neighbours[k]] == 0) ++n;
    return n;
  };
  auto new_component = [&]() {
    while (starter_pointer >= 1) {
      const int L = a.starter_loops[starter_pointer--];
      if (o.row[L] == 0) return L;
    }
    for (int L = 1; L <= count; ++L)
      if (o.row[L] == 0) return L;
    return 0;
  };
  auto trial = [&](int first) {
    o.row.assign(count + 1, 0);
    o.order.assign(count + 1, 0);
    placed = 0;
    place(first != 0 ? first : new_component());
    int current = 1;
    for (;;) {
      while (current <= placed) {
        const int L = o.order[current++];
        std::vector<int> candidates, counts;
        for (int k = a.neighbour_start[L]; k < a.neighbour_start[L + 1]; ++k)
          if (o.row[a.loop_neighbours[k]] == 0) candidates.push_back(a.loop_neighbours[k]);
        for (int M : candidates) counts.push_back(unnumbered(M));
        // Selection sort by count, as the program's tie-breaking between equal counts
        // depends on it.
        for (size_t i = 0; i + 1 < candidates.size(); ++i) {
          size_t smallest = i;
          for (size_t j = i + 1; j < candidates.size(); ++j)
            if (counts[j] < counts[smallest]) smallest = j;
          std::swap(candidates[i], candidates[smallest]);
          std::swap(counts[i], counts[smallest]);
        }
        for (int M : candidates) place(M);
      }
      if (placed >= count) break;
      place(new_component());
    }
    int widest = 0;
    for (int L = 1; L <= count; ++L)
      for (int k = a.neighbour_start[L]; k < a.neighbour_start[L + 1]; ++k)
        widest = std::max(widest, std::abs(o.row[L] - o.row[a.loop_neighbours[k]]));
    return widest;
  };
  int best = 30000, best_trial = 0, last_trial = 0;
  const int trials = a.starter_count > 0 ? a.starter_count : 1;
  for (int t = trials; t >= 1; --t) {
    const int width = trial(a.starter_count > 0 ? a.starter_loops[t] : 0);
    last_trial = t;
    if (width < best) {
      best = width;
      best_trial = t;
    }
  }
  if (best_trial != last_trial) best = std::max(best, trial(a.starter_loops[best_trial]));
  o.bandwidth = best + 1;
  return o;
}

void expect_exhaustive_ordering(const AnalysisState& a, const ExhaustiveOrdering& o,
                                const std::string& where) {
  EXPECT_EQ(a.bandwidth, o.bandwidth) << where;
  for (int L = 1; L <= a.equation_count; ++L) {
    EXPECT_EQ(a.equation_row[L], o.row[L]) << where << " equation " << L;
    EXPECT_EQ(a.equation_order[L], o.order[L]) << where << " row " << L;
  }
}

TEST(Ordering, GridWithSourcesKeepsEveryCouplingInTheBand) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t g = b.grid(6, 7, 1.0f);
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
  const int32_t hub = b.node("HUB");
  for (int i = 0; i < 4; ++i) {
    const int32_t x = b.node("X" + std::to_string(i), 1.0f);
    const int32_t y = b.node("Y" + std::to_string(i), 1.0f);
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
  EXPECT_EQ(h.session.analysis.outcome.reason, RunReason::BAND_TOO_WIDE);
  const auto records = h.take_records();
  ASSERT_GE(records.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(records.end() - 4, records.end()),
            (std::vector<std::string>{" ", " ", " ", " A-MATRIX OVERFLOW"}));
}

// In a version for more pipes than 400 a band beyond the matrix storage hands the
// equations to the sparse factor, unless the band is asked for; so does a SPARSE switch
// at any size, with no band numbered.
TEST(Ordering, BeyondTheBandTheSparseFactorTakesOver) {
  struct Case {
    int32_t max_pipes;
    EquationMethod method;
    int32_t matrix_capacity;
    bool sparse;
  };
  for (const Case c : {Case{401, EquationMethod::AUTOMATIC, 4, true},
                       Case{401, EquationMethod::BAND, 4, false},
                       Case{400, EquationMethod::SPARSE, 8800, true}}) {
    SCOPED_TRACE(static_cast<int>(c.method));
    Harness h;
    NetworkBuilder b(h.session);
    b.source(b.grid(3, 3, 1.0f), 100.0f);
    b.share_supply();
    h.session.model.limits.matrix_capacity = c.matrix_capacity;
    h.session.model.limits.max_pipes = c.max_pipes;
    h.session.analysis.equation_method = c.method;
    EXPECT_EQ(up_to_ordering(h.session), c.sparse);
    EXPECT_EQ(h.session.analysis.sparse_equations, c.sparse);
    const auto records = h.take_records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), c.sparse ? " EQUATIONS ORDERED FOR A SPARSE FACTOR" : " A-MATRIX OVERFLOW");
    if (c.sparse) {
      for (int32_t row = 1; row <= h.session.analysis.equation_count; ++row)
        EXPECT_EQ(h.session.analysis.equation_order[row], row);
    }
  }
}

// Without the neighbour lists the ordering finds each equation's neighbours from the
// equations through its pipes, in the same order, and numbers the rows as with them.
TEST(Ordering, NeighboursFoundFromThePipesNumberAsTheListsDo) {
  const auto build = [](NetworkBuilder& b) {
    const int32_t g = b.grid(7, 8, 1.0f);
    b.source(g, 100.0f);
    b.source(g + 55, 100.0f);
    // Parallel pipes and a chord make equations with many neighbours.
    b.pipe(g + 9, g + 10);
    b.pipe(g + 9, g + 10);
    b.pipe(g + 2, g + 40);
    b.share_supply();
  };
  Harness listed, found;
  NetworkBuilder b1(listed.session), b2(found.session);
  build(b1);
  build(b2);
  testing::load_network(found.session);
  build_adjacency(found.session);
  ASSERT_TRUE(build_tree_flows(found.session) && find_circuits(found.session) && build_lines(found.session));
  ASSERT_TRUE(found.session.analysis.neighbours_listed);
  found.session.analysis.neighbours_listed = false;
  ASSERT_TRUE(order_equations(found.session));
  ASSERT_TRUE(up_to_ordering(listed.session));
  const AnalysisState& a = listed.session.analysis;
  const AnalysisState& f = found.session.analysis;
  ASSERT_EQ(f.equation_count, a.equation_count);
  EXPECT_EQ(f.bandwidth, a.bandwidth);
  for (int L = 1; L <= a.equation_count; ++L) EXPECT_EQ(f.equation_row[L], a.equation_row[L]) << L;
}

// A hub and a source joined directly and through each of many nodes: every loop passes
// the pipe between them, so each is coupled with every other, with more neighbours than
// the lists can hold. The band is still measured, and found too wide.
TEST(Ordering, EquationsCoupledBeyondTheListsStillGiveTheirBand) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t hub = b.node("H");
  std::vector<int32_t> spokes;
  for (int k = 1; k <= 199; ++k) spokes.push_back(b.node("X" + std::to_string(k), 1.0f));
  const int32_t r = b.node("R");
  b.pipe(r, hub);
  for (const int32_t x : spokes) {
    b.pipe(r, x);
    b.pipe(hub, x);
  }
  b.source(r, 100.0f);
  b.share_supply();
  EXPECT_FALSE(up_to_ordering(h.session));
  EXPECT_FALSE(h.session.analysis.neighbours_listed);
  const auto records = h.take_records();
  // Fully coupled equations need a band as wide as their number.
  ASSERT_EQ(h.session.analysis.equation_count, 199);
  ASSERT_GE(records.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(records.end() - 5, records.end()),
            (std::vector<std::string>{" BANDWIDTH =  199", " ", " ", " ", " A-MATRIX OVERFLOW"}));
}

// A loop whose pipes carry no flow gets a circulation of 1; a pseudo-loop without flow
// moves half of the reference supply to its source. Continuity still holds.
TEST(Ordering, StartingCirculationsForLoopsWithoutFlow) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r1 = b.node("R1");
  const int32_t r2 = b.node("R2");
  const int32_t a = b.node("A", 2.0f);
  const int32_t c = b.node("C");
  const int32_t d = b.node("D");
  const int32_t feed = b.pipe(r1, a);
  const int32_t tie = b.pipe(r1, r2, 3.0f);
  // A loop C-D hanging off A through two parallel pipes carries nothing.
  const int32_t to_c = b.pipe(a, c);
  const int32_t cd1 = b.pipe(c, d);
  const int32_t cd2 = b.pipe(d, c);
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
  for (int32_t n = 1; n <= s.model.node_slots; ++n)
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
  const std::vector<std::vector<int32_t>> neighbours = {{2, 3}, {1}, {1}, {}};
  int32_t next = 1;
  for (int L = 1; L <= 4; ++L) {
    a.neighbour_start[L] = next;
    for (int32_t M : neighbours[L - 1]) a.loop_neighbours[next++] = M;
    a.loop_start[L] = 1;
  }
  a.neighbour_start[5] = next;
  a.neighbours_listed = true;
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

// Equations alone, coupled at random within a few uncoupled parts (some a single
// equation), with random starters: ties of width, parts reached through the shared
// starter pointer and re-runs of the best trial all occur.
TEST(Ordering, CutShortTrialsChooseAsExhaustiveTrialsOnRandomCouplings) {
  Harness h;
  Session& s = h.session;
  AnalysisState& a = s.analysis;
  std::mt19937 random(1234);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 3000; ++round) {
    const int count = 1 + below(round % 3 == 0 ? 120 : 25);
    const int parts = 1 + below(4);
    const int degree = 1 + below(4);
    std::vector<int> part(count + 1);
    for (int L = 1; L <= count; ++L) part[L] = below(parts);
    std::vector<std::vector<bool>> coupled(count + 1, std::vector<bool>(count + 1, false));
    for (int L = 1; L <= count; ++L) {
      for (int d = 0; d < degree; ++d) {
        // Mostly near neighbours, as loops of a network are, sometimes any equation.
        const int M = below(3) == 0 ? 1 + below(count) : std::min(count, L + 1 + below(3));
        if (M != L && part[M] == part[L]) coupled[L][M] = coupled[M][L] = true;
      }
    }
    a.loop_count = a.equation_count = static_cast<int32_t>(count);
    int32_t next = 1;
    for (int L = 1; L <= count; ++L) {
      a.neighbour_start[L] = next;
      for (int M = 1; M <= count; ++M)
        if (coupled[L][M]) a.loop_neighbours[next++] = static_cast<int32_t>(M);
      a.loop_start[L] = 1;
    }
    a.neighbour_start[count + 1] = next;
    a.neighbours_listed = true;
    a.loop_start[count + 1] = 1;
    a.pipe_row_start[1] = 1;
    std::vector<int32_t> loops(count);
    for (int L = 1; L <= count; ++L) loops[L - 1] = static_cast<int32_t>(L);
    std::shuffle(loops.begin(), loops.end(), random);
    a.starter_count = static_cast<int32_t>(below(std::min(count, 12) + 1));
    for (int k = 1; k <= a.starter_count; ++k) a.starter_loops[k] = loops[k - 1];
    // Rows left over from a larger numbering must not matter.
    for (int L = 1; L <= EQUATION_CAPACITY; ++L) a.equation_row[L] = 7;

    const ExhaustiveOrdering expected = exhaustive_ordering(a);
    ASSERT_TRUE(order_equations(s));
    expect_exhaustive_ordering(a, expected, "round " + std::to_string(round));
    if (::testing::Test::HasFailure()) return;
  }
}

// Whole networks: a random tree of pipes with random cross pipes and one to three
// sources, through the topology and the lines to the ordering.
TEST(Ordering, CutShortTrialsChooseAsExhaustiveTrialsOnRandomNetworks) {
  std::mt19937 random(99);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 150; ++round) {
    Harness h;
    Session& s = h.session;
    NetworkBuilder b(s);
    const int nodes = 4 + below(60);
    std::vector<int32_t> n(nodes);
    for (int i = 0; i < nodes; ++i) n[i] = b.node("N" + std::to_string(i), 1.0f);
    for (int i = 1; i < nodes; ++i)
      b.pipe(n[i], n[std::max(0, i - 1 - below(4))], 1.0f + below(5));
    const int cross = 1 + below(nodes);
    for (int k = 0; k < cross; ++k) {
      const int i = below(nodes);
      const int j = below(3) == 0 ? below(nodes) : std::min(nodes - 1, i + 1 + below(6));
      if (i != j) b.pipe(n[i], n[j], 1.0f + below(5));
    }
    const int sources = 1 + below(3);
    for (int k = 0; k < sources; ++k) b.source(n[(k * nodes) / sources], 100.0f);
    b.share_supply();
    testing::load_network(s);
    build_adjacency(s);
    ASSERT_TRUE(build_tree_flows(s) && find_circuits(s) && build_lines(s));
    if (s.analysis.equation_count == 0) continue;
    const ExhaustiveOrdering expected = exhaustive_ordering(s.analysis);
    ASSERT_TRUE(order_equations(s));
    expect_exhaustive_ordering(s.analysis, expected, "network " + std::to_string(round));
    expect_consistent_layout(s);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace korvan
