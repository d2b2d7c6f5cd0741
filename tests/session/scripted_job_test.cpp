// The prompt-free jobs as a script runs them: --batch with its report, --json and --csv,
// the setting overrides, and the exit status with its one reason line for each outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "files/file_fixture.h"
#include "support/program_run.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

using Result = testing::ProgramRun;
using testing::file_text;

class ScriptedJob : public testing::WorkFolder {
 protected:
  static Result korvan(const std::string& arguments, const std::string& input = "/dev/null") {
    testing::ProgramStart start;
    start.input = input;
    return testing::run_program(arguments, start);
  }
  static void example(const std::string& name) {
    fs::copy_file(std::string(KORVAN_SOURCE_DIR) + "/examples/" + name, name, fs::copy_options::overwrite_existing);
  }
  // The example with its lines that start with `key` replaced (or the line added after
  // the fourth record when there is none).
  static void edited(const std::string& from, const std::string& to, const std::vector<std::string>& records) {
    std::vector<std::string> lines = read_lines(std::string(KORVAN_SOURCE_DIR) + "/examples/" + from);
    for (const std::string& r : records) {
      const std::string key = r.substr(0, r.find(' '));
      bool replaced = false;
      for (std::string& line : lines)
        if (line.rfind(key + " ", 0) == 0 && (key != "MULT" || line.substr(0, 7) == r.substr(0, 7))) {
          line = r;
          replaced = true;
        }
      if (!replaced) lines.insert(lines.begin() + 4, r);
    }
    write_lines(to, lines);
  }
  static int lines_of(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }
};

// One script per status: the status and the one line that says why.
TEST_F(ScriptedJob, EachOutcomeHasItsStatusAndOneReasonLine) {
  example("looped.dat");
  write_lines("lone.dat", {"KORVAN", "LONE NODE", "HAZE", "2151111", "NODE 3", "1 R 100 0 0 0 0 0 0",
                           "1 A 50 10 0 0 0 10 0", "1 LONE 50 10 0 0 0 20 0", "PIPES 1", "1 R A 8 100 1000",
                           "RESE R 200"});
  write_lines("dry.dat", {"KORVAN", "DRY", "HAZE", "2151111", "NODE 2", "1 A 0 10", "1 B 0 10", "PIPES 1",
                          "1 A B 8 100 1000"});
  write_lines("huge.dat", {"KORVAN", "A GRADE AND AN ELEVATION NEAR THE LARGEST REAL", "HAZE", "2151111", "NODE 2",
                           "1 R 100 0 0 0 0 0 0", "1 A -3E38 10 0 0 0 10 0", "PIPES 1", "1 R A 8 100 1000",
                           "RESE R 3E38"});
  write_lines("old.txt", {"THE OLD REPORT"});
  write_lines("bina.dat", {"KORVAN", "BINARY TITLE", "HAZE", "2151111"});
  struct Case {
    const char* arguments;
    int status;
    const char* reason;  // the start of the last line on standard error; "" for none
  };
  for (const Case& c : {
           Case{"--batch looped.dat r1.txt", 0, ""},
           Case{"--batch looped.dat r2.txt --epsi 1e-30", 3,
                "KORVAN BATCH JOB: ANALYSIS NOT SUCCESSFUL: NO CONVERGENCE AFTER "},
           Case{"--batch lone.dat r3.txt", 3,
                "KORVAN BATCH JOB: ANALYSIS NOT SUCCESSFUL: NETWORK FRAGMENTED: NODE LONE HAS NO PIPES. DETAILS IN r3.txt"},
           Case{"--batch huge.dat r9.txt", 3,
                "KORVAN BATCH JOB: ANALYSIS NOT SUCCESSFUL: RESULTS CANNOT BE SHOWN: IMPLAUSIBLE GRADE OF THE "
                "SOURCE AT NODE R. DETAILS IN r9.txt"},
           Case{"--batch dry.dat r4.txt", 3,
                "KORVAN BATCH JOB STOPPED: NO RESERVOIRS OR OTHER NODES AT WHICH DEMANDS ARE NOT FIXED."},
           Case{"--json - lone.dat", 3, "KORVAN BATCH JOB: ANALYSIS NOT SUCCESSFUL: NETWORK FRAGMENTED"},
           Case{"--batch none.dat r5.txt", 1, "KORVAN BATCH JOB STOPPED: SYSTEM DESCRIPTION FILE none.dat DOES NOT EXIST."},
           Case{"--json - none.dat", 1, "KORVAN BATCH JOB STOPPED: SYSTEM DESCRIPTION FILE none.dat DOES NOT EXIST."},
           Case{"--batch looped.dat old.txt", 1,
                "KORVAN BATCH JOB STOPPED: BATCH OUTPUT FILE old.txt ALREADY EXISTS (GIVE --overwrite TO REPLACE IT)."},
           Case{"--batch looped.dat /dev/full", 1,
                "KORVAN BATCH JOB STOPPED: BATCH OUTPUT FILE /dev/full COULD NOT BE WRITTEN IN FULL: NO SPACE LEFT ON "
                "DEVICE."},
           Case{"--batch looped.dat r6.txt --csv looped.dat", 0, ""},
           Case{"--batch looped.dat r7.txt --json looped.dat", 1,
                "KORVAN BATCH JOB STOPPED: OUTPUT FILE looped.dat IS THE SYSTEM DESCRIPTION FILE ITSELF."},
           Case{"--json - bina.dat", 1,
                "KORVAN BATCH JOB STOPPED: SYSTEM DESCRIPTION FILE bina.dat: TITLE BEGINS WITH BINA."},
           Case{"--map lone.dat lone.svg", 3, "KORVAN MAP: ANALYSIS NOT SUCCESSFUL: NETWORK FRAGMENTED"},
           Case{"--map looped.dat looped.svg", 0, ""},
           Case{"looped.dat", 2, "usage: korvan"},
           Case{"--perc many --batch looped.dat r8.txt", 2, "usage: korvan"},
       }) {
    SCOPED_TRACE(c.arguments);
    const Result r = korvan(c.arguments);
    EXPECT_EQ(r.status, c.status) << r.errors;
    if (*c.reason == '\0') {
      EXPECT_EQ(r.errors, "");
    } else if (c.status != 2) {
      EXPECT_EQ(lines_of(r.errors), 1) << r.errors;
      EXPECT_EQ(r.errors.rfind(c.reason, 0), 0u) << r.errors;
    } else {
      EXPECT_NE(r.errors.find(c.reason), std::string::npos) << r.errors;
    }
  }
  EXPECT_EQ(file_text("old.txt"), "THE OLD REPORT\n");  // refused, left as it was
  EXPECT_EQ(korvan("--batch looped.dat old.txt --overwrite").status, 0);
  EXPECT_EQ(file_text("old.txt"), file_text("r1.txt"));
  // A file argument alone says where a system file is given, then the usage.
  const Result bare = korvan("looped.dat");
  EXPECT_EQ(bare.errors.substr(0, bare.errors.find('\n')),
            "korvan: looped.dat: a system file is given with --batch SYSTEM_FILE REPORT, or at the start-up question");
}

