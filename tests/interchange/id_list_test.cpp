// The import's messages at any size and its ID list: lines of one kind (renamed IDs,
// renumbered links, tanks, closed links, pumps given pipes of their own) are written one
// each up to a handful and beyond it as one line with the count and the first of them;
// --ids writes what became of every node and link as CSV, under the rules of the job's
// other outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/file_fixture.h"
#include "files/start_up.h"
#include "interchange/inp_import.h"
#include "model/network_edit.h"
#include "model/node_names.h"
#include "support/program_run.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using Lines = std::vector<std::string>;
using testing::file_text;

// A town of `n` junctions in a chain fed from a lake, with IDs no KORVAN name can keep
// (JUNCTION-k) and link IDs that are no pipe numbers (L-k); `tanks` tanks at their
// minimum levels hang on the first junction, `pumps` pumps (of different curves) beside pipe L-1 that each get a
// pipe of their own, and a closed pipe and a PRV that joins pipe LY come with them.
std::string town(int n, int tanks = 0, int pumps = 0) {
  std::ostringstream t;
  t << "[JUNCTIONS]\n";
  for (int k = 1; k <= n; ++k) t << "JUNCTION-" << k << " " << 100 - k * 0.1 << " 5\n";
  t << "JX 80 0\nJY 80 5\n[RESERVOIRS]\nLAKE 300\n[TANKS]\n";
  for (int k = 1; k <= tanks; ++k) t << "TANK-" << k << " 150 " << 20 + k << " " << 20 + k << " 40 30\n";
  t << "[PIPES]\nL-1 LAKE JUNCTION-1 500 12 120\n";
  for (int k = 2; k <= n; ++k) t << "L-" << k << " JUNCTION-" << k - 1 << " JUNCTION-" << k << " 300 8 110\n";
  for (int k = 1; k <= tanks; ++k) t << "TL-" << k << " TANK-" << k << " JUNCTION-1 200 6 100\n";
  t << "SHUT JUNCTION-1 JUNCTION-" << n << " 100 6 100 0 Closed\n";
  t << "LY JUNCTION-" << n << " JX 100 6 100\n[VALVES]\nV-1 JX JY 6 PRV 60 0\n[CURVES]\n";
  for (int k = 1; k <= pumps; ++k) t << "C-" << k << " 500 " << 20 + k << "\n";
  t << "[PUMPS]\n";
  for (int k = 1; k <= pumps; ++k) t << "PUMP-" << k << " LAKE JUNCTION-1 HEAD C-" << k << "\n";
  t << "[OPTIONS]\nUnits GPM\nHeadloss H-W\n[END]\n";
  return t.str();
}

