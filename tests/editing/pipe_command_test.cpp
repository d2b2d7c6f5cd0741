// PIPE in its entry sequence: the pipe number or X, the end nodes, diameter, roughness
// and length with their plausibility questions, the pseudonode entry (typed or
// digitized, never both), ERROR stepping back, CANCEL, and storing with the measured
// length, the pipe counts at the nodes and the resistance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editing/pipe_command.h"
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
using testing::has_line;
using testing::has_lines;
using testing::ModelBuilder;
using testing::RETURNED;
using Lines = std::vector<std::string>;

// The echo records for digitized pseudonodes start with this doubled prefix; the other messages
// checked here carry a single A1.
const std::string A2 = A1 + A1;
const Lines NUMBER_PROMPT = {" ENTER NUMBER FOR NEW PIPE OR ENTER X TO ALLOW      KORVAN TO ",
                             "  ASSIGN THE PIPE NUMBER."};
const std::string FROM_PROMPT = " ENTER THE FROM NODE FOR THE NEW PIPE.";
const std::string TO_PROMPT = " ENTER THE TO NODE FOR THE NEW PIPE.";
const Lines SIZES_PROMPT = {
    " ENTER THE PIPE DIAMETER,    C    FACTOR AND LENGTH AS 3 CONSECUTIVE NUMBERS.",
    " KORVAN CALCULATES LENGTH FROM NODE AND PSEUDONODE COORDINATES IF ",
    "  THE NUMBER ZERO IS ENTERED FOR THE LENGTH."};
const std::string PSEUDO_QUESTION = " ARE THERE ANY PSEUDONODES FOR THIS PIPE?  (YES OR NO)";
const std::string NEXT = " ENTER NEXT MAIN COMMAND.";
const std::string CANCELLED = " " + A1 + "PIPE COMMAND CANCELLED.";
// The number sits right-justified in three columns. This text holds while pipe 1 is free;
// PipeNumbers stores pipe 1 first and so spells out the variant with 2.
const std::string ASSIGNED_1 = " KORVAN WILL ASSIGN NUMBER   1 TO PIPE BEING ENTERED.";
// Expected once after a pseudonode entry that ends normally, by X or by the third point, in
// verbose mode or not. The last record, a single blank, belongs to it.
const Lines LENGTH_REMINDER = {
    " " + A1 + "IF NECESSARY, REMEMBER TO CHANGE LENGTH OF PIPE TO REFLECT NEW ",
    "  PSEUDONODES.  SET LENGTH TO ZERO TO HAVE KORVAN CALCULATE",
    "  LENGTH FROM NODE AND PSEUDONODE COORDINATES.", " "};
const Lines PSEUDO_ERROR = {" " + A1 + "ERROR IN ENTERING PSEUDONODES. ",
                            " ANY PSEUDONODES ENTERED HAVE BEEN DISREGARDED.  TRY AGAIN."};

// Joins the parts in order. An empty part adds nothing, which lets a test put an optional block in
// the middle of its expected records.
Lines cat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}


// Nodes A (0,0), B (300,400), C (300,0) and D (0,0), on the same point as A.
void four_nodes(Model& m) {
  ModelBuilder build(m);
  // The order of these calls fixes the node numbers the tests compare with: A is 1, B is 2, C is
  // 3, D is 4. The straight distances are A to B 500, A to C 300, C to B 400 and A to D 0, so a
  // measured length tells which ends were taken.
  build.node("A", 0, 0, 0);
  build.node("B", 0, 300, 400);
  build.node("C", 0, 300, 0);
  build.node("D", 0, 0, 0);
}

// Runs PIPE (the command word already read) on the typed lines, followed by a line for
// the look at the token after the last answer; the model must keep its rules.
int pipe(Harness& h, bool verbose = false) {
  // This line goes behind the lines given to the harness. A stored pipe has read it by the time
  // the command returns; a cancelled one leaves it waiting, which PipeNumbers checks through the
  // count of unread lines.
  h.type({"NEXT"});
  h.session.term.job.verbose_mode = verbose;
  const int status = h.run([](Session& s) { pipe_command(s, EditMode::ENTRY); });
  // Checked after a cancellation as well as after a store, so a dialogue that leaves half a pipe
  // or a wrong node count behind fails in whichever test runs it.
  EXPECT_EQ(first_model_violation(h.session.model), "");
  return status;
}

