// NODE in its entry sequence: the prompts of a whole entry, the name step with X and its
// refusals, the node number at the table's limit, coordinates typed or digitized, class,
// elevation and pressure, the demands, ERROR stepping back, CANCEL, and storing with the
// fixed-pressure entry in the reservoir table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editing/node_command.h"
#include "model/elements.h"
#include "model/laws.h"
#include "model/invariants.h"
#include "model/network_edit.h"
#include "model/node_names.h"
#include "support/network_builder.h"
#include "support/records.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::A1;
using testing::dump;
using testing::Harness;
using testing::ModelBuilder;
using testing::RETURNED;
using Lines = std::vector<std::string>;

const std::string A2 = A1 + A1;
const Lines NAME_PROMPT = {" EITHER", "     (1) INPUT A NODE NAME (UP TO 8 CHARACTERS IN LENGTH)",
                           "  OR (2) CANCEL      NODE INSTRUCTION",
                           "  OR (3) INDICATE X (AND KORVAN WILL SELECT THE NODE NAME)"};
const std::string COORDINATES = " INDICATE HORIZONTAL AND VERTICAL COORDINATES OF NODE";
const std::string ON_THE_MAP = "  OR INDICATE NODE ON THE MAP.";
const Lines CLASS_PROMPT = {" INDICATE NODE CLASS, ELEVATION AND PRESSURE SETTING AT THIS NODE.",
                            " ENTER ZERO FOR PRESSURE SETTING IF THERE IS NONE."};
const Lines DEMAND_PROMPT = {" ENTER FOUR DEMAND VALUES.  FOUR VALUES MUST BE ENTERED,",
                             "  EVEN IF SOME ARE ZERO."};
const Lines THANKS = {" THANK YOU.", " "};
const std::string NEXT = " ENTER NEXT MAIN COMMAND.";
const std::string CANCELLED = " NODE COMMAND HAS BEEN CANCELLED.";

Lines cat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::string name8(const std::string& name) { return name_field(name); }


// Runs NODE (the command word already read) on the typed lines, followed by a line for
// the look at the token after the last answer.
// The model must keep its consistency rules unless the test broke them on purpose.
int node(Harness& h, bool verbose = true, bool consistent = true) {
  h.type({"NEXT"});
  h.session.term.job.verbose_mode = verbose;
  const int status = h.run([](Session& s) { node_command(s, EditMode::ENTRY); });
  if (consistent) {
    EXPECT_EQ(first_model_violation(h.session.model), "");
  }
  return status;
}

// Enters a node straight into the model at the next slot.
int32_t place(Model& m, const std::string& name) { return ModelBuilder(m).node(name); }

TEST(NodeEntry, WholeEntryOnOneLineWritesEveryPromptAndStoresTheNode) {
  Harness h({"A1 100 200 1 50.5 0 10 0 0 0 LIST"});
  EXPECT_EQ(node(h), RETURNED);
  EXPECT_EQ(h.records(), cat({NAME_PROMPT, {COORDINATES}, CLASS_PROMPT, DEMAND_PROMPT, THANKS, {NEXT}}))
      << dump(h.records());
  const Model& m = h.session.model;
  const NameResult found = find_node(h.session.model, name8("A1"));
  ASSERT_TRUE(found.found);
  EXPECT_EQ(found.node, 1);
  const Node& n = m.nodes[1];
  EXPECT_EQ(n.node_x, 100.0f);
  EXPECT_EQ(n.node_y, 200.0f);
  EXPECT_EQ(n.node_class, 1);
  EXPECT_EQ(n.node_elevation, 50.5f);
  EXPECT_FALSE(n.node_has_pressure);
  EXPECT_EQ(n.node_demand, (std::array<float, 4>{10, 0, 0, 0}));
  EXPECT_EQ(n.node_sort_key, make_sort_key(name8("A1")));
  EXPECT_EQ(m.node_count, 1);
  EXPECT_EQ(m.node_slots, 1);
  EXPECT_EQ(m.reservoir_count, 0);
  EXPECT_FALSE(h.session.term.cancelled());
  // The word after the last demand is left for the main loop, on the same line.
  EXPECT_EQ(h.session.term.read_token(KEYWORD).token_code, 16);
  EXPECT_EQ(h.console.unread_lines(), 1u);
}

