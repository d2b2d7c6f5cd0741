// The program as users start it: the real binary with typed input on standard input,
// its transcript and its exit status.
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

  // Runs the program with the typed input, its standard output going to `output`
  // (standard error kept apart), and, when file_size_limit is not negative, files
  // limited to that many bytes. The child starts with the default action for SIGXFSZ,
  // whatever the tests set, so that only the program itself can ignore it.
  Result run_child(const std::string& typed, const std::string& output, long file_size_limit,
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
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(channel[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    Result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    // Standard output shares the channel when it is not redirected; the error lines
    // are those that start with the program's name.
    result.output = text;
    if (errors != nullptr) {
      errors->clear();
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("korvan: ", 0) == 0) *errors += line + "\n";
    }
    return result;
  }

  std::string file_text(const std::string& name) {
    std::ifstream in(folder_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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

// Every output that cannot be written is reported on standard error and ends the job
// with status 1: the batch output file on a full device or beyond a file-size limit,
// and standard output itself.
TEST_F(Program, OutputThatCannotBeWrittenIsReported) {
  std::string errors;
  Result full = run_child("B\nlooped.dat\n/dev/full\nYES\n", "", -1, &errors);
  EXPECT_EQ(full.status, 1) << full.output;
  EXPECT_EQ(errors, "korvan: cannot write batch output file /dev/full: No space left on device\n")
      << full.output;

  Result limited = run_child("B\nlooped.dat\nreport.out\n", "", 0, &errors);
  EXPECT_EQ(limited.status, 1) << limited.output;
  EXPECT_EQ(errors, "korvan: cannot write batch output file report.out: File too large\n")
      << limited.output;

  Result console = run_child("I\nlooped.dat\nHALT YES\n", "/dev/full", -1, &errors);
  EXPECT_EQ(console.status, 1);
  EXPECT_EQ(errors, "korvan: cannot write standard output\n");
}

// Beyond a file-size limit STORE fails, says so, keeps the old file and leaves no
// temporary file; the session goes on.
TEST_F(Program, StoreBeyondAFileSizeLimitKeepsTheOldFile) {
  const std::string old = file_text("looped.dat");
  std::string errors;
  Result r = run_child("I\nlooped.dat\nSTORE\nlooped.dat\nYES\nHALT YES\n", "", 100, &errors);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("FILE COULD NOT BE WRITTEN: FILE TOO LARGE.\nSTORE COMMAND CANCELLED."),
            std::string::npos)
      << r.output;
  EXPECT_EQ(file_text("looped.dat"), old);
  for (const auto& entry : fs::directory_iterator(folder_)) {
    const std::string name = entry.path().filename();
    EXPECT_TRUE(name.find(".looped") == std::string::npos) << "left behind: " << name;
  }
}

}  // namespace