// Hazen-Williams resistance in the default unit factors (1.0).
double hazen_williams(double length, double diameter, double c) {
  // Computed in double, so callers compare with a relative tolerance of 1e-6. For length 500,
  // diameter 8 and C 100 it gives about 0.0415. The result is proportional to the length, so a
  // pipe stored with its typed 0 instead of the measured length would show up here.
  return 10500.0 * length / std::pow(c * std::pow(diameter, 2.63), 1.8518);
}

TEST(PipeEntry, XWithMeasuredLengthOnOneLine) {
  Harness h({"X A B 8 100 0 NO LIST"});
  four_nodes(h.session.model);
  EXPECT_EQ(pipe(h, true), RETURNED);
  EXPECT_EQ(h.records(), cat({NUMBER_PROMPT, {ASSIGNED_1, FROM_PROMPT, TO_PROMPT}, SIZES_PROMPT,
                              {PSEUDO_QUESTION, NEXT}}))
      << dump(h.records());
  const Model& m = h.session.model;
  ASSERT_EQ(m.pipe_count, 1);
  EXPECT_EQ(m.pipe_slots, 1);
  const Pipe& p = m.pipes[1];
  EXPECT_EQ(p.pipe_from_node, 1);
  EXPECT_EQ(p.pipe_to_node, 2);
  EXPECT_EQ(p.pipe_diameter, 8.0f);
  EXPECT_EQ(p.pipe_rc, 100.0f);
  EXPECT_FLOAT_EQ(p.pipe_length, 500.0f);  // from (0,0) to (300,400)
  EXPECT_EQ(p.pipe_pseudo_count, 0);
  EXPECT_NEAR(p.pipe_resistance, hazen_williams(500, 8, 100), 1e-6 * p.pipe_resistance);
  EXPECT_EQ(m.nodes[1].node_pipe_count, 1);
  EXPECT_EQ(m.nodes[2].node_pipe_count, 1);
  EXPECT_FALSE(h.session.term.cancelled());
  // The command looks at the token after NO in case it is ERROR. Any other word has to be left
  // unread, or the main loop would lose the start of the next command.
  EXPECT_EQ(h.session.term.read_token(KEYWORD).token_code, 16);  // LIST stays for the loop
}

// Each prompt followed by HELP appears twice: once when verbose mode reaches the step and once for
// HELP. HELP does not count as an answer, so the same step is still open for the next token.
TEST(PipeEntry, HelpAtEachStepWritesItsPromptOnce) {
  Harness h({"HELP X HELP A HELP B HELP 8 100 0 NO"});
  four_nodes(h.session.model);
  pipe(h, true);
  EXPECT_EQ(h.records(), cat({NUMBER_PROMPT, NUMBER_PROMPT, {ASSIGNED_1, FROM_PROMPT, FROM_PROMPT},
                              {TO_PROMPT, TO_PROMPT}, SIZES_PROMPT, SIZES_PROMPT,
                              {PSEUDO_QUESTION, NEXT}}))
      << dump(h.records());
  EXPECT_EQ(h.session.model.pipe_count, 1);
}