TEST(NodeEntry, NoverboseWritesOnlyTheThanks) {
  Harness h({"A1 1 2 3 4 0 1 2 3 4"});
  node(h, false);
  EXPECT_EQ(h.records(), THANKS);
  EXPECT_EQ(h.session.model.nodes[1].node_demand, (std::array<float, 4>{1, 2, 3, 4}));
  EXPECT_EQ(h.session.model.nodes[1].node_class, 3);
}

TEST(NodeEntry, HelpAtTheOpeningAndAfterTheNameRepeatsThePrompts) {
  Harness h({"HELP HELP B HELP 0 0 1 0 0 0 0 0 0"});
  node(h, false);
  EXPECT_EQ(h.records(), cat({NAME_PROMPT, NAME_PROMPT, {COORDINATES}, THANKS}));
}

TEST(NodeEntry, XNamesTheNodeWithItsNumberOrTheNextNameNotInUse) {
  Harness h({"X 0 0 1 0 0 0 0 0 0"});
  Model& m = h.session.model;
  for (const char* name : {"A", "B", "5", "C"}) place(m, name);  // node 3 is named 5
  node(h, false);
  EXPECT_EQ(h.records(), cat({{" NODE HAS BEEN NAMED        6"}, THANKS}));
  EXPECT_EQ(m.nodes[5].node_name, name8("6"));
  EXPECT_EQ(find_node(m, name8("6")).node, 5);
  EXPECT_EQ(m.node_count, 5);
}

TEST(NodeEntry, RefusedNamesAreAskedAgainOnANewLine) {
  Harness h({"PIPE DROPPED", "A", "1234,5678", "ABCDEFGHIJ 0 0 1 0 0 0 0 0 0"});
  place(h.session.model, "A");
  node(h, false);
  const Lines resemble = {" NODE NAMES MAY NOT RESEMBLE KORVAN COMMANDS OR LABELS.",
                          NAME_PROMPT[0], NAME_PROMPT[1], NAME_PROMPT[2], NAME_PROMPT[3]};
  const Lines exists = {" ", " " + A2 + "NODE NAMED        A ALREADY EXISTS.",
                        " EITHER (1) ENTER ALTERNATIVE NODE NAME,",
                        "     OR (2) CANCEL      NODE COMMAND."};
  EXPECT_EQ(h.records(), cat({resemble, exists, resemble, THANKS})) << dump(h.records());
  // A name of more than eight characters keeps its first eight.
  EXPECT_EQ(find_node(h.session.model, "ABCDEFGH").node, 2);
}

TEST(NodeEntry, ClassOutsideOneToTenOrNotAnIntegerIsAskedAgain) {
  const Lines class_message = {" ", " " + A1 + "NODE CLASS MUST BE BETWEEN 1 AND 10.  TRY AGAIN.", " "};
  struct Case {
    const char* typed;
    Lines records;
  } cases[] = {
      {"0 5 5", cat({class_message, CLASS_PROMPT})},
      {"11", cat({class_message, CLASS_PROMPT})},
      {"2.5 5 5", cat({{" " + A2}, CLASS_PROMPT})},
      {"2 ELEV 5", cat({{" " + A2}, CLASS_PROMPT})},
      {"2 5 P", cat({{" " + A2}, CLASS_PROMPT})},
  };
  for (const Case& c : cases) {
    Harness h({std::string("A 1 1 ") + c.typed, "10 7 0 0 0 0 0"});
    node(h, false);
    EXPECT_EQ(h.records(), cat({c.records, THANKS})) << c.typed << "\n" << dump(h.records());
    EXPECT_EQ(h.session.model.nodes[1].node_class, 10) << c.typed;
    EXPECT_EQ(h.session.model.nodes[1].node_elevation, 7.0f) << c.typed;
  }
}

