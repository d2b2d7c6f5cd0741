// The program as users start it: the real binary with typed input on standard input,
// its transcript and its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

using Result = korvan::testing::ProgramRun;

// The program in a fresh folder holding copies of the example networks. Its transcript
// holds standard error too, as a terminal shows both, unless it is asked for apart.
class Program : public korvan::testing::ProgramFolder {
 protected:
  Result run(const std::string& typed, const std::string& arguments = "", bool errors_apart = false) {
    return ProgramFolder::run(typed, arguments, errors_apart);
  }
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Span {
  size_t first, last;
};

std::vector<Span> words_of(const std::string& line) {
  std::vector<Span> words;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  for (size_t i = 0; i < line.size();) {
    if (blank(line[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && !blank(line[end])) ++end;
    words.push_back({i, end - 1});
    i = end;
  }
  return words;
}

// Every value of `row` stands under a word of `heading`, in the order of the headings,
// no two values under one word; gives the number of values, or -1 when one is astray.
int values_under(const std::string& heading, const std::string& row) {
  const std::vector<Span> titles = words_of(heading);
  size_t next = 0;
  int values = 0;
  for (const Span& value : words_of(row)) {
    while (next < titles.size() && titles[next].last < value.first) ++next;
    if (next == titles.size() || titles[next].first > value.last) return -1;
    while (next < titles.size() && titles[next].first <= value.last) ++next;
    ++values;
  }
  return values;
}

// The rows of the table that follows `title` (its heading ends with the second star
// line), up to the next record that starts with the page mark.
std::vector<std::string> table_rows(const std::vector<std::string>& report, const std::string& title,
                                    std::string* heading) {
  std::vector<std::string> rows;
  auto at = std::find(report.begin(), report.end(), title);
  if (report.end() - at < 5) return rows;
  *heading = at[3];
  for (auto it = at + 5; it != report.end() && it->rfind("\f", 0) != 0 && *it != " "; ++it)
    rows.push_back(*it);
  return rows;
}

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
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.output.find("usage: korvan [--digitizer]"), std::string::npos);
}

// A program started for more nodes says its limits in the banner and gives every
// network the report the program of 400 nodes gives; a capacity it cannot take is a
// wrong option.
TEST_F(Program, CapacityOption) {
  const Result standard = run("B\nlooped.dat\nstandard.out\n");
  const Result larger = run("B\nlooped.dat\nlarger.out\n", "--capacity 5000");
  ASSERT_EQ(standard.status, 0) << standard.output;
  ASSERT_EQ(larger.status, 0) << larger.output;
  EXPECT_NE(larger.output.find("THIS VERSION OF KORVAN CAN HANDLE A MAXIMUM OF  5000 NODES, 5000 PIPES,\n"
                               " 125 RESERVOIRS,  125 BOOSTER STATIONS AND  125 PRVS AND CHECK VALVES."),
            std::string::npos)
      << larger.output;
  EXPECT_NE(run("HALT\n", "--capacity 30000").output.find("MAXIMUM OF 30000 NODES, 30000 PIPES,\n 750 RESERVOIRS,"),
            std::string::npos);
  ASSERT_FALSE(read("standard.out").empty());
  EXPECT_EQ(read("larger.out"), read("standard.out"));
  // The job without questions takes it too.
  EXPECT_EQ(run("", "--batch looped.dat scripted.out").status, 0);
  EXPECT_EQ(run("", "--batch looped.dat scripted_larger.out --capacity 5000").status, 0);
  ASSERT_FALSE(read("scripted.out").empty());
  EXPECT_EQ(read("scripted_larger.out"), read("scripted.out"));
  // The tables of the largest capacity are made, and the job is the same there.
  EXPECT_EQ(run("", "--batch looped.dat scripted_largest.out --capacity 500000").status, 0);
  EXPECT_EQ(read("scripted_largest.out"), read("scripted.out"));
  for (const char* wrong : {"--capacity", "--capacity 399", "--capacity 500001", "--capacity 5k",
                            "--capacity -500", "--capacity 99999999999999999999"}) {
    SCOPED_TRACE(wrong);
    const Result r = run("", wrong);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("usage: korvan"), std::string::npos);
  }
}