TEST(PipeEntry, PipeNumbers) {
  struct Case {
    const char* typed;
    Lines records;
    int32_t stored;  // the pipe number stored, 0 when cancelled
  } cases[] = {
      {"5 A B 8 100 250 NO", {PSEUDO_QUESTION}, 5},
      {"X A B 8 100 250 NO", {" KORVAN WILL ASSIGN NUMBER   2 TO PIPE BEING ENTERED.", PSEUDO_QUESTION},
       2},
      {"1 A B 8 100 0 NO", {" " + A1 + "PIPE BY THIS NUMBER ALREADY EXISTS.", CANCELLED}, 0},
      {"0 A B", {" " + A1 + "ENTERED PIPE NUMBER READ AS BEING NEGATIVE OR GREATER THAN",
                 "  MAXIMUM ALLOWED ( 400).", CANCELLED}, 0},
      {"401 A B", {" " + A1 + "ENTERED PIPE NUMBER READ AS BEING NEGATIVE OR GREATER THAN",
                   "  MAXIMUM ALLOWED ( 400).", CANCELLED}, 0},
      {"A B", {" " + A1 + "A PIPE NUMBER OR AN X DID NOT FOLLOW PIPE COMMAND.", CANCELLED}, 0},
  };
  for (const Case& c : cases) {
    Harness h({c.typed});
    Model& m = h.session.model;
    four_nodes(m);
    // Makes number 1 taken, so that typing 1 is refused and X yields 2. It ends at C while the
    // typed pipes end at B, so the check of the TO node tells the new pipe from this one.
    ModelBuilder(m).pipe(1, 3, 300);  // pipe 1 from A to C
    pipe(h);
    EXPECT_EQ(h.records(), c.records) << c.typed << "\n" << dump(h.records());
    EXPECT_EQ(m.pipe_count, c.stored ? 2 : 1) << c.typed;
    if (c.stored) {
      EXPECT_EQ(m.pipes[c.stored].pipe_to_node, 2) << c.typed;
    }
    EXPECT_EQ(h.session.term.cancelled(), c.stored == 0) << c.typed;
    // A cancellation drops the rest of its line.
    EXPECT_EQ(h.console.unread_lines(), c.stored ? 0u : 1u) << c.typed;
  }
}

TEST(PipeEntry, XWithEveryNumberInUseCancels) {
  Harness h({"X A B 8 100 0 NO"});
  Model& m = h.session.model;
  four_nodes(m);
  // With the limit at 1 a single stored pipe fills the table, and X finds no free number.
  // Otherwise the test would have to build the 400 pipes that the limit in PipeNumbers allows.
  m.limits.max_pipes = 1;
  ModelBuilder(m).pipe(1, 3, 300);
  pipe(h);
  EXPECT_EQ(h.records(),
            (Lines{" " + A1 + "  1 PIPES ALREADY IN SYSTEM.  PIPE INSTRUCTION CANCELLED.", CANCELLED}));
  EXPECT_EQ(m.pipe_count, 1);
}

// An answer that is neither YES nor NO repeats the question, as MAYBE shows. NO to the diameter
// question starts the three numbers over and drops the rest of the line; if JUNK were kept, it
// would be read as the new diameter.
TEST(PipeEntry, PlausibilityQuestions) {
  // The caller passes the value already padded to ten columns with five decimals, and the factor
  // name padded to seven. Unlike the diameter question, this one has no A1 prefix.
  auto asked = [](const std::string& value, const std::string& factor) {
    return " DID YOU REALLY MEAN " + value + " FOR " + factor + " FACTOR? (YES OR NO)";
  };
  const std::string diameter_asked =
      " " + A1 + "DID YOU REALLY MEAN    0.00000 FOR THE DIAMETER? (YES OR NO)";
  struct Case {
    Lines typed;
    // Cast to FrictionFormula below. 1 gives the questions about C, 2 those about MANNING, and the
    // plausible range changes with it: under 1, 150 passes while 160 and 10 are questioned; under
    // 2, 0.013 passes while 0.3 is questioned.
    int formula;
    Lines records;
    // What is stored in the end, after any second entry of the numbers. Each case ends with one
    // pipe, since a doubtful value is questioned or asked again but does not cancel the command.
    float diameter, rc;
  } cases[] = {
      {{"X A B 8 160 0 YES NO"}, 1, {ASSIGNED_1, asked(" 160.00000", "   C   "), PSEUDO_QUESTION}, 8, 160},
      {{"X A B 8 10 0 MAYBE", "YES NO"}, 1,
       {ASSIGNED_1, asked("  10.00000", "   C   "), asked("  10.00000", "   C   "), PSEUDO_QUESTION},
       8, 10},
      {{"X A B 8 150 0 NO"}, 1, {ASSIGNED_1, PSEUDO_QUESTION}, 8, 150},
      {{"X A B 8 0.3 0 YES NO"}, 2, {ASSIGNED_1, asked("   0.30000", "MANNING"), PSEUDO_QUESTION}, 8,
       0.3f},
      {{"X A B 8 0.013 0 NO"}, 2, {ASSIGNED_1, PSEUDO_QUESTION}, 8, 0.013f},
      // A diameter of 0 answered NO: all three numbers again, their prompt written.
      {{"X A B 0 100 0 NO JUNK", "6 120 0 NO"}, 1,
       cat({{ASSIGNED_1, diameter_asked}, SIZES_PROMPT, {PSEUDO_QUESTION}}), 6, 120},
      // Confirmed, a diameter of 0 is still refused when storing: the reader would refuse
      // the pipe, so STORE then READ would lose it. All three numbers again.
      {{"X A B 0 100 0 YES NO", "6 120 0 NO"}, 1,
       cat({{ASSIGNED_1, diameter_asked, PSEUDO_QUESTION, " " + A1 + "THE PIPE CANNOT BE STORED WITH THESE VALUES.",
             "  ENTER THE THREE NUMBERS AGAIN."},
            SIZES_PROMPT, {PSEUDO_QUESTION}}),
       6, 120},
  };
  for (const Case& c : cases) {
    Harness h(c.typed);
    Model& m = h.session.model;
    m.friction_formula = static_cast<FrictionFormula>(c.formula);
    four_nodes(m);
    pipe(h);
    EXPECT_EQ(h.records(), c.records) << c.typed[0] << "\n" << dump(h.records());
    ASSERT_EQ(m.pipe_count, 1) << c.typed[0];
    EXPECT_EQ(m.pipes[1].pipe_diameter, c.diameter) << c.typed[0];
    EXPECT_EQ(m.pipes[1].pipe_rc, c.rc) << c.typed[0];
  }
}