TEST(NodeEntry, ErrorStepsBack) {
  struct Case {
    const char* name;
    Lines typed;
    Lines records;
    const char* stored_name;
    float x, elevation, demand_a;
  } cases[] = {
      // After the four demands: the demands again.
      {"after demands", {"A 1 2 1 5 0 1 2 3 4 ERROR", "9 9 9 9"}, cat({THANKS, THANKS}), "A", 1, 5,
       9},
      // After two coordinates: the coordinates again (the rest of the line dropped).
      {"after coordinates", {"A 1 2 ERROR 1 5 0", "3 4 1 6 0 7 0 0 0"}, cat({{COORDINATES}, THANKS}),
       "A", 3, 6, 7},
      // After the first coordinate: the coordinates again.
      {"between coordinates", {"A 1 ERROR", "3 4 1 6 0 7 0 0 0"}, cat({{COORDINATES}, THANKS}), "A",
       3, 6, 7},
      // In place of the class: the coordinates again.
      {"at the class", {"A 1 2", "ERROR 1 5 0", "3 4 1 6 0 7 0 0 0"},
       cat({{COORDINATES}, THANKS}), "A", 3, 6, 7},
      // Before the demands: the class again, with its prompt.
      {"before demands", {"A 1 2 1 5 0 ERROR 1 6 0 7 0 0 0"}, cat({CLASS_PROMPT, THANKS}), "A", 1, 6,
       7},
      // After the name: the name is disregarded and asked again.
      {"after name", {"A ERROR B 1 2 1 5 0 7 0 0 0"},
       {" NODE NAME OR X JUST ENTERED HAS BEEN DISREGARDED.RE-ENTER A NODE NAME.", THANKS[0],
        THANKS[1]},
       "B", 1, 5, 7},
  };
  for (const Case& c : cases) {
    Harness h(c.typed);
    node(h, false);
    EXPECT_EQ(h.records(), c.records) << c.name << "\n" << dump(h.records());
    const Model& m = h.session.model;
    ASSERT_EQ(m.node_count, 1) << c.name;
    EXPECT_EQ(m.nodes[1].node_x, c.x) << c.name;
    EXPECT_EQ(m.nodes[1].node_elevation, c.elevation) << c.name;
    EXPECT_EQ(m.nodes[1].node_demand[0], c.demand_a) << c.name;
    EXPECT_EQ(m.nodes[1].node_name, name8(c.stored_name)) << c.name;
  }
}

TEST(NodeEntry, ErrorAfterTheDemandsInVerboseModeWritesTheDemandPromptAgain) {
  Harness h({"A 1 2 1 5 0 1 2 3 4 ERROR 9 9 9 9"});
  node(h, true);
  EXPECT_EQ(h.records(), cat({NAME_PROMPT, {COORDINATES}, CLASS_PROMPT, DEMAND_PROMPT, THANKS, {NEXT},
                              DEMAND_PROMPT, THANKS, {NEXT}}));
  EXPECT_EQ(h.session.model.nodes[1].node_demand, (std::array<float, 4>{9, 9, 9, 9}));
}

TEST(NodeEntry, BadCoordinatesAndDemandsAreAskedAgain) {
  Harness h({"A P", "1 Q", "1 2 1 5 0 1 2 Z", "HELP 1 2 3 4"});
  node(h, false);
  EXPECT_EQ(h.records(), cat({{COORDINATES, COORDINATES}, DEMAND_PROMPT, DEMAND_PROMPT, THANKS}))
      << dump(h.records());
  EXPECT_EQ(h.session.model.nodes[1].node_demand, (std::array<float, 4>{1, 2, 3, 4}));
}

TEST(NodeEntry, CancelAtAnyStepStoresNothing) {
  for (const char* typed : {"CANCEL", "A CANCEL", "A 1 CANCEL", "A 1 2 CANCEL", "A 1 2 1 CANCEL",
                            "A 1 2 1 5 0 1 2 CANCEL"}) {
    Harness h({typed});
    node(h, false);
    EXPECT_EQ(h.records(), Lines{CANCELLED}) << typed;
    EXPECT_TRUE(h.session.term.cancelled()) << typed;
    EXPECT_EQ(h.session.model.node_count, 0) << typed;
    EXPECT_FALSE(find_node(h.session.model, name8("A")).found) << typed;
  }
}

