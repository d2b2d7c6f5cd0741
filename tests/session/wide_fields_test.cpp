// Numbers that only a larger capacity allows, in the fields of every output: counts,
// pipe and record numbers take the columns they need and move the rest of their line
// right, rather than turning into asterisks. One network of ten thousand nodes, its
// rungs and its special elements on pipes of six digits, is driven through the reader,
// RUN, the dialogue's answers, the batch report and the INP interchange.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace korvan {
namespace {

constexpr int COLUMNS = 5250;
constexpr int FIRST_RUNG = 120001;
const std::string CAPACITY = "--capacity 200000";

// A ladder of two rows of COLUMNS nodes fed from a lake, its rungs numbered from
// FIRST_RUNG; beyond its far end a branch through a booster (pipe 199001), a PRV
// (199002) and a check valve (199003). A repeated node name and a repeated pipe number
// stand late in their decks, and each header announces one record more than its deck
// holds.
std::string ladder_file() {
  std::vector<std::string> nodes = {"1 LAKE 310 0 0 0 0 0 -400"};
  for (int c = 1; c <= COLUMNS; ++c) {
    const std::string x = std::to_string(400 * c);
    nodes.push_back("1 A" + std::to_string(c) + " 200 0.015625 0 0 0 " + x + " 0");
    nodes.push_back("1 B" + std::to_string(c) + " 200 0.015625 0 0 0 " + x + " 400");
  }
  nodes.push_back("1 A3 200 0 0 0 0 0 0");
  const int far = 400 * COLUMNS;
  nodes.push_back("1 HI1 280 80 0 0 0 " + std::to_string(far + 400) + " 0");
  nodes.push_back("1 LOW1 150 100 0 0 0 " + std::to_string(far + 800) + " 0");
  nodes.push_back("1 LOW2 140 50 0 0 0 " + std::to_string(far + 1200) + " 0");

  std::vector<std::string> pipes = {"1 LAKE A1 24 130 400"};
  int along = 1;
  for (int c = 1; c < COLUMNS; ++c) {
    const std::string next = std::to_string(c + 1);
    pipes.push_back(std::to_string(++along) + " A" + std::to_string(c) + " A" + next + " 24 130 400");
    pipes.push_back(std::to_string(++along) + " B" + std::to_string(c) + " B" + next + " 24 130 400");
  }
  for (int c = 1; c <= COLUMNS; ++c)
    pipes.push_back(std::to_string(FIRST_RUNG + c - 1) + " A" + std::to_string(c) + " B" +
                    std::to_string(c) + " 8 110 400");
  pipes.push_back("199001 A" + std::to_string(COLUMNS) + " HI1 8 110 1000");
  pipes.push_back("199002 HI1 LOW1 8 110 1000");
  pipes.push_back("199003 LOW1 LOW2 2400 110 1000");
  pipes.push_back("199003 LOW1 LOW2 6 110 1000");

  std::ostringstream file;
  file << "KORVAN\nA LADDER OF TEN THOUSAND NODES\nHAZE\n2151111\n";
  file << "NODE " << nodes.size() + 1 << "\n";
  for (const std::string& n : nodes) file << n << "\n";
  file << "PIPES " << pipes.size() + 1 << "\n";
  for (const std::string& p : pipes) file << p << "\n";
  file << "RESE LAKE 310\nBOOS 199001 5 1\n80 78 72 62 48\n0 75 150 225 300\n"
       << "PRV 199002 40 0.5 LAKE\nCHECK 199003\n";
  return file.str();
}

// Whether a line of `text` begins with `start` (a whole line when it ends in "\n").
bool has_line(const std::string& text, const std::string& start) {
  return ("\n" + text).find("\n" + start) != std::string::npos;
}

// The lines holding asterisks, but for the report's rule of asterisks.
std::vector<std::string> starred_lines(const std::string& text) {
  std::vector<std::string> starred;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find('*') != std::string::npos && line.find_first_not_of("* ") != std::string::npos)
      starred.push_back(line);
  return starred;
}

class WideFields : public testing::ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    static const std::string file = ladder_file();
    std::ofstream(folder_ / "ladder.dat") << file;
  }

  // Runs the job and checks that each of `lines` begins a line of the transcript, and
  // each of `file_lines` a line of the file named `file`; no output shows asterisks.
  void expect_lines(const std::string& typed, const std::vector<std::string>& lines,
                    const std::string& file = "", const std::vector<std::string>& file_lines = {}) {
    const testing::ProgramRun r = run(typed, CAPACITY);
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    const std::string written = file.empty() ? "" : read(file);
    for (const std::string& line : lines) {
      EXPECT_TRUE(has_line(r.output, line)) << line;
    }
    for (const std::string& line : file_lines) {
      EXPECT_TRUE(has_line(written, line)) << line;
    }
    EXPECT_EQ(starred_lines(r.output + r.errors + written), std::vector<std::string>{});
  }
};

TEST_F(WideFields, TheReaderNamesRecordsPipesAndCountsInFull) {
  expect_lines("I\nladder.dat\nHALT YES\n",
               {"RECORD10502 AFTER HEADER RECORD FOR NODE SUBDECK--\n",
                "WARNING.  ONLY 10504 NODES SUCCESSFULLY READ, BUT 10506\n",
                "WARNING.  DIAMETER OF PIPE199003 MAY BE ERRONEOUSLY HIGH.\n",
                "RECORD15753 AFTER HEADER RECORD OF PIPE SUBDECK--\n",
                "WARNING. 15754 PIPES INDICATED ON PIPES SUBDECK HEADER RECORD\n",
                "BUT ONLY 15752 PIPES SUCCESSFULLY PROCESSED.\n",
                " 10504 NODES, 15752 PIPES,   1 PRESSURE REDUCING VALVE(S),\n"});
}

