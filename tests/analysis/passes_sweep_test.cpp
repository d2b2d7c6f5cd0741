// The sweep of removals between analysis passes, on hand-built loop tables: reverse flow
// moved around a loop, refusals on a loop that already lost a pipe, the source made a
// fixed-demand node through its pseudo-loop, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/passes.h"
#include "support/network_builder.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::Harness;
using testing::RETURNED;

// A network with its loop tables filled in as the pass would leave them; rows are the
// loop numbers.
struct LoopTables {
  // Must stay the first member: the references and the builder below are initialised in
  // declaration order from this harness's session, so they would bind to an object not yet
  // constructed if it came later.
  Harness h;
  Model& m = h.session.model;
  AnalysisState& a = h.session.analysis;
  // The network the sweep works on.
  WorkingNetwork& w = h.session.analysis.network;

  testing::ModelBuilder build{m};

  int node(const std::string& name) { return build.node(name); }
  // Enters the pipe twice, in the model through the builder and by hand in the working network,
  // because the sweep tests do not load one from the other. A positive flow runs from the first
  // node to the second, so a negative one is reverse flow.
  int pipe(int from, int to, float flow) {
    const int p = build.pipe(static_cast<int32_t>(from), static_cast<int32_t>(to));
    ++w.pipe_count;
    w.pipes[p] = PipeEnds{static_cast<int32_t>(from), static_cast<int32_t>(to)};
    a.pipe_flow[p] = flow;
    return p;
  }
  // Loops (real ones first, then pseudo-loops) as lists of signed pipes.
  void loops(int real, const std::vector<std::vector<int>>& all) {
    // Only the real loops are counted here, while the equation count covers the pseudo-loops too;
    // a row number above this count is therefore a pseudo-loop.
    a.loop_count = static_cast<int32_t>(real);
    a.equation_count = static_cast<int32_t>(all.size());
    int32_t next = 1;
    // Collects the same table the other way round: for each pipe, the signed numbers of the loops
    // it lies in. In TwoLoops pipe 2 gets {1, 2} and pipe 3 gets {-1}.
    std::vector<std::vector<int>> rows(m.pipe_slots + 1);
    for (std::size_t L = 1; L <= all.size(); ++L) {
      a.loop_start[L] = next;
      // The order is the identity, so a row number and a loop number are the same in these tests.
      a.equation_order[L] = static_cast<int32_t>(L);
      for (int entry : all[L - 1]) {
        a.loop_pipes[next++] = static_cast<int32_t>(entry);
        // The loop number is cast before it is negated, since negating the unsigned index would
        // wrap round.
        rows[std::abs(entry)].push_back(entry < 0 ? -static_cast<int>(L) : static_cast<int>(L));
        // The mark is only set here and not cleared, so a second call to loops() on the same
        // fixture keeps the marks of the first.
        if (static_cast<int>(L) > real) a.pipe_in_pseudo_loop[std::abs(entry)] = true;
      }
    }
    // One entry past the last loop closes the table, so loop L fills the places from its own start
    // up to the next start less one. For TwoLoops the starts are 1, 4 and 7.
    a.loop_start[all.size() + 1] = next;
    int32_t at = 1;
    // Packs the rows in the same layout, every slot getting a start even when its row is empty.
    // TwoLoops gives starts 1, 2, 4, 5, 6 and the closing 7, so pipe 2 owns places 2 and 3.
    for (int p = 1; p <= m.pipe_slots; ++p) {
      a.pipe_row_start[p] = at;
      for (int r : rows[p]) a.pipe_rows[at++] = static_cast<int32_t>(r);
    }
    a.pipe_row_start[m.pipe_slots + 1] = at;
  }
  // Replaces the list, which counts from 1. Its order matters: the sweep takes the pipes in this
  // order, and an earlier removal can block a later one.
  void test_pipes(const std::vector<int>& pipes) {
    a.test_pipe_count = 0;
    for (int p : pipes) a.test_pipes[++a.test_pipe_count] = static_cast<int32_t>(p);
  }
  // Net inflow at every node, over the pipes in the network.
  std::vector<float> inflows() const {
    std::vector<float> in(m.node_slots + 1, 0.0f);
    for (int p = 1; p <= m.pipe_slots; ++p) {
      const PipeEnds& pipe = w.pipes[p];
      // A pipe that was taken out has zero for both ends, and index 0 is no node.
      if (pipe.from_node == 0) continue;
      in[pipe.from_node] -= a.pipe_flow[p];
      in[pipe.to_node] += a.pipe_flow[p];
    }
    return in;
  }
  // Inflow less demand at every node.
  std::vector<float> imbalances() const {
    auto in = inflows();
    // Net demand is positive where water is drawn and negative where it is supplied, so a balanced
    // node comes to zero: a source with -3 flowing in and a net demand of -3 gives 0.
    for (int n = 1; n <= m.node_slots; ++n) in[n] -= a.node_net_demand[n];
    return in;
  }
  // Runs through the harness so that a stop of the program comes back as a status. In that case
  // the assignment is not reached and the result stays false, which is why a test of a stop must
  // look at the status.
  bool sweep(int* status = nullptr) {
    bool ok = false;
    const int s = h.run([&ok](Session& session) { ok = remove_reverse_flow_pipes(session); });
    if (status) *status = s;
    return ok;
  }
};

