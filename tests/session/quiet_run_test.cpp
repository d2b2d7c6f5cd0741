// The analysis of a command-line job is unseen: RUN's remarks to the console (a row of the
// band that could not be factored) are held with its other records, so the messages of
// an INP export or import, or standard output carrying results, never show them.
#include "session/quiet_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/hydraulic_checks.h"
#include "files/file_fixture.h"
#include "files/record_writer.h"
#include "io/output.h"

namespace korvan {
namespace {

const char* const FAILED_ROW = "0ERROR CONDITION ENCOUNTERED IN ROW";

class QuietRunFile : public testing::WorkFolder {};

TEST_F(QuietRunFile, RemarksOfTheUnseenAnalysisStayOffTheConsole) {
  const std::string file = "grid.dat";
  {
    // A grid whose first flows leave loops of empty pipes: the band's first solve fails
    // a row and is retried with a stronger diagonal.
    testing::RunJob t;
    testing::reservoir_grid(t, 14, 14);
    t.m.epsi = 0.01f;
    write_lines(file, system_description_lines(t.m));
  }
  testing::Harness h;
  std::vector<std::string> held;
  QuietRunOptions options = unrecorded_run();
  options.run_records = &held;
  ASSERT_TRUE(quiet_run(h.session, file, options));
  EXPECT_TRUE(h.session.analysis.outcome.converged());
  EXPECT_GT(testing::count_prefix(held, FAILED_ROW), 0);         // held with RUN's records
  EXPECT_EQ(testing::count_prefix(h.records(), FAILED_ROW), 0);  // not on the console
}

// A redirect made for unseen work takes the console's remarks too, and gives the console
// back its own when it ends.
TEST(QuietRun, ARedirectForUnseenWorkTakesTheConsolesRemarksOnlyWhileItLives) {
  testing::Harness h;
  Output& out = h.session.term.out;
  RecordCollector sink;
  {
    Output::Redirect plain(out, sink);
    out.console_line(" TO THE CONSOLE");
    {
      Output::Redirect unseen(out, sink, Output::Remarks::CONSOLE_TOO);
      out.console_line(" HELD");
    }
    out.console_line(" TO THE CONSOLE AGAIN");
  }
  EXPECT_EQ(sink.records, std::vector<std::string>{" HELD"});
  EXPECT_EQ(h.records(), (std::vector<std::string>{" TO THE CONSOLE", " TO THE CONSOLE AGAIN"}));
}

}  // namespace
}  // namespace korvan