std::size_t count_with(const Lines& lines, const std::string& part) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// Up to the handful each renamed node, renumbered link, tank and pump on a pipe of its
// own has its line; one more and the kind is one line, with its count and first IDs.
TEST(IdList, LinesOfAKindAreOneLineBeyondAHandful) {
  struct Case {
    int junctions, tanks, pumps;
    bool gathered;
  };
  const int most = MESSAGES_OF_A_KIND;
  for (const Case& c : {Case{3, 1, 1, false}, Case{most - 2, most, most, false}, Case{most + 1, most + 1, most + 1, true}}) {
    SCOPED_TRACE(c.junctions);
    Model model;
    Lines said;
    ASSERT_TRUE(import_inp(town(c.junctions, c.tanks, c.pumps), model, said)) << ::testing::PrintToString(said);
    // The links renumbered: L-k, TL-k, LY, V-1 (on the last pipe: not a number of its
    // own) and the pumps; the nodes renamed: the junctions.
    const int renumbered = c.junctions + c.tanks + 1 + c.pumps;
    const bool over = renumbered > most;
    EXPECT_EQ(count_with(said, " IS RENAMED "), c.gathered ? 0u : static_cast<std::size_t>(c.junctions));
    EXPECT_EQ(count_with(said, " BECOMES PIPE"), over ? 0u : static_cast<std::size_t>(renumbered));
    EXPECT_EQ(count_with(said, "IS TAKEN AS A RESERVOIR"), c.gathered ? 0u : static_cast<std::size_t>(c.tanks));
    EXPECT_EQ(count_with(said, "STARTS AT ITS MINIMUM LEVEL"), c.gathered ? 0u : static_cast<std::size_t>(c.tanks));
    EXPECT_EQ(count_with(said, "IS PLACED ON A PIPE OF ITS OWN"), c.gathered ? 0u : static_cast<std::size_t>(c.pumps));
    EXPECT_TRUE(std::none_of(said.begin(), said.end(), [](const std::string& l) { return l.empty(); }));
    const std::string list = ", ...; GIVE --ids FILE FOR THE WHOLE LIST.";
    EXPECT_EQ(count_with(said, list), (over ? 1u : 0u) + (c.gathered ? 5u : 0u));
    if (over) {
      EXPECT_EQ(count_with(said, " LINK IDS BECOME PIPE NUMBERS (" + std::to_string(renumbered) +
                                     "): L-1 AS 1, L-2 AS 2, L-3 AS 3,"),
                1u);
    }
    if (!c.gathered) continue;
    EXPECT_EQ(count_with(said, " NODE IDS ARE RENAMED (" + std::to_string(c.junctions) +
                                   "): JUNCTION-1 AS JUNCTION, JUNCTION-2 AS JUNCTI~1,"),
              1u);
    EXPECT_EQ(count_with(said, " WARNING--TANKS ARE TAKEN AS RESERVOIRS AT THEIR INITIAL LEVELS (" +
                                   std::to_string(c.tanks) + "): TANK-1 AT HEAD 171.000, TANK-2 AT HEAD 172.000,"),
              1u);
    EXPECT_EQ(count_with(said, " PUMPS ARE PLACED ON PIPES OF THEIR OWN, OF LENGTH 1.00000 (" +
                                   std::to_string(c.pumps) + "): PUMP-1, PUMP-2, PUMP-3, PUMP-4, PUMP-5" + list),
              1u);
    EXPECT_EQ(count_with(said, " WARNING--TANKS START AT THEIR MINIMUM LEVELS, WHERE THE ENGINE LETS THEM ONLY FILL; AS "
                               "RESERVOIRS THEY ALSO SUPPLY THE NETWORK (" +
                                   std::to_string(c.tanks) + "): TANK-1, TANK-2,"),
              1u);
    // The warnings said once for all stay as they were.
    EXPECT_EQ(count_with(said, " WARNING--CLOSED PIPES ARE LEFT OUT (1): SHUT"), 1u);
  }
  // A file refused has no ID list to point to.
  Model model;
  Lines said;
  ASSERT_FALSE(import_inp(town(1, most + 1) + "[VALVES]\nV9 JX JY 6 TCV 5 0\n", model, said));
  EXPECT_EQ(count_with(said, " WARNING--TANKS ARE TAKEN AS RESERVOIRS AT THEIR INITIAL LEVELS (" + std::to_string(most + 1) +
                                 "): TANK-1 AT HEAD 171.000, TANK-2 AT HEAD 172.000, TANK-3 AT HEAD 173.000, TANK-4 AT HEAD 174.000, TANK-5 "
                             "AT HEAD 175.000, ..."),
            1u);
  EXPECT_EQ(count_with(said, "--ids"), 0u);
}

struct Row {
  std::string kind, id, korvan, becomes;
};

// The rows of the ID list, its fields read as RFC 4180 has them.
std::vector<Row> rows_of(const std::string& csv) {
  std::vector<Row> rows;
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t k = 0; k < csv.size(); ++k) {
    const char c = csv[k];
    if (quoted && c == '"' && k + 1 < csv.size() && csv[k + 1] == '"') {
      fields.back() += '"';
      ++k;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == ',') {
      fields.emplace_back();
    } else if (!quoted && c == '\r' && k + 1 < csv.size() && csv[k + 1] == '\n') {
      EXPECT_EQ(fields.size(), 4u) << fields[0];
      fields.resize(4);
      rows.push_back(Row{fields[0], fields[1], fields[2], fields[3]});
      fields.assign(1, "");
      ++k;
    } else {
      fields.back() += c;
    }
  }
  EXPECT_EQ(fields, std::vector<std::string>(1)) << "a last line without CR LF";
  return rows;
}

class IdListJob : public testing::WorkFolder {
 protected:
  static testing::ProgramRun korvan(const std::string& arguments) {
    testing::ProgramStart start;
    start.before = "timeout 60 ";
    return testing::run_program(arguments, start);
  }
};

