// A batch job's output file names every record the reader skips under its message, as
// the console does.
#include <gtest/gtest.h>

#include <fstream>

#include "support/program_run.h"

namespace korvan {
namespace {

using testing::ProgramRun;

class SkippedRecordReport : public testing::ProgramFolder {};

TEST_F(SkippedRecordReport, TheRecordStandsUnderItsMessageInTheOutputFile) {
  std::ofstream(folder_ / "bad.dat") << "KORVAN\nA TOWN WITH TWO BAD HEADER RECORDS\nHAZE\n2151111\n"
                                        "PERC ABC\nWIBBLE 3\nNODE 2\n1 LAKE 300 0\n1 A 150 100\n"
                                        "PIPES 1\n1 LAKE A 12 120 1000\nRESE LAKE 300\n";
  const ProgramRun r = run("B\nbad.dat\nbad.out\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string report = read("bad.out");
  const std::string perc = " PERC ABC" + std::string(67, ' ') + "\n";
  const std::string wibble = " WIBBLE 3" + std::string(67, ' ') + "\n";
  EXPECT_NE(report.find(" FOLLOWING RECORD HAS ILLEGAL OR MISPLACED DATA AND WILL BE DISREGARDED.\n" + perc),
            std::string::npos) << report;
  EXPECT_NE(report.find("  AND WILL BE DISREGARDED--\n" + wibble), std::string::npos) << report;
  // The console shows them as before, and only once each.
  EXPECT_NE(r.output.find("PERC ABC"), std::string::npos);
  EXPECT_EQ(r.output.find("PERC ABC"), r.output.rfind("PERC ABC"));

  // An interactive job shows each record once, on the console.
  const ProgramRun interactive = run("I\nbad.dat\n");
  EXPECT_EQ(interactive.output.find("WIBBLE 3"), interactive.output.rfind("WIBBLE 3"));
  EXPECT_NE(interactive.output.find("AND WILL BE DISREGARDED--\nWIBBLE 3"), std::string::npos)
      << interactive.output;
}

}  // namespace
}  // namespace korvan