// The report of --batch is the report of the batch job the start-up dialogue makes, and
// the overrides give the report of a file edited to hold them.
TEST_F(ScriptedJob, TheReportIsTheDialoguesAndOverridesAreAnEditedFile) {
  for (const char* name : {"looped.dat", "pumped.dat", "metric.dat"}) {
    SCOPED_TRACE(name);
    example(name);
    fs::remove("asked.txt");
    fs::remove("named.txt");
    write_lines("answers.txt", {"B", name, "asked.txt"});
    ASSERT_EQ(korvan("", "answers.txt").status, 0);
    ASSERT_EQ(korvan(std::string("--batch ") + name + " named.txt").status, 0);
    EXPECT_EQ(file_text("named.txt"), file_text("asked.txt"));
  }
  edited("pumped.dat", "edited.dat", {"PERC 1.75", "EPSILON 0.001", "MULT 1 2 0.5 1 1"});
  fs::copy_file("pumped.dat", "edited.dat.copy");
  ASSERT_EQ(korvan("--batch edited.dat edited.txt").status, 0);
  // The job reads a copy of the original under the edited file's name, so that the
  // report's file names agree too.
  fs::rename("edited.dat", "kept.dat");
  fs::rename("edited.dat.copy", "edited.dat");
  ASSERT_EQ(korvan("--batch edited.dat overridden.txt --perc 1.75 --epsi 0.001 --mult 1 3 3 3 3 --mult 1 2 0.5 1 1")
                .status,
            0);
  EXPECT_EQ(file_text("overridden.txt"), file_text("edited.txt"));
  EXPECT_NE(file_text("edited.txt"), file_text("named.txt"));
}