TEST(PipeEntry, BadSizesAreAskedAgain) {
  // Any failure among the three numbers starts again at the diameter, so the 8 is typed anew on
  // each line. A word that is no number gets the BAD INPUT message before the prompt; ERROR gets
  // the prompt alone. CANC is accepted as short for CANCEL.
  Harness h({"X A B 8 P", "8 ERROR", "8 100 ERROR", "CANC"});
  four_nodes(h.session.model);
  pipe(h);
  EXPECT_EQ(h.records(), cat({{ASSIGNED_1, " " + A1 + "BAD INPUT ENTERED.  TRY AGAIN."}, SIZES_PROMPT,
                              SIZES_PROMPT, SIZES_PROMPT, {CANCELLED}}))
      << dump(h.records());
  EXPECT_EQ(h.session.model.pipe_count, 0);
}

TEST(PipeEntry, TwoTypedPseudonodesAndTheThreeSegmentLength) {
  Harness h({"X A B 8 100 0 YES 300 0 300 200 X"});
  Model& m = h.session.model;
  four_nodes(m);
  pipe(h);
  EXPECT_EQ(h.records(), cat({{ASSIGNED_1, PSEUDO_QUESTION}, LENGTH_REMINDER})) << dump(h.records());
  const Pipe& p = m.pipes[1];
  EXPECT_EQ(p.pipe_pseudo_count, 2);
  // X ends the entry after two points, and the third place in the array stays at zero.
  EXPECT_EQ(p.pseudo_x, (std::array<float, 3>{300, 300, 0}));
  EXPECT_EQ(p.pseudo_y, (std::array<float, 3>{0, 200, 0}));
  // The path runs (0,0), (300,0), (300,200), (300,400). The straight line would give 500, so 700
  // shows that both pseudonodes were measured through.
  EXPECT_FLOAT_EQ(p.pipe_length, 300.0f + 200.0f + 200.0f);
  EXPECT_NEAR(p.pipe_resistance, hazen_williams(700, 8, 100), 1e-6 * p.pipe_resistance);
}

