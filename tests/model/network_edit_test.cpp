// The model's editing operations: what each adds or removes, what it refuses, and that
// the model keeps its consistency rules after every step.
#include <gtest/gtest.h>

#include <string>

#include "model/elements.h"
#include "model/invariants.h"
#include "model/network_edit.h"
#include "model/network_reset.h"
#include "model/node_names.h"

namespace korvan {
namespace {

// Drives the model's edit functions one after another and checks both the result code of each call
// and the state it leaves in the tables. Every fixture test starts from an emptied Model, builds a
// small network through the helpers node, pipe and curve, then adds, revises and removes items on
// that same model, so later expectations depend on the slots and rows that earlier steps filled or
// freed. Refused calls are followed by checks that counts and entries did not move. EXPECT_SOUND
// compares the text from first_model_violation after groups of edits, so a failure prints that
// text.
#define EXPECT_SOUND(model) EXPECT_EQ(first_model_violation(model), "")

struct EditFixture : ::testing::Test {
  Model m;

  // Runs before each test on a fixture object of its own, so limits, counts or factors that one
  // test changes directly on m do not reach the next.
  void SetUp() override { empty_network(m); }

  // Adds a node in the slot free_node_slot offers and returns its index. On an emptied model the
  // first calls give 1, 2, 3, which is why tests can use numbers such as 9 for a node that does
  // not exist. A refusal is recorded as a non-fatal failure, so the test carries on with whatever
  // index came back.
  int32_t node(const std::string& name, float elevation = 0.0f) {
    NodeValues v;
    v.elevation = elevation;
    EditOutcome made = add_node(m, free_node_slot(m), name_field(name), v);
    EXPECT_TRUE(made.done()) << name;
    return made.index;
  }
  // A number of 0 asks for the next free pipe number, which is unambiguous because add_pipe
  // refuses 0 as a real number. The resistance is not set here: add_pipe derives it from the
  // stored values, and the tests check that result.
  int32_t pipe(int32_t from, int32_t to, int32_t number = 0) {
    Pipe p;
    p.pipe_from_node = from;
    p.pipe_to_node = to;
    p.pipe_diameter = 12.0f;
    p.pipe_rc = 100.0f;
    p.pipe_length = 1.0f;
    EditOutcome made = add_pipe(m, number != 0 ? number : free_pipe_number(m), p);
    EXPECT_TRUE(made.done());
    return made.index;
  }
  // Builds a falling curve in steps of ten: 4 points give heads 100, 90, 80, 70 at flows 0, 10,
  // 20, 30. The loop writes one entry per point, so points must fit the curve arrays.
  static PumpCurve curve(int points) {
    PumpCurve c;
    c.curve_point_count = static_cast<int32_t>(points);
    for (int k = 0; k < points; ++k) {
      c.curve_head[k] = 100.0f - 10.0f * k;
      c.curve_flow[k] = 10.0f * k;
    }
    return c;
  }
};

// A slot cleared in place (as a new node's slot and an emptied model are) holds what a
// new Node holds, whatever was left in it, names of any length included.
TEST(ClearNode, LeavesWhatANewNodeHolds) {
  for (const char* left : {"", "      N3", "A NAME LONGER THAN EIGHT"}) {
    Node node;
    node.node_name = left;
    node.node_sort_key = left;
    // Each value from here on differs from the default, so a field that clear_node skipped shows
    // up below. A field added to Node needs a line both here and among the comparisons.
    node.node_class = 7;
    node.node_elevation = 12.5f;
    node.node_demand = {1.0f, 2.0f, 3.0f, 4.0f};
    node.node_x = 3.0f;
    node.node_y = 4.0f;
    node.node_has_pressure = true;
    node.node_supply_fraction = 0.5f;
    node.node_pipe_count = 3;
    node.node_hashed_word = 99;
    node.node_hash_step = 42;
    clear_node(node);
    // Comparing with a fresh Node instead of literals keeps the test right when a default changes.
    const Node fresh;
    EXPECT_EQ(node.node_name, fresh.node_name);
    EXPECT_EQ(node.node_sort_key, fresh.node_sort_key);
    EXPECT_EQ(node.node_class, fresh.node_class);
    EXPECT_EQ(node.node_elevation, fresh.node_elevation);
    EXPECT_EQ(node.node_demand, fresh.node_demand);
    EXPECT_EQ(node.node_x, fresh.node_x);
    EXPECT_EQ(node.node_y, fresh.node_y);
    EXPECT_EQ(node.node_has_pressure, fresh.node_has_pressure);
    EXPECT_EQ(node.node_supply_fraction, fresh.node_supply_fraction);
    EXPECT_EQ(node.node_pipe_count, fresh.node_pipe_count);
    EXPECT_EQ(node.node_hashed_word, fresh.node_hashed_word);
    EXPECT_EQ(node.node_hash_step, fresh.node_hash_step);
  }
}

TEST_F(EditFixture, NodesTakeFreeSlotsAndNamesAndKeepCountsAndMarks) {
  const int32_t a = node("A");
  const int32_t b = node("B");
  const int32_t c = node("C");
  EXPECT_EQ(m.node_count, 3);
  EXPECT_EQ(m.node_slots, 3);
  EXPECT_EQ(find_node(m, name_field("B")).node, b);
  EXPECT_EQ(m.nodes[b].node_sort_key, make_sort_key(name_field("B")));
  EXPECT_SOUND(m);

  // A name in use, a live slot, a blank name and a class outside 1..10 are refused.
  NodeValues v;
  EXPECT_EQ(add_node(m, 4, name_field("A"), v).result, EditResult::NAME_IN_USE);
  EXPECT_EQ(add_node(m, b, name_field("D"), v).result, EditResult::IN_USE);
  EXPECT_EQ(add_node(m, 4, blank_name(), v).result, EditResult::INVALID);
  v.node_class = 11;
  EXPECT_EQ(add_node(m, 4, name_field("D"), v).result, EditResult::INVALID);
  // None of the four refusals may leave a trace: the count stays at 3 and slot 4, the target of
  // three of them, is still blank.
  EXPECT_EQ(m.node_count, 3);
  EXPECT_TRUE(is_blank(m.nodes[4].node_name));

  // Removing the top node lowers node_slots past the free slot below it.
  const uint32_t revision = m.name_revision;
  EXPECT_EQ(remove_node(m, b), EditResult::DONE);
  // Slot 2 is now a gap below live slot 3, so the highest slot in use does not change; only the
  // next removal brings it from 3 down to 1.
  EXPECT_EQ(m.node_slots, 3);
  EXPECT_EQ(remove_node(m, c), EditResult::DONE);
  EXPECT_EQ(m.node_slots, a);
  EXPECT_GT(m.name_revision, revision);
  EXPECT_FALSE(find_node(m, name_field("B")).found);
  EXPECT_SOUND(m);
  // The freed slots are taken again, the lowest first once node_slots is at the limit.
  EXPECT_EQ(free_node_slot(m), 2);
  const int32_t again = node("B");
  EXPECT_EQ(again, 2);
  EXPECT_EQ(find_node(m, name_field("B")).node, 2);
  EXPECT_SOUND(m);
}

TEST_F(EditFixture, FullNodeTableAndRenaming) {
  m.limits.max_nodes = 2;
  node("A");
  const int32_t b = node("B");
  // With both permitted slots taken, 0 means that no slot is free; it is never a valid node
  // number.
  EXPECT_EQ(free_node_slot(m), 0);
  // Slot 3 lies above the limit of 2, so the slot itself is refused before the question of a full
  // table arises. Raising the limit to 3 below makes the slot valid and leaves the count as the
  // only reason to refuse.
  EXPECT_EQ(add_node(m, 3, name_field("C"), NodeValues{}).result, EditResult::INVALID);
  m.limits.max_nodes = 3;
  m.node_count = 3;  // a count at the limit refuses before anything is stored
  EXPECT_EQ(add_node(m, 3, name_field("C"), NodeValues{}).result, EditResult::TABLE_FULL);
  // Puts the count back to the two nodes that are really live, since the steps below work on a
  // consistent model.
  m.node_count = 2;

  EXPECT_EQ(rename_node(m, b, name_field("A")), EditResult::NAME_IN_USE);
  // A node's own name does not count as in use, so renaming to the same name succeeds.
  EXPECT_EQ(rename_node(m, b, name_field("B")), EditResult::DONE);
  EXPECT_EQ(rename_node(m, b, name_field("B2")), EditResult::DONE);
  EXPECT_FALSE(find_node(m, name_field("B")).found);
  EXPECT_EQ(find_node(m, name_field("B2")).node, b);
  EXPECT_EQ(m.nodes[b].node_sort_key, make_sort_key(name_field("B2")));
  EXPECT_EQ(rename_node(m, 3, name_field("X")), EditResult::NOT_FOUND);
  EXPECT_SOUND(m);
}

TEST_F(EditFixture, PipesCountTheirEndsAndRemovalLowersPipeSlots) {
  const int32_t a = node("A"), b = node("B"), c = node("C");
  pipe(a, b, 1);
  pipe(b, c, 2);
  const int32_t loop = pipe(c, c, 5);  // both ends at one node: two ends there
  EXPECT_EQ(m.pipe_count, 3);
  // pipe_slots is the highest number in use, not the number of pipes: pipes 1, 2 and 5 give a
  // count of 3 and 5 slots, with 3 as the lowest gap.
  EXPECT_EQ(m.pipe_slots, 5);
  EXPECT_EQ(m.nodes[b].node_pipe_count, 2);
  // One end from pipe 2 plus two from the loop make 3.
  EXPECT_EQ(m.nodes[c].node_pipe_count, 3);
  EXPECT_GT(m.pipes[1].pipe_resistance, 0.0f);
  EXPECT_EQ(free_pipe_number(m), 3);
  EXPECT_SOUND(m);

  // A valid copy of pipe 1, altered one value at a time so that each refusal has a single cause.
  // The far node is set back to b before the pseudo count is tried.
  Pipe p = m.pipes[1];
  EXPECT_EQ(add_pipe(m, 1, p).result, EditResult::IN_USE);
  EXPECT_EQ(add_pipe(m, 0, p).result, EditResult::INVALID);
  EXPECT_EQ(add_pipe(m, PIPE_CAPACITY + 1, p).result, EditResult::INVALID);
  p.pipe_to_node = 9;
  EXPECT_EQ(add_pipe(m, 3, p).result, EditResult::NOT_FOUND);
  p.pipe_to_node = b;
  p.pipe_pseudo_count = 4;
  EXPECT_EQ(add_pipe(m, 3, p).result, EditResult::INVALID);
  EXPECT_EQ(m.pipe_count, 3);
  EXPECT_SOUND(m);

  // A node with pipes stays.
  EXPECT_EQ(remove_node(m, b), EditResult::HAS_PIPES);
  // A middle pipe leaves pipe_slots; the last one lowers it past the free numbers.
  EXPECT_EQ(remove_pipe(m, 2), EditResult::DONE);
  EXPECT_EQ(m.pipe_slots, 5);
  EXPECT_EQ(remove_pipe(m, loop), EditResult::DONE);
  EXPECT_EQ(m.pipe_slots, 1);
  // Removing pipe 2 took one end from node C and removing the loop took two, so 3 falls to 0 and
  // the node can be removed below.
  EXPECT_EQ(m.nodes[c].node_pipe_count, 0);
  EXPECT_EQ(m.pipes[5].pipe_to_node, 0);
  EXPECT_EQ(m.pipes[5].pipe_length, 0.0f);
  EXPECT_EQ(remove_pipe(m, 5), EditResult::NOT_FOUND);
  EXPECT_EQ(remove_node(m, c), EditResult::DONE);
  EXPECT_SOUND(m);
}

TEST_F(EditFixture, RevisedEndsMoveTheCountsAndThePrvMarkStays) {
  const int32_t a = node("A"), b = node("B"), c = node("C");
  const int32_t p = pipe(a, b);
  // ASSERT is used because the rest of the test relies on this PRV being there.
  ASSERT_TRUE(add_prv(m, p, PrvValues{40.0f, 0.0f, 0}).done());
  EXPECT_EQ(set_pipe_ends(m, p, a, c), EditResult::DONE);
  EXPECT_EQ(m.nodes[b].node_pipe_count, 0);
  EXPECT_EQ(m.nodes[c].node_pipe_count, 1);
  EXPECT_SOUND(m);

  Pipe revised = m.pipes[p];
  revised.pipe_from_node = b;
  revised.pipe_rc = 120.0f;
  // The caller's copy says there is no PRV, but revise_pipe must keep the mark of the stored pipe,
  // because the PRV entry still points at it.
  revised.pipe_has_prv = false;
  const float before = m.pipes[p].pipe_resistance;
  EXPECT_EQ(revise_pipe(m, p, revised), EditResult::DONE);
  EXPECT_EQ(m.nodes[a].node_pipe_count, 0);
  EXPECT_EQ(m.nodes[b].node_pipe_count, 1);
  // Only the end node and pipe_rc differ from the stored pipe, so the drop comes from raising
  // pipe_rc from 100 to 120 and shows that the resistance is recomputed.
  EXPECT_LT(m.pipes[p].pipe_resistance, before);
  EXPECT_TRUE(m.pipes[p].pipe_has_prv);
  EXPECT_EQ(set_pipe_ends(m, p, a, 9), EditResult::NOT_FOUND);
  EXPECT_SOUND(m);
}

TEST_F(EditFixture, PipeElementsBlockRemovalAndCloseUpWhenRemoved) {
  const int32_t a = node("A"), b = node("B");
  const int32_t p1 = pipe(a, b), p2 = pipe(a, b), p3 = pipe(a, b);
  const int32_t r = a;
  ASSERT_TRUE(add_reservoir(m, r, SourceValues{}).done());
  // Three PRVs, each with its own source node.
  ASSERT_TRUE(add_prv(m, p1, PrvValues{10.0f, 1.0f, a}).done());
  ASSERT_TRUE(add_prv(m, p2, PrvValues{20.0f, 2.0f, b}).done());
  ASSERT_TRUE(add_prv(m, p3, PrvValues{30.0f, 3.0f, 0}).done());
  EXPECT_EQ(add_prv(m, p1, PrvValues{0.0f, 0.0f, 77}).result, EditResult::INVALID);
  EXPECT_EQ(remove_pipe(m, p1), EditResult::HAS_ELEMENTS);
  EXPECT_EQ(remove_prv(m, 1), EditResult::DONE);
  EXPECT_EQ(m.prv_count, 2);
  // Rows 2 and 3 move up to 1 and 2 with all their values, and the vacated row 3 is cleared. Row
  // numbers held from before a removal therefore no longer name the same PRV.
  EXPECT_EQ(m.prvs[1].prv_pipe, p2);
  EXPECT_EQ(m.prvs[1].prv_reservoir_node, b);
  EXPECT_EQ(m.prvs[2].prv_pipe, p3);
  EXPECT_EQ(m.prvs[2].prv_setting, 30.0f);
  EXPECT_EQ(m.prvs[3].prv_pipe, 0);
  // The mark goes off because this was the only PRV on p1.
  EXPECT_FALSE(m.pipes[p1].pipe_has_prv);
  EXPECT_SOUND(m);

  BoosterValues bv;
  bv.pump_count = 0.0f;  // stored as one pump
  bv.curve = curve(4);
  ASSERT_TRUE(add_booster(m, p1, bv).done());
  ASSERT_TRUE(add_check_valve(m, p1).done());
  ASSERT_TRUE(add_check_valve(m, p2).done());
  EXPECT_EQ(m.boosters[1].booster_pump_count, 1.0f);
  EXPECT_EQ(m.curves[BOOSTER_CURVE][m.boosters[1].booster_curve_slot].curve_point_count, 4);
  EXPECT_EQ(remove_pipe(m, p1), EditResult::HAS_ELEMENTS);
  EXPECT_EQ(add_check_valve(m, 99).result, EditResult::NOT_FOUND);
  EXPECT_SOUND(m);

  // Read before the removal, since the booster's row no longer holds its slot afterwards. A point
  // count of -1 marks a curve slot as free, whereas 0 is a slot in use without points.
  const int32_t slot = m.boosters[1].booster_curve_slot;
  EXPECT_EQ(remove_booster(m, 1), EditResult::DONE);
  EXPECT_EQ(m.curves[BOOSTER_CURVE][slot].curve_point_count, -1);
  EXPECT_EQ(remove_check_valve(m, 1), EditResult::DONE);
  EXPECT_EQ(m.check_pipe[1], p2);
  EXPECT_EQ(m.check_pipe[2], 0);
  // The PRV, the booster and the check valve of p1 are all gone by now, so the removal refused
  // twice above goes through.
  EXPECT_EQ(remove_pipe(m, p1), EditResult::DONE);
  EXPECT_EQ(remove_booster(m, 1), EditResult::NOT_FOUND);
  EXPECT_SOUND(m);
}

TEST_F(EditFixture, ValveAndBoosterTablesRefuseAtTheirLimits) {
  const int32_t a = node("A"), b = node("B");
  const int32_t p = pipe(a, b);
  m.limits.max_valves = 1;
  m.limits.max_boosters = 1;
  ASSERT_TRUE(add_prv(m, p, PrvValues{}).done());
  // The same pipe is used on purpose: the answer is TABLE_FULL, so it is the table limit that
  // stops the second entry.
  EXPECT_EQ(add_prv(m, p, PrvValues{}).result, EditResult::TABLE_FULL);
  ASSERT_TRUE(add_check_valve(m, p).done());
  EXPECT_EQ(add_check_valve(m, p).result, EditResult::TABLE_FULL);
  BoosterValues bv;
  bv.curve = curve(4);
  ASSERT_TRUE(add_booster(m, p, bv).done());
  EXPECT_EQ(add_booster(m, p, bv).result, EditResult::TABLE_FULL);
  bv.curve.curve_point_count = CURVE_CAPACITY + 1;
  // Makes room for a second booster, so that the oversized curve is the only reason left to
  // refuse. The point count was set directly, without filling any points beyond the four.
  m.limits.max_boosters = 2;
  EXPECT_EQ(add_booster(m, p, bv).result, EditResult::INVALID);
  EXPECT_EQ(m.booster_count, 1);
  EXPECT_SOUND(m);
}

TEST_F(EditFixture, SourcesAndFixedPressures) {
  const int32_t a = node("A", 100.0f), b = node("B", 100.0f), c = node("C");
  SourceValues sv;
  sv.hgl = 250.0f;
  sv.fraction = 0.25f;
  sv.curve = curve(4);
  const EditOutcome ra = add_reservoir(m, a, sv);
  ASSERT_TRUE(ra.done());
  EXPECT_EQ(m.reservoirs[ra.index].reservoir_hgl, 250.0f);
  EXPECT_EQ(m.nodes[a].node_supply_fraction, 0.25f);
  EXPECT_EQ(m.curves[RESERVOIR_CURVE][m.reservoirs[ra.index].reservoir_curve_slot].curve_point_count, 4);
  // A node holds at most one source, whether a reservoir or a fixed pressure; line by line below,
  // the second kind is refused on node A in the same way.
  EXPECT_EQ(add_reservoir(m, a, sv).result, EditResult::IN_USE);
  EXPECT_EQ(add_reservoir(m, 9, sv).result, EditResult::NOT_FOUND);

  // Elevation 100 FEET and 43.29 PSI: a grade of 200 with every factor 1.
  const EditOutcome rb = add_pressure_node(m, b, 43.29f);
  ASSERT_TRUE(rb.done());
  EXPECT_TRUE(m.nodes[b].node_has_pressure);
  // The grade is elevation plus pressure over psi_per_foot: 100 + 43.29 / 0.4329 = 200.
  EXPECT_NEAR(m.reservoirs[rb.index].reservoir_hgl, 200.0f, 1e-3f);
  EXPECT_EQ(m.curves[RESERVOIR_CURVE][m.reservoirs[rb.index].reservoir_curve_slot].curve_point_count, 0);
  EXPECT_EQ(add_pressure_node(m, a, 10.0f).result, EditResult::IN_USE);
  EXPECT_SOUND(m);

  // A new elevation keeps the pressure once the grade is recomputed.
  NodeValues moved;
  moved.elevation = 0.0f;
  EXPECT_EQ(set_node_values(m, b, moved), EditResult::DONE);
  // Must follow set_node_values, because the grade is worked out from the elevation stored at that
  // moment: 0 + 100 = 100.
  EXPECT_EQ(set_node_pressure(m, b, 43.29f), EditResult::DONE);
  EXPECT_NEAR(m.reservoirs[rb.index].reservoir_hgl, 100.0f, 1e-3f);
  // Node A has a source, but it is a reservoir and not a fixed pressure, so there is no pressure
  // to set.
  EXPECT_EQ(set_node_pressure(m, a, 43.29f), EditResult::NOT_FOUND);

  // A node with a reservoir stays; a pressure node goes with its entry, and the later
  // entries move up keeping their own curve slots.
  const int32_t rc = add_pressure_node(m, c, 5.0f).index;
  ASSERT_EQ(rc, 3);
  const int32_t c_slot = m.reservoirs[rc].reservoir_curve_slot;
  EXPECT_EQ(remove_node(m, a), EditResult::HAS_SOURCE);
  EXPECT_EQ(remove_node(m, b), EditResult::DONE);
  EXPECT_EQ(m.reservoir_count, 2);
  // Node C's entry moves from row 3 to row 2 but keeps its curve slot, so row numbers and curve
  // slots no longer match and must not be used for each other.
  EXPECT_EQ(m.reservoirs[2].reservoir_node, c);
  EXPECT_EQ(m.reservoirs[2].reservoir_curve_slot, c_slot);
  EXPECT_EQ(m.reservoirs[3].reservoir_node, 0);
  EXPECT_SOUND(m);

  // The freed curve slot goes to the next source.
  const int32_t d = node("D");
  const EditOutcome rd = add_pressure_node(m, d, 1.0f);
  ASSERT_TRUE(rd.done());
  // Node D's entry is in row 3 yet takes curve slot 2, the one node B gave up.
  EXPECT_EQ(m.reservoirs[rd.index].reservoir_curve_slot, 2);
  EXPECT_SOUND(m);

  // A reservoir row written over a pressure node makes it a reservoir.
  EXPECT_EQ(store_reservoir(m, rd.index, sv), EditResult::DONE);
  EXPECT_FALSE(m.nodes[d].node_has_pressure);
  // Row 1 is node A's reservoir. Taking it out also resets the node's supply fraction and lifts
  // the HAS_SOURCE refusal met earlier.
  EXPECT_EQ(remove_source(m, 1), EditResult::DONE);
  EXPECT_EQ(m.nodes[a].node_supply_fraction, 0.0f);
  EXPECT_EQ(remove_node(m, a), EditResult::DONE);
  EXPECT_SOUND(m);
}

TEST_F(EditFixture, FullSourceTableAndNonFiniteGrades) {
  const int32_t a = node("A"), b = node("B");
  m.limits.max_reservoirs = 1;
  ASSERT_TRUE(add_pressure_node(m, a, 1.0f).done());
  // Fixed pressures and reservoirs share one table, so a single pressure node fills a limit of 1
  // for both kinds.
  EXPECT_EQ(add_pressure_node(m, b, 1.0f).result, EditResult::TABLE_FULL);
  EXPECT_EQ(add_reservoir(m, b, SourceValues{}).result, EditResult::TABLE_FULL);
  m.limits.max_reservoirs = 2;
  m.psi_per_foot = 0.0f;  // a grade that divides by zero
  EXPECT_EQ(add_pressure_node(m, b, 1.0f).result, EditResult::INVALID);
  // The grade is checked before anything is kept: the refused call leaves neither a pressure mark
  // nor an entry.
  EXPECT_FALSE(m.nodes[b].node_has_pressure);
  EXPECT_EQ(m.reservoir_count, 1);
  EXPECT_SOUND(m);
}

}  // namespace
}  // namespace korvan