// RUN's counts and its lines about the booster and the PRV; the batch report's heading
// and its tables.
TEST_F(WideFields, RunAndTheBatchReportShowCountsAndPipeNumbersInFull) {
  expect_lines("I\nladder.dat\nRUN YES YES YES\nBATCH\nreport.out\nHALT YES\n",
               {"THERE ARE 15752 PIPES, 10504 NODES,  1 BOOSTER PUMP(S),\n", "     199001    ",
                "PRV IN PIPE199002 IS BEING TURNED ON AT ITER NO."},
               "report.out",
               {" THERE ARE 15752 PIPES, 10504 NODES,  1 BOOSTER PUMP(S),\n",
                " 199001    A5250      HI1  1000.0    8.     110.  ", " PIPE199001       1 PUMP(S)",
                " 199001     ", " 199002     ", "  199003     LOW1     LOW2 "});
}

// The dialogue's answers; the file STORE writes.
TEST_F(WideFields, TheDialoguesAnswersAndTheStoredFileNamePipesInFull) {
  expect_lines("I\nladder.dat\nPIPE X\nCANCEL\nCHECK 199003\nPRV 199002\nBOOSTER 199001\n"
               "DELETE CHECK 199003\nNO\nLIST INPUT PIPE TO PIPE 150000\nCANCEL\nCHECK 150000\nCANCEL\n"
               "STORE\nstored.dat\nYES\nCHECK FROM HI1 TO LOW1\nHALT YES\n",
               {"KORVAN WILL ASSIGN NUMBER 10500 TO PIPE BEING ENTERED.\n",
                "\aCHECK VALVE ALREADY ON PIPE199003.\n",
                "\aPRV ALREADY ON PIPE199002 CONNECTING NODES      HI1 AND     LOW1\n",
                "BOOSTER PUMP ALREADY ON PIPE199001, CONNECTING PIPES   A5250 AND     HI1\n",
                "\aCHECK VALVE  ON PIPE 199003 TO BE DELETED.\n", "NO PIPE 150000 EXISTS.\n",
                "\aPIPE NUMBERED150000 DOES NOT EXIST. \n", "\aPIPE 199002 HAS BEEN IDENTIFIED.\n"},
               "stored.dat",
               {"NODE 10504\n", "PIPES 15752\n", "199001 A5250 HI1 ", "PRV 199002 ", "BOOS 199001 ",
                "CHECK 199003\n"});
}

// Pipes that no source reaches, listed ten to a line: a number of five or six digits
// keeps a blank before it, where it used to run into the number before.
TEST_F(WideFields, ThePipesCutOffStayApartInTheirList) {
  std::ofstream(folder_ / "cut.dat") << "KORVAN\nA PART CUT OFF\nHAZE\n2151111\nNODE 5\n"
                                        "1 LAKE 300 0 0 0 0 0 0\n1 A 200 10 0 0 0 1000 0\n"
                                        "1 C 200 10 0 0 0 2000 0\n1 D 200 10 0 0 0 3000 0\n"
                                        "1 E 200 10 0 0 0 4000 0\nPIPES 4\n1 LAKE A 12 120 1000\n"
                                        "12345 C D 8 110 1000\n123456 D E 8 110 1000\n"
                                        "998 E C 8 110 1000\nRESE LAKE 300\n";
  const testing::ProgramRun r = run("I\ncut.dat\nRUN YES YES YES\nHALT YES\n", CAPACITY);
  EXPECT_TRUE(has_line(r.output, "THE FOLLOWING PIPES CANNOT BE CONNECTED TO THE NETWORK\n"
                                 "  998 12345 123456\n"))
      << r.output;
}

// The INP file of the network comes back with its pipe numbers; a program too small
// for it names its counts in full.
TEST_F(WideFields, TheInterchangeKeepsPipeNumbersAndNamesCountsInFull) {
  ASSERT_EQ(run("", "--export-inp ladder.dat ladder.inp " + CAPACITY).status, 0);
  const testing::ProgramRun back = run("", "--import-inp ladder.inp back.dat " + CAPACITY);
  ASSERT_EQ(back.status, 0) << back.output;
  EXPECT_FALSE(has_line(back.output, "LINK ID")) << back.output;
  const std::string stored = read("back.dat");
  for (const char* pipe : {"199001 A5250 HI1 ", "199003 LOW1 LOW2 ", "120001 A1 B1 ", "10499 B5249 B5250 "})
    EXPECT_TRUE(has_line(stored, pipe)) << pipe;
  const testing::ProgramRun small = run("", "--import-inp ladder.inp small.dat --capacity 1000");
  EXPECT_NE(small.status, 0);
  EXPECT_TRUE(has_line(small.output, "THE NETWORK HAS 10504 NODES; KORVAN HOLDS AT MOST 1000.\n"))
      << small.output;
  EXPECT_TRUE(has_line(small.output, "THE NETWORK HAS 15752 PIPES; KORVAN HOLDS AT MOST 1000.\n"));
}

}  // namespace
}  // namespace korvan