TEST(PipeEntry, PseudonodePromptsInVerboseModeAndTheThirdPointEndsTheEntry) {
  // No X is typed: the third point closes the entry by itself. The first prompt does not offer X,
  // the second and third do. The THANK YOU and the blank record after the reminder are expected
  // here but not in the same kind of entry without verbose mode.
  Harness h({"X A B 8 100 0 YES", "1 2", "3 4", "5 6"});
  four_nodes(h.session.model);
  pipe(h, true);
  const Lines expected = cat({NUMBER_PROMPT, {ASSIGNED_1, FROM_PROMPT, TO_PROMPT}, SIZES_PROMPT,
                              {PSEUDO_QUESTION,
                               " ENTER  1STPSEUDONODE BY ITS HORIZONTAL, THEN VERTICAL COORDINATE",
                               " ENTER  2NDPSEUDONODE BY ITS HORIZONTAL, THEN VERTICAL COORDINATE",
                               "  OR ENTER X IF NO MORE PSEUDONODES TO BE ENTERED FOR THIS PIPE.",
                               " ENTER  3RDPSEUDONODE BY ITS HORIZONTAL, THEN VERTICAL COORDINATE",
                               "  OR ENTER X IF NO MORE PSEUDONODES TO BE ENTERED FOR THIS PIPE.",
                               " " + A1 + "THE MAXIMUM OF 3 PSEUDONODES HAS BEEN ENTERED."},
                              LENGTH_REMINDER, {" THANK YOU.", " ", NEXT}});
  EXPECT_EQ(h.records(), expected) << dump(h.records());
  EXPECT_EQ(h.session.model.pipes[1].pipe_pseudo_count, 3);
  EXPECT_EQ(h.session.model.pipes[1].pseudo_x, (std::array<float, 3>{1, 3, 5}));
}

TEST(PipeEntry, TypedPseudonodesTakeTheMapAxes) {
  Harness h({"X A C 8 100 0 YES 10 20 X"});
  Model& m = h.session.model;
  four_nodes(m);
  // Typed coordinates are multiplied by these signs on their way into the model: 10 * 1 = 10 and
  // 20 * -1 = -20. Digitized points have the signs applied by the map transform instead.
  m.map_axes = {1, -1};
  pipe(h);
  EXPECT_EQ(m.pipes[1].pseudo_x[0], 10.0f);
  EXPECT_EQ(m.pipes[1].pseudo_y[0], -20.0f);
}

// ERROR goes back one step, and what was entered at that step is replaced. Typed instead of YES or
// NO it brings the sizes prompt again; typed after NO it takes the sizes again without a prompt.
// After a finished pseudonode entry it drops all the points and repeats the question.
TEST(PipeEntry, ErrorStepsBack) {
  struct Case {
    const char* name;
    Lines typed;
    Lines records;
    int32_t number, from, to;
    // Shows which answers were used: 250 is the length typed the second time, while 400, 300 and
    // 500 are measured between the ends finally chosen, such as C to B = 400 in the first case.
    float length;
  } cases[] = {
      {"at the TO node", {"X A ERROR C B 8 100 0 NO"}, {ASSIGNED_1, FROM_PROMPT, PSEUDO_QUESTION}, 1,
       3, 2, 400},
      {"at the FROM node", {"X ERROR 7 A B 8 100 0 NO"},
       {ASSIGNED_1, " " + A1 + "RE-ENTER A PIPE NUMBER OR AN X.", PSEUDO_QUESTION}, 7, 1, 2, 500},
      {"before the sizes", {"X A B ERROR C 8 100 0 NO"}, {ASSIGNED_1, TO_PROMPT, PSEUDO_QUESTION}, 1, 1,
       3, 300},
      {"at the pseudonode question", {"X A B 8 100 0 ERROR", "8 100 250 NO"},
       cat({{ASSIGNED_1, PSEUDO_QUESTION}, SIZES_PROMPT, {PSEUDO_QUESTION}}), 1, 1, 2, 250},
      {"after NO", {"X A B 8 100 0 NO ERROR 8 100 250 NO"},
       {ASSIGNED_1, PSEUDO_QUESTION, PSEUDO_QUESTION}, 1, 1, 2, 250},
      {"after the pseudonodes", {"X A B 8 100 0 YES 1 1 X ERROR", "NO"},
       cat({{ASSIGNED_1, PSEUDO_QUESTION}, LENGTH_REMINDER, PSEUDO_ERROR, {PSEUDO_QUESTION}}), 1, 1,
       2, 500},
  };
  for (const Case& c : cases) {
    Harness h(c.typed);
    Model& m = h.session.model;
    four_nodes(m);
    pipe(h);
    EXPECT_EQ(h.records(), c.records) << c.name << "\n" << dump(h.records());
    ASSERT_EQ(m.pipe_count, 1) << c.name;
    const Pipe& p = m.pipes[c.number];
    EXPECT_EQ(p.pipe_from_node, c.from) << c.name;
    EXPECT_EQ(p.pipe_to_node, c.to) << c.name;
    EXPECT_FLOAT_EQ(p.pipe_length, c.length) << c.name;
    // In the last case the point (1,1) had been accepted before ERROR, so a count of 0 proves that
    // it was discarded.
    EXPECT_EQ(p.pipe_pseudo_count, 0) << c.name;
  }
}

