// STORE: the dialogue, the exact lines of the file it writes, and the round trip of a
// network through STORE and READ.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "files/network_files.h"
#include "analysis/hydraulic_checks.h"
#include "analysis/run_command.h"
#include "files/record_writer.h"
#include "model/node_names.h"
#include "support/network_builder.h"

namespace korvan {
namespace {

using testing::dump;
using testing::Harness;
using testing::has_line;
using testing::has_lines;
using testing::read_network;
using testing::with_fixed;

using Lines = std::vector<std::string>;

// Shared path of these tests: a Harness holds one session, store() sends a network through READ
// and then STORE in it, and the lines of the file come back for comparison. The caller owns the
// Harness, so a test can still look at the session's model afterwards, and can read the file into
// a second Harness for a round trip. Tests about layout alone skip the dialogue and call
// system_description_lines on a model.
class StoreTest : public testing::WorkFolder {
 protected:
  // Reads body at start-up, stores to `name` and gives the lines of the file written.
  Lines store(Harness& h, const Lines& file, const std::string& name = "out.dat") {
    EXPECT_EQ(read_network(h, file), testing::RETURNED);
    // Drops what the reading printed, so records taken after store() come from STORE alone.
    h.take_records();
    // The answers are queued before the command runs: first the file name, then the confirmation.
    // With fewer answers the dialogue would find no input for its second question.
    h.type({name, "YES"});
    EXPECT_EQ(h.run([](Session& s) { store_command(s); }), testing::RETURNED);
    return read_lines(name);
  }
};

// Cases that are easy to lose: class 0 for node B, which takes the class of the node before it; a
// pressure node beside a reservoir; a pipe of length 0; gaps in the pipe numbers (1, 2, 3, 7, 9);
// two pseudo nodes on pipe 3; a curve of 20 points; and BOOS ahead of PRV. Several tests share
// this list, so a change here also changes their expected lines.
const Lines RICH = {
    "EPSILON 0.002", "PERC 1.5", "MULT 1 1 1 1 1", "MULT 2 0.5 1.5 2 3", "AXES -1 1", "NODE 5",
    "1 R 200 0 0 0 0 100 250", "2 A 100 10.5 5 0 0.25 1234.5 6789.25", "0 B 90", "PRES 43.29",
    "1 C 80 7", "1 ABCDEFGH 85 1",
    "PIPES", "1 R A 12 130 1000", "2 R B 10 120 0", "3 A C 8 110 500 2", "10 20 30 40",
    "7 A B 12 130 500", "9 C ABCDEFGH 6 100 12000",
    "RESE R 250 0.75 20 2",
    "100 99 98 97 96 95 94 93 92 91 90 89 88 87 86 85 84 83 82 81",
    "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19",
    "BOOS 2 4 3", "50 45 40 30", "0 5 10 15",
    "PRV 3 40 0.5 R", "CHECK 1 3 9"};

TEST_F(StoreTest, WritesTheRecordsInTheirLayouts) {
  Harness h;
  Lines file = store(h, with_fixed(RICH));
  // Where the output differs from RICH: the title is padded to 80 columns (12 + 68), B is written
  // with class 2, and pipe 2 gets its length from the coordinates, sqrt(100² + 250²) = 269.26, as
  // B has none and lies at 0, 0. The 20 curve points take three records of 8, 8 and 4 values,
  // heads before flows. PRV now comes before BOOS, and it names R because pressure node B is a
  // second source.
  const Lines expected = {
      "KORVAN", "TEST NETWORK" + std::string(68, ' '), "HAZE", "2151111", "EPSILON   0.00200",
      "PERC   1.500", "MULT    1  1.000  1.000  1.000  1.000", "MULT    2  0.500  1.500  2.000  3.000",
      "AXES  -1  1", "NODE     5",
      "1 R 200.00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 100.0 250.00 ",
      "2 A 100.00 10.50 5.000 0.0000E+00 0.2500 1234. 6789.25 ",
      "2 B 90.00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 ", "PRES   43.2900",
      "1 C 80.00 7.000 0.0000E+00 0.0000E+00 0.0000E+00 ",
      "1 ABCDEFGH 85.00 1.000 0.0000E+00 0.0000E+00 0.0000E+00 ",
      "PIPES    5", "1 R A 12.00 130. 1000.00 0 ", "2 R B 10.00 120. 269.26 0 ",
      "3 A C 8.00 110. 500.00 2 ", "10.00 20.00 30.00 40.00 ", "7 A B 12.00 130. 500.00 0 ",
      "9 C ABCDEFGH 6.00 100. 12000.00 0 ", "RESE R 250.0000 0.7500 20 2 ",
      " 100.0     99.00     98.00     97.00     96.00     95.00     94.00     93.00    ",
      " 92.00     91.00     90.00     89.00     88.00     87.00     86.00     85.00    ",
      " 84.00     83.00     82.00     81.00    ",
      "0.0000E+00 1.000     2.000     3.000     4.000     5.000     6.000     7.000    ",
      " 8.000     9.000     10.00     11.00     12.00     13.00     14.00     15.00    ",
      " 16.00     17.00     18.00     19.00    ",
      "PRV 3 40.0000 0.5000 R ", "BOOS    2   4   3",
      " 50.00     45.00     40.00     30.00    ",
      "0.0000E+00 5.000     10.00     15.00    ",
      "CHECK    1   3   9"};
  EXPECT_EQ(file, expected) << dump(file);
}

// Numbers that outgrow their usual width must push the line wider, not lose digits. The values
// chosen (1.0e9, 5.0e7, 123456, 12345678) are all held exactly in single precision, so the
// expected digits are exact too.
TEST_F(StoreTest, ValuesTooWideForTheirFieldsAreWidened) {
  Model m;
  testing::ModelBuilder build(m);
  build.node("A", 1.0e9f);
  build.node("B");
  build.pipe(1, 2, 5.0e7f, 123456.0f, 130.0f);
  build.prv(1, 12345678.0f);
  Lines lines = system_description_lines(m);
  EXPECT_TRUE(has_line(lines, "1 A 1000000000.00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 ")) << dump(lines);
  EXPECT_TRUE(has_line(lines, "1 A B 123456.00 130. 50000000.00 0 ")) << dump(lines);
  // A tiny EPSI keeps its exponent.
  m.epsi = 1.0e-7f;
  // Index 4 is the EPSILON record, after the KORVAN line, the title, the formula and the unit
  // digits. With the usual five decimals 1.0e-7 would print as 0.00000 and read back as zero.
  EXPECT_EQ(system_description_lines(m)[4], "EPSILON  0.1000E-06");
  // A PRV of the reference reservoir in a network without sources has no name.
  EXPECT_TRUE(has_line(lines, "PRV 1 12345678.0000 0.0000 ")) << dump(lines);
}

// The model is built directly, without a reading, so the source table holds just what the builder
// puts there and can grow between the two checks.
TEST_F(StoreTest, PrvOfTheReferenceNamesItOnlyWhenThereAreOtherSources) {
  Model m;
  testing::ModelBuilder build(m);
  for (const char* name : {"A", "B", "C"}) build.node(name);
  build.pipe(1, 2, 100.0f, 8.0f, 130.0f);
  build.reservoir(1, 100.0f);
  build.prv(1, 40.0f);
  // One source: the reader's default is that source, the name stays empty.
  EXPECT_TRUE(has_line(system_description_lines(m), "PRV 1 40.0000 0.0000 "));
  // Node 3 is C, which becomes the second source. A PRV record without a name would now be given
  // to C on reading, although the model has it on A, the first source.
  build.reservoir(3, 90.0f);
  // Two: the default would be the last source read, so the reference is named.
  EXPECT_TRUE(has_line(system_description_lines(m), "PRV 1 40.0000 0.0000 A "));
}

// The coordinates may be left out only when both are zero. A has x = 0 and y = 500: if the zero
// were dropped, 500 would be read as x. B is the opposite case, with y = 0.
TEST_F(StoreTest, NodesOnAnAxisKeepBothCoordinates) {
  Harness first;
  Lines file = store(first, with_fixed({"NODE", "1 A 100 0 0 0 0 0 500", "1 B 90 0 0 0 0 250 0",
                                        "1 C 80", "PIPES"}));
  EXPECT_TRUE(has_line(file, "1 A 100.00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 500.00 "))
      << dump(file);
  // C lies at 0, 0, so its record ends after the four demands.
  EXPECT_TRUE(has_line(file, "1 C 80.00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 ")) << dump(file);
  Harness second;
  ASSERT_EQ(read_network(second, file), testing::RETURNED);
  const Model& m = second.session.model;
  EXPECT_FLOAT_EQ(m.nodes[1].node_y, 500.0f);
  EXPECT_FLOAT_EQ(m.nodes[2].node_x, 250.0f);
  EXPECT_FLOAT_EQ(m.nodes[2].node_y, 0.0f);
}

// The smallest file a model can give: the title is 80 blanks, no MULT record appears, and NODE and
// PIPES are still written with a count of 0.
TEST_F(StoreTest, EmptyNetworkAndManningLayout) {
  Model m;
  m.friction_formula = MANNING;
  Lines lines = system_description_lines(m);
  EXPECT_EQ(lines, (Lines{"KORVAN", std::string(80, ' '), "MANN", "1111111", "EPSILON   0.00001",
                          "PERC   1.000", "AXES   1  1", "NODE     0", "PIPES    0"}));
  testing::ModelBuilder build(m);
  build.node("A");
  build.node("B");
  build.pipe(1, 2, 80.0f, 0.3f, 0.013f);
  // The friction coefficient has a layout for each formula. Under HAZE 130 is written as "130.";
  // under MANN 0.013 needs its four decimals, or nothing of it would be left.
  EXPECT_TRUE(has_line(system_description_lines(m), "1 A B 0.30 0.0130 80.00 0 "));
}

// Everything a reading puts into the model, compared field by field.
void expect_same_model(const Model& a, const Model& b) {
  // Counts are asserted before the loops because the loops index both models by the count of a. A
  // failed ASSERT leaves only this function: the calling test goes on with its next statement.
  // Nodes, pipes, sources and the other tables are numbered from 1.
  ASSERT_EQ(a.node_count, b.node_count);
  for (int n = 1; n <= a.node_count; ++n) {
    SCOPED_TRACE(a.nodes[n].node_name);
    EXPECT_EQ(a.nodes[n].node_name, b.nodes[n].node_name);
    EXPECT_EQ(a.nodes[n].node_class, b.nodes[n].node_class);
    EXPECT_FLOAT_EQ(a.nodes[n].node_elevation, b.nodes[n].node_elevation);
    for (int d = 0; d < 4; ++d) EXPECT_FLOAT_EQ(a.nodes[n].node_demand[d], b.nodes[n].node_demand[d]);
    // Only y is compared here. The x field keeps four significant digits, so 1234.5 in RICH is
    // stored as "1234." and would not come back equal. ExtremeValuesReadBackTheSame compares x
    // with values that fit the field.
    EXPECT_FLOAT_EQ(a.nodes[n].node_y, b.nodes[n].node_y);
    EXPECT_EQ(a.nodes[n].node_has_pressure, b.nodes[n].node_has_pressure);
    EXPECT_FLOAT_EQ(a.nodes[n].node_supply_fraction, b.nodes[n].node_supply_fraction);
    EXPECT_EQ(a.nodes[n].node_pipe_count, b.nodes[n].node_pipe_count);
  }
  // The loop runs to pipe_slots, not pipe_count, because pipe numbers may have gaps: RICH has 5
  // pipes but numbers up to 9. Slots without a pipe are compared as well.
  ASSERT_EQ(a.pipe_slots, b.pipe_slots);
  EXPECT_EQ(a.pipe_count, b.pipe_count);
  for (int p = 1; p <= a.pipe_slots; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(a.pipes[p].pipe_from_node, b.pipes[p].pipe_from_node);
    EXPECT_EQ(a.pipes[p].pipe_to_node, b.pipes[p].pipe_to_node);
    EXPECT_FLOAT_EQ(a.pipes[p].pipe_diameter, b.pipes[p].pipe_diameter);
    EXPECT_FLOAT_EQ(a.pipes[p].pipe_rc, b.pipes[p].pipe_rc);
    // Lengths are written with two decimals.
    EXPECT_NEAR(a.pipes[p].pipe_length, b.pipes[p].pipe_length, 0.005);
    EXPECT_EQ(a.pipes[p].pipe_pseudo_count, b.pipes[p].pipe_pseudo_count);
    // Resistance depends on the length, which the file rounds to two decimals, so it may differ
    // slightly. The tolerance is relative: a slot with zero resistance must match exactly.
    EXPECT_NEAR(a.pipes[p].pipe_resistance, b.pipes[p].pipe_resistance,
                1e-4 * a.pipes[p].pipe_resistance);
    EXPECT_EQ(a.pipes[p].pipe_has_prv, b.pipes[p].pipe_has_prv);
  }
  ASSERT_EQ(a.reservoir_count, b.reservoir_count);
  for (int r = 1; r <= a.reservoir_count; ++r) {
    EXPECT_EQ(a.reservoirs[r].reservoir_node, b.reservoirs[r].reservoir_node);
    // The head is written with four decimals, so it is compared within 1e-3 and not to the last
    // bit.
    EXPECT_NEAR(a.reservoirs[r].reservoir_hgl, b.reservoirs[r].reservoir_hgl, 1e-3);
    EXPECT_FLOAT_EQ(a.reservoirs[r].source_pump_count, b.reservoirs[r].source_pump_count);
    for (int c = 0; c < 4; ++c)
      EXPECT_FLOAT_EQ(a.reservoirs[r].source_curve[c], b.reservoirs[r].source_curve[c]);
    // Only the number of curve points is compared here; the heads and flows of the points are
    // compared in ExtremeValuesReadBackTheSame.
    EXPECT_EQ(a.curves[RESERVOIR_CURVE][r].curve_point_count, b.curves[RESERVOIR_CURVE][r].curve_point_count);
  }
  ASSERT_EQ(a.booster_count, b.booster_count);
  for (int k = 1; k <= a.booster_count; ++k) {
    EXPECT_EQ(a.boosters[k].booster_pipe, b.boosters[k].booster_pipe);
    for (int c = 0; c < 5; ++c) EXPECT_FLOAT_EQ(a.boosters[k].booster_curve[c], b.boosters[k].booster_curve[c]);
  }
  ASSERT_EQ(a.prv_count, b.prv_count);
  for (int v = 1; v <= a.prv_count; ++v) {
    EXPECT_EQ(a.prvs[v].prv_pipe, b.prvs[v].prv_pipe);
    EXPECT_FLOAT_EQ(a.prvs[v].prv_setting, b.prvs[v].prv_setting);
    // Compares the stored node number, where 0 stands for the reference source. This works only
    // while both models list their sources in the same order; SourceOrderTest, where the order
    // changes, compares names instead.
    EXPECT_EQ(a.prvs[v].prv_reservoir_node, b.prvs[v].prv_reservoir_node);
  }
  ASSERT_EQ(a.check_count, b.check_count);
  for (int k = 1; k <= a.check_count; ++k) EXPECT_EQ(a.check_pipe[k], b.check_pipe[k]);
  EXPECT_FLOAT_EQ(a.epsi, b.epsi);
  EXPECT_FLOAT_EQ(a.perc, b.perc);
  EXPECT_EQ(a.map_axes, b.map_axes);
  for (int c = 1; c <= MAX_CLASSES; ++c)
    for (int d = 1; d <= 4; ++d) EXPECT_FLOAT_EQ(a.demand_multiplier[c][d], b.demand_multiplier[c][d]);
}

TEST_F(StoreTest, AStoredNetworkReadsBackTheSame) {
  for (const char* units : {"2151111", "3362222"}) {
    SCOPED_TRACE(units);
    Harness first;
    store(first, with_fixed(RICH, "HAZE", units), "copy.dat");
    Harness second;
    ASSERT_EQ(read_network(second, read_lines("copy.dat")), testing::RETURNED);
    auto records = second.take_records();
    // The reader drops a record it cannot take and goes on, and the reading still ends as
    // RETURNED. This check shows the refusal itself, where the comparison below would show only
    // its effects.
    EXPECT_FALSE(has_line(records, " THIS RECORD WILL BE DISREGARDED.")) << dump(records);
    expect_same_model(first.session.model, second.session.model);
  }
}

// A grid of rows x columns nodes fed from one reservoir at a corner, as a system file;
// each node draws `demand`.
Lines grid_file(int rows, int columns, const std::string& demand = "2") {
  // Names fit the eight columns of a node name as long as the digits of row and column together
  // are at most six. The largest grid used here ends at N181_181, exactly eight characters.
  auto name = [](int r, int c) { return "N" + std::to_string(r) + "_" + std::to_string(c); };
  // The count includes SOURCE, hence the + 1: 40 x 50 gives 2001. SOURCE stands first and so is
  // node 1; the grid follows row by row.
  Lines body = {"NODE " + std::to_string(rows * columns + 1), "1 SOURCE 300 0 0 0 0 -500 -500"};
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      body.push_back("1 " + name(r, c) + " " + std::to_string(200 + (r + c) % 9) + " " + demand + " 0 0 0 " +
                     std::to_string(500 * c) + " " + std::to_string(500 * r));
  body.push_back("PIPES");
  int pipe = 0;
  // Pipe 1 is the only link between the reservoir and the grid, so the demand of the whole grid
  // flows through it.
  body.push_back(std::to_string(++pipe) + " SOURCE " + name(0, 0) + " 16 130 500");
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // Each node links to its right and lower neighbour only, so no pair is joined twice, and the
      // two conditions stop at the last column and row. For 40 x 50 that is 40 * 49 + 39 * 50 =
      // 3910 pipes, and 3911 with the one from SOURCE.
      if (c + 1 < columns) body.push_back(std::to_string(++pipe) + " " + name(r, c) + " " + name(r, c + 1) + " 8 110 500");
      if (r + 1 < rows) body.push_back(std::to_string(++pipe) + " " + name(r, c) + " " + name(r + 1, c) + " 8 110 500");
    }
  body.push_back("RESE SOURCE 420");
  return with_fixed(body);
}

// A program made for 5,000 nodes reads a network of 2,001 nodes and 3,911 pipes, runs
// it soundly, stores it and reads it back the same; a program made for fewer refuses
// the file as the program of 400 nodes refuses a larger one.
TEST_F(StoreTest, ANetworkOfThousandsOfNodesIsReadRunStoredAndReadBack) {
  const Lines file = grid_file(40, 50);
  // The same size limits nodes and pipes, so the room must cover the larger count, here the 3,911
  // pipes and not just the 2,001 nodes.
  const Capacities room = Capacities::of_size(5000);
  Harness first({}, room);
  const Lines stored = store(first, file, "grid.dat");
  const Model& m = first.session.model;
  ASSERT_EQ(m.node_count, 2001);
  ASSERT_EQ(m.pipe_count, 3911);
  Harness second({}, room);
  ASSERT_EQ(read_network(second, stored), testing::RETURNED);
  // Compared before the run: m refers to the live model of the first session, which run_command
  // works on next.
  expect_same_model(m, second.session.model);

  // No answers are typed for this run, unlike in AnalysisIsTheSameAfterStoreAndRead, where the
  // session is not a batch job and YES is queued for the questions.
  first.session.term.job.batch_job = true;
  ASSERT_EQ(first.run([](Session& s) { run_command(s); }), testing::RETURNED);
  EXPECT_EQ(first.session.analysis.analysis_status, ANALYSIS_CONVERGED);
  testing::expect_sound(first.session);

  // The limits fill their fields at 1,000 nodes, and widen.
  const struct {
    int nodes;
    std::string refusal;
  } smaller[] = {{400, " ATTEMPT TO READ MORE THAN 400 NODES OR 400 PIPES."},
                 {1000, " ATTEMPT TO READ MORE THAN 1000 NODES OR 1000 PIPES."}};
  for (const auto& c : smaller) {
    SCOPED_TRACE(c.nodes);
    Harness small({}, Capacities::of_size(c.nodes));
    // A refused file is no failure of the call: the reading ends as RETURNED, and the refusal
    // shows only in the records.
    EXPECT_EQ(read_network(small, file), testing::RETURNED);
    EXPECT_TRUE(has_lines(small.take_records(),
                          {c.refusal, "  READ IN ANOTHER FILE BEFORE ATTEMPTING ANALYSIS."}));
    // The nodes read up to the limit stay in the model, so the count stands at the capacity and
    // not at zero.
    EXPECT_EQ(small.session.model.node_count, c.nodes);
  }
}

// Node, pipe and equation numbers beyond 16 bits: a grid of 33,125 nodes and 65,885 pipes
// in a program started for 70,000 is read, runs soundly (continuity at every node, each
// pipe's head drop equal to its loss), is stored and reads back the same. Each node
// draws an eighth, whose sum single precision holds exactly.
TEST_F(StoreTest, LargeNetworkOfMoreThanSixteenBitNumbersIsReadRunStoredAndReadBack) {
  // 182 is the smallest side that passes both limits of 16 bits: 33,125 nodes exceed 32,767 and
  // 65,885 pipes exceed 65,535. A side of 181 would give 32,762 nodes and 65,161 pipes, below
  // both. The demands add up to 33,124 / 8 = 4140.5.
  const Lines file = grid_file(182, 182, "0.125");
  // 70,000 leaves room for the 65,885 pipes; the number of nodes alone would need far less.
  const Capacities room = Capacities::of_size(70000);
  Harness first({}, room);
  const Lines stored = store(first, file, "grid.dat");
  const Model& m = first.session.model;
  ASSERT_EQ(m.node_count, 182 * 182 + 1);
  ASSERT_EQ(m.pipe_count, 2 * 182 * 181 + 1);
  Harness second({}, room);
  ASSERT_EQ(read_network(second, stored), testing::RETURNED);
  expect_same_model(m, second.session.model);

  first.session.term.job.batch_job = true;
  ASSERT_EQ(first.run([](Session& s) { run_command(s); }), testing::RETURNED);
  testing::expect_sound(first.session);

  // A program for fewer nodes refuses the file as the program of 400 nodes refuses a
  // larger one.
  Harness small({}, Capacities::of_size(30000));
  EXPECT_EQ(read_network(small, file), testing::RETURNED);
  EXPECT_TRUE(has_lines(small.take_records(), {" ATTEMPT TO READ MORE THAN 30000 NODES OR 30000 PIPES.",
                                               "  READ IN ANOTHER FILE BEFORE ATTEMPTING ANALYSIS."}));
  EXPECT_EQ(small.session.model.node_count, 30000);
}

// True when the reader takes every item of a free-field record: none but the last may
// end in column 100 or later, and the last must end within the 120 columns read.
bool within_reader_columns(const std::string& line) {
  // Holds the column, counted from 1, in which the latest item ends. It stays 0 for an empty or
  // blank line, which therefore passes.
  std::size_t last_end = 0;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    // Reached when a new item starts, so it judges the item before it. One ending in column 99 may
    // be followed by another; one ending in column 100 must be the last.
    if (last_end >= 100) return false;
    while (i < line.size() && line[i] != ' ') ++i;
    // i now stands one past the item counting from 0, which is the column of its last character
    // counting from 1.
    last_end = i;
  }
  return last_end <= 120;
}