// Two loops sharing pipe 2: loop 1 = A-B-C (+1 +2 -3), loop 2 = B-C-D (+2 +4 -5).
// The flows balance demands of 4 at B, 2 at C and 4 at D supplied at A.
struct TwoLoops : LoopTables {
  int A = node("A"), B = node("B"), C = node("C"), D = node("D");
  // Node C shows the signs: 1 comes in by p2, -2 by p3, and the -3 leaving by p4 counts as 3
  // coming in, together 2. At D it is -3 + 7 = 4.
  int p1 = pipe(A, B, 12.0f), p2 = pipe(B, C, 1.0f), p3 = pipe(A, C, -2.0f),
      p4 = pipe(C, D, -3.0f), p5 = pipe(B, D, 7.0f);
  // The tables are sized from the number of pipe slots, so they are built after the pipe members.
  // A test that adds a pipe must call loops() again to give it a row.
  TwoLoops() { loops(2, {{+p1, +p2, -p3}, {+p2, +p4, -p5}}); }
};

// Checks both halves of a removal: the pipe's ends and flow are zeroed, and a removal record keeps
// the former ends. The record holds a position in the list of test pipes, not a pipe number, so
// the pipe is looked up through that list.
void expect_out_of_network(const TwoLoops& t, int p, int from, int to) {
  const AnalysisState& a = t.a;
  EXPECT_EQ(t.w.pipes[p].from_node, 0);
  EXPECT_EQ(t.w.pipes[p].to_node, 0);
  EXPECT_FLOAT_EQ(a.pipe_flow[p], 0.0f);
  bool listed = false;
  for (int k = 1; k <= a.removal_count; ++k) {
    const RemovedPipe& r = a.removals[k];
    if (a.test_pipes[r.test_index] == p) {
      listed = true;
      EXPECT_EQ(r.from_node, from);
      EXPECT_EQ(r.to_node, to);
    }
  }
  EXPECT_TRUE(listed) << "pipe " << p;
}