// Every ID of the file is listed once, and each KORVAN name or pipe number it gives is
// one of the system file written, the kind of element the row says.
TEST_F(IdListJob, EveryIdOnceWithTheNamesOfTheSystemFile) {
  write_bytes("town.inp", town(40, 12, 12) + "[STATUS]\nPUMP-12 Closed\n");
  const testing::ProgramRun r = korvan("--import-inp town.inp town.dat --ids 'town ids.csv'");
  ASSERT_EQ(r.status, 0) << r.output << r.errors;
  EXPECT_NE(r.output.find("ID LIST WRITTEN TO town ids.csv\n"), std::string::npos) << r.output;
  const std::vector<Row> rows = rows_of(file_text("town ids.csv"));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].kind + "," + rows[0].id + "," + rows[0].korvan + "," + rows[0].becomes,
            "kind,inp_id,korvan,becomes");

  const auto h = std::make_unique<testing::Harness>();
  ASSERT_TRUE(read_named_system_file(h->session, "town.dat"));
  Model& m = h->session.model;
  std::map<std::string, int> seen;
  std::map<std::string, std::string> becomes;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const Row& row = rows[k];
    ++seen[row.kind + " " + row.id];
    becomes[row.id] = row.becomes;
    if (row.korvan.empty()) continue;
    if (row.kind == "NODE") {
      EXPECT_TRUE(find_node(m, name_field(row.korvan)).found) << row.id << " " << row.korvan;
    } else {
      ASSERT_EQ(row.kind, "LINK");
      EXPECT_TRUE(pipe_is_live(m, std::stoi(row.korvan))) << row.id << " " << row.korvan;
    }
  }
  // The IDs of the file, each once.
  std::map<std::string, int> expected;
  expected["NODE LAKE"] = expected["NODE JX"] = expected["NODE JY"] = 1;
  expected["LINK SHUT"] = expected["LINK LY"] = expected["LINK V-1"] = 1;
  for (int k = 1; k <= 40; ++k) expected["NODE JUNCTION-" + std::to_string(k)] = expected["LINK L-" + std::to_string(k)] = 1;
  for (int k = 1; k <= 12; ++k)
    expected["NODE TANK-" + std::to_string(k)] = expected["LINK TL-" + std::to_string(k)] =
        expected["LINK PUMP-" + std::to_string(k)] = 1;
  EXPECT_EQ(seen, expected);
  // What became of them, where it is told.
  EXPECT_EQ(becomes["JUNCTION-7"], "JUNCTION, RENAMED");
  EXPECT_EQ(becomes["TANK-3"], "TANK AS RESERVOIR AT HEAD 173.000");
  EXPECT_EQ(becomes["LAKE"], "RESERVOIR");
  EXPECT_EQ(becomes["SHUT"], "CLOSED, LEFT OUT");
  EXPECT_EQ(becomes["PUMP-12"], "CLOSED IN [STATUS], LEFT OUT");
  EXPECT_EQ(becomes["PUMP-1"], "PUMP ON A PIPE OF ITS OWN, WITH A CHECK VALVE, RENUMBERED");
  EXPECT_EQ(becomes["LY"], "PIPE, WITH A PRV, RENUMBERED");
  EXPECT_EQ(becomes["V-1"].rfind("PRV ON PIPE ", 0), 0u) << becomes["V-1"];
  EXPECT_EQ(becomes["JX"].rfind("LEFT OUT, ITS PUMP OR VALVE ON PIPE ", 0), 0u) << becomes["JX"];
}

// The ID list follows the rules of the job's outputs: refused (before anything is
// written) when it is the INP file or the system file, or an existing file without
// --overwrite; "-" puts it on standard output, the messages going to standard error.
TEST_F(IdListJob, TheListIsRefusedWhereItWouldTakeAFilesPlace) {
  write_bytes("town.inp", town(3));
  write_bytes("kept.csv", "MINE\n");
  struct Case {
    const char* arguments;
    const char* said;
  };
  for (const Case& c :
       {Case{"--import-inp town.inp out.dat --ids ./town.inp", "THE ID LIST ./town.inp IS THE INP FILE ITSELF."},
        Case{"--import-inp town.inp out.dat --ids out.dat",
             "THE ID LIST AND THE SYSTEM DESCRIPTION FILE ARE BOTH out.dat."},
        Case{"--import-inp town.inp out.dat --ids kept.csv",
             "kept.csv ALREADY EXISTS (GIVE --overwrite TO REPLACE IT)."}}) {
    SCOPED_TRACE(c.arguments);
    const testing::ProgramRun r = korvan(c.arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(std::string("NO SYSTEM DESCRIPTION FILE WAS WRITTEN: ") + c.said + "\n"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(std::filesystem::exists("out.dat"));
    EXPECT_EQ(file_text("kept.csv"), "MINE\n");
    EXPECT_EQ(file_text("town.inp"), town(3));
  }
  const testing::ProgramRun replaced = korvan("--import-inp town.inp out.dat --ids kept.csv --overwrite");
  EXPECT_EQ(replaced.status, 0) << replaced.output;
  EXPECT_EQ(file_text("kept.csv").rfind("kind,inp_id,korvan,becomes\r\nNODE,JUNCTION-1,JUNCTION,", 0), 0u);

  const testing::ProgramRun listed = korvan("--import-inp town.inp piped.dat --ids -");
  EXPECT_EQ(listed.status, 0) << listed.errors;
  EXPECT_EQ(listed.output, file_text("kept.csv"));
  EXPECT_NE(listed.errors.find("NODE ID JUNCTION-2 IS RENAMED JUNCTI~1.\n"), std::string::npos) << listed.errors;
  EXPECT_NE(listed.errors.find("SYSTEM DESCRIPTION FILE WRITTEN TO piped.dat\n"), std::string::npos);

  const testing::ProgramRun alone = korvan("--batch out.dat report --ids list.csv");
  EXPECT_NE(alone.status, 0);
  EXPECT_FALSE(std::filesystem::exists("list.csv"));
}

}  // namespace
}  // namespace korvan