TEST(NodeEntry, FullNodeTable) {
  {
    // Every node present: the command ends after the name.
    Harness h({"C 1 2 1 5 0 0 0 0 0", "NEXT"});
    Model& m = h.session.model;
    m.limits.max_nodes = 2;
    place(m, "A");
    place(m, "B");
    node(h, false);
    EXPECT_EQ(h.records(),
              (Lines{" " + A2 + "MAXIMUM NUMBER NODES ALREADY IN SYSTEM.  NODE COMMAND CANCELLED.",
                     CANCELLED}));
    EXPECT_TRUE(h.session.term.cancelled());
    EXPECT_EQ(m.node_count, 2);
    EXPECT_EQ(h.console.unread_lines(), 2u);  // the rest of the line was dropped
  }
  {
    // The highest slot in use but a lower one free: the lowest free slot is taken.
    Harness h({"X 1 2 1 5 0 0 0 0 0"});
    Model& m = h.session.model;
    m.limits.max_nodes = 3;
    place(m, "A");
    place(m, "B");
    place(m, "C");
    ASSERT_EQ(remove_node(m, 2), EditResult::DONE);
    node(h, false);
    EXPECT_EQ(h.records(), cat({{" NODE HAS BEEN NAMED        2"}, THANKS}));
    EXPECT_EQ(find_node(m, name8("2")).node, 2);
    EXPECT_EQ(m.node_count, 3);
    EXPECT_EQ(m.node_slots, 3);
  }
}

TEST(NodeEntry, NoRoomInTheNameTableStoresNothing) {
  // Every slot of the name table names a node slot whose name has gone: no name finds
  // room, and the node must not be stored under number 0.
  Harness h({"A 1 2 1 5 0 0 0 0 0"});
  Model& m = h.session.model;
  m.limits.max_nodes = 3;
  m.node_slots = 0;
  m.node_hash_table.fill(400);
  node(h, false, false);
  EXPECT_EQ(h.records(),
            (Lines{THANKS[0], THANKS[1],
                   " " + A2 + "NO ROOM IS LEFT IN THE TABLE OF NODE NAMES FOR        A.",
                   " STORE THE SYSTEM AND READ IT AGAIN TO CLEAR THE TABLE.", CANCELLED}))
      << dump(h.records());
  EXPECT_TRUE(h.session.term.cancelled());
  EXPECT_EQ(m.node_count, 0);
  EXPECT_EQ(m.node_slots, 0);
  EXPECT_TRUE(is_blank(m.nodes[1].node_name));
}

TEST(NodeEntry, PressureMakesAFixedPressureEntryWithTheFirstFreeCurveSlot) {
  Harness h({"A 1 2 1 100 43.29 0 0 0 0"});
  Model& m = h.session.model;
  // A reservoir whose entry holds curve slot 2 (slot 1 was freed by a deletion).
  const int32_t r0 = place(m, "R");
  m.reservoir_count = 1;
  m.reservoirs[1].reservoir_node = r0;
  m.reservoirs[1].reservoir_curve_slot = 2;
  m.curves[RESERVOIR_CURVE][2].curve_point_count = 0;
  node(h, false);
  ASSERT_EQ(m.reservoir_count, 2);
  const Reservoir& r = m.reservoirs[2];
  EXPECT_EQ(r.reservoir_node, 2);
  EXPECT_NEAR(r.reservoir_hgl, 200.0f, 1e-3);
  EXPECT_EQ(r.source_pump_count, 1.0f);
  EXPECT_EQ(r.source_curve, (std::array<float, 4>{}));
  EXPECT_EQ(r.reservoir_curve_slot, 1);
  EXPECT_EQ(m.curves[RESERVOIR_CURVE][1].curve_point_count, 0);
  EXPECT_EQ(m.reservoirs[1].reservoir_curve_slot, 2);
  EXPECT_TRUE(m.nodes[2].node_has_pressure);
  EXPECT_EQ(m.nodes[2].node_supply_fraction, 0.0f);
  EXPECT_NEAR(pressure_from_grade(m, 100.0f, r.reservoir_hgl), 43.29f, 1e-3);
}