// Pipe numbers of six digits, in a program started for the most nodes: a chain of pipes
// numbered from 230001, every one with a check valve, a PRV and a booster beyond 16 bits.
// The stored file keeps every item of its check valve lines within the reader's columns
// and reads back the same.
TEST_F(StoreTest, PipeNumbersOfSixDigitsAreStoredAndReadBack) {
  // 23 nodes: R, A1 to A20, B1 and B2. The chain starts at R, and B1 and B2 hang off A5 through
  // the two pipes added after the loop.
  Lines body = {"NODE 23", "1 R 300"};
  for (int k = 1; k <= 20; ++k) body.push_back("1 A" + std::to_string(k) + " 100 1");
  body.push_back("1 B1 100 1");
  body.push_back("1 B2 100 1");
  body.push_back("PIPES");
  Lines checks = {"CHECK", "CHECK"};
  for (int k = 1; k <= 20; ++k) {
    const std::string from = k == 1 ? "R" : "A" + std::to_string(k - 1);
    body.push_back(std::to_string(230000 + k) + " " + from + " A" + std::to_string(k) + " 12 130 500");
    // Ten numbers go on each CHECK record: k = 1 to 10 on the first, 11 to 20 on the second. Each
    // takes seven columns with its blank, so the record ends in column 75, well within what the
    // reader takes.
    checks[(k - 1) / 10] += " " + std::to_string(230000 + k);
  }
  // 40001 is beyond a signed 16-bit number and 99999 beyond an unsigned one. They carry the PRV
  // and the booster.
  body.push_back("40001 A5 B1 8 120 300");
  body.push_back("99999 B1 B2 8 120 300");
  body.push_back("RESE R 420");
  // Comes after RESE because it names R, which must already be a source when the record is read.
  body.push_back("PRV 40001 150 0 R");
  body.insert(body.end(), {"BOOS 99999 3 1", "60 50 30", "0 0.5 1.0"});
  body.insert(body.end(), checks.begin(), checks.end());
  const Capacities largest = Capacities::of_size(Capacities::LARGEST);
  Harness first({}, largest);
  ASSERT_EQ(read_network(first, with_fixed(body)), testing::RETURNED);
  const Lines first_records = first.take_records();
  // The input must be accepted whole. A record refused here would be absent from both models, and
  // the comparison at the end would pass without having tested it.
  ASSERT_FALSE(has_line(first_records, " THIS RECORD WILL BE DISREGARDED.")) << dump(first_records);
  const Model& m = first.session.model;
  ASSERT_EQ(m.pipe_count, 22);
  ASSERT_EQ(m.check_count, 20);
  ASSERT_EQ(m.prv_count, 1);
  ASSERT_EQ(m.booster_count, 1);
  // The list is numbered from 1, so this is the last valve. Cut to 16 bits, 230020 would become
  // 33412.
  EXPECT_EQ(m.check_pipe[20], 230020);
  const Lines file = system_description_lines(m);
  // Starts at index 4 because the first four lines are the fixed ones, not free-field records. The
  // limit matters most for CHECK: fifteen numbers of six digits, as many as a record of short
  // numbers holds, would put the fourteenth at column 103 with one more still to follow.
  for (std::size_t k = 4; k < file.size(); ++k)
    EXPECT_TRUE(within_reader_columns(file[k])) << "[" << file[k] << "]";
  Harness second({}, largest);
  ASSERT_EQ(read_network(second, file), testing::RETURNED);
  const Lines records = second.take_records();
  EXPECT_FALSE(has_line(records, " THIS RECORD WILL BE DISREGARDED.")) << dump(records) << dump(file);
  expect_same_model(m, second.session.model);
}

