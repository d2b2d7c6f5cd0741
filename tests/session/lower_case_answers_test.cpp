// An answer typed in lower case that would have been taken in upper case gets the
// one-line upper-case hint, and the dialogue then goes on as it does for any answer it
// cannot use; lower case that is taken as typed (a node name) gets none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/program_run.h"

namespace korvan {
namespace {

using testing::ProgramRun;

class LowerCaseAnswers : public testing::ProgramFolder {};

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

TEST_F(LowerCaseAnswers, EachQuestionThatWouldTakeTheWordInUpperCaseGivesTheHint) {
  const std::string hint = "COMMANDS MUST BE TYPED IN UPPER CASE.\n";
  struct Case {
    const char* typed;      // after the start-up answers
    const char* before;     // the record the hint follows
    std::size_t hints;
  };
  const Case cases[] = {
      {"run\n", "INPUT MUST BE A MAIN COMMAND.  TRY AGAIN OR TYPE HELP.\n", 1},
      {"HALT yes\n", "HALT COMMAND HAS BEEN CANCELLED.\n", 1},
      {"EPSI yes\nYES\n", "CONFIRM WITH YES; OR ENTER A NEW VALUE.\n", 1},
      {"RUN YES YES yes\nYES\n", "REPEAT THIS UNTIL ALL CHANGES  HAVE BEEN MADE.  THEN TYPE DONE.\n", 1},
      {"TITLE\nNEW TITLE\nyes\nNO\n", "INDICATE YES TO CONFIRM, NO IF AN ERROR HAS BEEN MADE.\nI>\n", 1},
      {"STORE new.dat yes\nNO\n", "INDICATE YES TO CONFIRM, NO TO CANCEL STORE COMMAND.\n", 1},
      {"DELETE PIPE 1 yes\nNO\n", "INDICATE YES TO CONFIRM, NO TO CANCEL THE DELETION.\n", 1},
      {"PIPE 10 J4 J6 6 100 1000 no\nNO\n", "ARE THERE ANY PSEUDONODES FOR THIS PIPE?  (YES OR NO)\n", 1},
      {"REVISE NODE J1 elev\nCANCEL\n", "DEMAND, PRESSURE, DONE OR CANCEL.\n", 1},
      {"READ\nyes\nNO\nlooped.dat\n", "(YES OR NO)\nI>\n", 1},
      {"REVISE node\nCANCEL\n", "OR CANCEL        REVISE COMMAND.\n", 1},
      {"DELETE pipe 1\nCANCEL\n", "BOOSTER OR CHECK\n", 1},
      {"BATCH\nyes\n", "TYPE YES TO CONTINUE, NO TO CANCEL.\nI>\n", 1},
      // A node name is taken as typed: no hint, though HELP was one of the answers.
      {"NODE help 100 100 1 300 0 10 0 0 0\n", "", 0},
  };
  for (const Case& c : cases) {
    const ProgramRun r = run(std::string("I\nlooped.dat\n") + c.typed + "HALT YES\n");
    EXPECT_EQ(r.status, 0) << c.typed << r.errors;
    EXPECT_EQ(count(r.output, hint), c.hints) << c.typed << "\n" << r.output;
    if (c.hints > 0) {
      EXPECT_NE(r.output.find(std::string(c.before) + hint), std::string::npos)
          << c.typed << "\n" << r.output;
    }
  }
  // The dialogues went on as they do for any other answer: STORE wrote nothing.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "new.dat"));
}

TEST_F(LowerCaseAnswers, TheBatchFileOverwriteQuestionGivesTheHint) {
  std::ofstream(folder_ / "old.out") << "old\n";
  const ProgramRun r = run("B\nlooped.dat\nold.out\nyes\nold.out\nYES\n");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.output.find("NO TO CANCEL.\nCOMMANDS MUST BE TYPED IN UPPER CASE.\n"), std::string::npos)
      << r.output;
  EXPECT_NE(read("old.out").find("OUTPUT OF NODES"), std::string::npos);
}

}  // namespace
}  // namespace korvan