// Without a report the reader's messages are not shown, but that it left part of the
// file out is said: a record that is no record, and a node record with a bad value, which
// takes the pipes to that node with it.
TEST_F(ScriptedJob, WhatTheReaderLeavesOutIsWarnedOfWithoutAReport) {
  std::vector<std::string> lines = read_lines(std::string(KORVAN_SOURCE_DIR) + "/examples/looped.dat");
  std::vector<std::string> bogus = lines, bad_node = lines;
  bogus.insert(bogus.begin() + 5, "BOGUS RECORD HERE");
  for (std::string& line : bad_node)
    if (line.rfind("1 J1 300 150 ", 0) == 0) line.replace(9, 3, "15x0");
  write_lines("bogus.dat", bogus);
  write_lines("bad_node.dat", bad_node);
  struct Case {
    const char* arguments;
    int status;
    const char* warning;
  };
  for (const Case& c : {Case{"--json - bogus.dat", 0, "KORVAN WARNING: PARTS OF bogus.dat WERE DISREGARDED (1 MESSAGE): "
                                                      "A REPORT OF --batch SAYS WHICH AND WHY\n"},
                        Case{"--csv t bogus.dat", 0, "KORVAN WARNING: PARTS OF bogus.dat WERE DISREGARDED (1 MESSAGE): "
                                                     "A REPORT OF --batch SAYS WHICH AND WHY\n"},
                        Case{"--json - bad_node.dat", 3, "KORVAN WARNING: PARTS OF bad_node.dat WERE DISREGARDED (4 "
                                                         "MESSAGES): A REPORT OF --batch SAYS WHICH AND WHY\n"}}) {
    SCOPED_TRACE(c.arguments);
    const Result r = korvan(c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.errors.substr(0, r.errors.find('\n') + 1), c.warning) << r.errors;
  }
}

// A standard output that refuses the document or the report (a full device) ends the job
// with one line that names it, and nothing more.
TEST_F(ScriptedJob, AStandardOutputThatCannotBeWrittenHasOneReasonLine) {
  example("looped.dat");
  testing::ProgramStart full;
  full.output_to = "/dev/full";
  for (const auto& [arguments, reason] :
       {std::pair{"--json - looped.dat", "KORVAN BATCH JOB STOPPED: CANNOT WRITE STANDARD OUTPUT.\n"},
        std::pair{"--batch looped.dat -", "KORVAN BATCH JOB STOPPED: BATCH OUTPUT FILE /dev/stdout COULD NOT BE "
                                          "WRITTEN IN FULL: NO SPACE LEFT ON DEVICE.\n"}}) {
    SCOPED_TRACE(arguments);
    const Result r = testing::run_program(arguments, full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, reason);
  }
}

// Multipliers for a class that no node has change nothing: the job says so, once per
// class, and goes on; a class in use is not named.
TEST_F(ScriptedJob, MultipliersForAClassNoNodeHasAreWarnedOf) {
  example("looped.dat");  // every node of class 1
  struct Case {
    const char* arguments;
    const char* warnings;
  };
  for (const Case& c :
       {Case{"--json - looped.dat --mult 1 2 2 2 2", ""},
        Case{"--json - looped.dat --mult 7 2 2 2 2",
             "KORVAN WARNING: NO NODE IS OF CLASS 7: THE MULTIPLIERS --mult GIVES IT CHANGE NOTHING\n"},
        Case{"--batch looped.dat r.txt --overwrite --mult 3 2 2 2 2 --mult 1 2 2 2 2 --mult 3 1 1 1 1 --mult 10 0 0 0 0",
             "KORVAN WARNING: NO NODE IS OF CLASS 3: THE MULTIPLIERS --mult GIVES IT CHANGE NOTHING\n"
             "KORVAN WARNING: NO NODE IS OF CLASS 10: THE MULTIPLIERS --mult GIVES IT CHANGE NOTHING\n"}}) {
    SCOPED_TRACE(c.arguments);
    const Result r = korvan(c.arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, c.warnings);
  }
}

// What reading says on the console (here a pump curve that fits poorly) never reaches
// a standard output that carries the job's document or report: a warning is a line
// KORVAN WARNING on standard error, as the job's other warnings are.
TEST_F(ScriptedJob, ConsoleRemarksStayOffTheJobsStandardOutput) {
  // The well's pumps with eight points that no cubic follows, in place of their four.
  std::vector<std::string> lines = read_lines(std::string(KORVAN_SOURCE_DIR) + "/examples/pumped.dat");
  const auto well = std::find(lines.begin(), lines.end(), "RESE WELL 100 0.6 4 1");
  ASSERT_NE(well, lines.end());
  *well = "RESE WELL 100 0.6 8 1";
  *(well + 1) = "245 150 235 120 220 100 195 90";
  *(well + 2) = "0 200 400 600 800 1000 1200 1400";
  write_lines("poor.dat", lines);
  const std::string warning = "KORVAN WARNING: CURVE FIT HAS R**2 OF 0.";
  const Result json = korvan("--json - poor.dat");
  EXPECT_EQ(json.status, 0) << json.errors;
  EXPECT_TRUE(nlohmann::json::accept(json.output)) << json.output;
  EXPECT_EQ(json.errors.rfind(warning, 0), 0u) << json.errors;
  EXPECT_EQ(lines_of(json.errors), 1) << json.errors;
  const Result report = korvan("--batch poor.dat -");
  ASSERT_EQ(korvan("--batch poor.dat poor.txt").status, 0);
  EXPECT_EQ(report.output, file_text("poor.txt"));
  EXPECT_EQ(report.errors.rfind(warning, 0), 0u) << report.errors;
}

