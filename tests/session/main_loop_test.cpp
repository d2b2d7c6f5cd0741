// The main command loop: prompts, refusals, the commands it carries out itself, and the
// way the program ends.
#include <gtest/gtest.h>

#include "files/start_up.h"
#include "session/main_loop.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::A1;
using testing::Harness;

// Each prompt in the expected records is a pair, a " " record and then this text, so the record
// counts and indices in the tests below add two for every return to the main prompt.
const std::string MAIN_PROMPT = " ENTER NEXT MAIN COMMAND.";
const std::string REFUSAL = " INPUT MUST BE A MAIN COMMAND.  TRY AGAIN OR TYPE HELP.";

// Runs the command loop on the typed lines; returns the exit status.
int loop(Harness& h) {
  // A test need not end with HALT: when the typed lines run out at the main prompt, the loop ends
  // with EXIT_NORMAL.
  return h.run([](Session& s) { command_loop(s); });
}

TEST(MainLoop, PromptIsTheSameInVerboseAndNoverbose) {
  Harness h({"NOVERBOSE", "VERBOSE"});
  EXPECT_EQ(loop(h), EXIT_NORMAL);  // the input ends at the main prompt
  // Three prompt pairs: one at the start and one after each command. A mode change that altered
  // the prompt would break the match.
  EXPECT_EQ(h.records(), (std::vector<std::string>{" ", MAIN_PROMPT, " ", MAIN_PROMPT, " ",
                                                   MAIN_PROMPT}));
  EXPECT_TRUE(h.session.term.job.verbose_mode);
}

TEST(MainLoop, RefusalDropsTheLineWithoutPrompt) {
  Harness h({"CLAS NOVERBOSE", "X"});
  loop(h);
  // One prompt pair serves both lines, because a refusal goes straight on to read the next line.
  EXPECT_EQ(h.records(), (std::vector<std::string>{" ", MAIN_PROMPT, REFUSAL, REFUSAL}));
  EXPECT_TRUE(h.session.term.job.verbose_mode);  // NOVERBOSE was dropped with its line
}

TEST(MainLoop, ACommandInLowerCaseIsRefusedWithAWordOnUpperCase) {
  // The hint follows only when the word would be a command in upper case. "help" and "Halt" get
  // it; "hello" differs from HELP in its fourth letter and gets the bare refusal.
  Harness h({"help", "Halt", "hello"});
  loop(h);
  const std::string upper = " COMMANDS MUST BE TYPED IN UPPER CASE.";
  EXPECT_EQ(h.records(), (std::vector<std::string>{" ", MAIN_PROMPT, REFUSAL, upper, REFUSAL,
                                                   upper, REFUSAL}));
}

TEST(MainLoop, ATabSeparatesCommandsAsABlankDoes) {
  Harness h({"NOVE\tVERB\t\tNOVE"});
  loop(h);
  // Three commands give four prompt pairs, so the double tab does not count as an empty command in
  // between.
  EXPECT_EQ(h.records(), (std::vector<std::string>{" ", MAIN_PROMPT, " ", MAIN_PROMPT, " ",
                                                   MAIN_PROMPT, " ", MAIN_PROMPT}));
  EXPECT_FALSE(h.session.term.job.verbose_mode);
}

TEST(MainLoop, SeveralCommandsOnOneLine) {
  Harness h({"NOVE HELP VERB"});
  loop(h);
  auto r = h.records();
  // In order: the first prompt, the prompt after NOVE, seven lines of help, the prompt after HELP
  // and the prompt after VERB. The help text therefore fills r[4] to r[10].
  ASSERT_EQ(r.size(), 2u + 2u + 7u + 2u + 2u);
  EXPECT_EQ(r[4], " " + A1 + "PERMITTED MAIN COMMANDS ARE ");
  EXPECT_EQ(r[5], "       BATCH     BOOSTER       CHECK      DELETE        EPSI");
  EXPECT_EQ(r[10], " USER MANUAL DETAILS EACH OF THESE.");
  EXPECT_TRUE(h.session.term.job.verbose_mode);
}

TEST(MainLoop, Halt) {
  const std::string asked = " HALT HAS BEEN INDICATED. TYPE YES TO CONFIRM, NO TO CANCEL.";
  {
    Harness h({"HALT", "YES", "HELP"});
    EXPECT_EQ(loop(h), EXIT_NORMAL);
    EXPECT_EQ(h.records(), (std::vector<std::string>{" ", MAIN_PROMPT, asked}));
    // HELP stays unread because YES ends the loop at once.
    EXPECT_EQ(h.console.unread_lines(), 1u);
  }
  {
    // NO cancels without a message, while any other answer such as MAYBE reports the cancellation.
    // The single prompt pair after that message shows that VERBOSE was dropped with its line; had
    // it run, another pair would follow.
    Harness h({"HALT NO", "HALT MAYBE VERBOSE"});
    loop(h);
    EXPECT_EQ(h.records(),
              (std::vector<std::string>{" ", MAIN_PROMPT, asked, " ", MAIN_PROMPT, asked,
                                        " HALT COMMAND HAS BEEN CANCELLED.", " ", MAIN_PROMPT}));
  }
}

