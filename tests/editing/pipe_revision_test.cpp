// REVISE PIPE: labelled values, end nodes moved with their pipe counts, pseudonodes,
// and the values refused because the stored pipe could not be read back or analysed.
#include <gtest/gtest.h>

#include "editing/edit_fixture.h"
#include "model/laws.h"

namespace korvan {
namespace {

using testing::A1;
using testing::dump;
using testing::has_line;
using testing::has_lines;
using testing::Records;
using testing::SmallNetwork;

// Drives REVISE PIPE with typed lines against a small network and checks both the records written
// and the pipe left in the model. Each test feeds its lines through revise(), which returns the
// records, and then reads the pipe and node tables directly. The answers are labels with their
// values, closed by DONE or CANCEL, so a refusal or a correction can be placed at a chosen point
// of the revision. Where a test calls revise() more than once, the calls share one model and their
// order matters.
const std::string ATTRIBUTES = " INDICATE EITHER DONE, PSEU, LENGTH, DIAM, RC OR CANCEL.";
const std::string NEXT = " ENTER NEXT MAIN COMMAND.";
const Records END_REVISED = {
    " " + A1 + "FROM OR TO NODE OF PIPE HAS BEEN REVISED.",
    " REMEMBER TO REVISE LENGTH IF NECESSARY.  SET LENGTH TO ZERO TO",
    "  HAVE KORVAN CALCULATE LENGTH USING NODE AND PSEUDONODE COORDINATES.", " "};

struct PipeRevisionTest : SmallNetwork {
  Records revise(const std::vector<std::string>& lines) {
    return answer(lines, [](Session& s) { revise_command(s); });
  }
};

TEST_F(PipeRevisionTest, RoughnessAloneChangesWithItsResistance) {
  // Copied rather than referenced, because revise() changes this same entry and the old values are
  // needed for the comparison.
  const Pipe before = m.pipes[4];
  const Records r = revise({"PIPE 4 RC 120 DONE LIST"});
  EXPECT_EQ(r, (Records{" INDICATE AN ELEMENT TYPE TO BE REVISED OR CANCEL        REVISE COMMAND.",
                        " IDENTIFY A PIPE. TYPE HELP IF MORE INSTRUCTIONS NEEDED.", ATTRIBUTES,
                        " ENTER THE NEW VALUE OF ROUGNESS COEF   ", ATTRIBUTES, NEXT}))
      << dump(r);
  const Pipe& after = m.pipes[4];
  EXPECT_EQ(after.pipe_rc, 120.0f);
  EXPECT_EQ(after.pipe_length, before.pipe_length);
  EXPECT_EQ(after.pipe_diameter, before.pipe_diameter);
  EXPECT_EQ(after.pipe_from_node, before.pipe_from_node);
  // A larger coefficient means a smoother pipe, so the resistance must fall. The exact match that
  // follows ties the stored resistance to the law applied to the revised fields, so a stale value
  // would fail.
  EXPECT_LT(after.pipe_resistance, before.pipe_resistance);
  EXPECT_EQ(after.pipe_resistance, pipe_resistance(m, after));
  EXPECT_TRUE(after.pipe_has_prv);  // the PRV on pipe 4 stays
  EXPECT_FALSE(cancelled());
  EXPECT_SOUND(m);
}

TEST_F(PipeRevisionTest, NewEndMovesThePipeCountsAndLengthZeroIsMeasured) {
  const Records r = revise({"PIPE 3 TO A LENG 0 DONE LIST"});
  EXPECT_TRUE(has_lines(r, END_REVISED)) << dump(r);
  EXPECT_EQ(m.pipes[3].pipe_from_node, 3);
  EXPECT_EQ(m.pipes[3].pipe_to_node, 2);
  // Moving an end has to change both counts; adjusting one alone would leave the node table at
  // odds with the pipes.
  EXPECT_EQ(m.nodes[4].node_pipe_count, 2);  // C lost pipe 3
  EXPECT_EQ(m.nodes[2].node_pipe_count, 4);  // A gained it
  EXPECT_FLOAT_EQ(m.pipes[3].pipe_length, 100.0f);  // B (100,100) to A (100,0)
  EXPECT_SOUND(m);
}

TEST_F(PipeRevisionTest, BothEndsOnOneNodeAreRefusedUntilAnEndIsRevisedAgain) {
  h.session.term.job.verbose_mode = false;
  // Pipe 4 starts with its FROM end at C, so TO C puts both ends there and DONE is refused. FROM B
  // on the next line lets the same revision finish as B to C.
  const Records r = revise({"PIPE 4 TO C DONE", "FROM B DONE LIST"});
  EXPECT_TRUE(has_lines(r, {" " + A1 + "THE FROM AND TO NODES OF THE PIPE ARE BOTH        C.",
                            "  REVISE FROM OR TO, OR CANCEL REVISE PIPE COMMAND."}))
      << dump(r);
  EXPECT_EQ(m.pipes[4].pipe_from_node, 3);
  EXPECT_EQ(m.pipes[4].pipe_to_node, 4);
  EXPECT_SOUND(m);
  // Swapping the ends goes through a state with both ends at one node.
  revise({"PIPE 4 FROM C TO B DONE LIST"});
  // Starting from B to C, FROM C gives C to C and TO B then gives C to B, so the check for equal
  // ends has to wait for DONE.
  EXPECT_EQ(m.pipes[4].pipe_from_node, 4);
  EXPECT_EQ(m.pipes[4].pipe_to_node, 3);
  EXPECT_SOUND(m);
}

TEST_F(PipeRevisionTest, ValuesTheFileCouldNotHoldAreAskedAgain) {
  h.session.term.job.verbose_mode = false;
  const struct {
    const char* typed;
    std::string message;
  } cases[] = {
      {"PIPE 2 DIAM -1 X", " " + A1 + "THE DIAMETER MUST BE GREATER THAN ZERO.  ENTER ANOTHER VALUE."},
      {"PIPE 2 DIAM 0", " " + A1 + "THE DIAMETER MUST BE GREATER THAN ZERO.  ENTER ANOTHER VALUE."},
      {"PIPE 2 RC 0", " " + A1 +
                          "THE ROUGHNESS COEFFICIENT MUST BE GREATER THAN ZERO.  ENTER ANOTHER VALUE."},
      {"PIPE 2 LENG -5", " " + A1 + "THE LENGTH MAY NOT BE NEGATIVE.  ENTER ANOTHER VALUE."},
  };
  const Pipe before = m.pipes[2];
  // ERROR on the second line gives up the refused label, and DONE then closes the revision with
  // nothing changed. The X in the first case must vanish with the refused line, or a second record
  // would appear.
  for (const auto& c : cases) {
    const Records r = revise({c.typed, "ERROR DONE LIST"});
    EXPECT_EQ(r, Records{c.message}) << c.typed << dump(r);
  }
  EXPECT_EQ(m.pipes[2].pipe_diameter, before.pipe_diameter);
  EXPECT_EQ(m.pipes[2].pipe_rc, before.pipe_rc);
  EXPECT_EQ(m.pipes[2].pipe_length, before.pipe_length);
  // A bare number answers the refusal: 8 becomes the diameter without DIAM being typed again.
  revise({"PIPE 2 DIAM -1", "8 DONE LIST"});
  EXPECT_EQ(m.pipes[2].pipe_diameter, 8.0f);
  EXPECT_SOUND(m);
}

TEST_F(PipeRevisionTest, LengthNeverEndsAsZero) {
  h.session.term.job.verbose_mode = false;
  // With C at the coordinates of B, pipe 3 measures zero, so LENG 0 is refused before any DONE is
  // typed, and the 250 that answers it is stored.
  m.nodes[4].node_x = m.nodes[3].node_x;  // C on top of B
  m.nodes[4].node_y = m.nodes[3].node_y;
  Records r = revise({"PIPE 3 LENG 0", "250 DONE LIST"});
  EXPECT_EQ(r, (Records{" " + A1 +
                        "THE LENGTH MEASURED FROM NODE AND PSEUDONODE COORDINATES IS ZERO.  "
                        "ENTER ANOTHER VALUE."}))
      << dump(r);
  EXPECT_EQ(m.pipes[3].pipe_length, 250.0f);
  // A length to be measured, and an end moved onto the other end's spot.
  r = revise({"PIPE 2 LENG 0 FROM C DONE", "FROM A DONE LIST"});
  // LENG 0 passes at first, since A to B measures 100. FROM C then brings the distance to zero,
  // which is caught at DONE; FROM A restores the end and the length is measured as 100.
  EXPECT_TRUE(has_lines(r, {" " + A1 +
                                "THE LENGTH MEASURED FROM NODE AND PSEUDONODE COORDINATES IS ZERO.",
                            "  GIVE THE PIPE A LENGTH WITH LENG, OR CANCEL REVISE PIPE COMMAND."}))
      << dump(r);
  EXPECT_EQ(m.pipes[2].pipe_from_node, 2);
  EXPECT_FLOAT_EQ(m.pipes[2].pipe_length, 100.0f);
  EXPECT_SOUND(m);
}

TEST_F(PipeRevisionTest, PseudonodesReplacedOrRemoved) {
  h.session.term.job.verbose_mode = false;
  revise({"PIPE 3 PSEU 10 20 30 40 X DONE LIST"});
  // X closes the list: 10 20 30 40 pairs up as (10,20) and (30,40), stored from index 0.
  EXPECT_EQ(m.pipes[3].pipe_pseudo_count, 2);
  EXPECT_EQ(m.pipes[3].pseudo_x[1], 30.0f);
  EXPECT_EQ(m.pipes[3].pseudo_y[1], 40.0f);
  revise({"PIPE 3 PSEU X DONE LIST"});
  EXPECT_EQ(m.pipes[3].pipe_pseudo_count, 0);
  // A wrong point disregards the label; the pseudonodes stored stay.
  revise({"PIPE 3 PSEU 1 2 3 4 X DONE LIST"});
  const Records r = revise({"PIPE 3 PSEU 5 Y", "DONE LIST"});
  EXPECT_TRUE(has_line(r, " PSEU LABEL AND WHATEVER FOLLOWED HAS BEEN DISREGARDED.")) << dump(r);
  EXPECT_EQ(m.pipes[3].pipe_pseudo_count, 2);
  // The stored points are (1,2) and (3,4); a 5 here would mean the unfinished list had overwritten
  // them.
  EXPECT_EQ(m.pipes[3].pseudo_x[0], 1.0f);
  EXPECT_SOUND(m);
}

TEST_F(PipeRevisionTest, OtherAnswersAtTheAttributePrompt) {
  h.session.term.job.verbose_mode = false;
  Records r = revise({"PIPE 5 NODE ZZZ", "DIAM 9 CANCEL"});
  EXPECT_EQ(r, (Records{ATTRIBUTES, " " + A1 + "IMPROPER INPUT.  TRY AGAIN.", ATTRIBUTES,
                        " " + A1 + "REVISE PIPE COMMAND CANCELLED."}))
      << dump(r);
  EXPECT_TRUE(cancelled());
  // DIAM 9 was typed before CANCEL, so the old 12 shows that a revised value does not stay in the
  // model when the revision is cancelled.
  EXPECT_EQ(m.pipes[5].pipe_diameter, 12.0f);
  // ERROR after the pipe number asks for the pipe again.
  r = revise({"PIPE 5 ERROR 6 DIAM 9 DONE LIST"});
  EXPECT_EQ(r, (Records{" " + A1 + "RE-ENTER NUMBER OF PIPE TO BE REVISED."})) << dump(r);
  EXPECT_EQ(m.pipes[5].pipe_diameter, 12.0f);
  EXPECT_EQ(m.pipes[6].pipe_diameter, 9.0f);
  // ERROR after an end node names the end again.
  r = revise({"PIPE 6 FROM A ERROR R DONE LIST"});
  EXPECT_TRUE(has_line(r, " " + A1 + "RE-DESIGNATE NAME OF \"FROM\" NODE.")) << dump(r);
  // R is node 1. A, at index 2, was withdrawn by ERROR and must not remain as the end.
  EXPECT_EQ(m.pipes[6].pipe_from_node, 1);
  EXPECT_SOUND(m);
}

}  // namespace
}  // namespace korvan