TEST(PassesSweep, ReverseFlowIsMovedAroundItsLoopAndThePipeTakenOut) {
  TwoLoops t;
  t.test_pipes({t.p1, t.p4, t.p3});  // p1 forward; p4 reverse in loop 2, p3 in loop 1
  const auto before = t.inflows();
  ASSERT_TRUE(t.sweep());
  EXPECT_EQ(t.h.take_records(),
            (std::vector<std::string>{" PIPE NO.    4 CONTAINING A CHECKVALVE IS BEING REMOVED",
                                      " PIPE NO.    3 CONTAINING A CHECKVALVE IS BEING REMOVED"}));
  expect_out_of_network(t, t.p4, t.C, t.D);
  expect_out_of_network(t, t.p3, t.A, t.C);
  EXPECT_EQ(t.a.removal_count, 2);
  EXPECT_EQ(t.w.pipe_count, 3);
  // -3 around loop 2, then 2 around loop 1.
  EXPECT_FLOAT_EQ(t.a.pipe_flow[t.p1], 10.0f);
  // Taking p4 from -3 to 0 adds 3 around loop 2: p2 goes 1 to 4 and p5 goes 7 to 4. Taking p3 from
  // -2 to 0, against the loop's direction, adds -2 around loop 1: p1 goes 12 to 10 and p2 goes 4
  // to 2.
  EXPECT_FLOAT_EQ(t.a.pipe_flow[t.p2], 2.0f);
  EXPECT_FLOAT_EQ(t.a.pipe_flow[t.p5], 4.0f);
  // Flow moved around a closed loop enters and leaves each of its nodes equally, so the inflows
  // match; exact comparison works because the flows are small whole numbers.
  EXPECT_EQ(t.inflows(), before);
  EXPECT_EQ(t.a.analysis_status, ANALYSIS_NONE);
}

// Removing p3 uses up loop 1. Pipe 1 lies in no other loop and is refused, while pipe 2 also lies
// in loop 2 and goes out through that one.
TEST(PassesSweep, ASecondPipeOfALoopThatLostOneIsRefusedOrTakesItsNextLoop) {
  struct Case {
    int second;                   // 1 or 2: the reverse pipe after p3
    bool removed;                 // taken out through loop 2
    std::vector<std::string> records;
  };
  const std::string removal3 = " PIPE NO.    3 CONTAINING A CHECKVALVE IS BEING REMOVED";
  for (const Case& c :
       {Case{1, false,
             {removal3, " PIPE NO.    1 CONTAINING A CHECKVALVE IS BEING REMOVED",
              " REMOVING OF PIPE #    1 NOT DONE- DUE TO ADVERSE CIRCUMSTANCES", " "}},
        Case{2, true, {removal3, " PIPE NO.    2 CONTAINING A CHECKVALVE IS BEING REMOVED"}}}) {
    TwoLoops t;
    const int second = c.second == 1 ? t.p1 : t.p2;
    // Overwriting one flow upsets the node balances, so the inflows to compare with are taken
    // after this line and not derived from the demands.
    t.a.pipe_flow[second] = -1.0f;
    t.test_pipes({t.p3, second});
    const auto before = t.inflows();
    // A refusal is not a failure: the sweep still returns true and the refused pipe keeps its
    // ends.
    ASSERT_TRUE(t.sweep());
    EXPECT_EQ(t.h.take_records(), c.records);
    EXPECT_EQ(t.a.removal_count, c.removed ? 2 : 1);
    EXPECT_EQ(t.w.pipes[second].from_node == 0, c.removed);
    EXPECT_EQ(t.inflows(), before);
  }
}

TEST(PassesSweep, ForwardAndZeroFlowAreNeverTouched) {
  TwoLoops t;
  // Zero is the boundary case: only a flow below zero counts as reverse.
  t.a.pipe_flow[t.p2] = 0.0f;
  t.test_pipes({t.p1, t.p2, t.p5});
  const auto flows = t.a.pipe_flow;
  ASSERT_TRUE(t.sweep());
  EXPECT_TRUE(t.h.take_records().empty());
  EXPECT_EQ(t.a.removal_count, 0);
  EXPECT_EQ(t.w.pipe_count, 5);
  for (int p = 1; p <= 5; ++p) EXPECT_EQ(t.a.pipe_flow[p], flows[p]);
}