// Extreme values in every stored field: each record stays within the reader's columns
// and each value reads back as the same single-precision real.
TEST_F(StoreTest, ExtremeValuesReadBackTheSame) {
  // 3.4028235E38 is the largest finite single-precision value: rounded up even slightly in the
  // file, it would overflow on reading. Small values such as 1.2345678E-30 would become zero in a
  // layout with fixed decimals, and eight significant digits show whether a field keeps full
  // precision.
  const Lines body = {
      "EPSILON 1.2345678E-30", "PERC 3.4028235E38",
      "MULT 1 1E30 -2.5E-20 3.4E38 1.2345678E-30", "MULT 2 1234567.8 0.0004 -1E37 1",
      "MULT 3 -3.4028235E38 1 1 1", "AXES -1 -1", "NODE 4",
      "1 R 1E37 1E37 -3.4E38 1E-30 2.5E-37 1E30 -1.2345678E37",
      "2 ABCDEFGH -1.2345678E20 -1E-37 0 0 0 -3.4E38 3.4028235E38",
      "3 P -98765.43", "PRES 1E-30", "10 Q 1.5E-20 3.4028235E38 -3.4028235E38 3.40282E38 0 1E-30 -1.5E-30",
      "PIPES 4", "1 R ABCDEFGH 1E5 1E4 1.2345678E30 3", "1E30 -1.2345678E30 1.2345678E20 3 -4.5E-30 6",
      "2 ABCDEFGH P 1.2345E-3 5 1E-30", "3 P Q 98765.43 0.0123 98765.43", "4 R Q 12 130 1000",
      "RESE R 1.2345678E30 1.2345678E-30 3 32767", "300 200.5 100", "0 1234 2000",
      "RESE Q -3.4E38 1E30", "PRV 4 1E30 1.2345678E25 R", "PRV 3 -1.2345678E-30 -1E30 R",
      "BOOS 2 3 32767", "150 120.5 60", "0 0.0015 0.0025", "CHECK 1 2 3"};
  // Run under both formulas because the friction coefficient is written in a different layout for
  // each.
  for (const char* formula : {"HAZE", "MANN"}) {
    SCOPED_TRACE(formula);
    Harness first;
    ASSERT_EQ(read_network(first, with_fixed(body, formula)), testing::RETURNED);
    const Lines first_records = first.take_records();
    ASSERT_FALSE(has_line(first_records, " THIS RECORD WILL BE DISREGARDED.")) << dump(first_records);
    ASSERT_EQ(first.session.model.node_count, 4) << dump(first_records);
    ASSERT_EQ(first.session.model.pipe_count, 4) << dump(first_records);
    // Three sources: the reservoirs R and Q, and the pressure node P.
    ASSERT_EQ(first.session.model.reservoir_count, 3) << dump(first_records);
    ASSERT_EQ(first.session.model.prv_count, 2) << dump(first_records);
    ASSERT_EQ(first.session.model.booster_count, 1) << dump(first_records);
    ASSERT_EQ(first.session.model.check_count, 3) << dump(first_records);
    const Lines file = system_description_lines(first.session.model);
    for (std::size_t k = 4; k < file.size(); ++k)
      EXPECT_TRUE(within_reader_columns(file[k])) << "[" << file[k] << "]";
    Harness second;
    ASSERT_EQ(read_network(second, file), testing::RETURNED);
    const Lines records = second.take_records();
    EXPECT_FALSE(has_line(records, " THIS RECORD WILL BE DISREGARDED.")) << dump(records) << dump(file);
    const Model& a = first.session.model;
    const Model& b = second.session.model;
    expect_same_model(a, b);
    // Exactly the same reals, beyond what the comparison of whole models asks.
    EXPECT_EQ(a.epsi, b.epsi);
    EXPECT_EQ(a.perc, b.perc);
    for (int c = 1; c <= 3; ++c)
      for (int d = 1; d <= 4; ++d) EXPECT_EQ(a.demand_multiplier[c][d], b.demand_multiplier[c][d]);
    for (int n = 1; n <= a.node_count; ++n) {
      // Demands in the few digits of their fields, the largest reals among them.
      for (int d = 0; d < 4; ++d)
        EXPECT_NEAR(a.nodes[n].node_demand[d], b.nodes[n].node_demand[d], 1e-3 * std::fabs(a.nodes[n].node_demand[d]));
      EXPECT_EQ(a.nodes[n].node_elevation, b.nodes[n].node_elevation);
      EXPECT_EQ(a.nodes[n].node_y, b.nodes[n].node_y);
      // x can be compared exactly here because the x values in body have at most two significant
      // digits, which its field holds.
      EXPECT_EQ(a.nodes[n].node_x, b.nodes[n].node_x);
    }
    for (int p = 1; p <= a.pipe_slots; ++p) {
      EXPECT_EQ(a.pipes[p].pipe_length, b.pipes[p].pipe_length);
      // expect_same_model checks only how many pseudo nodes a pipe has. Here all three places are
      // compared, also on pipes that use fewer.
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a.pipes[p].pseudo_x[k], b.pipes[p].pseudo_x[k]);
        EXPECT_EQ(a.pipes[p].pseudo_y[k], b.pipes[p].pseudo_y[k]);
      }
    }
    for (int r = 1; r <= a.reservoir_count; ++r) {
      // A pressure node is stored by its PRES value, so its head has no field of its own in the
      // file and is worked out again on reading. The comparison of whole models has already
      // checked it within 1e-3.
      if (a.nodes[a.reservoirs[r].reservoir_node].node_has_pressure) continue;
      EXPECT_EQ(a.reservoirs[r].reservoir_hgl, b.reservoirs[r].reservoir_hgl);
    }
    for (int v = 1; v <= a.prv_count; ++v) EXPECT_EQ(a.prvs[v].prv_loss_coef, b.prvs[v].prv_loss_coef);
    // Two slots are needed to reach the curve of R: P is entered with the nodes and takes source
    // slot 1, so R is in slot 2. A slot without points skips the inner loop.
    for (int kind : {RESERVOIR_CURVE, BOOSTER_CURVE})
      for (int slot = 1; slot <= 2; ++slot)
        for (int k = 0; k < a.curves[kind][slot].curve_point_count; ++k) {
          EXPECT_EQ(a.curves[kind][slot].curve_head[k], b.curves[kind][slot].curve_head[k]);
          EXPECT_EQ(a.curves[kind][slot].curve_flow[k], b.curves[kind][slot].curve_flow[k]);
        }
    // The file itself reads back to the same lines.
    EXPECT_EQ(system_description_lines(b), file);
  }
}

