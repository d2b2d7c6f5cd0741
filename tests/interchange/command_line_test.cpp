// The interchange options as users give them to the program: --export-inp (with and
// without --match-korvan), --import-inp, --help, --version and a wrong option.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/file_fixture.h"
#include "interchange/interchange_fixture.h"
#include "support/program_run.h"

namespace korvan {
namespace {

using Result = testing::ProgramRun;
using testing::file_text;

class CommandLine : public testing::WorkFolder {
 protected:
  static Result korvan(const std::string& arguments) { return testing::run_program(arguments); }
  static void copy_example(const std::string& name) {
    std::filesystem::copy_file(std::string(KORVAN_SOURCE_DIR) + "/examples/" + name, name);
  }
  static std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  static bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(CommandLine, HelpListsEveryOptionAndVersionNamesTheVersion) {
  const Result help = korvan("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--digitizer ", "--map ", "--export-inp ", "--match-korvan ",
                             "--import-inp ", "--overwrite ", "--help ", "--version "})
    EXPECT_TRUE(has(help.output, std::string("\n  ") + option)) << option << "\n" << help.output;
  // The thresholds name their unit in the same words.
  for (const auto& [option, unit] : {std::pair{"--min-pressure P ", "(the file's pressure unit)\n"},
                                     std::pair{"--max-velocity V ", "(the file's velocity unit)\n"}}) {
    const std::size_t start = help.output.find(std::string("\n  ") + option);
    ASSERT_NE(start, std::string::npos) << option;
    const std::string row = help.output.substr(start + 1, help.output.find('\n', start + 1) - start);
    EXPECT_TRUE(row.ends_with(unit)) << row;
  }
  const Result version = korvan("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("korvan ") + KORVAN_VERSION + "\n");
}

TEST_F(CommandLine, AWrongOrIncompleteOptionShowsTheUsageWithStatus2) {
  struct Case {
    const char* arguments;
    const char* reason;
  };
  for (const Case& c : {Case{"--printer", "unknown option --printer"},
                        Case{"--match-korvan", "--match-korvan does not go with the dialogue"},
                        Case{"--export-inp only.dat", "--export-inp needs SYSTEM_FILE OUT.INP"},
                        Case{"--import-inp", "--import-inp needs IN.INP|- OUT_FILE"},
                        Case{"--map a.dat b.svg --export-inp a.dat b.inp",
                             "--export-inp and --map are two jobs"},
                        Case{"--digitizer --digitizer", "--digitizer given twice"},
                        Case{"--digitizer --map a.dat b.svg", "--digitizer does not go with --map"},
                        Case{"--json - --digitizer a.dat", "--digitizer does not go with --json or --csv alone"},
                        // "-" only where the job can use standard input or output.
                        Case{"--batch - r.txt", "--batch reads SYSTEM_FILE by its name, not from standard input (-)"},
                        Case{"--json r.json -", "--json reads SYSTEM_FILE by its name, not from standard input (-)"},
                        Case{"--csv r -", "--csv reads SYSTEM_FILE by its name, not from standard input (-)"},
                        Case{"--map - a.svg", "--map reads SYSTEM_FILE by its name, not from standard input (-)"},
                        Case{"--export-inp - a.inp",
                             "--export-inp reads SYSTEM_FILE by its name, not from standard input (-)"},
                        Case{"--map a.dat -",
                             "--map cannot write OUT.SVG to standard output (-), which carries the job's messages"},
                        Case{"--export-inp a.dat -",
                             "--export-inp cannot write OUT.INP to standard output (-), which carries the job's messages"},
                        Case{"--import-inp a.inp -",
                             "--import-inp cannot write OUT_FILE to standard output (-), which carries the job's messages"},
                        Case{"--csv - a.dat", "--csv writes six tables to files named from PREFIX, not to standard output (-)"},
                        Case{"--batch a.dat - --json -", "the report and --json cannot both be - (standard output)"}}) {
    const std::string arguments = c.arguments;
    const Result r = korvan(arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_EQ(r.errors.substr(0, r.errors.find('\n')), std::string("korvan: ") + c.reason) << arguments;
    EXPECT_TRUE(has(r.errors, "\nusage: korvan [--digitizer] [--capacity N]\n")) << arguments;
    EXPECT_TRUE(has(r.errors, "korvan --export-inp SYSTEM_FILE OUT.INP [--match-korvan]"));
    EXPECT_TRUE(r.output.empty()) << r.output;
  }
}

// Where a job can use them, "-" is standard input (the INP file of --import-inp) or
// standard output (the report of --batch, the document of --json): each gives what the
// job gives with a file.
TEST_F(CommandLine, DashIsStandardInputOrOutputWhereTheJobCanUseIt) {
  copy_example("looped.dat");
  ASSERT_EQ(korvan("--export-inp looped.dat town.inp").status, 0);
  ASSERT_EQ(korvan("--import-inp town.inp town.dat").status, 0);
  ASSERT_EQ(korvan("--batch looped.dat report.txt --json results.json").status, 0);
  struct Case {
    const char* command;  // given to the shell in the work folder, KORVAN standing for the program
    const char* file;     // what it writes, to compare with `expected`
    const char* expected;
  };
  for (const Case& c : {Case{"KORVAN --import-inp - piped.dat < town.inp > /dev/null", "piped.dat", "town.dat"},
                        Case{"cat town.inp | KORVAN --import-inp - piped2.dat > /dev/null", "piped2.dat", "town.dat"},
                        Case{"KORVAN --batch looped.dat - > out.txt", "out.txt", "report.txt"},
                        Case{"KORVAN --batch looped.dat - | cat > out2.txt", "out2.txt", "report.txt"},
                        Case{"KORVAN --batch looped.dat r2.txt --json - > out3.txt", "out3.txt", "results.json"}}) {
    SCOPED_TRACE(c.command);
    std::string command = c.command;
    command.replace(command.find("KORVAN"), 6, std::string("'") + KORVAN_BINARY + "'");
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(file_text(c.file), file_text(c.expected));
  }
  EXPECT_FALSE(std::filesystem::exists("-"));
}

TEST_F(CommandLine, TheMetricManningExampleIsExportedInSiUnitsWithTheManningFormula) {
  copy_example("metric.dat");
  const Result r = korvan("--export-inp metric.dat metric.inp");
  ASSERT_EQ(r.status, 0) << r.output;
  // The console drops the first column of every line, as the program's lines all begin
  // with a blank.
  EXPECT_TRUE(has(r.output, "\nREADING OF INPUT DATA COMPLETE.")) << r.output;
  EXPECT_TRUE(has(r.output, "\nINP FILE WRITTEN TO metric.inp\n"));
  const std::string inp = file_text("metric.inp");
  EXPECT_TRUE(has(inp, "\nUnits           LPS\n")) << inp;
  EXPECT_TRUE(has(inp, "\nHeadloss        C-M\n"));
  // 30 cm is 300 mm; the length 500 m came from the map; n stays 0.012.
  EXPECT_TRUE(has(inp, "\n1               RES             N1              500             300             "
                       "0.012           0               Open\n"))
      << inp;
  // Heads in metres (12000 cm), elevations in metres; CITY is a fixed pressure.
  EXPECT_TRUE(has(inp, "\nRES             120 ;KORVAN ELEV=100 FRAC=1\n"));
  EXPECT_TRUE(has(inp, "\nN1              75              8\n"));
  EXPECT_TRUE(has(inp, ";KORVAN ELEV=60 FRAC=0 PRES\n"));
}

TEST_F(CommandLine, MatchKorvanChangesTheRoughnessAndUnusableFilesGiveStatus1) {
  copy_example("looped.dat");
  ASSERT_EQ(korvan("--export-inp looped.dat plain.inp").status, 0);
  ASSERT_EQ(korvan("--export-inp looped.dat matched.inp --match-korvan").status, 0);
  ASSERT_EQ(korvan("--match-korvan --export-inp looped.dat matched2.inp").status, 0);
  const std::string plain = file_text("plain.inp"), matched = file_text("matched.inp");
  EXPECT_TRUE(has(plain, "\n1               RES1            J1              1000            12              120             0"));
  EXPECT_FALSE(has(matched, "\n1               RES1            J1              1000            12              120             0"));
  EXPECT_EQ(matched, file_text("matched2.inp"));

  // The analysis for the matching leaves the description as read: supply fractions that
  // do not add up (RUN would share the supply equally) are exported as the file has them.
  std::string uneven = file_text("looped.dat");
  uneven.replace(uneven.find("RES1 420 0.6"), 12, "RES1 420 0.3");
  uneven.replace(uneven.find("TANK 415 0.4"), 12, "TANK 415 0.3");
  std::ofstream("uneven.dat", std::ios::binary) << uneven;
  ASSERT_EQ(korvan("--export-inp uneven.dat uneven.inp --match-korvan").status, 0);
  const std::string exported = file_text("uneven.inp");
  EXPECT_TRUE(has(exported, "FRAC=0.3")) << exported;
  EXPECT_FALSE(has(exported, "FRAC=0.5")) << exported;

  // A network RUN cannot analyse (no source) is still exported, matched at 1 ft/s.
  write_lines("dry.dat", {"KORVAN", "DRY", "HAZE", "2151111", "NODE", "1 A 0 10", "1 B 0 10",
                          "PIPES", "1 A B 8 100 1000"});
  const Result dry = korvan("--export-inp dry.dat dry.inp --match-korvan");
  EXPECT_EQ(dry.status, 0) << dry.output;
  EXPECT_TRUE(has(dry.output, "THE ANALYSIS DID NOT SUCCEED: ROUGHNESS IS MATCHED AT 1 FT/SEC IN EVERY PIPE.\n"))
      << dry.output;
  EXPECT_TRUE(has(file_text("dry.inp"), "\n1               A               B               1000            8"));

  // A file that cannot be used is refused with its reason, and nothing asks to try again.
  const Result missing = korvan("--export-inp none.dat out.inp");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(has(missing.output, "THE INP FILE WAS NOT MADE: none.dat COULD NOT BE USED: SYSTEM DESCRIPTION FILE "
                               "none.dat DOES NOT EXIST.")) << missing.output;
  EXPECT_FALSE(has(missing.output, "TRY AGAIN")) << missing.output;
  EXPECT_FALSE(std::filesystem::exists("out.inp"));
  write_lines("lower.dat", {"korvan"});
  const Result map = korvan("--map lower.dat out.svg");
  EXPECT_EQ(map.status, 1);
  EXPECT_TRUE(has(map.output, "THE NETWORK MAP WAS NOT MADE: lower.dat COULD NOT BE USED: SYSTEM DESCRIPTION FILE "
                           "lower.dat DOES NOT HAVE KORVAN AS SOLE ENTRY ON ITS FIRST LINE.")) << map.output;
  EXPECT_FALSE(has(map.output, "TRY AGAIN")) << map.output;
  const Result unwritable = korvan("--export-inp looped.dat no/such/folder/out.inp");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_TRUE(has(unwritable.output, "THE INP FILE COULD NOT BE WRITTEN TO no/such/folder/out.inp"));

  const Result unread = korvan("--import-inp none.inp out.dat");
  EXPECT_EQ(unread.status, 1);
  EXPECT_TRUE(has(unread.output, "THE INP FILE none.inp COULD NOT BE READ")) << unread.output;
}

TEST_F(CommandLine, ImportWritesTheSystemFileOrNothing) {
  write_lines("tcv.inp", {"[JUNCTIONS]", "J 0 10", "[RESERVOIRS]", "R 100", "[PIPES]",
                          "1 R J 100 6 100", "[VALVES]", "V R J 6 TCV 1 0"});
  const Result refused = korvan("--import-inp tcv.inp out.dat");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output, "THE INP FILE HAS 1 TCV VALVE(S), WHICH KORVAN CANNOT REPRESENT: V\n"
                         "NO SYSTEM DESCRIPTION FILE WAS WRITTEN.\n")
      << refused.output;
  EXPECT_FALSE(std::filesystem::exists("out.dat"));

  copy_example("pumped.dat");
  ASSERT_EQ(korvan("--export-inp pumped.dat pumped.inp").status, 0);
  const Result taken = korvan("--import-inp pumped.inp back.dat");
  EXPECT_EQ(taken.status, 0) << taken.output;
  EXPECT_EQ(taken.output, "SYSTEM DESCRIPTION FILE WRITTEN TO back.dat\n");
  const std::string back = file_text("back.dat");
  EXPECT_EQ(back.rfind("KORVAN\n", 0), 0u);
  EXPECT_TRUE(has(back, "\nPRV 7 60.0000 0.5000 TANK \n")) << back;
  EXPECT_TRUE(has(back, "\nCHECK    1\n"));
  // What the import wrote, exported again, gives the same INP lines (the nodes of the
  // sources come after the junctions now, so their coordinates are listed later).
  ASSERT_EQ(korvan("--export-inp back.dat again.inp").status, 0);
  EXPECT_EQ(sorted_lines(file_text("again.inp")), sorted_lines(file_text("pumped.inp")));
}

// A source whose pumps take water in KORVAN's analysis (a reservoir beyond it holds a
// higher grade than its pumps' shut-off head): the export says so, and the engine indeed
// closes that pump.
TEST_F(CommandLine, TheExportWarnsOfAPumpedSourceThatReceivedWater) {
  write_lines("net.dat", {"KORVAN", "PUMPED SOURCE", "HAZE", "2151111", "NODE", "1 S 0 0",
                          "1 A 0 100", "1 T 0 0", "PIPES", "1 S A 12 120 1000", "2 T A 12 120 1000",
                          "RESE S 100 0.5 4 1", "245 235 220 195", "0 400 800 1200", "RESE T 400 0.5"});
  const Result r = korvan("--export-inp net.dat net.inp");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has(r.output, "WARNING--THE PUMPED SOURCE AT NODE        S RECEIVED WATER IN KORVAN'S "
                         "ANALYSIS: THE ENGINE WILL CLOSE ITS PUMP.\n"))
      << r.output;
  const testing::EngineSolution engine = testing::solve_with_epanet("net.inp");
  ASSERT_TRUE(engine.solved) << engine.transcript;
  EXPECT_EQ(engine.status.at("PUMP_OF_S"), 0);

  // With the far reservoir below the pumps' shut-off head they deliver: no warning.
  write_lines("low.dat", {"KORVAN", "PUMPED SOURCE", "HAZE", "2151111", "NODE", "1 S 0 0",
                          "1 A 0 100", "1 T 0 0", "PIPES", "1 S A 12 120 1000", "2 T A 12 120 1000",
                          "RESE S 100 0.5 4 1", "245 235 220 195", "0 400 800 1200", "RESE T 300 0.5"});
  const Result low = korvan("--export-inp low.dat low.inp");
  ASSERT_EQ(low.status, 0) << low.output;
  EXPECT_FALSE(has(low.output, "RECEIVED WATER")) << low.output;
}

}  // namespace
}  // namespace korvan
