// The elements that the export rebuilds from the engine's parts, solved by both engines:
// the pumps of a source and a booster station reproduce KORVAN's fitted head at three
// flows, a PRV throttles in both, a check valve facing the flow closes in both.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "interchange/interchange_fixture.h"
#include "model/laws.h"

namespace korvan {
namespace {

using testing::Harness;

// A network read and analysed by KORVAN, exported and solved by the engine.
struct BothEngines {
  Harness h;
  testing::KorvanSolution korvan;
  testing::EngineSolution engine;
  InpUnits units;

  void solve(const std::vector<std::string>& file) {
    testing::WorkFolder::write_lines("net.dat", file);
    Session& s = h.session;
    s.term.job.batch_job = true;
    ASSERT_TRUE(read_named_system_file(s, "net.dat"));
    korvan = testing::run_korvan(s);
    ASSERT_TRUE(korvan.converged) << testing::dump(h.records());
    InpExportOptions options;
    options.match_korvan = true;
    options.reference_flows = &s.analysis.pipe_flow;
    {
      std::ofstream out("net.inp");
      for (const auto& line : inp_file_lines(s.model, options)) out << line << '\n';
    }
    engine = testing::solve_with_epanet("net.inp");
    ASSERT_TRUE(engine.solved) << engine.transcript;
    units = inp_units_for(s.model);
  }
  // The engine's head at a node and flow in a link, in KORVAN's units.
  double head(const std::string& id) const { return engine.head.at(id) / units.head_factor; }
  double flow(const std::string& id) const { return engine.flow.at(id) / units.flow_factor; }
};

class EpanetElements : public testing::WorkFolder {};

TEST_F(EpanetElements, TheSourcePumpsReproduceTheFittedHeadAtThreeFlows) {
  for (double q : {300.0, 900.0, 1500.0}) {
    SCOPED_TRACE(q);
    BothEngines both;
    // Two pumps lift from HGL 100 to node S, which feeds A's demand q over 10 feet of pipe.
    both.solve(testing::with_fixed({"NODE", "1 S 0", "1 A 0 " + std::to_string(q), "PIPES",
                                    "1 S A 12 120 10", "RESE S 100 1.0 4 2",
                                    "245 235 220 195", "0 400 800 1200"}));
    if (::testing::Test::HasFatalFailure()) return;
    const Model& m = both.h.session.model;
    const auto& c = m.reservoirs[1].source_curve;
    const double x = -q / 2.0;
    const double fitted = 100.0 + c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x;
    EXPECT_NEAR(both.korvan.head.at("S"), fitted, 0.01);
    // The engine's straight lines between the law's samples stay within 0.02 % of the lift.
    EXPECT_NEAR(both.head("S"), fitted, 0.0002 * (fitted - 100.0));
    EXPECT_NEAR(both.flow("PUMP_OF_S"), q, 0.01);
  }
}

TEST_F(EpanetElements, TheBoosterReproducesTheFittedHeadAtThreeFlows) {
  for (double q : {100.0, 350.0, 550.0}) {
    SCOPED_TRACE(q);
    BothEngines both;
    both.solve(testing::with_fixed({"NODE", "1 R 0", "1 A 0", "1 B 0 " + std::to_string(q),
                                    "PIPES", "1 R A 12 120 100", "2 A B 10 120 100",
                                    "RESE R 100", "BOOS 2 5 2", "80 78 72 62 48",
                                    "0 75 150 225 300"}));
    if (::testing::Test::HasFatalFailure()) return;
    const Model& m = both.h.session.model;
    const float fitted = booster_pump_head(m, m.boosters[1], static_cast<float>(q),
                                           BoosterSlope::CURVE).gain;
    ASSERT_GT(fitted, 10.0f);
    const double gain = both.head("B") - both.head(split_junction_id(2, 1));
    EXPECT_NEAR(gain, fitted, 0.0002 * fitted);
    EXPECT_NEAR(both.flow(booster_pump_id(2)), q, 0.01);
    // KORVAN's grade at B: A's grade less the pipe's friction plus the same gain.
    EXPECT_NEAR(both.korvan.head.at("B"), both.head("B"), 0.0005 * fitted);
  }
}

TEST_F(EpanetElements, APrvThrottlesInBothEngines) {
  BothEngines both;
  both.solve(testing::with_fixed({"NODE", "1 R 0", "1 A 150", "1 B 100 200", "PIPES",
                                  "1 R A 12 120 1000", "2 A B 8 120 1000", "RESE R 400",
                                  "PRV 2 50 0.5 R"}));
  if (HasFatalFailure()) return;
  const Model& m = both.h.session.model;
  // The grade that 50 psi gives at B (elevation 100) in KORVAN's own law.
  const double held = grade_from_pressure(m, 100.0f, 50.0f);
  EXPECT_NEAR(both.korvan.head.at("B"), held, 0.01);
  EXPECT_NEAR(both.head("B"), held, 0.01);
  // Upstream of the valve the grade is well above what it holds: it throttles.
  EXPECT_GT(both.head(split_junction_id(2, 1)), held + 10.0);
  EXPECT_GT(both.korvan.head.at("A"), held + 10.0);
  EXPECT_NEAR(both.flow(prv_valve_id(2)), 200.0, 0.01);
}

TEST_F(EpanetElements, ACheckValveFacingTheFlowClosesInBothEngines) {
  BothEngines both;
  // Without the valve, R2's water would run on into the lower R1 through pipe 1. R2 is
  // the reference source, from which KORVAN takes the grades: the closed valve's pipe
  // carries no flow, and KORVAN shows no head across it.
  both.solve(testing::with_fixed({"NODE", "1 R1 0", "1 R2 0", "1 J 0 100", "PIPES",
                                  "1 R1 J 8 120 1000", "2 R2 J 8 120 1000", "RESE R2 400",
                                  "RESE R1 300", "CHECK 1"}));
  if (HasFatalFailure()) return;
  EXPECT_NEAR(both.korvan.flow.at(1), 0.0, 1e-3);
  EXPECT_NEAR(both.flow("1"), 0.0, 1e-3);
  EXPECT_EQ(both.engine.status.at("1"), 0);
  EXPECT_NEAR(both.korvan.flow.at(2), 100.0, 0.01);
  EXPECT_NEAR(both.flow("2"), 100.0, 0.01);
  EXPECT_NEAR(both.head("J"), both.korvan.head.at("J"), 0.01);
  EXPECT_GT(both.head("J"), 300.0);
}

}  // namespace
}  // namespace korvan