// Splits a line of the batch report's tables into its blank-separated fields.
std::vector<std::string> fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> f;
  for (std::string w; in >> w;) f.push_back(w);
  return f;
}

// The JSON read back by a JSON parser agrees with the report's printed values within
// their rounding, every real in it is the shortest text of its single-precision value,
// and the CSV tables hold the same values.
TEST_F(ScriptedJob, JsonAndCsvHoldTheReportsValuesAtFullPrecision) {
  example("pumped.dat");
  ASSERT_EQ(korvan("--batch pumped.dat report.txt --json results.json --csv res --min-pressure 40").status, 0);
  const nlohmann::json doc = nlohmann::json::parse(file_text("results.json"));
  EXPECT_EQ(doc["outcome"]["status"], "converged");
  EXPECT_EQ(doc["units"]["pressure"], "PSI");
  EXPECT_EQ(doc["formula"], "HAZEN-WILLIAMS");
  std::map<std::string, nlohmann::json> nodes;
  for (const auto& n : doc["nodes"]) nodes[n["name"]] = n;
  // The node table of the report: name, class, four demands, net demand, elevation,
  // HGL (2 decimals), pressure (1 decimal), x, y.
  int compared = 0;
  bool in_nodes = false;
  for (const std::string& line : read_lines("report.txt")) {
    if (line.find("OUTPUT OF NODES") != std::string::npos) in_nodes = true;
    if (line.find("OUTPUT OF PIPES") != std::string::npos) in_nodes = false;
    const std::vector<std::string> f = fields(line);
    if (!in_nodes || f.size() != 12 || nodes.count(f[0]) == 0) continue;
    const nlohmann::json& n = nodes[f[0]];
    EXPECT_NEAR(n["hgl"].get<double>(), std::stod(f[8]), 0.005 + 1e-6) << line;
    EXPECT_NEAR(n["pressure"].get<double>(), std::stod(f[9]), 0.05 + 1e-6) << line;
    EXPECT_NEAR(n["elevation"].get<double>(), std::stod(f[7]), 0.005) << line;
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(doc["nodes"].size()));
  // Shortest text: each real, read as a float and written again, gives the same text.
  const std::string json_text = file_text("results.json");
  for (const char* key : {"\"hgl\": ", "\"pressure\": ", "\"flow\": ", "\"velocity\": "}) {
    for (std::size_t at = json_text.find(key); at != std::string::npos; at = json_text.find(key, at + 1)) {
      const std::size_t from = at + std::strlen(key);
      const std::string number = json_text.substr(from, json_text.find_first_of(",}", from) - from);
      if (number == "null" || number[0] == '"') continue;  // no result, or a unit's name
      float v = 0.0f;
      std::from_chars(number.data(), number.data() + number.size(), v);
      char again[32];
      const auto end = std::to_chars(again, again + sizeof again, v).ptr;
      EXPECT_EQ(std::string(again, end), number);
    }
  }
  // The CSV: a heading naming the units, one row a node, the same texts as the JSON.
  const std::vector<std::string> csv = read_lines("res-nodes.csv");
  ASSERT_EQ(csv.size(), doc["nodes"].size() + 1);
  EXPECT_EQ(csv[0], "name,x,y,class,elevation (FEET),demand_a (US GPM),demand_b (US GPM),demand_c (US GPM),"
                    "demand_d (US GPM),net_demand (US GPM),hgl (FEET),pressure (PSI)\r");
  const std::vector<std::string> first = [&] {
    std::vector<std::string> f;
    std::stringstream row(csv[1].substr(0, csv[1].size() - 1));
    for (std::string cell; std::getline(row, cell, ',');) f.push_back(cell);
    return f;
  }();
  const nlohmann::json& n0 = doc["nodes"][0];
  EXPECT_EQ(first[0], n0["name"]);
  EXPECT_FLOAT_EQ(std::stof(first[10]), n0["hgl"].get<float>());
  // A warning's text holds a comma: RFC 4180 quotes it.
  EXPECT_EQ(doc["warnings"].size(), read_lines("res-warnings.csv").size() - 1);
  for (const auto& w : doc["warnings"]) EXPECT_EQ(w["kind"], "low-pressure");
  EXPECT_FALSE(doc["warnings"].empty());
}