TEST(PipeEntry, CancelAtAnyStepStoresNothing) {
  // Each line carries the dialogue further before cancelling, the last one with a pseudonode
  // already accepted.
  for (const char* typed : {"CANCEL", "X CANCEL", "X A CANCEL", "X A B CANCEL", "X A B 8 CANCEL",
                            "X A B 8 100 0 CANCEL", "X A B 8 100 0 YES 1 1 CANCEL"}) {
    Harness h({typed});
    four_nodes(h.session.model);
    pipe(h);
    const Lines r = h.records();
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(r.empty()) << typed;
    EXPECT_EQ(r.back(), CANCELLED) << typed << "\n" << dump(r);
    EXPECT_TRUE(h.session.term.cancelled()) << typed;
    EXPECT_EQ(h.session.model.pipe_count, 0) << typed;
    // The counts at the end nodes may rise only when the pipe is stored, not when a node is
    // accepted in the dialogue.
    EXPECT_EQ(h.session.model.nodes[1].node_pipe_count, 0) << typed;
  }
}

TEST(PipeEntry, APipeFromANodeToItselfIsRefusedAtTheToNode) {
  // The word FROM in front of a node name is passed over, so the second A is the refused TO node.
  // The refusal drops the B after it, and the next line supplies the TO node again. If that first
  // B were kept, the second would be read as the diameter and bring the BAD INPUT message.
  Harness h({"X A FROM A B", "B 8 100 0 NO"});
  Model& m = h.session.model;
  four_nodes(m);
  pipe(h);
  EXPECT_EQ(h.records(),
            (Lines{ASSIGNED_1,
                   " " + A1 + "A PIPE MAY NOT JOIN NODE        A TO ITSELF.  ENTER ANOTHER TO NODE.",
                   PSEUDO_QUESTION}))
      << dump(h.records());
  EXPECT_EQ(m.pipes[1].pipe_from_node, 1);
  EXPECT_EQ(m.pipes[1].pipe_to_node, 2);
  EXPECT_EQ(m.nodes[1].node_pipe_count, 1);
}

TEST(PipeEntry, AMeasuredLengthOfZeroAsksForTheSizesAgain) {
  const Lines zero = {" " + A1 + "THE LENGTH MEASURED FROM NODE AND PSEUDONODE COORDINATES IS ZERO.",
                      "  ENTER THE THREE NUMBERS AGAIN, WITH A LENGTH OTHER THAN ZERO."};
  // A and D lie on one map point, and so does the pseudonode of the second case.
  for (const char* typed : {"X A D 8 100 0 NO JUNK", "X A D 8 100 0 YES 0 0 X JUNK"}) {
    // Three rounds: the typed line measures zero, the second line does so again, and the third
    // gives a length of 250 and is stored. JUNK must be dropped when the first round fails, or it
    // would be taken as the next diameter.
    Harness h({typed, "8 100 0 NO", "8 100 250 NO"});
    Model& m = h.session.model;
    four_nodes(m);
    pipe(h);
    // The reminder is expected in the first round alone, as the later rounds answer NO. That NO
    // also clears the earlier pseudonode, so both cases end with a count of 0.
    const bool pseudo = std::string(typed).find("YES") != std::string::npos;
    EXPECT_EQ(h.records(),
              cat({{ASSIGNED_1, PSEUDO_QUESTION}, pseudo ? LENGTH_REMINDER : Lines{}, zero, SIZES_PROMPT,
                   {PSEUDO_QUESTION}, zero, SIZES_PROMPT, {PSEUDO_QUESTION}}))
        << typed << "\n" << dump(h.records());
    ASSERT_EQ(m.pipe_count, 1) << typed;
    EXPECT_EQ(m.pipes[1].pipe_length, 250.0f) << typed;
    EXPECT_EQ(m.pipes[1].pipe_pseudo_count, 0) << typed;
  }
}