// Tables more than the machine grants are named with the capacity, and the job ends
// without a report; the usual tables fit in the same limit.
TEST_F(Program, TablesTheMachineCannotGrantAreNamedAndTheJobEnds) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#else
  korvan::testing::ProgramStart start;
  start.folder = folder_;
  start.before = "ulimit -v 1000000; ";
  const Result r = korvan::testing::run_program("--batch looped.dat report.out --capacity 500000", start);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("korvan: not enough memory for the tables of 500000 nodes and 500000 pipes; "
                          "a smaller --capacity needs less"),
            std::string::npos)
      << r.errors;
  EXPECT_FALSE(fs::exists(folder_ / "report.out"));
  EXPECT_EQ(korvan::testing::run_program("--batch looped.dat report.out", start).status, 0);
  EXPECT_TRUE(fs::exists(folder_ / "report.out"));
#endif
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

// Every output that cannot be written is reported on standard error, in one line with
// the system's reason, and ends the job with status 1: the batch output file on a full
// device or beyond a file-size limit, and standard output itself.
TEST_F(Program, OutputThatCannotBeWrittenIsReported) {
  std::string errors;
  Result full = run_child("B\nlooped.dat\n/dev/full\nYES\n", "", -1, &errors);
  EXPECT_EQ(full.status, 1) << full.output;
  EXPECT_EQ(errors,
            "KORVAN BATCH JOB STOPPED: BATCH OUTPUT FILE /dev/full COULD NOT BE WRITTEN IN FULL: "
            "NO SPACE LEFT ON DEVICE.\n")
      << full.output;

  Result limited = run_child("B\nlooped.dat\nreport.out\n", "", 0, &errors);
  EXPECT_EQ(limited.status, 1) << limited.output;
  EXPECT_EQ(errors, "KORVAN BATCH JOB STOPPED: BATCH OUTPUT FILE report.out COULD NOT BE WRITTEN IN FULL: FILE TOO LARGE.\n")
      << limited.output;

  Result console = run_child("I\nlooped.dat\nHALT YES\n", "/dev/full", -1, &errors);
  EXPECT_EQ(console.status, 1);
  EXPECT_EQ(errors, "korvan: cannot write standard output\n");
}

// Beyond a file-size limit STORE fails, says so, keeps the old file and leaves no
// temporary file; the session goes on.
TEST_F(Program, StoreBeyondAFileSizeLimitKeepsTheOldFile) {
  const std::string old = read("looped.dat");
  std::string errors;
  Result r = run_child("I\nlooped.dat\nSTORE\nlooped.dat\nYES\nHALT YES\n", "", 100, &errors);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("FILE COULD NOT BE WRITTEN: FILE TOO LARGE.\nSTORE COMMAND CANCELLED."),
            std::string::npos)
      << r.output;
  EXPECT_EQ(read("looped.dat"), old);
  for (const auto& entry : fs::directory_iterator(folder_)) {
    const std::string name = entry.path().filename();
    EXPECT_TRUE(name.find(".looped") == std::string::npos) << "left behind: " << name;
  }
}

TEST_F(Program, TheBatchJobReportOfEachExampleIsCompleteUnderItsHeadings) {
  struct Case {
    const char* file;
    size_t nodes, pipes;
    std::vector<std::string> sections;
  };
  const std::string reservoirs = " FINAL CONDITIONS AT RESERVOIRS AND PRESSURE NODES";
  const std::vector<Case> cases = {
      {"looped.dat", 8, 9, {reservoirs}},
      {"pumped.dat", 10, 10,
       {reservoirs, " FINAL ITERATION CONDITIONS OF BOOSTER PUMP STATIONS",
        " FINAL ITERATION CONDITIONS AT PRESSURE REDUCING VALVES",
        " CHECK VALVES EXIST ON THE FOLLOWING PIPES--"}},
      {"metric.dat", 7, 7, {reservoirs}},
  };
  for (const Case& c : cases) {
    const std::string report_name = fs::path(c.file).stem().string() + ".rpt";
    Result r = run(std::string("B\n") + c.file + "\n" + report_name + "\n");
    EXPECT_EQ(r.status, 0) << c.file << r.output;
    EXPECT_EQ(r.output.find("DONE."), std::string::npos) << c.file;
    const std::vector<std::string> report = lines_of(read(report_name));
    std::string heading;
    const std::vector<std::string> nodes = table_rows(report, "\fOUTPUT OF NODES", &heading);
    EXPECT_EQ(nodes.size(), c.nodes) << c.file;
    for (const std::string& row : nodes) EXPECT_EQ(values_under(heading, row), 12) << c.file << "\n" << row;
    const std::vector<std::string> pipes = table_rows(report, "\fOUTPUT OF PIPES", &heading);
    EXPECT_EQ(pipes.size(), c.pipes) << c.file;
    for (const std::string& row : pipes) EXPECT_EQ(values_under(heading, row), 10) << c.file << "\n" << row;
    for (const std::string& section : c.sections)
      EXPECT_NE(std::find(report.begin(), report.end(), section), report.end()) << c.file << section;
  }
}

