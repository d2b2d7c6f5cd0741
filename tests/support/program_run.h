// Runs the real program as a user's script does: typed lines on standard input, in a
// fresh folder holding copies of the example networks; the transcript, standard error
// and the exit status come back.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace korvan::testing {

struct ProgramRun {
  int status = -1;
  std::string output;
  std::string errors;
};

class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("korvan_script_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(KORVAN_SOURCE_DIR) / "examples"))
      std::filesystem::copy_file(entry.path(), folder_ / entry.path().filename());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  ProgramRun run(const std::string& typed, const std::string& arguments = "") {
    std::ofstream(folder_ / "typed.txt") << typed;
    const std::string command = "cd '" + folder_.string() + "' && '" + KORVAN_BINARY + "' " +
                                arguments + " < typed.txt > transcript.txt 2> errors.txt";
    const int raw = std::system(command.c_str());
    ProgramRun result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.output = read("transcript.txt");
    result.errors = read("errors.txt");
    return result;
  }

  std::string read(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder_;
};

}  // namespace korvan::testing
