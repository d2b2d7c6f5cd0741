// Typed input that ends: after a command whose answers are complete the command is
// carried out and the program ends as at the main prompt; inside a dialogue it stops
// with status 1 and one line on standard error naming the question that waited.
#include <gtest/gtest.h>

#include "model/node_names.h"
#include "session/main_loop.h"
#include "support/program_run.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::ProgramRun;

class EndOfInput : public testing::ProgramFolder {};

TEST_F(EndOfInput, AfterTheLastAnswerOfACommandTheProgramEndsNormally) {
  const char* commands[] = {
      "NODE N7 100 100 1 300 0 10 0 0 0",
      "NOVERBOSE\nNODE N7 100 100 1 300 0 10 0 0 0",
      "PIPE 10 J4 J6 6 100 1000 NO",
      "PIPE 10 J4 J6 6 100 0 YES 2000 3000 X",
      "REVISE NODE J1 ELEV 310 DONE",
      "REVISE PIPE 3 LENG 2500 DONE",
      "DELETE PIPE 1 YES",
      "CHECK 1",
      "RESERVOIR J6 400 FRACTION 0.3 DONE",
  };
  for (const char* command : commands) {
    const ProgramRun r = run(std::string("I\nlooped.dat\n") + command + "\n");
    EXPECT_EQ(r.status, 0) << command << "\n" << r.output << r.errors;
    EXPECT_EQ(r.errors, "") << command;
    // The prompt of the completion stands for the main prompt: it is not written twice.
    EXPECT_EQ(r.output.find("I>\nI>"), std::string::npos) << command << "\n" << r.output;
  }
}

TEST_F(EndOfInput, InsideADialogueTheWaitingQuestionIsNamed) {
  struct Case {
    const char* typed;
    const char* error_line;
  };
  const Case cases[] = {
      {"I\n",
       "korvan: input ended inside the start-up questions; the question waiting was: WHAT IS "
       "THE NAME OF YOUR SYSTEM DESCRIPTION FILE? (INCLUDE DRIVE AND PATH NAMES IF NEEDED)\n"},
      {"I\nlooped.dat\nNODE N7 100 100 1 300 0 10 0\n",
       "korvan: input ended inside the NODE command; the question waiting was: ENTER FOUR "
       "DEMAND VALUES.  FOUR VALUES MUST BE ENTERED, EVEN IF SOME ARE ZERO.\n"},
      {"I\nlooped.dat\nNOVERBOSE\nNODE N7 100 100\n",
       "korvan: input ended inside the NODE command, before its answers were complete.\n"},
      {"I\nlooped.dat\nHALT\n",
       "korvan: input ended inside the HALT command; the question waiting was: HALT HAS BEEN "
       "INDICATED. TYPE YES TO CONFIRM, NO TO CANCEL.\n"},
      {"I\nlooped.dat\nREVISE NODE J1 ELEV 310\n",
       "korvan: input ended inside the REVISE command; the question waiting was: ENTER NAME, "
       "COOR, CLASS, ELEVATION, DEMAND, PRESSURE, DONE OR CANCEL.\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = run(c.typed);
    EXPECT_EQ(r.status, 1) << c.typed << r.output;
    EXPECT_EQ(r.errors, c.error_line) << c.typed;
  }
}

TEST(EndOfInputInProcess, TheCompleteCommandIsCarriedOut) {
  testing::Harness h({"I", KORVAN_SOURCE_DIR "/examples/looped.dat",
                      "NODE N7 100 100 1 300 0 10 0 0 0"});
  EXPECT_EQ(h.run([](Session& s) { main_command_loop(s); }), EXIT_NORMAL);
  EXPECT_TRUE(find_node(h.session.model, name_field("N7")).found);
  EXPECT_EQ(h.session.term.input_end_notice(), "");
}

}  // namespace
}  // namespace korvan