TEST(PassesSweep, Failures) {
  struct Case {
    const char* what;
    std::string message;
  };
  for (const Case& c :
       {Case{"dangling", " TRYING TO REMOVE PIPE    6 WHICH IS NOT IN A LOOP - RESULT IS A FRAGMENTED NETWORK"},
        Case{"no equations", " TRYING TO REMOVE PIPE    3 WHICH IS NOT IN A LOOP - RESULT IS A FRAGMENTED NETWORK"},
        Case{"pipe out", " TRYING TO PUT WATER THROUGH PIPE #    2  WHICH IS NOT AVAILABLE"}}) {
    TwoLoops t;
    const std::string what = c.what;
    if (what == "dangling") {
      const int e = t.node("E");
      const int p6 = t.pipe(t.D, e, -1.0f);
      // Rebuilt because the slots now reach 6. Pipe 6 gets an empty row, its start equal to the
      // closing entry, which is how the sweep can find that it lies in no loop.
      t.loops(2, {{+t.p1, +t.p2, -t.p3}, {+t.p2, +t.p4, -t.p5}});
      t.test_pipes({p6});
    } else if (what == "no equations") {
      // Only the counts are cleared; the row table still lists pipe 3 under loop 1, yet the pipe
      // must be reported as being in no loop.
      t.a.loop_count = 0;
      t.a.equation_count = 0;
      t.test_pipes({t.p3});
    } else {
      // Pipe 2 stays in the loop 1 table but has no ends, so the flow of pipe 3 cannot be moved
      // around that loop.
      t.w.pipes[t.p2] = PipeEnds{};
      t.test_pipes({t.p3});
    }
    EXPECT_FALSE(t.sweep()) << what;
    const auto r = t.h.take_records();
    ASSERT_FALSE(r.empty());
    // Only the last record is compared, as other records may come before the failure message.
    EXPECT_EQ(r.back(), c.message);
    EXPECT_EQ(t.a.analysis_status, ANALYSIS_FAILED);
  }
}

// Reference R feeds J (demand 10) through p1; source S feeds J through the check valve
// p2 (J to S), so its supply of 3 runs against the valve. The pseudo-loop runs S-J-R.
struct SecondSource : LoopTables {
  int R = node("R"), J = node("J"), S = node("S");
  int p1 = pipe(R, J, 7.0f), p2 = pipe(J, S, -3.0f);
  SecondSource() {
    // Both sources start with half the supply, set in the model and again in the working network,
    // which is not loaded from it here.
    for (int n : {R, S}) {
      build.reservoir(static_cast<int32_t>(n), 0.0f, 0.5f);
      w.supply_fraction[n] = 0.5f;
    }
    a.reference_node = static_cast<int32_t>(R);
    a.pseudo_loop_count = 1;
    a.node_net_demand[R] = -7.0f;
    a.node_net_demand[J] = 10.0f;
    a.node_net_demand[S] = -3.0f;
    // Both pipes are entered with a plus sign, so 3 added around the pseudo-loop takes p2 from -3
    // to 0 and p1 from 7 to 10.
    loops(0, {{+p2, +p1}});
  }
};

TEST(PassesSweep, ACutOffSourceBecomesAFixedDemandNode) {
  SecondSource t;
  t.test_pipes({t.p2});
  // Imbalances are compared here instead of inflows, because the supplies change as well: R goes
  // from sending out 7 against a net demand of -7 to 10 against -10.
  const auto before = t.imbalances();
  ASSERT_TRUE(t.sweep());
  EXPECT_EQ(t.h.take_records(),
            (std::vector<std::string>{
                " PIPE NO.    2 CONTAINING A CHECKVALVE IS BEING REMOVED",
                " PIPE IS IN A PSEUDO-LOOP - GET FLOW IN PIPE TO BE ZERO",
                " PIPE IS IN LOOP #     1 - A PSEUDO-LOOP ",
                " MAKING RESEVOIR AT NODE #       S A FIXED DEMAND NODE", "  OF DEMAND      0.00000",
                " ", " THE SUM OF DEMANDS FROM NODES WHICH ARE NOT PRESSURE NODES AND ",
                "  WHICH DO NOT HAVE RESERVOIRS IS        10.00"}));
  EXPECT_TRUE(t.a.source_fixed[t.S]);
  // With S fixed, the reference is the only free source left, so no pseudo-loop remains and R
  // carries the whole supply share.
  EXPECT_EQ(t.a.pseudo_loop_count, 0);
  EXPECT_FLOAT_EQ(t.a.node_net_demand[t.S], 0.0f);
  EXPECT_FLOAT_EQ(t.a.node_net_demand[t.R], -10.0f);
  EXPECT_FLOAT_EQ(t.w.supply_fraction[t.R], 1.0f);
  EXPECT_FLOAT_EQ(t.w.supply_fraction[t.S], 0.0f);
  EXPECT_FLOAT_EQ(t.a.pipe_flow[t.p1], 10.0f);
  EXPECT_FLOAT_EQ(t.a.pipe_flow[t.p2], 0.0f);
  EXPECT_EQ(t.w.pipes[t.p2].from_node, t.J);  // the pipe stays in the network
  EXPECT_EQ(t.a.removal_count, 0);
  EXPECT_EQ(t.imbalances(), before);  // the supplies follow the flows
}

