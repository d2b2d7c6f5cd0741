// File names longer than a line's 120 columns are taken whole wherever a file name is
// asked: the start-up questions of both job kinds, READ, STORE and BATCH.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_run.h"

namespace korvan {
namespace {

using testing::ProgramRun;

class LongPaths : public testing::ProgramFolder {
 protected:
  // A folder inside the test's folder whose absolute path is over 150 characters.
  std::string deep_folder() {
    const std::filesystem::path deep =
        folder_ / std::string(70, 'a') / std::string(70, 'b');
    std::filesystem::create_directories(deep);
    std::filesystem::copy_file(folder_ / "looped.dat", deep / "network.dat");
    return deep.string();
  }
};

TEST_F(LongPaths, EveryFileQuestionTakesTheWholeName) {
  const std::string deep = deep_folder();
  ASSERT_GT(deep.size() + 12, 150u);
  const ProgramRun interactive =
      run("I\n" + deep + "/network.dat\nRUN YES YES YES\nSTORE " + deep +
          "/stored.dat\nYES\nBATCH\n" + deep + "/report.txt\nREAD\nNO\n" + deep +
          "/stored.dat\nHALT YES\n");
  EXPECT_EQ(interactive.status, 0) << interactive.errors;
  EXPECT_EQ(interactive.output.find("DOES NOT EXIST"), std::string::npos) << interactive.output;
  EXPECT_EQ(interactive.output.find("BAD OR ILLEGAL"), std::string::npos) << interactive.output;
  // The start-up question and READ each read a network.
  std::size_t reads = 0;
  for (std::size_t at = 0; (at = interactive.output.find("READING OF INPUT DATA COMPLETE", at)) !=
                           std::string::npos; ++at)
    ++reads;
  EXPECT_EQ(reads, 2u);
  EXPECT_EQ(read(deep.substr(folder_.string().size() + 1) + "/stored.dat").substr(0, 7), "KORVAN\n");
  EXPECT_NE(read(deep.substr(folder_.string().size() + 1) + "/report.txt").find("OUTPUT OF NODES"),
            std::string::npos);

  const ProgramRun batch = run("B\n" + deep + "/network.dat\n" + deep + "/batch.txt\n");
  EXPECT_EQ(batch.status, 0) << batch.errors;
  EXPECT_TRUE(std::filesystem::exists(deep + "/batch.txt"));
}

}  // namespace
}  // namespace korvan