TEST(PipeEntry, AResistanceBeyondTheRealsAsksForTheSizesAgain) {
  // 3E38 still fits a float, whose limit is about 3.4E38, so the length itself is accepted. With a
  // diameter of 0.001 the resistance formula gives about 2.5E53, which does not fit, and the
  // refusal comes at storing.
  Harness h({"X A B 0.001 100 3E38 NO", "8 100 0 NO"});
  Model& m = h.session.model;
  four_nodes(m);
  pipe(h);
  EXPECT_EQ(h.records(), cat({{ASSIGNED_1, PSEUDO_QUESTION, " " + A1 + "THE PIPE CANNOT BE STORED WITH THESE VALUES.",
                               "  ENTER THE THREE NUMBERS AGAIN."},
                              SIZES_PROMPT, {PSEUDO_QUESTION}}))
      << dump(h.records());
  ASSERT_EQ(m.pipe_count, 1);
  EXPECT_FLOAT_EQ(m.pipes[1].pipe_length, 500.0f);
  EXPECT_TRUE(std::isfinite(m.pipes[1].pipe_resistance));
}

// A map scaled so that digitizer (2000,1500) is map (100, 50): rotation 0, scale 0.1.
void scaled_map(Harness& h) {
  MapState& map = h.session.map;
  map.map_scaled = true;
  // A digitizer reading becomes (reading - 1000) * 0.1 on each axis: 2000 gives 100 and 1500 gives
  // 50.
  map.digitizer_x0 = map.digitizer_y0 = 1000.0f;
  map.map_scale_factor = 0.1f;
}

TEST(PipeEntry, DigitizedPseudonodes) {
  // Numbers joined by a comma are a digitized point. ERROR right after a point drops that point
  // alone and its number is used again. With the x sign of -1, 4000 gives (4000 - 1000) * 0.1 * -1
  // = -300, and the point replacing it gives -200.
  Harness h({"X A B 8 100 0 YES 4000,1000 ERROR 3000,1000 5000,1000 ERROR 4000,5000 X"});
  Model& m = h.session.model;
  four_nodes(m);
  m.map_axes = {-1, 1};  // the transform applies the axes; storing must not again
  scaled_map(h);
  pipe(h);
  EXPECT_EQ(h.records(), cat({{ASSIGNED_1, PSEUDO_QUESTION, " " + A2 + "PSEUDONODE 1 AT   (   -300.,      0.)",
                               " " + A2 + "PSEUDONODE 1 AT   (   -200.,      0.)",
                               " " + A2 + "PSEUDONODE 2 AT   (   -400.,      0.)",
                               " " + A2 + "PSEUDONODE 2 AT   (   -300.,    400.)"},
                              LENGTH_REMINDER}))
      << dump(h.records());
  const Pipe& p = m.pipes[1];
  EXPECT_EQ(p.pipe_pseudo_count, 2);
  EXPECT_FLOAT_EQ(p.pseudo_x[0], -200.0f);
  EXPECT_FLOAT_EQ(p.pseudo_x[1], -300.0f);
  EXPECT_FLOAT_EQ(p.pseudo_y[1], 400.0f);
  // From A to (-200,0) is 200, on to (-300,400) about 412.3, and on to B at (300,400) is 600.
  // Applying the axes a second time would put the points at positive x and change the sum.
  EXPECT_FLOAT_EQ(p.pipe_length, 200.0f + std::hypot(100.0f, 400.0f) + 600.0f);
}

