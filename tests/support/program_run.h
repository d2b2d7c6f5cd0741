// Runs the real program as a user's script does: from the shell, in a folder, with its
// arguments as they stand, standard input from a file and standard output and error
// caught; the exit status comes back with them. ProgramFolder gives each test a fresh
// folder holding copies of the example networks, and typed lines on standard input.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace korvan::testing {

struct ProgramRun {
  int status = -1;
  std::string output;
  std::string errors;  // empty when standard error joins the output
};

// The bytes of a file; empty when it cannot be read.
inline std::string file_text(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// How the program is started from the shell.
struct ProgramStart {
  std::filesystem::path folder = ".";  // where it runs
  std::string input = "/dev/null";     // what standard input reads, in the folder
  std::string before;                  // shell commands before it ("ulimit -f 8; ", "timeout 20 ")
  bool errors_apart = true;            // false: standard error joins standard output
  std::string output_to;               // a file standard output goes to instead ("/dev/full")
};

// Runs the program with the arguments given to the shell as they stand. Its standard
// output and error are caught in files of the folder, read back and removed.
inline ProgramRun run_program(const std::string& arguments, const ProgramStart& start = {}) {
  const std::filesystem::path output = start.folder / ".korvan_output", errors = start.folder / ".korvan_errors";
  const std::string command = "cd '" + start.folder.string() + "' && " + start.before + "'" + KORVAN_BINARY + "' " +
                              arguments + " < " + start.input + " > " +
                              (start.output_to.empty() ? ".korvan_output" : start.output_to) + " " +
                              (start.errors_apart ? "2> .korvan_errors" : "2>&1");
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.output = file_text(output);
  run.errors = file_text(errors);
  std::error_code ignored;
  std::filesystem::remove(output, ignored);
  std::filesystem::remove(errors, ignored);
  return run;
}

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

  // The program in the folder with the typed lines on standard input.
  ProgramRun run(const std::string& typed, const std::string& arguments = "", bool errors_apart = true) {
    std::ofstream(folder_ / "typed.txt") << typed;
    ProgramStart start;
    start.folder = folder_;
    start.input = "typed.txt";
    start.errors_apart = errors_apart;
    return run_program(arguments, start);
  }

  // The program (without arguments) in the folder with the typed lines, started directly
  // rather than by a shell: its standard output goes to `output` (a file of the folder,
  // or "" to join standard error) and, when file_size_limit is not negative, files are
  // limited to that many bytes. It starts with the default action for SIGXFSZ, whatever
  // the tests set, so that only the program itself can ignore it. `errors`, when given,
  // gets the lines of standard error that start with the program's name.
  ProgramRun run_child(const std::string& typed, const std::string& output, long file_size_limit,
                       std::string* errors) {
    std::ofstream(folder_ / "typed.txt") << typed;
    int channel[2];
    if (pipe(channel) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
      close(channel[0]);
      if (chdir(folder_.c_str()) != 0) _exit(126);
      std::signal(SIGXFSZ, SIG_DFL);
      if (file_size_limit >= 0) {
        rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      int in = open("typed.txt", O_RDONLY);
      int out = output.empty() ? channel[1] : open(output.c_str(), O_WRONLY);
      if (in < 0 || out < 0) _exit(126);
      dup2(in, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(channel[1], STDERR_FILENO);
      execl(KORVAN_BINARY, KORVAN_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(channel[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    ProgramRun result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    // Standard output shares the channel when it is not redirected; the error lines
    // are those that start with the program's name.
    result.output = text;
    if (errors != nullptr) {
      errors->clear();
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("korvan: ", 0) == 0 || line.rfind("KORVAN ", 0) == 0) *errors += line + "\n";
    }
    return result;
  }

  std::string read(const std::string& name) const { return file_text(folder_ / name); }

  std::filesystem::path folder_;
};

}  // namespace korvan::testing
