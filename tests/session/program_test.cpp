// The program as users start it: the real binary with typed input on standard input,
// its transcript and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string output;
};

// Runs the program in a fresh folder holding copies of the example networks.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("korvan_program_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    for (const auto& entry : fs::directory_iterator(fs::path(KORVAN_SOURCE_DIR) / "examples"))
      fs::copy_file(entry.path(), folder_ / entry.path().filename());
  }
  void TearDown() override { fs::remove_all(folder_); }

  Result run(const std::string& typed, const std::string& arguments = "") {
    std::ofstream(folder_ / "typed.txt") << typed;
    std::string command = "cd '" + folder_.string() + "' && '" + KORVAN_BINARY + "' " +
                          arguments + " < typed.txt > transcript.txt 2>&1";
    int raw = std::system(command.c_str());
    Result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(folder_ / "transcript.txt");
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
  }

  fs::path folder_;
};

TEST_F(Program, EndOfInputDuringStartUpIsAFatalStop) {
  Result r = run("");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("W E L C O M E"), std::string::npos);
}

TEST_F(Program, EndOfInputAtTheMainPromptEndsNormally) {
  Result r = run("I\nlooped.dat\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("ENTER NEXT MAIN COMMAND.\nI>"), std::string::npos);
}

TEST_F(Program, EveryExampleRunsToAConvergedAnalysis) {
  for (const char* file : {"looped.dat", "pumped.dat", "metric.dat"}) {
    Result r = run(std::string("I\n") + file + "\nRUN YES YES YES\nLIST OUTPUT NODE ALL\nHALT YES\n");
    EXPECT_EQ(r.status, 0) << file;
    EXPECT_NE(r.output.find("FLOW ANALYSIS SUCCESSFUL."), std::string::npos)
        << file << "\n" << r.output;
    EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << file << "\n" << r.output;
  }
}

TEST_F(Program, PromptsEndTheirLineInATranscript) {
  Result r = run("I\nlooped.dat\nHALT\nYES\n");
  EXPECT_EQ(r.status, 0);
  // The answer typed after a prompt is not echoed; the next record starts a new line.
  EXPECT_NE(r.output.find("TYPE 'I' FOR INTERACTIVE OR 'B' FOR BATCH :  \n"), std::string::npos);
  EXPECT_NE(r.output.find("I>\nHALT HAS BEEN INDICATED."), std::string::npos);
}

TEST_F(Program, DigitizerOption) {
  Result without = run("I\nlooped.dat\nSCALE\nHALT YES\n");
  EXPECT_NE(without.output.find("WITHOUT A DIGITIZER SCALE COMMAND CAN NOT BE USED."),
            std::string::npos);
  Result with = run("I\nlooped.dat\nSCALE CANCEL\nHALT YES\n", "--digitizer");
  EXPECT_EQ(with.status, 0);
  EXPECT_EQ(with.output.find("WITHOUT A DIGITIZER"), std::string::npos) << with.output;
  Result wrong = run("", "--printer");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.output.find("usage: korvan [--digitizer]"), std::string::npos);
}

TEST_F(Program, BatchJobWritesItsOutputFileAndEndsNormally) {
  Result r = run("B\nlooped.dat\nreport.out\n");
  EXPECT_EQ(r.status, 0) << r.output;
  std::ifstream in(folder_ / "report.out");
  std::stringstream text;
  text << in.rdbuf();
  std::string report = text.str();
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.substr(0, 2), "\f\n");
  EXPECT_NE(report.find(" KORVAN\n"), std::string::npos);
  // The analysis ran and wrote its lines to the output file, not to the console.
  EXPECT_NE(report.find(" NUMBER OF ITERATIONS="), std::string::npos) << report;
  EXPECT_EQ(r.output.find("NUMBER OF ITERATIONS="), std::string::npos) << r.output;
}

}  // namespace