// The tolerance of a printed number: half a unit of its last decimal (of its mantissa in
// the exponent form).
double rounding_of(const std::string& field) {
  const std::size_t e = field.find('E');
  const std::string mantissa = field.substr(0, e);
  const std::size_t point = mantissa.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  const double scale = e == std::string::npos ? 1.0 : std::pow(10.0, std::stoi(field.substr(e + 1)));
  return 0.5 * std::pow(10.0, -decimals) * scale * (1.0 + 1e-6);
}

// Large negative pressures and head losses in the batch report's tables keep a blank
// before every number, in either family of units: each line splits into its fields, and
// each field reads back as the value the JSON holds.
TEST_F(ScriptedJob, BatchReportColumnsNeverTouch) {
  struct Case {
    const char* family;
    std::vector<std::string> lines;
    const char* perc;
  };
  for (const Case& c : {Case{"US", {"HAZE", "2151111", "1 A R 6 100 1000", "2 B A 4 100 1000"}, "60"},
                        Case{"metric", {"MANN", "3362222", "1 A R 20 0.012 1000", "2 B A 15 0.012 1000"}, "1"}}) {
    SCOPED_TRACE(c.family);
    // Two pipes entered against their flow, so that their head losses are negative.
    write_lines("reversed.dat", {"KORVAN", "REVERSED PIPES", c.lines[0], c.lines[1], "NODE 3", "1 R 100 0 0 0 0 0 0",
                                 "1 A 50 300 0 0 0 100 0", "1 B 40 100 0 0 0 200 0", "PIPES 2", c.lines[2],
                                 c.lines[3], "RESE R 200"});
    fs::remove("reversed.txt");
    ASSERT_EQ(korvan(std::string("--batch reversed.dat reversed.txt --json reversed.json --perc ") + c.perc).status,
              0);
    const nlohmann::json doc = nlohmann::json::parse(file_text("reversed.json"));
    double lowest_pressure = 0.0, lowest_loss = 0.0;
    std::map<std::string, nlohmann::json> nodes, pipes;
    for (const auto& n : doc["nodes"]) {
      nodes[n["name"]] = n;
      lowest_pressure = std::min(lowest_pressure, n["pressure"].get<double>());
    }
    for (const auto& p : doc["pipes"]) {
      pipes[std::to_string(p["number"].get<int>())] = p;
      lowest_loss = std::min(lowest_loss, p["headloss"].get<double>());
    }
    EXPECT_LT(lowest_pressure, -10000.0);
    EXPECT_LT(lowest_loss, -1000.0);
    int node_lines = 0, pipe_lines = 0;
    for (const std::string& line : read_lines("reversed.txt")) {
      const std::vector<std::string> f = fields(line);
      if (!f.empty() && nodes.count(f[0]) != 0 && f.size() > 2 && f[1] == "1") {
        SCOPED_TRACE(line);
        ASSERT_EQ(f.size(), 12u);
        const nlohmann::json& n = nodes[f[0]];
        EXPECT_NEAR(std::stod(f[8]), n["hgl"].get<double>(), rounding_of(f[8]));
        EXPECT_NEAR(std::stod(f[9]), n["pressure"].get<double>(), rounding_of(f[9]));
        ++node_lines;
      } else if (f.size() >= 3 && pipes.count(f[0]) != 0 && nodes.count(f[1]) != 0 && nodes.count(f[2]) != 0) {
        SCOPED_TRACE(line);
        ASSERT_EQ(f.size(), 10u);
        const nlohmann::json& p = pipes[f[0]];
        EXPECT_NEAR(std::stod(f[6]), p["flow"].get<double>(), rounding_of(f[6]));
        EXPECT_NEAR(std::stod(f[7]), p["headloss"].get<double>(), rounding_of(f[7]));
        EXPECT_NEAR(std::stod(f[9]), p["velocity"].get<double>(), rounding_of(f[9]));
        ++pipe_lines;
      }
    }
    EXPECT_EQ(node_lines, 3);
    EXPECT_EQ(pipe_lines, 2);
  }
}

}  // namespace
}  // namespace korvan