TEST_F(Program, ABatchJobWhoseOutputCannotBeWrittenStops) {
  Result r = run("B\nlooped.dat\n/dev/full\nYES\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("THE BATCH OUTPUT FILE COULD NOT BE WRITTEN IN FULL.  EXECUTION TERMINATED."),
            std::string::npos)
      << r.output;
}

// A batch job writes nothing on the console after its questions: a fatal stop names its
// reason and the output file on standard error (until now it stopped without a word).
TEST_F(Program, ABatchJobThatStopsSaysWhyOnStandardError) {
  std::ofstream(folder_ / "dry.dat") << "KORVAN\nNO SOURCE\nHAZE\n2151111\nNODE\n1 A 10\n1 B 5 1\nPIPES\n"
                                        "1 A B 6 100 100\n";
  std::ofstream(folder_ / "bad.dat") << "KORVAN\nBAD FORMULA\nDARC\n2151111\n";
  const struct {
    const char* typed;
    const char* notice;
  } cases[] = {
      {"B\ndry.dat\ndry.out\n",
       "KORVAN BATCH JOB STOPPED: NO RESERVOIRS OR OTHER NODES AT WHICH DEMANDS ARE NOT FIXED. "
       "DETAILS IN dry.out\n"},
      {"B\nbad.dat\nbad.out\n",
       "KORVAN BATCH JOB STOPPED: THIRD RECORD DOES NOT INDICATE MANNING OR HAZEN. DETAILS IN bad.out\n"},
      {"B\nlooped.dat\n",
       "KORVAN BATCH JOB STOPPED: INPUT ENDED BEFORE THE QUESTIONS WERE ANSWERED. "
       "NO BATCH OUTPUT FILE WAS OPENED.\n"},
  };
  for (const auto& c : cases) {
    Result r = run(c.typed, "", true);
    EXPECT_EQ(r.status, 1) << c.typed;
    EXPECT_EQ(r.errors, c.notice) << c.typed;
  }
  // A batch job that ends normally and an interactive job write nothing there.
  EXPECT_EQ(run("B\nlooped.dat\nfine.out\n", "", true).errors, "");
  EXPECT_EQ(run("I\ndry.dat\nRUN\nHALT YES\n", "", true).errors, "");
}

// The file system refuses to let the report grow beyond a few hundred bytes, as a full
// disk would: the report ends with a message, the old report stays, the session goes on.
TEST_F(Program, AReportThatCannotBeWrittenInFullKeepsTheOldFile) {
  std::ofstream(folder_ / "keep.rpt") << "OLD REPORT\n";
  std::ofstream(folder_ / "typed.txt")
      << "I\nlooped.dat\nRUN YES YES YES\nBATCH keep.rpt YES\nLIST OUTPUT PIPE 1 1\nHALT YES\n";
  const std::string command = "cd '" + folder_.string() + "' && { (trap '' XFSZ; ulimit -f 1; exec '" +
                              KORVAN_BINARY + "' < typed.txt); echo $? > status.txt; } 2>&1 | cat > transcript.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(read("status.txt"), "0\n");
  const std::string transcript = read("transcript.txt");
  EXPECT_NE(transcript.find("THE REPORT COULD NOT BE WRITTEN IN FULL.  BATCH COMMAND CANCELLED.\n"
                            " ANY EARLIER FILE OF THAT NAME IS UNCHANGED."),
            std::string::npos)
      << transcript;
  EXPECT_EQ(transcript.find("DONE."), std::string::npos);
  EXPECT_EQ(read("keep.rpt"), "OLD REPORT\n");
  // The results are still there for LIST, and no temporary file is left behind.
  EXPECT_NE(transcript.find("\n   1     RES1       J1    891.2"), std::string::npos) << transcript;
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_NE(entry.path().filename().string().rfind(".keep.rpt", 0), 0u) << entry.path();
}

}  // namespace
