// Whole sessions of random typed input: whatever is typed, the program answers and ends
// when the input ends; it never crashes, never writes without end, never overflows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/commands.h"
#include "session/main_loop.h"
#include "session/session.h"
#include "base/program_exit.h"
#include "interchange/inp_import.h"
#include "model/invariants.h"
#include "support/scripted_console.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

// A scripted console that gives up when a dialogue writes on and on without reading.
class GuardedConsole : public ScriptedConsole {
 public:
  using ScriptedConsole::ScriptedConsole;
  // A read clears the count, so the limit applies to the output between two reads and not to the
  // session as a whole. A long session passes; a dialogue that stops asking for input does not.
  std::optional<std::string> read_line() override {
    written_since_read_ = 0;
    return ScriptedConsole::read_line();
  }
  void write_record(std::string_view record) override {
    // The 20000th write since the last read still passes and the next one throws, before it
    // reaches the base console.
    if (++written_since_read_ > 20000) throw std::runtime_error("output without end");
    ScriptedConsole::write_record(record);
  }
  void write_prompt(std::string_view prompt) override {
    if (++written_since_read_ > 20000) throw std::runtime_error("prompts without end");
    ScriptedConsole::write_prompt(prompt);
  }

 private:
  // Shared by records and prompts, so a loop that alternates between the two is stopped as well.
  int written_since_read_ = 0;
};

// Words are drawn by index, so adding, removing or moving one changes the sessions that the fixed
// seed produces. A word listed twice, such as HELP, is drawn twice as often.
const std::vector<std::string> WORDS = {
    "NODE", "PIPE", "RESERVOIR", "PRV", "BOOSTER", "CHECK", "VERBOSE", "NOVERBOSE", "STORE",
    "RUN", "SCALE", "REVISE", "DELETE", "BATCH", "LIST", "TITLE", "HELP", "EPSI", "PERC",
    "MULT", "READ", "YES", "NO", "Y", "N", "HELP", "CANCEL", "ERROR", "DONE", "ALL", "IN",
    "INPUT", "OUTPUT", "OUT", "GT", "LT", "FROM", "TO", "CLASS", "ELEV", "PRES", "DEMA", "PSEU",
    "DIAM", "RC", "LENG", "COOR", "K", "DRAW", "RES1", "TANK", "J1", "J2", "J6", "WELL", "A",
    "0", "1", "2", "3", "7", "10", "11", "-1", "0.5", "12.5", "1E5", "-3.5E-2", "32767",
    "99999", "1234,5678", "0010,0020", "9999,9999", "-12,", "1.5EE5", ".", "-", "looped.dat",
    "pumped.dat", "metric.dat", "nofile", "new.dat", "LPT1:", "#$%", "nove", "\x01\xff",
    std::string(30, 'X'), "12345678901234567890123"};

// Of twenty equally likely kinds, 0 gives an empty line and 1 an overlong one of 130 + 4 = 134
// characters; the other eighteen give one to six words joined by single blanks.
std::string random_line(std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 19);
  int k = kind(rng);
  if (k == 0) return "";
  if (k == 1) return std::string(130, 'Q') + " YES";
  std::uniform_int_distribution<int> count(1, 6);
  // Both bounds of the distribution are inclusive, hence size() - 1.
  std::uniform_int_distribution<std::size_t> pick(0, WORDS.size() - 1);
  std::string line;
  for (int i = count(rng); i > 0; --i) {
    if (!line.empty()) line += ' ';
    line += WORDS[pick(rng)];
  }
  return line;
}