TEST(PipeEntry, PseudonodesOfOneEntryAreAllTypedOrAllDigitized) {
  for (const char* typed : {"X A B 8 100 0 YES 10 20 2000,1500", "X A B 8 100 0 YES 2000,1500 10 20"}) {
    // The first point fixes the kind of the entry; a second point of the other kind ends it with
    // the error and drops what is left of the line. The question is then answered from this second
    // line.
    Harness h({typed, "NO"});
    Model& m = h.session.model;
    four_nodes(m);
    scaled_map(h);
    pipe(h, true);
    const Lines r = h.records();
    // The prompt for the second point follows the kind of the first: coordinates to type, or a
    // point to indicate with the digitizer.
    const std::string first = std::string(typed).find("YES 10") != std::string::npos
                                  ? " ENTER  2NDPSEUDONODE BY ITS HORIZONTAL, THEN VERTICAL COORDINATE"
                                  : " " + A1 + "INDICATE THE  2NDPSEUDONODE WITH THE DIGITIZER.";
    EXPECT_TRUE(has_lines(r, PSEUDO_ERROR)) << typed << "\n" << dump(r);
    EXPECT_TRUE(has_line(r, first)) << typed << "\n" << dump(r);
    // In verbose mode the last record is the prompt for the next main command, so the repeated
    // question stands just before it.
    EXPECT_EQ(r[r.size() - 2], PSEUDO_QUESTION) << typed;  // asked again, then NO
    EXPECT_EQ(m.pipes[1].pipe_pseudo_count, 0) << typed;
    EXPECT_FLOAT_EQ(m.pipes[1].pipe_length, 500.0f) << typed;
  }
}

// Storing in revise mode, as REVISE PIPE will call it: the ends move with their counts,
// a length of 0 is measured again, and pseudonodes not entered stay.
TEST(PipeStore, ReviseMovesTheEndsAndMeasuresTheLength) {
  Harness h;
  Model& m = h.session.model;
  four_nodes(m);
  Pipe p;
  p.pipe_from_node = 1;
  p.pipe_to_node = 2;
  p.pipe_diameter = 8;
  p.pipe_rc = 100;
  // Matches no distance between the nodes, so the 300 expected below can come only from a new
  // measurement.
  p.pipe_length = 999;
  p.pipe_pseudo_count = 1;
  p.pseudo_x[0] = 300;
  ModelBuilder(m).pipe(4, p);
  PipeWorkCopy w;
  w.work_pipe = 4;
  // The old ends tell which nodes lose a pipe and the work ends which gain one. Node A is in both,
  // so its count stays the same.
  w.old_from = w.work_from = 1;
  w.old_to = 2;
  w.work_to = 3;  // to C (300,0)
  w.work_diameter = 8;
  w.work_rc = 120;
  w.work_length = 0;
  w.work_pseudo_count = 1;
  w.work_pseudo_x[0] = 300;
  // Starts at the opposite of the expected result, so the check fails if the call is not reached.
  PipeStored stored = PipeStored::REFUSED;
  h.run([&](Session& s) { stored = store_pipe(s, w, EditMode::REVISE); });
  EXPECT_EQ(stored, PipeStored::STORED);
  EXPECT_EQ(first_model_violation(m), "");
  EXPECT_EQ(m.pipes[4].pipe_to_node, 3);
  EXPECT_EQ(m.pipes[4].pipe_rc, 120.0f);
  // The pseudonode lies on C itself, so the second segment adds 0 to the 300 of the first.
  EXPECT_FLOAT_EQ(m.pipes[4].pipe_length, 300.0f);  // A to (300,0) to C
  EXPECT_EQ(m.pipes[4].pipe_pseudo_count, 1);
  EXPECT_NEAR(m.pipes[4].pipe_resistance, hazen_williams(300, 8, 120), 1e-6 * m.pipes[4].pipe_resistance);
  // B goes from 1 to 0 and C from 0 to 1, while the total below stays at 1, because revising
  // replaces pipe 4 and adds none.
  EXPECT_EQ(m.nodes[2].node_pipe_count, 0);
  EXPECT_EQ(m.nodes[3].node_pipe_count, 1);
  EXPECT_EQ(m.pipe_count, 1);
}

}  // namespace
}  // namespace korvan