TEST(NodeEntry, PressureWithoutRoomIsDisregardedAndTheNodeStored) {
  const Lines disregarded_full = {" " + A2 + "THERE ARE ALREADY  2 RESERVOIRS AND/OR PRESSURE NODES.",
                                  " PRESSURE SETTING WILL BE DISREGARDED."};
  const Lines disregarded_slot = {" " + A2 + "NO FREE PUMP CURVE SLOT IS LEFT FOR A PRESSURE NODE.",
                                  " PRESSURE SETTING WILL BE DISREGARDED."};
  for (bool table_full : {true, false}) {
    Harness h({"C 1 2 1 100 43.29 0 0 0 0"});
    Model& m = h.session.model;
    m.limits.max_reservoirs = 2;
    const int32_t a = place(m, "A");
    place(m, "B");
    m.reservoir_count = table_full ? 2 : 1;
    for (int j = 1; j <= m.reservoir_count; ++j) {
      m.reservoirs[j].reservoir_node = static_cast<int32_t>(j);
      m.reservoirs[j].reservoir_curve_slot = static_cast<int32_t>(j);
      m.curves[RESERVOIR_CURVE][j].curve_point_count = 0;
    }
    // A row left but, in an inconsistent store, no curve slot marked free: the new
    // entry must not take a slot that holds a curve.
    if (!table_full) m.curves[RESERVOIR_CURVE][2].curve_point_count = 4;
    const Reservoir before = m.reservoirs[1];
    node(h, false, table_full);
    EXPECT_EQ(h.records(), cat({THANKS, table_full ? disregarded_full : disregarded_slot}))
        << dump(h.records());
    const int32_t c = find_node(m, name8("C")).node;
    ASSERT_EQ(c, 3);
    EXPECT_FALSE(m.nodes[c].node_has_pressure);
    EXPECT_EQ(m.nodes[c].node_elevation, 100.0f);
    EXPECT_EQ(m.reservoir_count, table_full ? 2 : 1);
    EXPECT_EQ(m.reservoirs[1].reservoir_node, a);
    EXPECT_EQ(m.reservoirs[1].reservoir_curve_slot, before.reservoir_curve_slot);
    EXPECT_EQ(m.curves[RESERVOIR_CURVE][2].curve_point_count, table_full ? 0 : 4);
  }
}

TEST(NodeEntry, TypedCoordinatesTakeTheMapAxesDigitizedOnesAreStoredAsConverted) {
  {
    Harness h({"A 10 20 1 0 0 0 0 0 0"});
    h.session.model.map_axes = {-1, 1};
    node(h, false);
    EXPECT_EQ(h.session.model.nodes[1].node_x, -10.0f);
    EXPECT_EQ(h.session.model.nodes[1].node_y, 20.0f);
  }
  {
    // A map scaled so that digitizer (2000,1500) is map (100, 50); with the horizontal
    // axis reversed the transform already gives -100.
    Harness h({"A 2000,1500 1 0 0 0 0 0 0"});
    MapState& map = h.session.map;
    map.map_scaled = true;
    map.digitizer_x0 = map.digitizer_y0 = 1000.0f;
    map.map_scale_factor = 0.1f;
    h.session.model.map_axes = {-1, 1};
    node(h, true);
    const Lines r = h.records();
    EXPECT_EQ(r, cat({NAME_PROMPT, {COORDINATES, ON_THE_MAP}, CLASS_PROMPT, DEMAND_PROMPT, THANKS,
                      {NEXT}}))
        << dump(r);
    EXPECT_FLOAT_EQ(h.session.model.nodes[1].node_x, -100.0f);
    EXPECT_FLOAT_EQ(h.session.model.nodes[1].node_y, 50.0f);
  }
  {
    // A digitizer point while the map is not scaled is not a coordinate.
    Harness h({"A 2000,1500", "5 6 1 0 0 0 0 0 0"});
    node(h, false);
    EXPECT_EQ(h.records(), cat({{COORDINATES}, THANKS}));
    EXPECT_EQ(h.session.model.nodes[1].node_x, 5.0f);
  }
}

