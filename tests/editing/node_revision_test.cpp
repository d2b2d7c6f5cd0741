// REVISE NODE: labels and their values, the fixed-pressure entry kept, changed or
// removed, renaming, and coordinates on a map whose horizontal axis is reversed.
#include <gtest/gtest.h>

#include "editing/edit_fixture.h"
#include "model/elements.h"
#include "model/laws.h"
#include "model/node_names.h"

namespace korvan {
namespace {

using testing::A1;
using testing::dump;
using testing::has_line;
using testing::has_lines;
using testing::Records;
using testing::SmallNetwork;

// Messages carry this prefix after one leading blank; the bad-input message further down carries
// it twice.
const std::string A2 = A1 + A1;
const std::string ATTRIBUTES =
    " ENTER NAME, COOR, CLASS, ELEVATION, DEMAND, PRESSURE, DONE OR CANCEL.";
const std::string NEXT = " ENTER NEXT MAIN COMMAND.";
const Records DEMAND_PROMPT = {
    " ENTER EITHER (1) FOUR NUMBERS TO CHANGE ALL FOUR DEMAND VALUES, OR",
    "  (2) A, B, C OR D FOLLOWED BY A NEW DEMAND VALUE."};
// Compared record by record, so the odd wording and double blanks below must stay exactly as they
// are.
const Records DEMAND_ERROR = {
    " " + A2 + "PRECEDING INPUTS STARTING WITH DEMAND WILL BE DISREGARDED SINCE",
    "  NEITHER (1) FOUR DEMAND VALUES, NOR (2) A LETTER (A,B,C, OR D)",
    "  FOLLOWED BY THE CORRESPONDING DEMAND VALUE  FOLLOWED THE WORD DEMAND."};
const Records CLASS_MESSAGE = {
    " " + A2 + "NODE CLASS OF NODE LESS THAN ZERO OR GREATER.THAN 10.",
    " CLASS LABEL HAS BEEN DISREGARDED."};

struct NodeRevisionTest : SmallNetwork {
  // Runs the dialogue on the given lines and returns the records it wrote. The command word REVISE
  // is not typed, so the lines begin with the element type. The model lives as long as the test,
  // so a later call starts from what earlier calls stored.
  Records revise(const std::vector<std::string>& lines) {
    return answer(lines, [](Session& s) { revise_command(s); });
  }
  // A node holds only a flag for its pressure. The value is worked out from the grade in its
  // reservoir entry and the node's elevation, so the node must have an entry; row 0 means none was
  // found.
  float pressure_of(int32_t node) const {
    const int32_t entry = find_elements_on_pipe(m, FIND_RESERVOIR, node).reservoir;
    EXPECT_NE(entry, 0);
    return pressure_from_grade(m, m.nodes[node].node_elevation, m.reservoirs[entry].reservoir_hgl);
  }
};

// Each answer stands on its own line so that every prompt is written. The attribute prompt comes
// twice, once before DEMAND and once after its value. The word after DONE is there because the
// command looks at the next token, where ERROR would reopen the dialogue.
TEST_F(NodeRevisionTest, OneDemandChangesInAVerboseDialogue) {
  // A copy, not a reference, since the command changes this node in place.
  const Node before = m.nodes[2];
  const Records r = revise({"NODE", "A", "DEMAND C 12.5", "DONE LIST"});
  EXPECT_EQ(r, (Records{" INDICATE AN ELEMENT TYPE TO BE REVISED OR CANCEL        REVISE COMMAND.",
                        " EITHER", "     (1) INPUT A NODE NAME (UP TO 8 CHARACTERS IN LENGTH)",
                        "  OR (2) CANCEL REVI NODE INSTRUCTION", ATTRIBUTES, DEMAND_PROMPT[0],
                        DEMAND_PROMPT[1], ATTRIBUTES, NEXT}))
      << dump(r);
  EXPECT_FALSE(cancelled());
  const Node& after = m.nodes[2];
  EXPECT_EQ(after.node_demand, (std::array<float, 4>{0.0f, 0.0f, 12.5f, 0.0f}));
  EXPECT_EQ(after.node_elevation, before.node_elevation);
  EXPECT_EQ(after.node_x, before.node_x);
  EXPECT_EQ(after.node_class, before.node_class);
  EXPECT_SOUND(m);
}

TEST_F(NodeRevisionTest, DemandAnswers) {
  h.session.term.job.verbose_mode = false;
  // The second DEMAND works on the result of the first: 1 2 3 4, then B replaces the second value,
  // giving 1 7 3 4.
  revise({"NODE A DEMAND 1 2 3 4 DEMAND B 7 DONE LIST"});
  EXPECT_EQ(m.nodes[2].node_demand, (std::array<float, 4>{1.0f, 7.0f, 3.0f, 4.0f}));

  // A letter other than A-D: the message, the line dropped, nothing changed.
  Records r = revise({"NODE A DEMAND Q 5 DONE", "DEMAND 9 9 X", "DONE LIST"});
  EXPECT_TRUE(has_lines(r, DEMAND_ERROR)) << dump(r);
  // Two refusals of three records each and nothing more. The two nines before X are not kept
  // either: four values count only when all four are read.
  EXPECT_EQ(r.size(), 2 * DEMAND_ERROR.size()) << dump(r);
  EXPECT_EQ(m.nodes[2].node_demand, (std::array<float, 4>{1.0f, 7.0f, 3.0f, 4.0f}));

  // ERROR after the values goes back to the label: the values are dropped.
  r = revise({"NODE A DEMAND 5 6 ERROR D 8 DONE LIST"});
  // D 8 is accepted without a second DEMAND word and changes only the fourth value; 5 and 6 leave
  // no trace.
  EXPECT_EQ(m.nodes[2].node_demand, (std::array<float, 4>{1.0f, 7.0f, 3.0f, 8.0f}));
  EXPECT_SOUND(m);
}

TEST_F(NodeRevisionTest, ElevationOfAPressureNodeKeepsItsPressure) {
  const float pressure = pressure_of(5);
  const float hgl = m.reservoirs[2].reservoir_hgl;
  revise({"NODE P ELEV 120 DONE LIST"});
  EXPECT_EQ(m.nodes[5].node_elevation, 120.0f);
  EXPECT_NEAR(pressure_of(5), pressure, 1e-3f);
  // With the pressure held, the grade rises by as much as the elevation, here from 100 to 120.
  EXPECT_NEAR(m.reservoirs[2].reservoir_hgl, hgl + 20.0f, 1e-3f);
  EXPECT_TRUE(m.nodes[5].node_has_pressure);

  // A new pressure at the same elevation.
  revise({"NODE P PRES 50 DONE LIST"});
  EXPECT_NEAR(pressure_of(5), 50.0f, 1e-3f);
  // The existing entry takes the new grade; no second one is added for the same node.
  EXPECT_EQ(m.reservoir_count, 3);
  EXPECT_SOUND(m);
}

TEST_F(NodeRevisionTest, PressureZeroRemovesTheEntryAndLaterEntriesMoveDown) {
  revise({"NODE P PRESSURE 0 DONE LIST"});
  EXPECT_FALSE(m.nodes[5].node_has_pressure);
  ASSERT_EQ(m.reservoir_count, 2);
  EXPECT_EQ(m.reservoirs[1].reservoir_node, 1);
  // Entries stood as nodes 1, 5 and 6. With the middle one gone, node 6 moves from row 3 to row 2
  // with its grade of 240, and row 3 is cleared.
  EXPECT_EQ(m.reservoirs[2].reservoir_node, 6);
  EXPECT_EQ(m.reservoirs[2].reservoir_hgl, 240.0f);
  EXPECT_EQ(m.reservoirs[3].reservoir_node, 0);
  EXPECT_SOUND(m);

  // Set again on a node without one: a new entry at the end.
  revise({"NODE B PRES 20 DONE LIST"});
  ASSERT_EQ(m.reservoir_count, 3);
  EXPECT_EQ(m.reservoirs[3].reservoir_node, 3);
  EXPECT_NEAR(pressure_of(3), 20.0f, 1e-3f);
  // Removed and set again in one command: the node keeps a pressure.
  revise({"NODE B PRES 0 PRES 30 DONE LIST"});
  EXPECT_NEAR(pressure_of(3), 30.0f, 1e-3f);
  EXPECT_EQ(m.reservoir_count, 3);
  EXPECT_SOUND(m);
}

TEST_F(NodeRevisionTest, PressureThatFindsNoRoomIsDisregardedAndTheRestStored) {
  m.limits.max_reservoirs = 3;  // R, P and T fill the table
  h.session.term.job.verbose_mode = false;
  // ELEV follows PRES on purpose: lack of room costs only the pressure, and the elevation is still
  // stored.
  const Records r = revise({"NODE A PRES 30 ELEV 99 DONE LIST"});
  EXPECT_EQ(r, (Records{" " + A2 + "THERE ARE ALREADY  3 RESERVOIRS AND/OR PRESSURE NODES.",
                        " PRESSURE SETTING WILL BE DISREGARDED."}))
      << dump(r);
  EXPECT_FALSE(m.nodes[2].node_has_pressure);
  EXPECT_EQ(m.nodes[2].node_elevation, 99.0f);
  EXPECT_EQ(m.reservoir_count, 3);
  EXPECT_SOUND(m);
}

TEST_F(NodeRevisionTest, PressureAtARealReservoirIsRefused) {
  const Records r = revise({"NODE R PRES 40 ELEV 3", "DONE LIST"});
  EXPECT_TRUE(has_lines(
      r, {" " + A2 + "A RESERVOIR EXISTS AT THIS NODE.  THE PRESSURE CANNOT BE SET UNTIL",
          "  THE RESERVOIR IS DELETED.  THE PRESSURE LABEL AND ANY INPUTS",
          " WHICH FOLLOWED HAVE BEEN DISREGARDED.", ATTRIBUTES}))
      << dump(r);
  // The flag marks fixed-pressure nodes only, so it stays false at a reservoir although the node
  // has an entry in the same table.
  EXPECT_FALSE(m.nodes[1].node_has_pressure);
  EXPECT_EQ(m.nodes[1].node_elevation, 200.0f);  // ELEV 3 went with the line
  EXPECT_EQ(m.reservoirs[1].reservoir_hgl, 250.0f);
  EXPECT_SOUND(m);
}

TEST_F(NodeRevisionTest, ClassMustSelectARowOfTheMultipliers) {
  h.session.term.job.verbose_mode = false;
  // The values just outside 1 to 10, and a negative one. All are whole numbers, so they get the
  // range message and not the one for improper input.
  for (const char* bad : {"0", "11", "-1"}) {
    const Records r = revise({std::string("NODE A CLASS ") + bad + " DONE LIST"});
    // The attribute prompt appears here even with verbose mode off, as part of the answer to a
    // refused class.
    EXPECT_EQ(r, (Records{CLASS_MESSAGE[0], CLASS_MESSAGE[1], ATTRIBUTES})) << bad << dump(r);
    EXPECT_EQ(m.nodes[2].node_class, 1);
  }
  revise({"NODE A CLASS 10 DONE LIST"});
  EXPECT_EQ(m.nodes[2].node_class, 10);
  EXPECT_SOUND(m);
}

TEST_F(NodeRevisionTest, ImproperValueNamesTheLabelAndErrorReturnsToTheAttributes) {
  Records r = revise({"NODE A ELEV X", "ERROR", "DONE LIST"});
  EXPECT_TRUE(has_lines(r, {" " + A2 + "IMPROPER INPUT.  ON NEXT LINE ENTER THE VALUE  OF   ELEV  ",
                            "  OR INDICATE ERROR TO DISREGARD   ELEV   LABEL.", ATTRIBUTES, NEXT}))
      << dump(r);
  EXPECT_EQ(m.nodes[2].node_elevation, 100.0f);
  // The value on the next line instead.
  h.session.term.job.verbose_mode = false;
  // 2.5 is refused for not being a whole number. The 3 on the next line is taken as the class
  // without repeating the label.
  r = revise({"NODE A CLASS 2.5", "3 DONE LIST"});
  EXPECT_EQ(r, (Records{" " + A2 + "IMPROPER INPUT.  ON NEXT LINE ENTER THE VALUE  OF  CLASS  ",
                        "  OR INDICATE ERROR TO DISREGARD  CLASS   LABEL."}))
      << dump(r);
  EXPECT_EQ(m.nodes[2].node_class, 3);
  // ERROR after a value reads the value again.
  revise({"NODE A ELEV 5 ERROR 6 DONE LIST"});
  EXPECT_EQ(m.nodes[2].node_elevation, 6.0f);
}

TEST_F(NodeRevisionTest, RenamingThroughTheNameTable) {
  h.session.term.job.verbose_mode = false;
  // The node's own present name also counts as already existing.
  Records r = revise({"NODE A NAME A", "ZED DONE LIST"});
  EXPECT_TRUE(has_lines(r, {" ", " " + A2 + "NODE NAMED        A ALREADY EXISTS.",
                            " EITHER (1) ENTER ALTERNATIVE NODE NAME,",
                            " (2) ENTER ERROR TO DISREGARD NAME LABEL, OR",
                            "        (3) CANCEL REVISE NODE COMMAND."}))
      << dump(r);
  // The line with the refused name is dropped; the name is asked for again.
  EXPECT_EQ(name_of(2), "     ZED");
  // The old name must stop leading to the node, while the new one finds the same number 2.
  EXPECT_FALSE(find_node(m, "       A").found);
  EXPECT_EQ(find_node(m, "     ZED").node, 2);
  EXPECT_SOUND(m);
}

TEST_F(NodeRevisionTest, CoordinatesOnAReversedAxisAreNegatedOnlyWhenTyped) {
  m.map_axes = {-1, 1};
  m.nodes[2].node_x = -100.0f;  // as a file with AXES -1 1 would load it
  // The stored -100 already follows the reversed axis. Applying the axis again on storing would
  // turn it into 100.
  revise({"NODE A ELEV 101 DONE LIST"});
  EXPECT_EQ(m.nodes[2].node_x, -100.0f);
  EXPECT_EQ(m.nodes[2].node_y, 0.0f);
  revise({"NODE A COOR 30 40 DONE LIST"});
  // Typed 30 times the axis sign -1 gives -30; the vertical sign is 1, so 40 stays.
  EXPECT_EQ(m.nodes[2].node_x, -30.0f);
  EXPECT_EQ(m.nodes[2].node_y, 40.0f);
  revise({"NODE A DEMAND 1 1 1 1 DONE LIST"});
  EXPECT_EQ(m.nodes[2].node_x, -30.0f);
}

TEST_F(NodeRevisionTest, OtherAnswersAtTheAttributePromptAndCancel) {
  h.session.term.job.verbose_mode = false;
  Records r = revise({"NODE A PIPE ELEV 1", "CANCEL"});
  EXPECT_EQ(r, (Records{" " + A2 + A2 + "BAD INPUT.  TRY AGAIN --", ATTRIBUTES,
                        " REVISE NODE COMMAND HAS BEEN CANCELLED."}))
      << dump(r);
  EXPECT_TRUE(cancelled());
  // ELEV 1 was dropped with the rest of the line after the bad word.
  EXPECT_EQ(m.nodes[2].node_elevation, 100.0f);
  // A node that does not exist is asked for again.
  r = revise({"NODE NOPE", "CANCEL"});
  EXPECT_EQ(r, (Records{" " + A2 + "NODE NAMED      NOPE DOES NOT EXIST.",
                        " EITHER (1) ENTER ALTERNATIVE NODE NAME,",
                        "     OR (2) CANCEL REVI NODE COMMAND.",
                        " REVISE NODE COMMAND HAS BEEN CANCELLED."}))
      << dump(r);
  // ERROR at completion returns to the attributes.
  revise({"NODE A ELEV 7 DONE ERROR ELEV 8 DONE LIST"});
  EXPECT_EQ(m.nodes[2].node_elevation, 8.0f);
  EXPECT_SOUND(m);
}

}  // namespace
}  // namespace korvan