TEST_F(StoreTest, StoringOverTheFileJustReadReplacesItWhole) {
  Lines body = RICH;
  // The extra records make the old file longer than the one written over it. If the old file were
  // overwritten in place without being cut, some of its lines would remain at the end.
  for (int k = 0; k < 50; ++k) body.push_back("CHECK 1");
  write_lines("net.dat", with_fixed(body));
  chmod("net.dat", 0640);
  Harness h;
  // One queue serves both commands: the reading takes "I" and the file name, and the rest is left
  // for STORE.
  h.type({"I", "net.dat", "STORE", "net.dat", "YES"});
  ASSERT_EQ(h.run([](Session& s) { read_system_file(s); }), testing::RETURNED);
  h.take_records();
  // Takes the word STORE from the queue. Without this step store_command would read that word as
  // the file name.
  h.session.term.read_token(KEYWORD);
  ASSERT_EQ(h.run([](Session& s) { store_command(s); }), testing::RETURNED);
  auto records = h.take_records();
  EXPECT_TRUE(has_lines(records, {" ", " UPDATED VERSION OF DATA TO BE WRITTEN ON FILE NAMED ",
                                  "   net.dat" + std::string(33, ' '),
                                  " THE EXISTING VERSION OF THIS FILE WILL BE LOST.",
                                  " INDICATE YES TO CONFIRM, NO TO CANCEL STORE COMMAND."}))
      << dump(records);
  Lines file = read_lines("net.dat");
  // The check-valve list holds 20: the three of the network and 17 of the 50 lines.
  ASSERT_GE(file.size(), 2u);
  // The 20 entries are split into 15 and 5: the three pipes of the network with twelve repeats
  // here, and the other five repeats on the last line.
  EXPECT_EQ(file[file.size() - 2], "CHECK    1   3   9   1   1   1   1   1   1   1   1   1   1   1   1");
  EXPECT_EQ(file.back(), "CHECK    1   1   1   1   1");
  struct stat st {};
  ASSERT_EQ(stat("net.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string n = entry.path().filename().string();
    EXPECT_TRUE(n == "net.dat") << "left behind: " << n;
  }
}

// Two reservoirs entered before a pressure node, as the editing commands leave them:
// the file can only list the pressure node first, so after reading it the source table
// starts with P. PRV 7 belongs to the reference reservoir (no node of its own), PRV 8 to
// the pressure node.
class SourceOrderTest : public StoreTest {
 protected:
  static Lines network() {
    return with_fixed({"NODE", "1 R1 100", "1 R2 100", "1 P 150", "1 J1 100 200", "1 J2 100 300",
                       "1 J3 100 250", "1 L1 40 150", "1 L2 40 150", "PIPES",
                       "1 R1 J1 12 130 1000", "2 R2 J2 12 130 1000", "3 P J3 12 130 1000",
                       "4 J1 J2 10 130 2000", "5 J2 J3 10 130 2000", "6 J1 J3 8 130 3000",
                       "7 J3 L1 8 130 500", "8 J2 L2 8 130 500", "9 L1 L2 6 130 800",
                       "PRV 7 45 0.5", "RESE R1 300 0.5", "RESE R2 290 0.5", "PRV 8 40 0.5 R2"});
  }
  static void add_pressure_node(Model& m) {
    // Node names are kept right-aligned in eight columns, so the search needs the leading blanks.
    const int32_t p = find_node(m, "       P").node;
    // Held at a grade of 295 whatever pressure that is at the node.
    m.reservoirs[testing::ModelBuilder(m).pressure_node(p, 0.0f)].reservoir_hgl = 295.0f;
    // Gives PRV 8 the node P as its source and leaves its setting and loss as they were. P is
    // added behind R1 and R2, so R1 remains the reference in this model.
    store_prv(m, 2, PrvValues{m.prvs[2].prv_setting, m.prvs[2].prv_loss_coef, p});
  }
  static std::string prv_source(const Model& m, int v) {
    // Turns node 0 into the name of the first source in the table. Names can be compared between
    // two models whose sources stand in a different order; table positions cannot.
    const int32_t n = m.prvs[v].prv_reservoir_node;
    return n == 0 ? m.nodes[m.reservoirs[1].reservoir_node].node_name : m.nodes[n].node_name;
  }
};

TEST_F(SourceOrderTest, PrvSourcesSurviveStoreAndRead) {
  Harness first;
  ASSERT_EQ(read_network(first, network()), testing::RETURNED);
  Model& m = first.session.model;
  // PRV 7 is read before any RESE record, so it has no source node of its own. The test depends on
  // this case.
  ASSERT_EQ(m.prvs[1].prv_reservoir_node, 0);
  add_pressure_node(m);
  // A PRV left on a node that is no source (its reservoir deleted) takes the reference.
  m.prv_count = 3;
  // Written straight into the tables, so the count above and the flag of pipe 9 below have to be
  // set by hand to match. J1 is a junction, not a source.
  m.prvs[3] = Prv{9, 30.0f, 0.5f, find_node(m, "      J1").node, false};
  m.pipes[9].pipe_has_prv = true;
  first.take_records();
  first.type({"copy.dat", "YES"});
  ASSERT_EQ(first.run([](Session& s) { store_command(s); }), testing::RETURNED);
  Lines file = read_lines("copy.dat");
  // R1 must be named although the model holds 0 for this PRV: once the file is read, the first
  // source is P, and a bare reference would move the PRV there.
  EXPECT_TRUE(has_line(file, "PRV 7 45.0000 0.5000 R1 ")) << dump(file);
  EXPECT_TRUE(has_line(file, "PRV 8 40.0000 0.5000 P ")) << dump(file);
  EXPECT_TRUE(has_line(file, "PRV 9 30.0000 0.5000 R1 ")) << dump(file);

  Harness second;
  ASSERT_EQ(read_network(second, file), testing::RETURNED);
  auto records = second.take_records();
  EXPECT_FALSE(has_line(records, "  SINCE NO RESERVOIR EXISTS THERE.")) << dump(records);
  const Model& back = second.session.model;
  ASSERT_EQ(back.reservoir_count, 3);
  EXPECT_EQ(back.nodes[back.reservoirs[1].reservoir_node].node_name, "       P");
  ASSERT_EQ(back.prv_count, 3);
  EXPECT_EQ(prv_source(back, 1), "      R1");
  EXPECT_EQ(prv_source(back, 2), "       P");
  EXPECT_EQ(prv_source(back, 3), "      R1");
}

TEST_F(SourceOrderTest, AnalysisIsTheSameAfterStoreAndRead) {
  Harness first;
  ASSERT_EQ(read_network(first, network()), testing::RETURNED);
  add_pressure_node(first.session.model);
  first.type({"copy.dat", "YES"});
  ASSERT_EQ(first.run([](Session& s) { store_command(s); }), testing::RETURNED);
  Harness second;
  ASSERT_EQ(read_network(second, read_lines("copy.dat")), testing::RETURNED);
  // Each keeps the reference source it has: R1 before, P after the round trip.
  for (Harness* h : {&first, &second}) {
    h->take_records();
    h->type({"YES", "YES", "YES", "YES"});
    ASSERT_EQ(h->run([](Session& s) { run_command(s); }), testing::RETURNED) << dump(h->records());
    ASSERT_EQ(h->session.analysis.analysis_status, ANALYSIS_CONVERGED) << dump(h->records());
  }
  const Model& m = first.session.model;
  for (int n = 1; n <= m.node_slots; ++n) {
    SCOPED_TRACE(m.nodes[n].node_name);
    // Both runs stop once they have converged, and they start from different reference sources, so
    // heads and flows agree within a tolerance and not bit for bit. The round trip keeps the order
    // of the nodes, so the same n is the same node in both.
    EXPECT_NEAR(first.session.analysis.node_hgl[n], second.session.analysis.node_hgl[n], 0.05);
  }
  for (int p = 1; p <= m.pipe_slots; ++p) {
    SCOPED_TRACE(p);
    EXPECT_NEAR(first.session.analysis.pipe_flow[p], second.session.analysis.pipe_flow[p], 0.5);
  }
}

TEST_F(StoreTest, DialogueCancelsRepeatsAndRefusesBadNames) {
  // typed holds the answers for STORE, expected the records to look for, and written whether
  // new.dat must exist afterwards. The last two cases name other paths, so for them it must be
  // absent.
  struct DialogueCase {
    const char* name;
    Lines typed;
    Lines expected;
    bool written;
  };
  const std::string A1 = testing::A1;
  const DialogueCase cases[] = {
      {"cancel at the name", {"CANCEL"}, {" " + A1 + " STORE COMMAND CANCELLED."}, false},
      {"no at the confirmation", {"new.dat", "NO"}, {" " + A1 + " STORE COMMAND CANCELLED."}, false},
      {"maybe repeats the question", {"new.dat", "MAYBE", "YES"},
       {" INDICATE YES TO CONFIRM, NO TO CANCEL STORE COMMAND.", " ",
        " UPDATED VERSION OF DATA TO BE WRITTEN ON FILE NAMED "}, true},
      {"a folder is no file name", {"sub", "YES"},
       {" BAD OR ILLEGAL FILE NAME.  STORE COMMAND CANCELLED."}, false},
      {"a folder that does not exist", {"nosuch/new.dat", "YES"},
       {" BAD OR ILLEGAL FILE NAME.  STORE COMMAND CANCELLED."}, false},
  };
  std::filesystem::create_directory("sub");
  for (const DialogueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one folder, and the case with MAYBE does write the file. Left in place, it
    // would make the later cases find a new.dat they did not write.
    std::filesystem::remove("new.dat");
    Harness h;
    read_network(h, with_fixed({"NODE", "1 A 100", "PIPES"}));
    h.take_records();
    h.type(c.typed);
    EXPECT_EQ(h.run([](Session& s) { store_command(s); }), testing::RETURNED);
    auto records = h.take_records();
    EXPECT_TRUE(has_lines(records, c.expected)) << dump(records);
    EXPECT_EQ(std::filesystem::exists("new.dat"), c.written);
  }
  // Checked after all the cases: the refused STORE to "sub" must not have put a file inside the
  // folder either.
  EXPECT_TRUE(std::filesystem::is_empty("sub"));
}

}  // namespace
}  // namespace korvan