// Sessions name their files without a folder, so the whole process moves into a scratch folder for
// the length of each test.
class TypedInputFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() / ("korvan_fuzz_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  void TearDown() override {
    // Leave the folder before deleting it, so that the process is not left in a removed directory.
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  // Overwriting restores examples that an earlier session changed. Other files left by a session
  // stay, so a later session can find them.
  void copy_examples() {
    for (const auto& entry : fs::directory_iterator(fs::path(KORVAN_SOURCE_DIR) / "examples"))
      fs::copy_file(entry.path(), folder_ / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
  }
  fs::path previous_;
  fs::path folder_;
};

TEST_F(TypedInputFuzz, RandomSessionsEndWhenTheInputEnds) {
  std::mt19937 rng(20261222);
  const std::vector<std::string> starts[] = {
      {"I", "looped.dat"}, {"I", "pumped.dat"}, {"I", "metric.dat"}, {"i", "nofile"}};
  for (int session_number = 0; session_number < 150; ++session_number) {
    copy_examples();
    std::vector<std::string> lines = starts[session_number % 4];
    for (int i = 0; i < 40; ++i) {
      std::string line = random_line(rng);
      // HALT YES would end most sessions early; let only a few reach it.
      if (line.rfind("HALT", 0) == 0 && session_number % 10 != 0) continue;
      lines.push_back(line);
    }
    GuardedConsole console(lines);
    Session session(console);
    session.term.job.digitizer_attached = session_number % 3 == 0;
    int status = -1;
    try {
      main_command_loop(session);
    } catch (const ProgramExit& stop) {
      status = stop.status;
    } catch (const std::exception& e) {
      std::string typed;
      for (const auto& l : lines) typed += l + "\n";
      FAIL() << "session " << session_number << ": " << e.what() << "\ntyped:\n" << typed;
    }
    EXPECT_TRUE(status == EXIT_NORMAL || status == EXIT_FATAL) << "session " << session_number;
    // Whatever was read, entered and analysed, the model keeps its rules.
    EXPECT_EQ(first_model_violation(session.model), "") << "session " << session_number;
  }
}

// The seed inputs of the fuzz targets, among them every input that once found a fault,
// taken the way the targets take them: a file read at start-up and analysed, an INP file
// imported, and typed lines given to the whole program after it has read an example
// network.
TEST_F(TypedInputFuzz, TheFuzzCorpusEndsCleanly) {
  const fs::path corpus = fs::path(KORVAN_SOURCE_DIR) / "fuzz" / "corpus";
  for (const auto& entry : fs::directory_iterator(corpus / "file")) {
    SCOPED_TRACE(entry.path().filename().string());
    fs::copy_file(entry.path(), folder_ / "input.dat", fs::copy_options::overwrite_existing);
    GuardedConsole console({"I", "input.dat", "YES", "YES", "YES", "YES"});
    Session session(console);
    int status = -1;
    try {
      read_system_file(session);
      if (session.model.node_count > 0) run_command(session);
    } catch (const ProgramExit& stop) {
      status = stop.status;
    }
    EXPECT_TRUE(status == -1 || status == EXIT_FATAL);
  }
  // INP files: each builds a model that keeps its rules, or is refused with a reason.
  for (const auto& entry : fs::directory_iterator(corpus / "inp")) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto model = std::make_unique<Model>();
    std::vector<std::string> messages;
    if (import_inp(text, *model, messages)) {
      EXPECT_EQ(first_model_violation(*model), "");
    } else {
      EXPECT_FALSE(messages.empty());
    }
  }
  for (const auto& entry : fs::directory_iterator(corpus / "typed")) {
    SCOPED_TRACE(entry.path().filename().string());
    copy_examples();
    fs::copy_file(corpus / "file" / "fatal_units_range.dat", folder_ / "fatal.dat",
                  fs::copy_options::overwrite_existing);
    std::vector<std::string> lines = {"I", "looped.dat"};
    std::ifstream typed(entry.path());
    for (std::string line; std::getline(typed, line);) lines.push_back(line);
    GuardedConsole console(lines);
    Session session(console);
    int status = -1;
    try {
      main_command_loop(session);
    } catch (const ProgramExit& stop) {
      status = stop.status;
    }
    EXPECT_TRUE(status == EXIT_NORMAL || status == EXIT_FATAL);
  }
}

}  // namespace
}  // namespace korvan
