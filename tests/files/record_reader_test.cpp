// The record reader through a start-up reading: every rejection family with its
// messages, the skip rule, the limits of the tables, the early ends and the summary.
#include <gtest/gtest.h>

#include "files/network_files.h"
#include "model/node_names.h"

namespace korvan {
namespace {

using testing::dump;
using testing::Harness;
using testing::has_line;
using testing::has_lines;
using testing::read_network;
using testing::with_fixed;

using Lines = std::vector<std::string>;

// Runs small network descriptions through read_network, then checks the records printed and the
// model filled. A test builds a body of lines, with_fixed supplies the fixed records that precede
// it, and a fresh Harness holds both the session and the captured output. The records are taken
// from the harness after the run and searched for runs of consecutive lines, while counts and
// table entries are read from h.session.model. Tables of nodes, reservoirs, valves and boosters
// are addressed from 1 in order of entry, pipes by their own number.
Lines cat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Gives the form in which the reader shows a rejected record: one blank, then the line in exactly
// 75 columns. "FOO 1" has 5 characters and so gains 70 blanks. A line longer than 75 would be cut
// by the same resize.
std::string echo(const std::string& line) {
  std::string padded = line;
  padded.resize(75, ' ');
  return " " + padded;
}

// Items of a node record are class, name, elevation, four demands, x and y. Only B has coordinates
// here, (3,4). A, B and C become nodes 1, 2 and 3, and later checks use those numbers.
const Lines NODES = {"NODE 3", "1 A 100 10", "1 B 90 0 0 0 0 3 4", "1 C 80"};
// Items of a pipe record are number, from-node, to-node, diameter, roughness, length and count of
// pseudo-nodes. Only pipes 1 and 2 exist after this block, so cases use 9 or 99 for a pipe that
// was not read.
const Lines PIPES = {"PIPES 2", "1 A B 12 130 1000", "2 B C 12 130 1000"};

// One rejection: body goes in after the fixed records, and name appears only in the failure trace.
// Expected may hold just part of a message, since it is searched for within the whole output.
struct Case {
  const char* name;
  Lines body;
  Lines expected;  // consecutive records
};

class RecordReaderTest : public testing::WorkFolder {};

// Each case holds one kind of bad input. The reader must report it and still return normally,
// because a single rejected record does not stop the program.
TEST_F(RecordReaderTest, RejectedRecordsAreReportedWithTheirLine) {
  // Record numbers count from the subdeck header, so "JUNK 1" after the two pipes is pipe record
  // 3. Once an element record has been accepted, junk is an element error instead. Skipped lines
  // are counted without the one echoed: for JUNK 1, JUNK 2, PRV the count is 1. The 3E38 cases use
  // numbers that fit a float but whose results do not: a pressure of 3E38 divided by less than 1
  // psi per foot, or a distance between 3E38 and -3E38, passes the float limit of about 3.4E38.
  const Case cases[] = {
      {"header not a keyword", {"FOO 1", "NODE"},
       {" FOLLOWING RECORD IS NOT AN EPSI, PERC, MULFAC, AXES OR NODES RECORD",
        "  AND WILL BE DISREGARDED--", echo("FOO 1")}},
      {"header bad value", {"MULT 11 1 1 1 1", "NODE"},
       {" FOLLOWING RECORD HAS ILLEGAL OR MISPLACED DATA AND WILL BE DISREGARDED.",
        echo("MULT 11 1 1 1 1")}},
      {"node x without y", {"NODE", "1 A 100 0 0 0 0 5", "PIPES"},
       {" ", " RECORD   1 AFTER HEADER RECORD FOR NODE SUBDECK--", echo("1 A 100 0 0 0 0 5"),
        " CONTAINS BAD OR MISPLACED DATA.", " THE RECORD WILL BE DISREGARDED.", " "}},
      {"node name repeated", {"NODE", "1 A 100", "2 A 90", "PIPES"},
       {" RECORD   2 AFTER HEADER RECORD FOR NODE SUBDECK--", echo("2 A 90"),
        " REPEATS A PREVIOUSLY USED NODE NAME."}},
      {"negative class", {"NODE", "-1 100 5", "PIPES"},
       {" RECORD   1 AFTER HEADER RECORD FOR NODE SUBDECK--", echo("-1 100 5"),
        " CONTAINS BAD OR MISPLACED DATA."}},
      {"pressure before any node", {"NODE", "PRES 20", "PIPES"},
       {" RECORD   1 AFTER HEADER RECORD FOR NODE SUBDECK--", echo("PRES 20")}},
      {"second pressure of a node", {"NODE", "1 A 100", "PRES 20", "PRES 30", "PIPES"},
       {" RECORD   3 AFTER HEADER RECORD FOR NODE SUBDECK--", echo("PRES 30")}},
      {"pressure beyond any grade", {"NODE", "1 A 100", "PRES 3E38", "PIPES"},
       {" RECORD   2 AFTER HEADER RECORD FOR NODE SUBDECK--", echo("PRES 3E38"),
        " CONTAINS BAD OR MISPLACED DATA."}},
      {"pipe length beyond any number",
       {"NODE", "1 X 1 0 0 0 0 3E38 3E38", "1 Y 1 0 0 0 0 -3E38 -3E38", "PIPES", "1 X Y 12 130"},
       {" RECORD   1 AFTER HEADER RECORD OF PIPE SUBDECK--", echo("1 X Y 12 130"),
        " CONTAINS IMPROPER OR MISPLACED DATA."}},
      {"long node name", {"NODE", "1 ABCDEFGHIJ 100", "PIPES"},
       {" FOLLOWING NODE NAME FOUND AND WILL BE TRUNCATED-- ABCDEFGHIJ          "}},
      {"pipe missing items", cat({NODES, {"PIPES", "3 A"}}),
       {" ", " RECORD   1 AFTER HEADER RECORD OF PIPE SUBDECK--", echo("3 A"),
        " CONTAINS IMPROPER OR MISPLACED DATA.", " THIS RECORD WILL BE DISREGARDED.", " "}},
      {"pipe to-node unknown", cat({NODES, {"PIPES", "3 A Z 12 130 100"}}),
       {" HAS A NODE THAT WAS NOT SUCCESSFULLY READ FROM NODE SUBDECK--        Z"}},
      {"pipe from-node named when both unknown", cat({NODES, {"PIPES", "3 Y Z 12 130 100"}}),
       {" HAS A NODE THAT WAS NOT SUCCESSFULLY READ FROM NODE SUBDECK--        Y"}},
      {"pipe number repeated", cat({NODES, {"PIPES", "1 A B 12 130 9", "1 B C 12 130 9"}}),
       {" RECORD   2 AFTER HEADER RECORD OF PIPE SUBDECK--", echo("1 B C 12 130 9"),
        " REPEATS A PREVIOUSLY USED PIPE NUMBER."}},
      {"pipe negative roughness", cat({NODES, {"PIPES", "3 A B 12 -130 9"}}),
       {" CONTAINS A NEGATIVE DIAMETER OR ROUGHNESS COEFFICIE  NT"}},
      {"pipe number beyond the table", cat({NODES, {"PIPES", "401 A B 12 130 9"}}),
       {echo("401 A B 12 130 9"), " CONTAINS IMPROPER OR MISPLACED DATA."}},
      {"pipe from a node to itself", cat({NODES, {"PIPES", "3 A A 12 130 9"}}),
       {echo("3 A A 12 130 9"), " CONTAINS IMPROPER OR MISPLACED DATA."}},
      {"four pseudo-nodes", cat({NODES, {"PIPES", "3 A B 12 130 9 4"}}),
       {echo("3 A B 12 130 9 4"), " CONTAINS IMPROPER OR MISPLACED DATA."}},
      {"short pseudo-node record", cat({NODES, {"PIPES", "3 A B 12 130 0 2", "1.0 2.0 3.0"}}),
       {" PSEUDONODE RECORD FOR PIPE    3 CONTAINS BAD DATA.", " ZERO PSEUDONODES WILL BE ASSUMED.",
        " LENGTH CALCULATION FOR THIS PIPE WILL BE INCORRECT."}},
      {"roughness and diameter warnings", cat({NODES, {"PIPES", "3 A B 2400 250 100"}}),
       {" WARNING.  DIAMETER OF PIPE   3 MAY BE ERRONEOUSLY HIGH.",
        " PIPE    3 HAS ROUGHNESS COEFFICIENT OF   250.0000"}},
      {"reservoir missing grade", cat({NODES, PIPES, {"RESE A"}}),
       {" ", " IMPROPER OR MISPLACED DATA ON FOLLOWING RECORD--", echo("RESE A"),
        " RESERVOIR AT NODE        A WILL BE DISREGARDED."}},
      {"reservoir node unknown", cat({NODES, PIPES, {"RESE Z 200"}}),
       {" NODE FOR FOLLOWING RESERVOIR WAS NOT SUCCESSFULLY READ--", echo("RESE Z 200")}},
      {"reservoir with too many points", cat({NODES, PIPES, {"RESE A 200 0 26", "1 2", "3 4"}}),
       {" IMPROPER OR MISPLACED DATA ON FOLLOWING RECORD--", echo("RESE A 200 0 26"),
        " RESERVOIR AT NODE        A WILL BE DISREGARDED.",
        " 2 RECORD(S) AFTER THIS RECORD HAVE ALSO BEEN DISREGARDED.", " "}},
      {"second reservoir at a node", cat({NODES, PIPES, {"RESE A 200", "RESE A 300"}}),
       {" FOLLOWING RESERVOIR RECORD IS FOR A NODE THAT ALREADY HAS A RESERVOIR--",
        echo("RESE A 300")}},
      {"unrecognised element records", cat({NODES, PIPES, {"RESE A 200", "JUNK 1", "JUNK 2", "PRV 1 50 0.1"}}),
       {" ", " RESERVOIR, BOOSTER, PRV OR CHECK EXPECTED RATHER THAN", echo("JUNK 1"),
        " 1 RECORD(S) AFTER THIS RECORD HAVE ALSO BEEN DISREGARDED.", " "}},
      {"junk right after the pipes", cat({NODES, PIPES, {"JUNK 1", "JUNK 2"}}),
       {" RECORD   3 AFTER HEADER RECORD OF PIPE SUBDECK--", echo("JUNK 1")}},
      {"prv on a pipe not read", cat({NODES, PIPES, {"PRV 9 50 0.1"}}),
       {" ", " FOLLOWING PRV RECORD REFERENCES A PIPE NOT SUCCESSFULLY ENTERED--",
        echo("PRV 9 50 0.1"), " THIS PRV WILL BE DISREGARDED."}},
      {"prv missing items", cat({NODES, PIPES, {"PRV 1 50"}}),
       {" FOLLOWING RECORD HAS BAD OR MISPLACED DATA--", echo("PRV 1 50")}},
      {"booster on a pipe not read", cat({NODES, PIPES, {"BOOS 9 4", "1 2 3 4", "5 6 7 8"}}),
       {" ", " FOLLOWING BOOSTER RECORD REFERENCES A PIPE NOT SUCCESSFULLY ENTERED--",
        echo("BOOS 9 4"), " BOOSTER AT PIPE   9 WILL BE DISREGARDED.",
        " 2 RECORD(S) AFTER THIS RECORD HAVE ALSO BEEN DISREGARDED."}},
      {"booster with one point", cat({NODES, PIPES, {"BOOS 1 1"}}),
       {" NUMBER OF POINTS INDICATED ON FOLLOWING RECORD IS   1", echo("BOOS 1 1")}},
      {"booster with a count of points too long for its field", cat({NODES, PIPES, {"BOOS 1 1000"}}),
       {" NUMBER OF POINTS INDICATED ON FOLLOWING RECORD IS 1000", echo("BOOS 1 1000")}},
      {"booster curve cut short", cat({NODES, PIPES, {"BOOS 1 3 1 X", "90 80 70", "0 10", "CHECK 1"}}),
       {" NUMBER OF POINTS INDICATED FOR BOOSTER AT PIPE   1 IS       3",
        " THIS RECORD DID NOT HAVE PUMP CURVE INFORMATION WHEN EXPECTED--", echo("CHECK 1"),
        " BOOSTER AT PIPE   1 WILL BE DISREGARDED."}},
      {"check valve on a pipe not read", cat({NODES, PIPES, {"CHECK 1 2 99"}}),
       {" ", " ON FOLLOWING CHECK VALVE RECORD   99 IS ILLEGAL PIPE NUMBER ", echo("CHECK 1 2 99"),
        " ONLY FIRST   2 CHECK VALVES PROCESSED FROM THIS RECORD."}},
      {"check record with a malformed item", cat({NODES, PIPES, {"CHECK 1 X"}}),
       {" ON FOLLOWING CHECK VALVE RECORD    1 IS ILLEGAL PIPE NUMBER ", echo("CHECK 1 X"),
        " ONLY FIRST   0 CHECK VALVES PROCESSED FROM THIS RECORD."}},
  };
  // All cases share one test body, so a failed expectation in one does not keep the later ones
  // from running.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The harness is made anew for each case. With a shared one, nodes and pipes of an earlier
    // case could turn up as repeats or as known names in the next.
    Harness h;
    EXPECT_EQ(read_network(h, with_fixed(c.body)), testing::RETURNED);
    auto records = h.take_records();
    EXPECT_TRUE(has_lines(records, c.expected)) << dump(records);
  }
}

// When a promised pseudo-node line turns out not to be one, the pipe is kept with zero
// pseudo-nodes and the line is offered again as an ordinary pipe record. Losing it would drop a
// good pipe; counting it twice would shift the record numbers in later messages.
TEST_F(RecordReaderTest, ALineThatIsNoPseudoNodeRecordIsReadAsTheNextRecord) {
  Harness h;
  // Pipe 3 announces a pseudo-node whose line is left out; pipe 5's is not a number.
  read_network(h, with_fixed(cat({NODES, {"PIPES", "3 A B 12 130 0 1", "4 B C 12 130 100",
                                          "5 A C 12 130 100 1", "X Y", "6 C A 12 130 100", "7 A"}})));
  auto records = h.take_records();
  EXPECT_TRUE(has_lines(records, {" PSEUDONODE RECORD FOR PIPE    3 CONTAINS BAD DATA.",
                                  " ZERO PSEUDONODES WILL BE ASSUMED.",
                                  " LENGTH CALCULATION FOR THIS PIPE WILL BE INCORRECT."}))
      << dump(records);
  // Each line counts once: X Y is record 4 and the bad pipe 7 record 6.
  EXPECT_TRUE(has_lines(records, {" ", " RECORD   4 AFTER HEADER RECORD OF PIPE SUBDECK--", echo("X Y")}));
  EXPECT_TRUE(has_lines(records, {" ", " RECORD   6 AFTER HEADER RECORD OF PIPE SUBDECK--", echo("7 A")}));
  const Model& m = h.session.model;
  // Pipes 3, 4, 5 and 6 are stored. Pipes 3 and 5 lose only their pseudo-nodes, while "X Y" and "7
  // A" are rejected outright.
  EXPECT_EQ(m.pipe_count, 4);
  EXPECT_EQ(m.pipes[3].pipe_pseudo_count, 0);
  // Pipe 4 stood where the pseudo-node line of pipe 3 was expected. Its length of 100 shows that
  // the whole line was read again from its first item.
  EXPECT_FLOAT_EQ(m.pipes[4].pipe_length, 100.0f);
  // The entry is found by pipe number, 6, although it is the fourth pipe stored. Its from-node C
  // is the third node.
  EXPECT_EQ(m.pipes[6].pipe_from_node, 3);
}

// The reservoir promises 4 points but its curve has only the three values 100, 90 and 80 when the
// PRV line arrives. That line is echoed in the message and must then still be handled as a record
// of its own.
TEST_F(RecordReaderTest, ReservoirCurveCutShortByAPrvRecord) {
  Harness h;
  read_network(h, with_fixed(cat({NODES, PIPES, {"RESE A 200 1 4", "100 90 80", "PRV 1 50 0.1"}})));
  auto records = h.take_records();
  EXPECT_TRUE(has_lines(records,
                        {" ", " NUMBER OF POINTS INDICATED FOR RESERVOIR AT NODE        A IS         4",
                         " THIS RECORD FOUND (POSSIBLY WITH MISPLACED DATA) HAS BEEN FOUND BEFORE ",
                         " ALL POINTS FOR THIS NODE READ--", echo("PRV 1 50 0.1"),
                         " RESERVOIR AT NODE        A WILL BE DISREGARDED."}))
      << dump(records);
  const Model& m = h.session.model;
  // The reservoir is counted only if its curve is complete, so nothing of the half-read one may
  // remain in the count.
  EXPECT_EQ(m.reservoir_count, 0);
  // An ASSERT, because the next check reads entry 1 of the table. The valve is accepted even
  // though the system has no reservoir at this point.
  ASSERT_EQ(m.prv_count, 1);
  EXPECT_EQ(m.prvs[1].prv_pipe, 1);
  EXPECT_TRUE(m.pipes[1].pipe_has_prv);
}

// Follows one file with every kind of record through to the model, including the values that are
// derived rather than read: inherited class, grade from pressure, length from coordinates and the
// default reservoir of a valve.
TEST_F(RecordReaderTest, AGoodFileFillsTheModel) {
  Harness h;
  // R, A, B and C become nodes 1 to 4. PRES has no node name and applies to the node just before
  // it, B. "RESE R 250 0.75 4 2" gives grade, supply fraction, number of curve points and number
  // of pumps. "BOOS 2 4 3" gives pipe, points and pumps. Each curve then takes one line of heads
  // and one of flows.
  Lines body = {"EPSILON 0.002", "PERC 1.5", "MULT 2 0.5 1.5 2 3", "AXES -1 1",
                "NODE 4", "1 R 200 0 0 0 0 0 0", "2 A 100 10 5", "0 B 90 0 0 0 0 3 4", "PRES 43.29",
                "C 80 7",
                "PIPES", "1 R A 12 130 1000", "2 R B 10 120 0", "3 A C 8 110 500 1", "10 20",
                "RESE R 250 0.75 4 2", "100 90 80 70", "0 10 20 30",
                "BOOS 2 4 3", "50 45 40 30", "0 5 10 15",
                "PRV 3 40 0.5", "CHECK 1 3"};
  EXPECT_EQ(read_network(h, with_fixed(body)), testing::RETURNED);
  auto records = h.take_records();
  EXPECT_FALSE(has_line(records, " WARNING. ")) << dump(records);
  const Model& m = h.session.model;
  EXPECT_FLOAT_EQ(m.epsi, 0.002f);
  EXPECT_FLOAT_EQ(m.perc, 1.5f);
  // The first item after MULT picks the row and the four values fill columns 1 to 4, so the last
  // value, 3, of "MULT 2 0.5 1.5 2 3" is at [2][4].
  EXPECT_FLOAT_EQ(m.demand_multiplier[2][4], 3.0f);
  EXPECT_EQ(m.map_axes[0], -1);
  ASSERT_EQ(m.node_count, 4);
  EXPECT_EQ(m.node_slots, 4);
  // Class 0 and a missing class take the class of the node before.
  EXPECT_EQ(m.nodes[3].node_class, 2);
  EXPECT_EQ(m.nodes[4].node_class, 2);
  // Names are stored right-justified in eight characters: seven blanks, then C. Lookups need the
  // same padded form, as the search for B below shows.
  EXPECT_EQ(m.nodes[4].node_name, "       C");
  EXPECT_FLOAT_EQ(m.nodes[4].node_demand[0], 7.0f);
  EXPECT_EQ(find_node(h.session.model, "       B").node, 3);
  // B is a pressure node: grade = elevation + pressure / psi per foot.
  ASSERT_EQ(m.reservoir_count, 2);
  // B takes the first entry because pressures are entered while the nodes are read, long before
  // the RESE record of R.
  EXPECT_EQ(m.reservoirs[1].reservoir_node, 3);
  EXPECT_TRUE(m.nodes[3].node_has_pressure);
  // With 0.4329 psi per foot, 43.29 psi is a column of 100 feet. Added to the elevation of 90 this
  // gives 190.
  EXPECT_NEAR(m.reservoirs[1].reservoir_hgl, 190.0f, 0.01f);
  EXPECT_EQ(m.curves[RESERVOIR_CURVE][1].curve_point_count, 0);
  // R is a pumped reservoir with two pumps and its curve stored.
  EXPECT_EQ(m.reservoirs[2].reservoir_node, 1);
  EXPECT_FLOAT_EQ(m.reservoirs[2].source_pump_count, 2.0f);
  EXPECT_FLOAT_EQ(m.nodes[1].node_supply_fraction, 0.75f);
  EXPECT_EQ(m.curves[RESERVOIR_CURVE][2].curve_point_count, 4);
  // Points within a curve count from 0, unlike the tables, so index 3 is the fourth and last flow,
  // 30.
  EXPECT_FLOAT_EQ(m.curves[RESERVOIR_CURVE][2].curve_flow[3], 30.0f);
  // The first coefficient is the head at zero flow, which the first point of the curve (head 100,
  // flow 0) gives directly.
  EXPECT_NEAR(m.reservoirs[2].source_curve[0], 100.0f, 0.01f);
  // Pipe 2 has no length: from R at (0,0) to B at (3,4).
  EXPECT_FLOAT_EQ(m.pipes[2].pipe_length, 5.0f);
  EXPECT_EQ(m.pipes[3].pipe_pseudo_count, 1);
  EXPECT_FLOAT_EQ(m.pipes[3].pseudo_y[0], 20.0f);
  EXPECT_GT(m.pipes[1].pipe_resistance, 0.0f);
  // Pipes 1 and 2 both start at R, so reading the pipes must also have counted the connections at
  // each node.
  EXPECT_EQ(m.nodes[1].node_pipe_count, 2);
  EXPECT_EQ(m.pipe_count, 3);
  EXPECT_EQ(m.booster_count, 1);
  EXPECT_FLOAT_EQ(m.boosters[1].booster_pump_count, 3.0f);
  EXPECT_EQ(m.curves[BOOSTER_CURVE][1].curve_point_count, 4);
  ASSERT_EQ(m.prv_count, 1);
  // No name on the PRV record: the source entered last.
  EXPECT_EQ(m.prvs[1].prv_reservoir_node, 1);
  EXPECT_EQ(m.check_count, 2);
  // Entries of the check valve table also start at 1. "CHECK 1 3" puts pipe 1 in the first and
  // pipe 3 in the second.
  EXPECT_EQ(m.check_pipe[2], 3);
  // The closing summary repeats the counts of the model. Its 2 source nodes are B with a fixed
  // pressure and R with a reservoir, which share one table.
  EXPECT_TRUE(has_lines(records, {" ", " READING OF INPUT DATA COMPLETE.  THE SYSTEM CONTAINS ",
                                  "    4 NODES,   3 PIPES,   1 PRESSURE REDUCING VALVE(S),",
                                  "    1 BOOSTER PUMP STATION(S),   2 CHECK VALVE(S).",
                                  " OF THE NODES,  2 EITHER HAVE RESERVOIRS OR HAVE FIXED PRESSURES."}))
      << dump(records);
}

// A record that has all its items is accepted, and whatever follows on the same line is discarded.
// The leftovers must not run on into the next record, or they would be taken for a node name or a
// keyword.
TEST_F(RecordReaderTest, ItemsLeftAfterACompleteRecordAreDroppedWithAWarning) {
  Harness h;
  // For node A the demands are 1 to 4, x is 5 and y is 6, which leaves 7 over. EXTRA follows the
  // pseudo-node count, MORE the pump count and X the reservoir name, each the last item its record
  // can have.
  read_network(h, with_fixed({"NODE", "1 A 100 1 2 3 4 5 6 7", "1 B 90", "PIPES",
                              "1 A B 12 130 100 0 EXTRA", "RESE A 200 0 0 1 MORE", "PRV 1 30 0.1 A X"}));
  auto records = h.take_records();
  EXPECT_TRUE(has_line(records, " WARNING -- EXTRA DATA ITEMS ON LINE FOR NODE        A")) << dump(records);
  EXPECT_TRUE(has_line(records, " WARNING -- EXTRA DATA ITEMS ON LINE FOR PIPE    1"));
  EXPECT_TRUE(has_line(records, " WARNING -- EXTRA DATA ITEMS ON LINE FOR RESERVOIR AT NODE        A"));
  EXPECT_TRUE(has_line(records, " WARNING -- EXTRA DATA ITEMS ON LINE FOR PRV ON PIPE    1"));
  // These two messages would appear if a leftover item had been read as the start of another
  // record.
  EXPECT_FALSE(has_line(records, " REPEATS A PREVIOUSLY USED NODE NAME."));
  EXPECT_FALSE(has_line(records, " RESERVOIR, BOOSTER, PRV OR CHECK EXPECTED RATHER THAN"));
  const Model& m = h.session.model;
  EXPECT_EQ(m.node_count, 2);
  EXPECT_FLOAT_EQ(m.nodes[1].node_y, 6.0f);
  EXPECT_EQ(m.pipe_count, 1);
  EXPECT_EQ(m.reservoir_count, 1);
  EXPECT_EQ(m.prv_count, 1);
}

// Both runs read one good pipe and differ only in the header. Without a count there is nothing to
// compare with, and the missing number must not be taken as 0 and reported.
TEST_F(RecordReaderTest, PipeCountWarningOnlyWhenACountWasGiven) {
  for (const char* header : {"PIPES", "PIPES 5"}) {
    Harness h;
    read_network(h, with_fixed(cat({NODES, {header, "1 A B 12 130 9"}, {"RESE A 200"}})));
    auto records = h.take_records();
    bool warned = has_lines(records, {" WARNING.    5 PIPES INDICATED ON PIPES SUBDECK HEADER RECORD",
                                      " BUT ONLY   1 PIPES SUCCESSFULLY PROCESSED."});
    // The header is wrapped in std::string so that the text is compared, not the addresses of two
    // literals.
    EXPECT_EQ(warned, std::string(header) == "PIPES 5") << dump(records);
    EXPECT_FALSE(has_line(records, " WARNING.    0 PIPES INDICATED ON PIPES SUBDECK HEADER RECORD"));
  }
}

// A first item above 10 cannot be a class, so in "12 100 5" it becomes the name and the items
// after it move up: elevation 100, first demand 5. The header announces 3 nodes and one is read,
// which brings the warning.
TEST_F(RecordReaderTest, NodeCountWarningAndClassAboveTenReadAsName) {
  Harness h;
  read_network(h, with_fixed({"NODE 3", "12 100 5", "PIPES"}));
  auto records = h.take_records();
  EXPECT_TRUE(has_lines(records, {" WARNING.  ONLY   1 NODES SUCCESSFULLY READ, BUT   3",
                                  " INDICATED ON HEADER RECORD OF NODE SUBDECK."}))
      << dump(records);
  EXPECT_EQ(h.session.model.nodes[1].node_name, "      12");
  EXPECT_FLOAT_EQ(h.session.model.nodes[1].node_elevation, 100.0f);
  EXPECT_FLOAT_EQ(h.session.model.nodes[1].node_demand[0], 5.0f);
}

// An associated reservoir that is not named, or is named wrongly, falls back to the source entered
// last. Here that is C, node 3.
TEST_F(RecordReaderTest, PrvReservoirDefaultAndBadName) {
  Harness h;
  read_network(h, with_fixed(cat({NODES, PIPES,
                                   {"RESE A 200", "RESE C 210", "PRV 1 50 0.1", "PRV 2 50 0.1 B",
                                    "PRV 2 40 0.1 A"}})));
  auto records = h.take_records();
  const Model& m = h.session.model;
  // The wrong name B costs the second valve its choice of reservoir but not its place. The third
  // record is on pipe 2 again and is counted as well.
  ASSERT_EQ(m.prv_count, 3);
  EXPECT_EQ(m.prvs[1].prv_reservoir_node, 3);
  EXPECT_EQ(m.prvs[2].prv_reservoir_node, 3);
  // Only this valve names a node that has a reservoir, A, so it alone is not given the default.
  EXPECT_EQ(m.prvs[3].prv_reservoir_node, 1);
  EXPECT_TRUE(has_lines(records, {" BAD NODE NAME        B FOR ASSOCIATED RESERVOIR OF   PRV AT PIPE   2,",
                                  "  SINCE NO RESERVOIR EXISTS THERE.",
                                  " RESERVOIR AT NODE        C WILL BE TAKEN AS THE ASSOCIATED RESERVOIR."}))
      << dump(records);
}

// The pressure first makes A a source with grade 100 + 43.29 / 0.4329 = 200. The RESE record must
// then take over that source instead of adding a second one at the same node.
TEST_F(RecordReaderTest, ReservoirReplacesAPressureNode) {
  Harness h;
  read_network(h, with_fixed({"NODE", "1 A 100", "PRES 43.29", "1 B 90", "PIPES", "1 A B 12 130 9",
                              "RESE A 300 0.5 0 2"}));
  auto records = h.take_records();
  EXPECT_TRUE(has_lines(records, {" RESERVOIR INDICATED FOR NODE        A WHERE PRESSURE ALREADY SET.",
                                  " A RESERVOIR AND PRESSURE CANNOT BOTH BE AT SAME NODE.",
                                  " PREVIOSLY ENTERED PRESSURE FOR THE NODE WILL BE DISREGARDED."}))
      << dump(records);
  const Model& m = h.session.model;
  // One entry for both records: the count stays at 1 while grade, pump count and supply fraction
  // come from RESE.
  ASSERT_EQ(m.reservoir_count, 1);
  EXPECT_FLOAT_EQ(m.reservoirs[1].reservoir_hgl, 300.0f);
  EXPECT_FLOAT_EQ(m.reservoirs[1].source_pump_count, 2.0f);
  // The flag has to be cleared, or the node would still count as one with a set pressure.
  EXPECT_FALSE(m.nodes[1].node_has_pressure);
  EXPECT_FLOAT_EQ(m.nodes[1].node_supply_fraction, 0.5f);
}

// Offers 30 reservoirs, valves and boosters and 22 check valves to tables of 25, 20, 25 and 20.
// More than 20 entries are refused in all, yet the reading must return: a full table is not
// counted like a bad record.
TEST_F(RecordReaderTest, TablesAreNeverOverfilled) {
  Lines nodes = {"NODE"};
  Lines pipes = {"PIPES"};
  Lines elements;
  for (int k = 1; k <= 30; ++k) {
    nodes.push_back("1 N" + std::to_string(k) + " 100");
    // The pipes form a ring. The remainder turns the end of pipe 30 back to N1, so no pipe names a
    // node that does not exist.
    pipes.push_back(std::to_string(k) + " N" + std::to_string(k) + " N" + std::to_string(k % 30 + 1) +
                    " 12 130 100");
    elements.push_back("RESE N" + std::to_string(k) + " 200");
    elements.push_back("PRV " + std::to_string(k) + " 50 0.1");
    // Each booster announces two points, so the lines "100 90" and "0 10" pushed next are its
    // heads and flows.
    elements.push_back("BOOS " + std::to_string(k) + " 2");
    elements.push_back("100 90");
    elements.push_back("0 10");
  }
  elements.push_back("CHECK 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22");
  Harness h;
  EXPECT_EQ(read_network(h, with_fixed(cat({nodes, pipes, elements}))), testing::RETURNED);
  auto records = h.take_records();
  const Model& m = h.session.model;
  EXPECT_EQ(m.reservoir_count, 25);
  EXPECT_EQ(m.prv_count, 20);
  EXPECT_EQ(m.booster_count, 25);
  EXPECT_EQ(m.check_count, 20);
  // The message names the first entry refused, number 26, and the limit. The three checks below do
  // the same for their tables.
  EXPECT_TRUE(has_lines(records, {" RESERVOIR AT NODE      N26 WILL BE DISREGARDED SINCE 25 RESERVOIRS",
                                  "  ALREADY READ INTO THE SYSTEM."}))
      << dump(records);
  EXPECT_TRUE(has_lines(records, {" PRV ON PIPE  21 DISREGARDED SINCE 20", "  PRVS ALREADY READ FROM DATA."}));
  EXPECT_TRUE(has_lines(records, {" BOOSTER STATION ON PIPE  26 DISREGARDED SINCE 25",
                                  "  BOOSTER STATIONS ALREADY READ FROM DATA."}));
  EXPECT_TRUE(has_lines(records, {" CHECK VALVE ON PIPE  21 DISREGARDED SINCE 20",
                                  "  CHECK VALVES ALREADY READ FROM DATA."}));
}

// Pressure nodes use the same 25 entries as reservoirs, so the limit can be reached before any
// RESE record is read.
TEST_F(RecordReaderTest, PressureNodesBeyondTheSourceTable) {
  Lines nodes = {"NODE"};
  for (int k = 1; k <= 26; ++k) {
    nodes.push_back("1 N" + std::to_string(k) + " 100");
    nodes.push_back("PRES 20");
  }
  nodes.push_back("PIPES");
  Harness h;
  EXPECT_EQ(read_network(h, with_fixed(nodes)), testing::RETURNED);
  auto records = h.take_records();
  EXPECT_TRUE(has_lines(records, {" RESERVOIR AT NODE      N26 WILL BE DISREGARDED SINCE 25 RESERVOIRS",
                                  "  ALREADY READ INTO THE SYSTEM."}))
      << dump(records);
  EXPECT_EQ(h.session.model.reservoir_count, 25);
  EXPECT_EQ(h.session.model.node_count, 26);
  // N26 is kept as a plain node. With the flag set but no source entry behind it, node and source
  // table would disagree.
  EXPECT_FALSE(h.session.model.nodes[26].node_has_pressure);
}

// One node more than the table holds ends the reading at once. It does not end the program: the
// status is still RETURNED, and the user is told to read another file.
TEST_F(RecordReaderTest, TheNodeLimitEndsTheReading) {
  Lines nodes = {"NODE"};
  for (int k = 1; k <= NODE_CAPACITY + 1; ++k) nodes.push_back("1 N" + std::to_string(k) + " 100");
  nodes.push_back("PIPES");
  Harness h;
  EXPECT_EQ(read_network(h, with_fixed(nodes)), testing::RETURNED);
  auto records = h.take_records();
  EXPECT_TRUE(has_lines(records, {" ATTEMPT TO READ MORE THAN 400 NODES OR 400 PIPES.",
                                  "  READ IN ANOTHER FILE BEFORE ATTEMPTING ANALYSIS."}))
      << dump(records);
  EXPECT_EQ(h.session.model.node_count, NODE_CAPACITY);
  // The name is padded by name_field to the stored form first; an unpadded name would not be found
  // in any case, and the check would prove nothing.
  EXPECT_FALSE(find_node(h.session.model, name_field("N" + std::to_string(NODE_CAPACITY + 1))).found);
  // The closing summary is printed only by a reading that runs to its end.
  EXPECT_FALSE(has_line(records, " READING OF INPUT DATA COMPLETE.  THE SYSTEM CONTAINS "));
}

// Tries both sides of the limit: 20 bad records are tolerated, and the next one ends the program
// with EXIT_FATAL.
TEST_F(RecordReaderTest, TheTwentyFirstBadRecordStopsTheProgram) {
  for (int bad : {20, 21}) {
    Lines body = {"NODE"};
    // "1 A0" has a class and a name but no elevation, so each of these lines is one bad record.
    for (int k = 0; k < bad; ++k) body.push_back("1 A" + std::to_string(k));
    body.push_back("PIPES");
    Harness h;
    int status = read_network(h, with_fixed(body));
    auto records = h.take_records();
    bool stopped = has_lines(records, {" TOO MANY ERRORS IN INPUT. EXECUTION TERMINATED.",
                                       "  READ IN ANOTHER FILE BEFORE ATTEMPTING ANALYSIS."});
    EXPECT_EQ(stopped, bad == 21) << bad;
    EXPECT_EQ(status, bad == 21 ? EXIT_FATAL : testing::RETURNED) << bad;
  }
  // Node and pipe errors count together.
  Lines body = {"NODE", "1 A 1", "1 B 1"};
  // Ten bad nodes and eleven bad pipes make 21. Neither kind passes the limit alone, so the stop
  // proves that both add to one count.
  for (int k = 0; k < 10; ++k) body.push_back("BAD NODE");
  body.push_back("PIPES");
  for (int k = 0; k < 11; ++k) body.push_back("BAD PIPE");
  Harness h;
  EXPECT_EQ(read_network(h, with_fixed(body)), EXIT_FATAL);
}

// Ends the file at three places: before the NODE header, among the nodes, and after the pipes. The
// first two give the same message and return, although its text speaks of termination; the third
// is a complete reading with a warning.
TEST_F(RecordReaderTest, EarlyEnds) {
  const Lines node_eof = {" END OF FILE FOUND BEFORE PIPE SUBDECK READ.", "   EXECUTION TERMINATED.",
                          "  READ IN ANOTHER FILE BEFORE ATTEMPTING ANALYSIS."};
  for (const Lines& body : {Lines{"EPSI 0.1"}, Lines{"NODE", "1 A 100"}}) {
    Harness h;
    EXPECT_EQ(read_network(h, with_fixed(body)), testing::RETURNED);
    auto records = h.take_records();
    EXPECT_TRUE(has_lines(records, node_eof)) << dump(records);
  }
  // The file ends after the pipes: the no-reservoir warning, even with a pressure node.
  Harness h;
  read_network(h, with_fixed({"NODE", "1 A 100", "PRES 10", "1 B 90", "PIPES", "1 A B 12 130 9"}));
  auto records = h.take_records();
  // The summary comes straight after the warning, so a system without reservoirs is still read to
  // its normal end.
  EXPECT_TRUE(has_lines(records, {" WARNING--NO RESERVOIRS IN SYSTEM!! ", " ",
                                  " READING OF INPUT DATA COMPLETE.  THE SYSTEM CONTAINS "}))
      << dump(records);
}

}  // namespace
}  // namespace korvan