TEST(PassesSweep, AnAlreadyFixedSourceEndsTheSweep) {
  SecondSource t;
  t.a.source_fixed[t.S] = true;
  // Gives the second listed pipe reverse flow too, so that leaving it alone with no record shows
  // the sweep stopped at the first pipe.
  t.a.pipe_flow[t.p1] = -1.0f;
  t.test_pipes({t.p2, t.p1});
  ASSERT_TRUE(t.sweep());
  EXPECT_EQ(t.h.take_records(),
            (std::vector<std::string>{" PIPE NO.    2 CONTAINING A CHECKVALVE IS BEING REMOVED",
                                      " PIPE IS IN A PSEUDO-LOOP - GET FLOW IN PIPE TO BE ZERO"}));
  EXPECT_FLOAT_EQ(t.a.pipe_flow[t.p1], -1.0f);
  EXPECT_FLOAT_EQ(t.a.pipe_flow[t.p2], -3.0f);
}

TEST(PassesSweep, APseudoLoopThatLostAPipeIsRefused) {
  // R and J joined by p1 and the parallel p3 (loop 1); the pseudo-loop to S uses p1.
  SecondSource t;
  const int p3 = t.pipe(t.R, t.J, 0.5f);
  t.a.pipe_flow[t.p1] = -0.5f;
  // Pipe 1 lies both in real loop 1 and in pseudo-loop 2. It goes out through the real loop
  // without any pseudo-loop message, and that leaves pseudo-loop 2 broken when pipe 2 comes up.
  t.loops(1, {{+t.p1, -p3}, {+t.p2, +t.p1}});
  t.test_pipes({t.p1, t.p2});
  ASSERT_TRUE(t.sweep());
  const auto r = t.h.take_records();
  EXPECT_EQ(r, (std::vector<std::string>{
                   " PIPE NO.    1 CONTAINING A CHECKVALVE IS BEING REMOVED",
                   " PIPE NO.    2 CONTAINING A CHECKVALVE IS BEING REMOVED",
                   " PIPE IS IN A PSEUDO-LOOP - GET FLOW IN PIPE TO BE ZERO",
                   " PIPE IS IN LOOP #     2 - A PSEUDO-LOOP ",
                   " REMOVING OF PIPE #    2 NOT DONE- DUE TO ADVERSE CIRCUMSTANCES", " "}));
  EXPECT_FALSE(t.a.source_fixed[t.S]);
  EXPECT_EQ(t.a.removal_count, 1);
}

TEST(PassesSweep, APipeMarkedOnAPseudoLoopButOnNoneStopsTheProgram) {
  SecondSource t;
  const int p3 = t.pipe(t.J, t.S, -1.0f);
  t.loops(0, {{+t.p2, +t.p1}});
  // Makes the tables disagree: the mark says pseudo-loop while the pipe's row is empty. This ends
  // the program with a status instead of returning false like the other failures.
  t.a.pipe_in_pseudo_loop[p3] = true;
  t.test_pipes({p3});
  int status = 0;
  t.sweep(&status);
  EXPECT_EQ(status, EXIT_PASS_FAILURE);
  EXPECT_EQ(t.h.take_records().back(),
            " **ERROR*, PIPE IS NOT IN ANY PSEUDO-LOOPS, LOOK FOR PROGRAM ERROR ");
}

}  // namespace
}  // namespace korvan
