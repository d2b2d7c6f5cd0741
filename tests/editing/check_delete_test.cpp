// CHECK and DELETE through typed answers: the refusals that keep the tables consistent,
// the isolation warning, the confirmation, and the tables closed up after a deletion.
#include <gtest/gtest.h>

#include "editing/check_delete.h"
#include "editing/edit_fixture.h"
#include "files/network_files.h"
#include "model/elements.h"
#include "model/node_names.h"

namespace korvan {
namespace {

using testing::A1;
using testing::dump;
using testing::Records;
using testing::SmallNetwork;

const Records TYPE_PROMPT = {" INDICATE TYPE OF ELEMENT TO BE DELETED-- ",
                             "  NODE, PIPE, RESERVOIR, PRV, BOOSTER OR CHECK"};
const std::string PIPE_PROMPT = " IDENTIFY A PIPE. TYPE HELP IF MORE INSTRUCTIONS NEEDED.";
const std::string CONFIRM = " INDICATE YES TO CONFIRM, NO TO CANCEL THE DELETION.";
const std::string NEXT = " ENTER NEXT MAIN COMMAND.";
const std::string DELETE_CANCELLED = " " + A1 + "DELETE COMMAND HAS BEEN CANCELLED.";
const std::string CHECK_CANCELLED = " " + A1 + "CHECK VALVE COMMAND CANCELLED.";

// Joins the parts in order, so each test compares the whole output at once: a missing, extra or
// misplaced record fails it.
Records join(std::initializer_list<Records> parts) {
  Records all;
  for (const Records& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The name must come already padded to eight characters, right-justified, as in "       T"; it
// goes into the text unchanged.
Records isolation(const std::string& name8) {
  return {" " + A1 + "WARNING.  THIS DELETION WILL ISOLATE NODE " + name8 + " FROM SYSTEM.",
          " REMEMBER TO DELETE THIS NODE OR REATTACH IT  TO SYSTEM  ",
          "  BEFORE ISSUING A RUN COMMAND."};
}

// Each test starts from a newly built small network. Within a test the deletions add up, while
// answer() clears the cancel marker before every command, so cancelled() speaks for the latest
// one.
struct DeleteTest : SmallNetwork {
  // The handler is called directly, so the lines begin with the first answer and leave out the
  // word DELETE.
  Records del(const std::vector<std::string>& lines) {
    return answer(lines, [](Session& s) { delete_command(s); });
  }
  Records check(const std::vector<std::string>& lines) {
    return answer(lines, [](Session& s) { check_command(s); });
  }
};

TEST_F(DeleteTest, PipeWhoseEndHasNoOtherPipeWarnsThenNodeWithTwoPipesIsRefused) {
  // Pipe 6 joins T to B and is T's single pipe, hence the warning about T and none about B. LIST
  // stands for the next main command, which is asked for after YES; answer() then drops it.
  Records r = del({"PIPE 6", "YES LIST"});
  EXPECT_EQ(r, join({TYPE_PROMPT, {PIPE_PROMPT}, isolation("       T"),
                     {" " + A1 + "PIPE    6, CONNECTING NODES        T AND        B, TO BE DELETED.",
                      CONFIRM, " ", NEXT}}))
      << dump(r);
  EXPECT_FALSE(cancelled());
  // A from-node of 0 marks a pipe number as free.
  EXPECT_EQ(m.pipes[6].pipe_from_node, 0);
  EXPECT_EQ(m.pipes[6].pipe_length, 0.0f);
  EXPECT_EQ(m.pipe_count, 5);
  EXPECT_EQ(m.pipe_slots, 5);
  EXPECT_EQ(m.nodes[6].node_pipe_count, 0);
  // B had pipes 2, 3 and 6, so its count falls from 3 to 2. The refusal below depends on those two
  // that remain.
  EXPECT_EQ(m.nodes[3].node_pipe_count, 2);
  EXPECT_SOUND(m);

  r = del({"NODE B"});
  EXPECT_EQ(r, join({TYPE_PROMPT,
                     {" INDICATE NODE TO BE DELETED.", " ",
                      " DELETE INSTRUCTION HAS BEEN CANCELLED.  THE  2 PIPE(S) ATTACHED",
                      "  TO NODE       B MUST BE DELETED BEFORE DELETION OF THE NODE."}}))
      << dump(r);
  EXPECT_TRUE(cancelled());
  EXPECT_EQ(name_of(3), "       B");
}

TEST_F(DeleteTest, PipeCarryingElementsNamesEachAndCancels) {
  // Naming the pipe by its end nodes adds the "HAS BEEN IDENTIFIED" record, which the deletion by
  // number further down does not give. Pipe 2 carries both a PRV and a check valve, and both are
  // reported before the command cancels.
  Records r = del({"PIPE FROM A TO B"});
  EXPECT_EQ(r, join({TYPE_PROMPT,
                     {PIPE_PROMPT, " " + A1 + "PIPE    2 HAS BEEN IDENTIFIED.", " ",
                      " PIPE CANNOT BE DELETED UNTIL ITS PRES RED VAL IS DELETED.", " ",
                      " PIPE CANNOT BE DELETED UNTIL ITS CHECK VALVE  IS DELETED.",
                      DELETE_CANCELLED}}))
      << dump(r);
  EXPECT_TRUE(cancelled());
  r = del({"PIPE 1"});
  EXPECT_EQ(r, join({TYPE_PROMPT,
                     {PIPE_PROMPT, " ",
                      " PIPE CANNOT BE DELETED UNTIL ITS BOOSTER PUMP IS DELETED.",
                      DELETE_CANCELLED}}));
  EXPECT_EQ(m.pipe_count, 6);
  EXPECT_SOUND(m);
}

TEST_F(DeleteTest, LastPipeNumberLowersPipeSlotsPastFreeNumbersAMiddleOneDoesNot) {
  // Takes number 9 for a pipe from A to C, leaving 7 and 8 unused: 7 pipes in 9 slots.
  testing::ModelBuilder(m).pipe(2, 4, 500.0f, 8.0f, 100.0f, 9);
  EXPECT_EQ(m.pipe_slots, 9);
  del({"PIPE 5", "YES LIST"});  // a middle number: P loses its only pipe
  EXPECT_EQ(m.pipe_slots, 9);
  // Number 6 is now free as well, but pipe 9 still holds the top slot.
  del({"PIPE 6", "YES LIST"});
  EXPECT_EQ(m.pipe_slots, 9);
  del({"PIPE 9", "YES LIST"});
  EXPECT_EQ(m.pipe_slots, 4);  // past the free numbers 8 to 5
  // Six pipes plus the added one, less the three deleted.
  EXPECT_EQ(m.pipe_count, 4);
  EXPECT_SOUND(m);
}

TEST_F(DeleteTest, PrvRowsBelowTheDeletedOneKeepTheirSources) {
  // The 2 is the pipe number, not the PRV's row: the PRV on pipe 2 is in row 1.
  Records r = del({"PRV 2", "YES LIST"});
  EXPECT_EQ(r, join({TYPE_PROMPT,
                     {PIPE_PROMPT, " " + A1 + "PRES RED VAL ON PIPE   2 TO BE DELETED.", CONFIRM,
                      " ", NEXT}}))
      << dump(r);
  ASSERT_EQ(m.prv_count, 2);
  // Rows 2 and 3 move up to 1 and 2. Pipe and source must move together: pipe 3 stays with T (node
  // 6) and pipe 4 with P (node 5).
  EXPECT_EQ(m.prvs[1].prv_pipe, 3);
  EXPECT_EQ(m.prvs[1].prv_reservoir_node, 6);
  EXPECT_EQ(m.prvs[2].prv_pipe, 4);
  EXPECT_EQ(m.prvs[2].prv_reservoir_node, 5);
  EXPECT_EQ(m.prvs[3].prv_pipe, 0);  // the freed row is cleared
  EXPECT_FALSE(m.pipes[2].pipe_has_prv);
  EXPECT_TRUE(m.pipes[3].pipe_has_prv);
  EXPECT_SOUND(m);
}

TEST_F(DeleteTest, BoosterAndCheckValveRowsCloseUpAndFreeTheCurveSlot) {
  del({"BOOSTER 1", "YES LIST"});
  EXPECT_EQ(m.booster_count, 0);
  EXPECT_EQ(m.boosters[1].booster_pipe, 0);
  // A point count of -1 marks the curve slot as free.
  EXPECT_EQ(m.curves[BOOSTER_CURVE][1].curve_point_count, -1);
  const Records r = del({"CHECK 2", "YES LIST"});
  // Record 3 is the first after the two lines of the type prompt and the pipe prompt.
  EXPECT_EQ(r[3], " " + A1 + "CHECK VALVE  ON PIPE   2 TO BE DELETED.");
  EXPECT_EQ(m.check_count, 0);
  EXPECT_EQ(m.check_pipe[1], 0);
  EXPECT_SOUND(m);
}

TEST_F(DeleteTest, ElementOfTheKindMissingOnThePipe) {
  // Pipe 3 does carry a PRV, so the refusal depends on the kind asked for. It comes before any
  // confirmation, and the YES is left over on the line.
  const Records r = del({"BOOSTER 3 YES"});
  EXPECT_EQ(r, join({TYPE_PROMPT,
                     {PIPE_PROMPT, " ",
                      " NO ELEMENT OF THIS TYPE ON PIPE    3, CONNECTING NODES        B AND        C",
                      DELETE_CANCELLED}}))
      << dump(r);
  EXPECT_TRUE(cancelled());
}

TEST_F(DeleteTest, ReservoirsAndPressureNodes) {
  // A node with a real reservoir must lose its reservoir first.
  Records r = del({"NODE R YES"});
  // R also has pipe 1 attached, yet the reservoir is the one obstacle reported.
  EXPECT_EQ(r, join({TYPE_PROMPT,
                     {" INDICATE NODE TO BE DELETED.",
                      " THIS NODE CANNOT BE DELETED UNLESS ITS RESERVOIR IS FIRST DELETED.",
                      DELETE_CANCELLED}}))
      << dump(r);
  // A pressure node is no reservoir.
  r = del({"RESERVOIR P"});
  // P does have a row in the reservoir table, shared with the real reservoirs, so finding a row is
  // not enough to accept the deletion.
  EXPECT_EQ(r, join({TYPE_PROMPT,
                     {" INDICATE NODE WHERE RESERVOIR TO BE DELETED IS LOCATED.", " ",
                      " " + A1 + "NO RESERVOIR ON NODE       P", DELETE_CANCELLED}}))
      << dump(r);
  // The reservoir of R: later rows move up, the supply fraction goes.
  m.nodes[1].node_supply_fraction = 0.5f;
  // The fraction was set to 0.5 just before so that the check for 0 below can fail if the deletion
  // leaves it alone.
  r = del({"RESERVOIR R", "YES LIST"});
  EXPECT_EQ(r[3], " " + A1 + "RESERVOIR AT NODE        R TO BE DELETED.");
  ASSERT_EQ(m.reservoir_count, 2);
  // The rows were R (1), P (5) and T (6); without R they are 5, 6 and a cleared third.
  EXPECT_EQ(m.reservoirs[1].reservoir_node, 5);
  EXPECT_EQ(m.reservoirs[2].reservoir_node, 6);
  EXPECT_EQ(m.reservoirs[3].reservoir_node, 0);
  EXPECT_EQ(m.nodes[1].node_supply_fraction, 0.0f);
  EXPECT_SOUND(m);

  // A pressure node without pipes goes with its entry.
  del({"PIPE 5", "YES LIST"});
  // Taken after the pipe has gone, so that the change seen below comes from deleting the node.
  const uint32_t names = m.name_revision;
  r = del({"NODE P", "YES LIST"});
  EXPECT_EQ(r[3], " " + A1 + "NODE        P TO BE DELETED.");
  EXPECT_EQ(m.reservoir_count, 1);
  EXPECT_EQ(m.reservoirs[1].reservoir_node, 6);
  EXPECT_EQ(m.node_count, 5);
  // The slot is blanked and later nodes are not renumbered: T is still node 6, so the indexes that
  // pipes, reservoirs and PRVs hold stay valid.
  EXPECT_TRUE(is_blank(name_of(5)));
  EXPECT_FALSE(find_node(m, "       P").found);
  EXPECT_NE(m.name_revision, names);  // the alphabetical order is stale
  EXPECT_SOUND(m);
}

TEST_F(DeleteTest, LastNodeSlotLowersNodeSlotsPastBlankSlots) {
  del({"PIPE 5", "YES LIST"});
  del({"NODE P", "YES LIST"});
  EXPECT_EQ(m.node_slots, 6);
  del({"PIPE 6", "YES LIST"});
  // T must lose its reservoir before the node can go, and its pipe as well; either one would have
  // the node's deletion refused.
  del({"RESERVOIR T", "YES LIST"});
  del({"NODE T", "YES LIST"});
  EXPECT_EQ(m.node_slots, 4);  // past the blank slot 5
  EXPECT_EQ(m.node_count, 4);
  EXPECT_SOUND(m);
}

TEST_F(DeleteTest, ConfirmationTakesOnlyYesOrNoAndErrorTakesYesBack) {
  // MAYBE brings the confirmation again. YES leads to the main prompt, where ERROR returns to the
  // confirmation, and NO then cancels. The valve is still there at the end, so YES takes effect
  // only once the next token has been accepted.
  Records r = del({"CHECK 2", "MAYBE", "YES ERROR", "NO"});
  EXPECT_EQ(r, join({TYPE_PROMPT,
                     {PIPE_PROMPT, " " + A1 + "CHECK VALVE  ON PIPE   2 TO BE DELETED.", CONFIRM,
                      CONFIRM, " ", NEXT, CONFIRM, DELETE_CANCELLED}}))
      << dump(r);
  EXPECT_EQ(m.check_count, 1);
  EXPECT_TRUE(cancelled());
}

TEST_F(DeleteTest, ElementTypeAnswers) {
  // The type prompt appears four times: at the start and once for each of FOO, HELP and ERROR.
  // CANCEL ends the questions.
  Records r = del({"FOO", "HELP ERROR CANCEL"});
  EXPECT_EQ(r, join({TYPE_PROMPT, TYPE_PROMPT, {"  OR INDICATE CANCEL."}, TYPE_PROMPT,
                     {" RE-ENTER ELEMENT TYPE TO BE DELETED OR CANCEL DELETE COMMAND."},
                     TYPE_PROMPT, {DELETE_CANCELLED}}))
      << dump(r);
  EXPECT_TRUE(cancelled());
  // In NOVERBOSE mode HELP still shows the prompt.
  h.session.term.job.verbose_mode = false;
  r = del({"HELP CANCEL"});
  // The single prompt here comes from HELP, as the opening one is not written in this mode.
  EXPECT_EQ(r, join({TYPE_PROMPT, {DELETE_CANCELLED}})) << dump(r);
  // A cancelled identification cancels DELETE.
  r = del({"NODE CANCEL"});
  EXPECT_EQ(r, Records{DELETE_CANCELLED});
  r = del({"PIPE HELP", "CANCEL"});
  EXPECT_EQ(r.back(), DELETE_CANCELLED);
  EXPECT_SOUND(m);
}

TEST_F(DeleteTest, CheckValveOnAPipe) {
  // CHECK asks for the pipe straight away and needs no confirmation; LIST again serves as the next
  // main command.
  Records r = check({"FROM B TO C", "LIST"});
  EXPECT_EQ(r, (Records{PIPE_PROMPT, " " + A1 + "PIPE    3 HAS BEEN IDENTIFIED.", " ", NEXT}))
      << dump(r);
  ASSERT_EQ(m.check_count, 2);
  EXPECT_EQ(m.check_pipe[2], 3);
  // A second valve on the same pipe: both messages, the marker stays clear so the main
  // loop writes no prompt of its own.
  r = check({"3"});
  EXPECT_EQ(r, (Records{PIPE_PROMPT, " " + A1 + "CHECK VALVE ALREADY ON PIPE    3.",
                        CHECK_CANCELLED}))
      << dump(r);
  EXPECT_FALSE(cancelled());
  EXPECT_EQ(m.check_count, 2);
  // ERROR after the pipe asks for the pipe again; CANCEL there cancels.
  r = check({"4 ERROR", "CANCEL"});
  // ERROR arrives at the main prompt, before the valve on pipe 4 is stored, so the count stays at
  // 2.
  EXPECT_EQ(r, (Records{PIPE_PROMPT, " ", NEXT, PIPE_PROMPT, CHECK_CANCELLED}))
      << dump(r);
  EXPECT_TRUE(cancelled());
  EXPECT_EQ(m.check_count, 2);
  EXPECT_SOUND(m);
}

TEST_F(DeleteTest, FullCheckValveListRefusesCheck) {
  // Goes round the pipes as 2, 3, 4, 5, 6, 1, 2 and so on until the list is full. Twenty valves on
  // six pipes means repeats: add_check_valve accepts them, and it is the command that refuses a
  // second valve on a pipe.
  for (int32_t k = 1; m.check_count < m.limits.max_valves; ++k) add_check_valve(m, 1 + k % 6);
  // Typed as at the main prompt: the rest of the command's line is dropped.
  const Records r = answer({"CHECK 5"}, [](Session& s) {
    s.term.read_token(KEYWORD);
    check_command(s);
  });
  // No pipe prompt comes first: the full list is noticed before a pipe is asked for.
  EXPECT_EQ(r, (Records{" " + A1 + "20 CHECK VALVES ALREADY EXIST.  NO MORE CAN BE ACCOMMODATED.",
                        CHECK_CANCELLED}))
      << dump(r);
  EXPECT_TRUE(cancelled());
  EXPECT_EQ(m.check_count, 20);
  EXPECT_SOUND(m);
}

}  // namespace
}  // namespace korvan

namespace korvan {
namespace {

// A PRV whose source lost its reservoir, and then its node, still stores and reads back:
// it is written with the reference source, which the analysis would use for it.
struct DeletedPrvSource : testing::WorkFolder {
  testing::Harness h;
  Model& m = h.session.model;

