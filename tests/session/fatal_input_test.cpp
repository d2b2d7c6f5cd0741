// RUN and BATCH after a file whose unit record was fatal: both are refused with a
// message that points to READ, and nothing changes until a usable file is read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/network_files.h"
#include "support/commands.h"

namespace korvan {
namespace {

using testing::A1;
using testing::dump;
using testing::Harness;
using testing::has_line;
using testing::has_lines;
using testing::with_fixed;

using Lines = std::vector<std::string>;

const Lines NETWORK = {"NODE", "1 R 100", "1 A 50 100", "PIPES", "1 R A 12 130 1000",
                       "RESE R 200 0.4 0 1"};
const Lines REFUSAL = {" ", " " + A1 + "FATAL ERRORS IN INPUT DATA HAVE BEEN INDICATED.  COMMAND CANCELLED.",
                       "  CORRECT THE FILE, OR READ IN ANOTHER FILE WITH READ COMMAND."};
const std::string SUCCESS = " FLOW ANALYSIS SUCCESSFUL.  USE LIST OR BATCH COMMANDS TO INSPECT RESULTS.";

class FatalInputTest : public testing::WorkFolder {};

int count_refusals(const Lines& records) {
  int count = 0;
  for (const std::string& r : records) count += r == REFUSAL[1];
  return count;
}

TEST_F(FatalInputTest, RunAndBatchAreRefusedUntilAUsableFileIsRead) {
  write_lines("good.dat", with_fixed(NETWORK));
  // A code out of range, a blank unit record, and one holding two codes only.
  for (const char* units : {"9999999", "       ", "21"}) {
    SCOPED_TRACE(std::string("[") + units + "]");
    write_lines("bad.dat", with_fixed(NETWORK, "HAZE", units));
    Harness h({"I", "bad.dat", "RUN YES YES YES", "BATCH", "EPSI 0.5 YES"});
    ASSERT_EQ(h.run([](Session& s) { read_system_file(s); }), testing::RETURNED);
    ASSERT_TRUE(h.session.model.input_has_fatal_errors);
    h.take_records();
    const Model before = h.session.model;
    // RUN and BATCH with answers typed ahead, then a command that still works.
    h.type({"HALT YES"});
    EXPECT_EQ(h.run([](Session& s) { command_loop(s); }), EXIT_NORMAL);
    const Lines records = h.take_records();
    EXPECT_TRUE(has_lines(records, REFUSAL)) << dump(records);
    EXPECT_EQ(count_refusals(records), 2) << dump(records);
    EXPECT_FALSE(has_line(records, SUCCESS)) << dump(records);
    EXPECT_FALSE(has_line(records, " THE SUM OF DEMANDS FROM NODES WHICH ARE NOT PRESSURE NODES AND "));
    // The answers typed for the refused commands are not taken as main commands.
    EXPECT_FALSE(has_line(records, " INPUT MUST BE A MAIN COMMAND.  TRY AGAIN OR TYPE HELP."))
        << dump(records);
    const Model& m = h.session.model;
    EXPECT_EQ(h.session.analysis.analysis_status, ANALYSIS_NONE);
    EXPECT_FLOAT_EQ(m.nodes[1].node_supply_fraction, before.nodes[1].node_supply_fraction);
    EXPECT_FLOAT_EQ(m.epsi, 0.5f);
    EXPECT_FLOAT_EQ(m.friction_unit_factor, before.friction_unit_factor);

    // A usable file lifts the refusal.
    h.type({"READ", "NO", "good.dat", "RUN YES YES YES", "HALT YES"});
    EXPECT_EQ(h.run([](Session& s) { command_loop(s); }), EXIT_NORMAL);
    const Lines after = h.take_records();
    EXPECT_TRUE(has_line(after, SUCCESS)) << dump(after);
    EXPECT_EQ(count_refusals(after), 0);
  }
}

TEST_F(FatalInputTest, ABatchJobStopsBeforeTheAnalysis) {
  write_lines("bad.dat", with_fixed(NETWORK, "HAZE", "9999999"));
  Harness h({"B", "bad.dat", "out.txt"});
  EXPECT_EQ(h.run([](Session& s) { main_command_loop(s); }), EXIT_FATAL);
  h.session.term.out.set_destination(nullptr);
  const Lines out = read_lines("out.txt");
  EXPECT_TRUE(has_line(out, " FATAL ERRORS IN INPUT DATA HAVE BEEN INDICATED.  ")) << dump(out);
  EXPECT_FALSE(has_line(out, " THE SUM OF DEMANDS FROM NODES WHICH ARE NOT PRESSURE NODES AND "));

  // Should a batch job reach RUN or BATCH with the flag set, it stops there.
  const std::function<void(Session&)> commands[] = {[](Session& s) { run_command(s); },
                                                    [](Session& s) { batch_command(s); }};
  for (const auto& command : commands) {
    Harness job;
    job.session.term.job.batch_job = true;
    job.session.model.input_has_fatal_errors = true;
    job.session.model.reservoir_count = 1;
    EXPECT_EQ(job.run(command), EXIT_FATAL);
    const Lines records = job.take_records();
    EXPECT_TRUE(has_lines(records, REFUSAL)) << dump(records);
    EXPECT_TRUE(has_line(records, " EXECUTION OF KORVAN HALTED."));
    EXPECT_EQ(job.session.analysis.analysis_status, ANALYSIS_NONE);
  }
}

}  // namespace
}  // namespace korvan