TEST(NodeEntry, GradeBeyondTheRealsIsRefused) {
  Harness h({"A 1 2 1 0 3E38", "1 0 10 0 0 0 0"});
  node(h, false);
  EXPECT_EQ(h.records(), cat({{" " + A2}, CLASS_PROMPT, THANKS}));
  ASSERT_EQ(h.session.model.reservoir_count, 1);
  EXPECT_TRUE(std::isfinite(h.session.model.reservoirs[1].reservoir_hgl));
}


// Storing in revise mode, as REVISE NODE will call it: the fixed-pressure entry follows
// the work copy.
class NodeStore : public ::testing::Test {
 protected:
  // P1 and P2 are pressure nodes (entries 1 and 2); N has no pressure.
  void SetUp() override {
    Model& m = h.session.model;
    ModelBuilder build(m);
    for (const char* name : {"P1", "P2", "N"}) build.node(name, 100.0f);
    build.pressure_node(1, 43.29f);
    build.pressure_node(2, 10.0f);
  }
  // The work copy of node k as the revise dialogue loads it.
  NodeWorkCopy loaded(int32_t k) {
    const Model& m = h.session.model;
    NodeWorkCopy w;
    w.work_node = k;
    w.work_name = m.nodes[k].node_name;
    w.work_class = m.nodes[k].node_class;
    w.work_elevation = m.nodes[k].node_elevation;
    w.work_demand = m.nodes[k].node_demand;
    w.work_x = m.nodes[k].node_x;
    w.work_y = m.nodes[k].node_y;
    w.work_has_pressure = m.nodes[k].node_has_pressure;
    if (w.work_has_pressure) {
      const int32_t entry = reservoir_entry_at(m, k);
      w.work_pressure = w.old_pressure =
          pressure_from_grade(m, w.work_elevation, m.reservoirs[entry].reservoir_hgl);
    }
    return w;
  }
  bool store(NodeWorkCopy& w) {
    bool stored = false;
    h.run([&](Session& s) { stored = store_node(s, w, EditMode::REVISE); });
    EXPECT_EQ(first_model_violation(h.session.model), "");
    return stored;
  }
  Harness h;
};

TEST_F(NodeStore, NewElevationKeepsThePressure) {
  Model& m = h.session.model;
  NodeWorkCopy w = loaded(1);
  const float before = m.reservoirs[1].reservoir_hgl;
  EXPECT_TRUE(store(w));
  EXPECT_EQ(m.reservoirs[1].reservoir_hgl, before);  // nothing changed: entry untouched
  w.work_elevation = 150.0f;
  EXPECT_TRUE(store(w));
  EXPECT_EQ(m.nodes[1].node_elevation, 150.0f);
  EXPECT_NEAR(m.reservoirs[1].reservoir_hgl, 250.0f, 1e-3);
}

TEST_F(NodeStore, PressureZeroRemovesTheEntryAndAPressureAddsOne) {
  Model& m = h.session.model;
  NodeWorkCopy w = loaded(1);
  w.work_pressure = 0.0f;
  w.work_has_pressure = false;
  EXPECT_TRUE(store(w));
  EXPECT_FALSE(m.nodes[1].node_has_pressure);
  ASSERT_EQ(m.reservoir_count, 1);
  EXPECT_EQ(m.reservoirs[1].reservoir_node, 2);  // the later entry moved down
  NodeWorkCopy n = loaded(3);
  n.work_pressure = 43.29f;
  n.work_has_pressure = true;
  EXPECT_TRUE(store(n));
  EXPECT_TRUE(m.nodes[3].node_has_pressure);
  ASSERT_EQ(m.reservoir_count, 2);
  EXPECT_EQ(m.reservoirs[2].reservoir_node, 3);
  EXPECT_NEAR(m.reservoirs[2].reservoir_hgl, 200.0f, 1e-3);
}

}  // namespace
}  // namespace korvan