  void SetUp() override {
    // The override hides the base version, so the folder's own preparation has to be called here.
    WorkFolder::SetUp();
    testing::build_small_network(m);
  }
  void del(const std::vector<std::string>& lines) {
    h.type(lines);
    // A failed ASSERT leaves just this helper; the test that called it carries on.
    ASSERT_EQ(h.run([](Session& s) { delete_command(s); }), testing::RETURNED);
    h.session.term.discard_line();
  }
  // STORE, then READ in a second session; gives the name of PRV row v's source there.
  void store_and_read(testing::Harness& back) {
    h.type({"copy.dat", "YES"});
    ASSERT_EQ(h.run([](Session& s) { store_command(s); }), testing::RETURNED);
    // The stored file is read into the second session, leaving the first one's model as it was for
    // the next step.
    ASSERT_EQ(testing::read_network(back, read_lines("copy.dat")), testing::RETURNED)
        << testing::dump(back.records());
    EXPECT_SOUND(back.session.model);
  }
  static std::string source_of(const Model& model, int v) {
    const int32_t n = model.prvs[v].prv_reservoir_node;
    return n == 0 ? "(reference)" : model.nodes[n].node_name;
  }
};

TEST_F(DeletedPrvSource, StoresAndReadsWithTheReferenceSource) {
  del({"RESERVOIR T", "YES LIST"});
  ASSERT_EQ(m.prvs[2].prv_reservoir_node, 6);  // still named; RUN warns and substitutes
  {
    testing::Harness back;
    store_and_read(back);
    const Model& b = back.session.model;
    ASSERT_EQ(b.prv_count, 3);
    EXPECT_EQ(source_of(b, 1), "       R");
    // Row 2 named T, which no longer has a reservoir, so it reads back as R, the node of the first
    // reservoir row.
    EXPECT_EQ(source_of(b, 2), "       R");
    // P supplies a PRV through its fixed pressure, so its name survives the round trip.
    EXPECT_EQ(source_of(b, 3), "       P");
  }
  del({"PIPE 6", "YES LIST"});
  del({"NODE T", "YES LIST"});
  // Deleting the node clears the PRV's reference to it; otherwise the row would point at a blank
  // slot. Read back, this 0 becomes R too.
  EXPECT_EQ(m.prvs[2].prv_reservoir_node, 0);
  EXPECT_SOUND(m);
  {
    testing::Harness back;
    store_and_read(back);
    const Model& b = back.session.model;
    ASSERT_EQ(b.prv_count, 3);
    EXPECT_EQ(b.node_count, 5);
    EXPECT_EQ(source_of(b, 2), "       R");
  }
}

TEST_F(DeletedPrvSource, RunWarnsAndTakesTheReferenceSource) {
  del({"RESERVOIR T", "YES LIST"});
  // Drops the deletion's records so that the search below sees those of RUN alone.
  h.take_records();
  h.type({"YES YES YES YES"});
  h.run([](Session& s) { run_command(s); });
  const testing::Records run = h.take_records();
  EXPECT_TRUE(testing::has_lines(
      run, {" WARNING--ASSOCIATED RESERVOIR FOR PRV ON PIPE   3STORED IN DATA BASE",
            "  AS THAT AT NODE        T, WHICH DOES NOT EXIST.",
            "  RESERVOIR OR PRESSURE NODE AT        R TO BE USED INSTEAD."}))
      << testing::dump(run);
  EXPECT_EQ(m.prvs[2].prv_reservoir_node, 1);  // the substitution stays
  EXPECT_SOUND(m);
}

}  // namespace
}  // namespace korvan
