// A fresh working folder for tests that read and write system description files: the
// test runs inside it and it is removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvan::testing {

class WorkFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "korvan_files_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }


 public:
  // The example networks that come with the program (their file names), and one of them
  // copied into the working folder under its own name.
  static std::vector<std::string> example_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(examples_folder()))
      if (entry.path().extension() == ".dat") names.push_back(entry.path().filename().string());
    return names;
  }
  static void copy_example(const std::string& name) {
    std::filesystem::copy_file(examples_folder() / name, name, std::filesystem::copy_options::overwrite_existing);
  }
  static std::filesystem::path examples_folder() { return std::filesystem::path(KORVAN_SOURCE_DIR) / "examples"; }

  // Writes lines, each ended by a line end.
  static void write_lines(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream file(name, std::ios::binary);
    for (const auto& line : lines) file << line << '\n';
  }
  static void write_bytes(const std::string& name, const std::string& bytes) {
    std::ofstream file(name, std::ios::binary);
    file << bytes;
  }
  static std::vector<std::string> read_lines(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) lines.push_back(line);
    return lines;
  }

  std::filesystem::path folder_;

 private:
  std::filesystem::path previous_;
};

}  // namespace korvan::testing