TEST(MainLoop, TitleConfirmedStoresAllEightyCharacters) {
  std::string title(72, 'T');
  title += "ABCDEFGHIJ";  // 82 characters typed
  Harness h({"TITLE CANCEL", title, "YES"});
  loop(h);
  auto r = h.records();
  ASSERT_GE(r.size(), 6u);
  EXPECT_EQ(r[2], " INPUT THE NEW TITLE.");
  EXPECT_EQ(r[3], " " + A1 + "NEW TITLE IS");
  // The confirmation shows the first 72 characters only, although 80 are stored.
  EXPECT_EQ(r[4], " " + std::string(72, 'T'));
  EXPECT_EQ(r[5], " INDICATE YES TO CONFIRM, NO IF AN ERROR HAS BEEN MADE.");
  EXPECT_EQ(r[6], " ");  // CANCEL was thrown away with the TITLE line
  // Of the 82 characters typed, the 72 Ts and ABCDEFGH are kept, and IJ is cut off.
  EXPECT_EQ(h.session.model.network_title, title.substr(0, 80));
}

TEST(MainLoop, TitleRefusedOrCancelled) {
  const std::string cancelled = " " + A1 + "TITLE COMMAND CANCELLED.";
  {
    Harness h({"TITLE", "NEW NAME", "MAYBE", "NO"});
    loop(h);
    auto r = h.records();
    // MAYBE shows the confirmation again; NO cancels.
    ASSERT_EQ(r.size(), 3u + 3u + 3u + 1u + 2u);
    // Nine records come first: the prompt pair, the request for a title, and the three-line
    // confirmation shown twice.
    EXPECT_EQ(r[9], cancelled);
    EXPECT_EQ(h.session.model.network_title, std::string(80, ' '));
  }
  {
    // A title line beginning CANC leaves CANCEL on the TITLE line: it is read as the
    // next main command and refused.
    Harness h({"TITLE CANCEL", "CANCEL THIS"});
    loop(h);
    EXPECT_EQ(h.records(), (std::vector<std::string>{" ", MAIN_PROMPT, " INPUT THE NEW TITLE.",
                                                     cancelled, " ", MAIN_PROMPT, REFUSAL}));
  }
  {
    Harness h({"TITLE", "ERRORS IN PIPE 3"});
    loop(h);
    // ERRORS at the start of the title line cancels as well. The message directly follows the
    // request for a title, so no confirmation is asked.
    EXPECT_EQ(h.records()[3], cancelled);
    EXPECT_EQ(h.session.model.network_title, std::string(80, ' '));
  }
}

TEST(MainLoop, ScaleWithoutDigitizerDropsTheLine) {
  Harness h({"SCALE NOVERBOSE"});
  loop(h);
  // Unlike a refused word, SCALE is followed by a new prompt pair, but the rest of its line is
  // lost all the same.
  EXPECT_EQ(h.records(),
            (std::vector<std::string>{
                " ", MAIN_PROMPT,
                " " + A1 + "WITHOUT A DIGITIZER SCALE COMMAND CAN NOT BE USED.  TRY AGAIN.", " ",
                MAIN_PROMPT}));
  EXPECT_TRUE(h.session.term.job.verbose_mode);
}

// HALT still waits for its YES and TITLE for its text when the input ends, so the status is
// EXIT_FATAL, whereas the same end at the main prompt is normal.
TEST(MainLoop, EndOfInputInsideADialogueIsAFatalStop) {
  Harness h({"HALT"});
  EXPECT_EQ(loop(h), EXIT_FATAL);
  Harness t({"TITLE"});
  EXPECT_EQ(loop(t), EXIT_FATAL);
}

TEST(JobKind, AcceptsEitherCaseAndAsksAgain) {
  const std::vector<std::string> question = {
      " ", " DO YOU WISH THIS JOB TO BE INTERACTIVE OR BATCH? "};
  Harness h({"X", "b"});
  EXPECT_EQ(h.run([](Session& s) { ask_job_kind(s); }), testing::RETURNED);
  EXPECT_TRUE(h.session.term.job.batch_job);
  const auto& tr = h.console.transcript();
  ASSERT_EQ(tr.size(), 8u);
  EXPECT_EQ(tr[2], " TYPE 'I' FOR INTERACTIVE OR 'B' FOR BATCH :  ");
  EXPECT_TRUE(h.console.is_prompt(2));
  EXPECT_EQ(tr[4], " INVALID INPUT. TRY AGAIN");
  Harness i({"interactive"});
  // Set to true beforehand, so that the false checked below must come from the answer and not from
  // a default.
  i.session.term.job.batch_job = true;
  i.run([](Session& s) { ask_job_kind(s); });
  EXPECT_FALSE(i.session.term.job.batch_job);
}

}  // namespace
}  // namespace korvan
