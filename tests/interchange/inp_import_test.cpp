// Import of INP files written elsewhere: what KORVAN cannot represent is refused with the
// element named, what it represents differently is said (tanks, patterns), IDs that
// cannot be node names are renamed with the mapping shown, and a network larger than the
// tables is refused with its count.
#include <gtest/gtest.h>

#include <algorithm>

#include "interchange/inp_import.h"
#include "model/elements.h"
#include "model/invariants.h"
#include "model/node_names.h"
#include "support/records.h"

namespace korvan {
namespace {

using Lines = std::vector<std::string>;

struct Imported {
  bool built = false;
  Lines messages;
  Model model;
  bool says(const std::string& line) const {
    return std::find(messages.begin(), messages.end(), line) != messages.end();
  }
};

std::unique_ptr<Imported> import(const Lines& lines) {
  auto result = std::make_unique<Imported>();
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  result->built = import_inp(text, result->model, result->messages);
  return result;
}

int node_named(Model& m, const std::string& name) {
  const NameResult r = find_node(m, name_field(name));
  return r.found ? r.node : 0;
}

// A small network in the form other tools write: a tank, a demand pattern, a 12-character
// junction ID, and (in the first variant) a throttle control valve.
Lines foreign_network(bool with_tcv) {
  Lines lines = {"[TITLE]", "Imported town", "", "[JUNCTIONS]", ";ID Elev Demand Pattern",
                 "J1 100 50 DAY", "JUNCTION_0012 90 25", "J3 95 10", "", "[RESERVOIRS]",
                 "LAKE 250", "", "[TANKS]", ";ID Elev Init Min Max Diam MinVol",
                 "T1 200 15 5 25 40 0", "", "[PIPES]", "P1 LAKE J1 1000 12 120 0 Open",
                 "P2 J1 JUNCTION_0012 800 8 110 0 Open", "3 T1 J1 600 10 120",
                 "4 JUNCTION_0012 J3 500 6 100 0 CV", "", "[PATTERNS]", "DAY 0.5 1.0 1.5", ""};
  if (with_tcv) {
    lines.insert(lines.end(), {"[VALVES]", "V9 J3 J1 6 TCV 5 0", ""});
  }
  lines.insert(lines.end(), {"[OPTIONS]", "Units GPM", "Headloss H-W", "", "[COORDINATES]",
                             "J1 10 20", "JUNCTION_0012 30 40", "", "[END]"});
  return lines;
}

TEST(InpImport, AForeignFileIsRefusedForItsTcvAndOtherwiseTakenWithWarningsAndRenaming) {
  const auto refused = import(foreign_network(true));
  EXPECT_FALSE(refused->built);
  EXPECT_TRUE(refused->says(" THE INP FILE HAS 1 TCV VALVE(S), WHICH KORVAN CANNOT REPRESENT: V9"))
      << testing::dump(refused->messages);

  const auto taken = import(foreign_network(false));
  ASSERT_TRUE(taken->built) << testing::dump(taken->messages);
  const Lines& said = taken->messages;
  EXPECT_TRUE(taken->says(" WARNING--PATTERNS ARE IGNORED: DEMANDS AND HEADS ARE TAKEN AT THEIR BASE VALUES."))
      << testing::dump(said);
  EXPECT_EQ(std::count_if(said.begin(), said.end(),
                          [](const std::string& l) { return l.find("PATTERNS") != std::string::npos; }),
            1);
  EXPECT_TRUE(taken->says(" WARNING--TANK T1 IS TAKEN AS A RESERVOIR AT ITS INITIAL LEVEL, HEAD 215.000."))
      << testing::dump(said);
  EXPECT_TRUE(taken->says(" NODE ID JUNCTION_0012 IS RENAMED JUNCTION."));
  EXPECT_TRUE(taken->says(" LINK ID P1 BECOMES PIPE   1."));
  EXPECT_TRUE(taken->says(" LINK ID P2 BECOMES PIPE   2."));

  Model& m = taken->model;
  EXPECT_TRUE(model_violations(m).empty());
  EXPECT_EQ(m.node_count, 5);
  EXPECT_EQ(m.pipe_count, 4);
  const int renamed = node_named(m, "JUNCTION");
  ASSERT_GT(renamed, 0);
  EXPECT_FLOAT_EQ(m.nodes[renamed].node_elevation, 90.0f);
  EXPECT_FLOAT_EQ(m.nodes[renamed].node_x, 30.0f);
  // Demands at their base values; the tank is a reservoir at its initial level.
  EXPECT_FLOAT_EQ(m.nodes[node_named(m, "J1")].node_demand[0], 50.0f);
  ASSERT_EQ(m.reservoir_count, 2);
  const int tank = reservoir_entry_at(m, node_named(m, "T1"));
  ASSERT_GT(tank, 0);
  EXPECT_FLOAT_EQ(m.reservoirs[tank].reservoir_hgl, 215.0f);
  // Pipe 2 runs to the renamed junction; pipe 4 carries the check valve.
  EXPECT_EQ(m.pipes[2].pipe_to_node, renamed);
  ASSERT_EQ(m.check_count, 1);
  EXPECT_EQ(m.check_pipe[1], 4);
  EXPECT_EQ(m.unit_codes, (std::array<int32_t, QUANTITY_COUNT>{2, 1, 5, 1, 1, 1, 1}));
  EXPECT_EQ(trimmed(m.network_title), "Imported town");
}

TEST(InpImport, ANetworkLargerThanTheTablesIsRefusedWithItsCount) {
  Lines lines = {"[JUNCTIONS]"};
  for (int k = 1; k <= 401; ++k) lines.push_back("J" + std::to_string(k) + " 0 1");
  lines.insert(lines.end(), {"[RESERVOIRS]", "R 100", "[PIPES]", "1 R J1 100 6 100"});
  for (int k = 2; k <= 401; ++k)
    lines.push_back(std::to_string(k) + " J" + std::to_string(k - 1) + " J" + std::to_string(k) +
                    " 100 6 100");
  const auto big = import(lines);
  EXPECT_FALSE(big->built);
  EXPECT_TRUE(big->says(" THE NETWORK HAS   402 NODES; KORVAN HOLDS AT MOST  400."))
      << testing::dump(big->messages);
  EXPECT_TRUE(big->says(" THE NETWORK HAS   401 PIPES; KORVAN HOLDS AT MOST  400."));
}

TEST(InpImport, WhatKorvanCannotRepresentIsRefusedByName) {
  struct Case {
    Lines extra;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {{"[PUMPS]", "PY R J SPEED 1"}, " THE INP FILE HAS 1 PUMP(S) WITHOUT A HEAD CURVE, WHICH KORVAN CANNOT REPRESENT: PY"},
      {{"[VALVES]", "FV R J 6 FCV 100 0"}, " THE INP FILE HAS 1 FCV VALVE(S), WHICH KORVAN CANNOT REPRESENT: FV"},
      // Every kind is named once, with its count and its first IDs.
      {{"[VALVES]", "V1 R J 6 TCV 1 0",
        "V2 R J 6 FCV 1 0", "V3 R J 6 TCV 1 0", "V4 R J 6 TCV 1 0", "V5 R J 6 TCV 1 0",
        "V6 R J 6 TCV 1 0", "V7 R J 6 TCV 1 0", "[STATUS]", "V1 CLOSED", "[OPTIONS]", "Headloss D-W"},
       " THE INP FILE HAS 6 TCV VALVE(S), WHICH KORVAN CANNOT REPRESENT: V1, V3, V4, V5, V6, ..."},
      {{"[VALVES]", "G1 R J 6 GPV C 0", "G2 R J 6 GPV C 0", "[OPTIONS]", "Headloss D-W"},
       " THE INP FILE HAS 2 GPV VALVE(S), WHICH KORVAN CANNOT REPRESENT: G1, G2"},
      {{"[VALVES]", "G1 R J 6 GPV C 0", "[OPTIONS]", "Headloss D-W"},
       " THE INP FILE USES THE D-W HEAD-LOSS FORMULA, WHICH KORVAN CANNOT REPRESENT."},
      {{"[OPTIONS]", "Headloss D-W"}, " THE INP FILE USES THE D-W HEAD-LOSS FORMULA, WHICH KORVAN CANNOT REPRESENT."},
      {{"[PIPES]", "9 R NOWHERE 100 6 100"}, " LINK 9 JOINS A NODE THAT IS NOT IN THE INP FILE."},
      {{"[PIPES]", "9 R J 100 six 100"}, " LINE     8 OF THE INP FILE HAS A VALUE THAT IS NOT A NUMBER: six"},
  };
  for (const auto& c : cases) {
    Lines lines = {"[JUNCTIONS]", "J 0 10", "[RESERVOIRS]", "R 100", "[PIPES]", "1 R J 100 6 100"};
    lines.insert(lines.end(), c.extra.begin(), c.extra.end());
    const auto result = import(lines);
    EXPECT_FALSE(result->built) << c.refusal;
    EXPECT_TRUE(result->says(c.refusal)) << testing::dump(result->messages);
  }
}

// What is no network gives no model: nothing but blanks, binary data, lines ended by
// carriage returns alone, a section the format does not have (the whole section would be
// lost), no junction, no link, a link that joins a node to itself.
TEST(InpImport, WhatIsNoNetworkIsRefusedWithTheReason) {
  struct Case {
    std::string text;
    std::string refusal;
  };
  const std::string plain = "[JUNCTIONS]\nJ 0 10\n[RESERVOIRS]\nR 100\n[PIPES]\n1 R J 100 6 100\n";
  const std::vector<Case> cases = {
      {"", " THE INP FILE IS EMPTY."},
      {" \r\n\t\n", " THE INP FILE IS EMPTY."},
      {std::string("[JUNCTIONS]\nJ 0 10\n\0\x01\x02", 23), " THE INP FILE IS NOT A TEXT FILE: LINE     3 HOLDS A CONTROL CHARACTER."},
      {"[JUNCTIONS]\rJ 0 10\r[RESERVOIRS]\rR 100\r[PIPES]\r1 R J 100 6 100\r",
       " THE LINES OF THE INP FILE END IN A CARRIAGE RETURN ALONE: THE FILE MUST BE CONVERTED TO LINE FEEDS."},
      {"[JUNCTIONS]\nJ 0 10\n[RESERVOIRS]\nR 100\n[PIPE]\n1 R J 100 6 100\n",
       " LINE     5 OF THE INP FILE BEGINS A SECTION [PIPE] THAT THE FORMAT DOES NOT HAVE."},
      {plain + "[Junctions ]\n", " LINE     7 OF THE INP FILE BEGINS A SECTION [Junctions THAT THE FORMAT DOES NOT HAVE."},
      {"[RESERVOIRS]\nR 100\n[TANKS]\nT 0 10 0 20 50 0\n[PIPES]\n1 R T 100 6 100\n",
       " THE INP FILE HAS NO JUNCTIONS: IT HOLDS NO NETWORK."},
      {"[JUNCTIONS]\nJ 0 10\n[RESERVOIRS]\nR 100\n", " THE INP FILE HAS NO PIPES, PUMPS OR VALVES: IT HOLDS NO NETWORK."},
      {plain + "2 J J 100 6 100\n", " LINK 2 JOINS NODE J TO ITSELF."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    auto result = std::make_unique<Imported>();
    result->built = import_inp(c.text, result->model, result->messages);
    EXPECT_FALSE(result->built);
    EXPECT_TRUE(result->says(c.refusal)) << testing::dump(result->messages);
  }
  // Sections of the format that KORVAN has no use for, in any case, are no fault.
  auto kept = std::make_unique<Imported>();
  kept->built = import_inp(plain + "[energy]\n[Tags]\n[LEAKAGE]\n[END]\n", kept->model, kept->messages);
  EXPECT_TRUE(kept->built) << testing::dump(kept->messages);
}

// A value beyond the range of single-precision reals, or so small that it would become 0
// there, is refused with its element and quantity rather than clamped or lost.
TEST(InpImport, ValuesThatSinglePrecisionCannotHoldAreRefusedByName) {
  struct Case {
    Lines lines;
    std::string refusal;
  };
  const auto network = [](const char* junction, const char* reservoir, const char* pipe, const char* place) {
    return Lines{"[JUNCTIONS]", junction, "[RESERVOIRS]", reservoir, "[PIPES]", pipe, "[COORDINATES]", place};
  };
  const auto with = [](Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  const char* J = "J 0 10";
  const char* R = "R 100";
  const char* P = "1 R J 100 6 100";
  const char* XY = "J 1 2";
  const std::vector<Case> cases = {
      {network("J 1e39 10", R, P, XY), " NODE J HAS AN ELEVATION OF 1E+39, BEYOND THE RANGE OF KORVAN'S REALS."},
      {network("J 0 1e300", R, P, XY), " NODE J HAS A DEMAND OF 1E+300, BEYOND THE RANGE OF KORVAN'S REALS."},
      {network(J, "R -1e39", P, XY), " NODE R HAS A HEAD OF -1E+39, BEYOND THE RANGE OF KORVAN'S REALS."},
      {network(J, R, "1 R J 100 1e39 100", XY), " PIPE 1 HAS A DIAMETER OF 1E+39, BEYOND THE RANGE OF KORVAN'S REALS."},
      {network(J, R, P, "J 1e39 2"), " NODE J HAS A COORDINATE OF 1E+39, BEYOND THE RANGE OF KORVAN'S REALS."},
      {network(J, R, "1 R J 100 1e-320 100", XY),
       " PIPE 1 HAS A DIAMETER OF 9.99989E-321, WHICH KORVAN'S REALS HOLD ONLY AS 0."},
      {network(J, R, "1 R J 1e-320 6 100", XY), " PIPE 1 HAS A LENGTH OF 9.99989E-321, WHICH KORVAN'S REALS HOLD ONLY AS 0."},
      {with(network(J, R, P, XY), {"[PUMPS]", "P R J HEAD C", "[CURVES]", "C 0 1e39", "C 50 5e38", "C 100 1e38"}),
       " PUMP P HAS A HEAD OF 1E+39, BEYOND THE RANGE OF KORVAN'S REALS."},
      {with(network(J, R, P, XY), {"[VALVES]", "V R J 6 PRV 10 1e39"}),
       " VALVE V HAS A MINOR LOSS COEFFICIENT OF 1E+39, BEYOND THE RANGE OF KORVAN'S REALS."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    const auto result = import(c.lines);
    EXPECT_FALSE(result->built);
    EXPECT_TRUE(result->says(c.refusal)) << testing::dump(result->messages);
  }
  // The largest real itself is held.
  const auto largest = import(network("J 3.4028234e38 10", R, P, XY));
  EXPECT_TRUE(largest->built) << testing::dump(largest->messages);
}

// A pump from a reservoir that feeds nothing else becomes the pumps of a source at the
// node it feeds; a pump between two junctions with demands gets a short pipe of its own.
TEST(InpImport, PumpsBecomeSourcePumpsOrBoostersOnPipesOfTheirOwn) {
  const auto result = import({"[JUNCTIONS]", "W 10 0", "A 20 100", "B 30 50", "[RESERVOIRS]",
                              "WELL 80", "[PIPES]", "1 W A 500 12 120", "[PUMPS]",
                              "LIFT WELL W HEAD C1", "BOOST A B HEAD C2", "[CURVES]",
                              "C1 0 200", "C1 500 180", "C1 1000 140", "C1 1500 60",
                              "C2 300 50", "[END]"});
  ASSERT_TRUE(result->built) << testing::dump(result->messages);
  Model& m = result->model;
  EXPECT_TRUE(model_violations(m).empty());
  EXPECT_EQ(node_named(m, "WELL"), 0);
  ASSERT_EQ(m.reservoir_count, 1);
  const Reservoir& source = m.reservoirs[1];
  EXPECT_EQ(source.reservoir_node, node_named(m, "W"));
  EXPECT_FLOAT_EQ(source.reservoir_hgl, 80.0f);
  // The four points are fitted exactly by the cubic: at 1000 GPM (x = -1000) the law gives 140.
  const auto& c = source.source_curve;
  EXPECT_NEAR(((-c[3] * 1000 + c[2]) * 1000 - c[1]) * 1000 + c[0], 140.0, 0.01);
  ASSERT_EQ(m.booster_count, 1);
  const int pipe = m.boosters[1].booster_pipe;
  EXPECT_EQ(m.pipes[pipe].pipe_from_node, node_named(m, "A"));
  EXPECT_EQ(m.pipes[pipe].pipe_to_node, node_named(m, "B"));
  EXPECT_FLOAT_EQ(m.pipes[pipe].pipe_length, 1.0f);
  EXPECT_TRUE(result->says(" PUMP BOOST IS PLACED ON A PIPE OF ITS OWN, OF LENGTH 1.00000."))
      << testing::dump(result->messages);
  // A design-point curve: the engine's law 1.33 H at no flow, H at the design flow.
  const auto& b = m.boosters[1].booster_curve;
  const auto law = [&](double x) { return (((b[4] * x + b[3]) * x + b[2]) * x + b[1]) * x + b[0]; };
  EXPECT_NEAR(law(0.0), 66.667, 0.7);
  EXPECT_NEAR(law(300.0), 50.0, 0.5);
}

// Damaged and odd files end in a refusal or a consistent network, never in a fault.
TEST(InpImport, DamagedFilesAreRefusedOrGiveAConsistentNetwork) {
  const std::vector<Lines> files = {
      {},
      {"[JUNCTIONS]"},
      {"[", "\"\" 1 2", "[JUNCTIONS]", "\"\" 5", "\"A B\" 1", "[RESERVOIRS]", "R", "[PIPES]", "1 R"},
      {"[JUNCTIONS]", "J 0 1", "J 0 1"},
      {"[JUNCTIONS]", "J 0 1", "[RESERVOIRS]", "R 10", "[PIPES]", "1 R J 0 6 100"},
      {"[JUNCTIONS]", "J 0 1", "[RESERVOIRS]", "R 10", "[PIPES]", "1 R J 10 6 100", "[PUMPS]",
       "P R J HEAD C", "[CURVES]", "C 100 50", "C 50 60"},
      {"[JUNCTIONS]", "J 0 1", "[RESERVOIRS]", "R 10", "[PIPES]", "1 R J 10 6 100", "[PUMPS]",
       "P R J HEAD C", "[CURVES]", "C 0 -5"},
      {"[JUNCTIONS]", "J 0 1", "[RESERVOIRS]", "R 10", "[PIPES]", "1 R J 10 6 100", "1 J R 10 6 100",
       "[VERTICES]", "1 1 1", "1 2 2", "1 3 3", "1 4 4", "1 x 5", "[COORDINATES]", "J 1e400 0"},
      {"[JUNCTIONS]", "J 0 1", "[RESERVOIRS]", "R 10", "[PIPES]", "1 J J 10 6 100", "2 R J 10 6 100",
       "[VALVES]", "V J J 6 PRV 10 0", "[OPTIONS]", "UNITS LITRES"},
  };
  for (const auto& file : files) {
    const auto result = import(file);
    if (result->built) {
      EXPECT_TRUE(model_violations(result->model).empty()) << testing::dump(file);
    } else {
      EXPECT_FALSE(result->messages.empty()) << testing::dump(file);
    }
  }
}

TEST(InpImport, NamesKeepOrAreRenamedToUsableOnes) {
  EXPECT_TRUE(usable_node_name("J1"));
  EXPECT_TRUE(usable_node_name("12345678"));
  EXPECT_FALSE(usable_node_name("123456789"));
  EXPECT_FALSE(usable_node_name("CANCEL"));
  EXPECT_FALSE(usable_node_name("ERROR1"));
  EXPECT_FALSE(usable_node_name("N\xc3\xa9"));
  // Two long IDs with the same first eight characters, and one that begins like CANCEL.
  const auto result = import({"[JUNCTIONS]", "PUMPHOUSE_A 0 1", "PUMPHOUSE_B 0 1", "CANCELLED 0 1",
                              "PUMPHOUS 0 1", "[RESERVOIRS]", "R 100", "[PIPES]",
                              "1 R PUMPHOUSE_A 100 6 100", "2 R PUMPHOUSE_B 100 6 100",
                              "3 R CANCELLED 100 6 100", "4 R PUMPHOUS 100 6 100"});
  ASSERT_TRUE(result->built) << testing::dump(result->messages);
  EXPECT_TRUE(result->says(" NODE ID PUMPHOUSE_A IS RENAMED PUMPHO~1."))
      << testing::dump(result->messages);
  EXPECT_TRUE(result->says(" NODE ID PUMPHOUSE_B IS RENAMED PUMPHO~2."));
  EXPECT_TRUE(result->says(" NODE ID CANCELLED IS RENAMED NCANCELL."));
  EXPECT_GT(node_named(result->model, "PUMPHOUS"), 0);
}

// Messages about what the import leaves aside: one line for many elements alike, and
// none where nothing is lost (a pattern of ones, one not in the file, emitters of 0).
TEST(InpImport, WhatIsLeftAsideIsSaidOnceAndOnlyWhereItMatters) {
  struct Case {
    const char* what;
    Lines extra;
    std::string said;    // a line that must be said, or empty
    std::string absent;  // a part no line may hold, or empty
  };
  const std::vector<Case> cases = {
      {"minor losses",
       {"2 J K1 10 6 100 0.5", "3 J K2 10 6 100 0.5", "4 J K3 10 6 100 0.5", "5 J K4 10 6 100 0.5",
        "6 J K5 10 6 100 0.5", "7 J K6 10 6 100 0.5"},
       " WARNING--MINOR LOSSES ARE IGNORED, KORVAN PIPES HAVE NONE: PIPES (6): 2, 3, 4, 5, 6, ...",
       "MINOR LOSS OF"},
      {"a pattern of ones", {"[PATTERNS]", "1 1 1 1", "[OPTIONS]", "Pattern 1"}, "", "PATTERNS"},
      {"a pattern not in the file", {"[JUNCTIONS]", "K9 0 5 NIGHT"}, "", "PATTERNS"},
      {"the default pattern", {"[PATTERNS]", "1 0.5 1.5"},
       " WARNING--PATTERNS ARE IGNORED: DEMANDS AND HEADS ARE TAKEN AT THEIR BASE VALUES.", ""},
      {"emitters of 0", {"[EMITTERS]", "J 0"}, "", "EMITTERS"},
      {"emitters", {"[EMITTERS]", "J 0.5"},
       " WARNING--THE SECTION [EMITTERS] IS IGNORED: KORVAN HAS NO PLACE FOR IT.", ""},
      {"a tank at its minimum", {"[TANKS]", "T 50 5 5 20 30 0", "[PIPES]", "8 T J 10 6 100"},
       " WARNING--TANK T STARTS AT ITS MINIMUM LEVEL, WHERE THE ENGINE LETS IT ONLY FILL; AS A "
       "RESERVOIR IT ALSO SUPPLIES THE NETWORK.",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines lines = {"[JUNCTIONS]", "J 0 10", "K1 0 1", "K2 0 1", "K3 0 1", "K4 0 1", "K5 0 1",
                   "K6 0 1", "[RESERVOIRS]", "R 100", "[PIPES]", "1 R J 100 6 100"};
    lines.insert(lines.end(), c.extra.begin(), c.extra.end());
    const auto result = import(lines);
    EXPECT_TRUE(result->built) << testing::dump(result->messages);
    if (!c.said.empty()) {
      EXPECT_TRUE(result->says(c.said)) << testing::dump(result->messages);
    }
    for (const auto& line : result->messages)
      EXPECT_TRUE(c.absent.empty() || line.find(c.absent) == std::string::npos) << line;
  }
}

// Units SI are litres per second to the engine; a node the file places at (0, 0) keeps
// a position, the whole map moved along X so that none lies at KORVAN's "no position".
TEST(InpImport, UnitsSiAndANodeAtTheOriginAreTakenAsTheEngineTakesThem) {
  const auto result = import({"[JUNCTIONS]", "J 0 10", "K 0 5", "[RESERVOIRS]", "R 100", "[PIPES]",
                              "1 R J 100 150 100", "2 J K 100 150 100", "[OPTIONS]", "Units SI",
                              "[COORDINATES]", "J 0 0", "K -10 5", "R 20 0", "[VERTICES]", "2 -30 2"});
  ASSERT_TRUE(result->built) << testing::dump(result->messages);
  Model& m = result->model;
  EXPECT_EQ(m.unit_codes[FLOW], 6);
  EXPECT_TRUE(result->says(" WARNING--NODE J LIES AT (0, 0), WHICH KORVAN TAKES AS NO POSITION: EVERY X"
                           " COORDINATE IS MOVED BY 31.0000."))
      << testing::dump(result->messages);
  EXPECT_FLOAT_EQ(m.nodes[node_named(m, "J")].node_x, 31.0f);
  EXPECT_FLOAT_EQ(m.nodes[node_named(m, "K")].node_x, 21.0f);
  EXPECT_FLOAT_EQ(m.nodes[node_named(m, "K")].node_y, 5.0f);
  EXPECT_FLOAT_EQ(m.pipes[2].pseudo_x[0], 1.0f);
}

}  // namespace
}  // namespace korvan
