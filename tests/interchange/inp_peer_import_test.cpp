// INP files written for the EPANET engine, imported and analysed by KORVAN and solved by
// the engine as they are: where the import must change a network's form (a pump from a
// reservoir, links closed or fixed open at the start, a specific gravity) the two must
// still agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include "files/record_writer.h"
#include "interchange/inp_import.h"
#include "interchange/interchange_fixture.h"
#include "interchange/peer_reading.h"
#include "model/node_names.h"

namespace korvan {
namespace {

using testing::Harness;
using Lines = std::vector<std::string>;

// An INP file imported, written as a system file, read back and analysed by KORVAN, and
// the file itself solved by the engine.
struct Imported {
  Lines messages;
  std::unique_ptr<Harness> h = std::make_unique<Harness>();
  testing::KorvanSolution korvan;
  testing::EngineSolution engine;

  bool says_part(const std::string& part) const {
    for (const auto& line : messages)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  double korvan_head(const std::string& id) const { return korvan.head.at(id); }
  double engine_head(const std::string& id) const { return engine.head.at(id); }
};

std::unique_ptr<Imported> import_and_solve(const Lines& inp) {
  auto r = std::make_unique<Imported>();
  testing::WorkFolder::write_lines("net.inp", inp);
  std::string text;
  for (const auto& line : inp) text += line + "\n";
  auto model = std::make_unique<Model>();
  EXPECT_TRUE(import_inp(text, *model, r->messages)) << testing::dump(r->messages);
  testing::WorkFolder::write_lines("net.dat", system_description_lines(*model));
  Session& s = r->h->session;
  s.term.job.batch_job = true;
  EXPECT_TRUE(read_named_system_file(s, "net.dat"));
  r->korvan = testing::run_korvan(s);
  EXPECT_TRUE(r->korvan.converged) << testing::dump(r->h->records());
  r->engine = testing::solve_with_epanet("net.inp");
  EXPECT_TRUE(r->engine.solved) << r->engine.transcript;
  return r;
}

class InpPeerImport : public testing::WorkFolder {};

// A one-point pump lifts 20 ft at 1000 GPM from a reservoir at 100 ft towards K, which a
// reservoir on the far side holds near its own level. At 150 ft the pump cannot deliver
// and the engine closes it; at 110 ft it delivers. The imported source's pipe gets a check
// valve, so that in both cases K's grade and the pipe flows agree with the engine.
TEST_F(InpPeerImport, APumpFromAReservoirNeverRunsBackwards) {
  for (const char* far : {"150", "110"}) {
    SCOPED_TRACE(far);
    const auto r = import_and_solve({"[JUNCTIONS]", "J 100 0", "K 100 50", "[RESERVOIRS]",
                                     "LOW 100", std::string("HIGH ") + far, "[PIPES]",
                                     "1 J K 1000 12 120", "2 K HIGH 1000 12 120", "[PUMPS]",
                                     "P LOW J HEAD C", "[CURVES]", "C 1000 20", "[END]"});
    if (HasFailure()) return;
    EXPECT_TRUE(r->says_part(" PIPE 1 GETS A CHECK VALVE, FROM J, SO THAT PUMP P CANNOT RUN BACKWARDS."))
        << testing::dump(r->messages);
    EXPECT_NEAR(r->korvan_head("K"), r->engine_head("K"), 0.05);
    for (int pipe : {1, 2})
      EXPECT_NEAR(r->korvan.flow.at(pipe), r->engine.flow.at(std::to_string(pipe)), 2.0) << pipe;
    if (std::string(far) == "150") {
      EXPECT_EQ(r->korvan.flow.at(1), 0.0);
    } else {
      EXPECT_GT(r->korvan.flow.at(1), 100.0);
    }
  }
}

// Settings that change results are applied: a specific gravity in the grade a PRV holds,
// a PRV fixed open as a plain pipe, a pump and a pipe closed at the start left out. Each
// network's grades and pipe flows agree with the engine's.
TEST_F(InpPeerImport, SpecificGravityAndStartingStatusesAreApplied) {
  // A reservoir feeds B and C through pipe 1, whose end carries a 40 psi PRV.
  const Lines valve_network = {"[JUNCTIONS]", "A 100 0", "B 0 100", "C 0 50", "[RESERVOIRS]",
                               "R 300", "[PIPES]", "1 R A 1000 12 120", "2 B C 1000 8 120",
                               "[VALVES]", "V A B 12 PRV 40 0"};
  struct Case {
    const char* what;
    Lines inp;
    std::string said;
    std::string node;
    double engine_grade;  // what the engine holds there, for the record
  };
  const std::vector<Case> cases = {
      {"specific gravity", {"[OPTIONS]", "Specific Gravity 1.5"}, " WARNING--SPECIFIC GRAVITY 1.5", "B", 61.54},
      {"valve fixed open", {"[STATUS]", "V OPEN"}, " WARNING--VALVE V IS FIXED OPEN IN [STATUS]", "B", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines inp = valve_network;
    inp.insert(inp.end(), c.inp.begin(), c.inp.end());
    inp.push_back("[END]");
    const auto r = import_and_solve(inp);
    if (HasFailure()) return;
    EXPECT_TRUE(r->says_part(c.said)) << testing::dump(r->messages);
    EXPECT_NEAR(r->korvan_head(c.node), r->engine_head(c.node), 0.05);
    if (c.engine_grade > 0.0) {
      EXPECT_NEAR(r->engine_head(c.node), c.engine_grade, 0.01);
    }
    for (int pipe : {1, 2})
      EXPECT_NEAR(r->korvan.flow.at(pipe), r->engine.flow.at(std::to_string(pipe)), 0.5) << pipe;
  }

  // A well pump and a pipe from the reservoir to its outlet, both closed at the start:
  // J takes all its water from R through pipe 1, and the well is left out.
  const auto r = import_and_solve({"[JUNCTIONS]", "J 0 100", "J2 0 0", "[RESERVOIRS]", "R 200",
                                   "W 150", "[PIPES]", "1 R J 1000 12 120", "2 J2 J 1000 12 120",
                                   "3 R J2 500 12 120", "[PUMPS]", "P W J2 HEAD C", "[CURVES]",
                                   "C 1000 80", "[STATUS]", "P CLOSED", "3 Closed", "[END]"});
  if (HasFailure()) return;
  EXPECT_TRUE(r->says_part(" WARNING--LINK P IS CLOSED IN [STATUS] AND IS LEFT OUT.")) << testing::dump(r->messages);
  EXPECT_TRUE(r->says_part(" WARNING--RESERVOIR W JOINS ONLY CLOSED LINKS AND IS LEFT OUT."));
  EXPECT_NEAR(r->korvan_head("J"), r->engine_head("J"), 0.05);
  EXPECT_NEAR(r->korvan.flow.at(1), 100.0, 0.01);
  EXPECT_NEAR(r->engine.flow.at("1"), 100.0, 0.01);
}

// What a starting status cannot make of a link is refused by name.
TEST_F(InpPeerImport, DemandsThatDependOnPressureAndUnknownStatusesAreRefused) {
  const Lines network = {"[JUNCTIONS]", "J 0 100", "[RESERVOIRS]", "R 200", "[PIPES]",
                         "1 R J 1000 12 120"};
  const std::vector<std::pair<Lines, std::string>> cases = {
      {{"[OPTIONS]", "Demand Model PDA"},
       " THE INP FILE USES THE DEMAND MODEL PDA (DEMANDS THAT DEPEND ON PRESSURE), WHICH KORVAN CANNOT REPRESENT."},
      {{"[STATUS]", "9 CLOSED"}, " [STATUS] NAMES LINK 9, WHICH IS NOT IN THE INP FILE."},
      {{"[STATUS]", "1 0.5"}, " [STATUS] GIVES LINK 1 THE STATUS 0.5, WHICH KORVAN CANNOT REPRESENT."},
  };
  for (const auto& [extra, said] : cases) {
    Lines inp = network;
    inp.insert(inp.end(), extra.begin(), extra.end());
    std::string text;
    for (const auto& line : inp) text += line + "\n";
    Model model;
    Lines messages;
    EXPECT_FALSE(import_inp(text, model, messages)) << said;
    EXPECT_NE(std::find(messages.begin(), messages.end(), said), messages.end()) << testing::dump(messages);
  }
}

// Three identical pumps side by side lift from a lake into a main that two tanks float
// on: one station of three pumps, whose grades and flows agree with the engine's (three
// short pipes in parallel, a pump on each, did not converge).
TEST_F(InpPeerImport, IdenticalPumpsSideBySideAreOneStationOfAsManyPumps) {
  const auto r = import_and_solve(
      {"[JUNCTIONS]", "D 10 0", "A 20 1500", "B 30 2000", "C 25 1000", "[RESERVOIRS]", "LAKE 10",
       "[TANKS]", "T1 100 20 0 40 50 0", "T2 110 15 0 40 50 0", "[PIPES]", "1 D A 2000 16 120",
       "2 A B 2000 12 120", "3 B C 2000 12 120", "4 C T1 1000 12 120", "5 B T2 1000 12 120",
       "[PUMPS]", "P1 LAKE D HEAD C1", "P2 LAKE D HEAD C1", "P3 LAKE D HEAD C1", "[CURVES]",
       "C1 2000 150", "[END]"});
  if (HasFailure()) return;
  EXPECT_TRUE(r->says_part(" PUMPS P1, P2, P3 IN PARALLEL BECOME ONE STATION OF  3 PUMPS."))
      << testing::dump(r->messages);
  for (const char* node : {"A", "B", "C"}) EXPECT_NEAR(r->korvan_head(node), r->engine_head(node), 0.1) << node;
  for (int pipe = 1; pipe <= 5; ++pipe)
    EXPECT_NEAR(r->korvan.flow.at(pipe), r->engine.flow.at(std::to_string(pipe)), 10.0) << pipe;
}

// Three pumps of different curves side by side between two mains, from a reservoir at
// 100 ft towards a hill, each on a pipe of its own with a check valve. With the hill at
// 300 ft the weakest pump cannot lift the head between the mains and the engine closes
// it: KORVAN's check valve takes its pipe out (without one the pump ran backwards at its
// shut-off head, and the iteration did not converge). With the hill lower all three
// deliver. Grades and flows agree with the engine's within half a percent.
TEST_F(InpPeerImport, PumpsOfDifferentCurvesSideBySideWorkAsTheEngineRunsThem) {
  struct Case {
    const char* hill;
    bool weakest_closed;
  };
  for (const Case& c : {Case{"300", true}, Case{"150", false}}) {
    SCOPED_TRACE(c.hill);
    testing::WorkFolder::write_lines(
        "net.inp", {"[JUNCTIONS]", "A 0 100", "B 0 0", "C 50 500", "[RESERVOIRS]", "R 100",
                    std::string("HILL ") + c.hill, "[PIPES]", "1 R A 2000 16 120", "2 B C 3000 16 110",
                    "3 C HILL 2000 14 100", "[PUMPS]", "P1 A B HEAD C1", "P2 A B HEAD C2", "P3 A B HEAD C3",
                    "[CURVES]", "C1 0 260", "C1 1500 200", "C1 2500 100", "C2 0 245", "C2 1500 180",
                    "C2 2500 80", "C3 0 180", "C3 1000 150", "C3 2000 60", "[END]"});
    const testing::PeerAgreement a = testing::compare_with_peer("net.inp", "peer.inp");
    ASSERT_TRUE(a.transcript.empty()) << a.transcript;
    EXPECT_EQ(a.nodes, 3);
    EXPECT_EQ(a.links, 6);
    EXPECT_LT(a.pressure, 0.005) << a.worst_node;
    EXPECT_LT(a.flow, 0.005) << a.worst_link;
    const testing::EngineSolution e = testing::solve_with_epanet("peer.inp");
    ASSERT_TRUE(e.solved) << e.transcript;
    EXPECT_EQ(e.flow.at("P3") == 0.0, c.weakest_closed) << e.flow.at("P3");
  }
}

// A three-point head curve whose law has an exponent far from any power of the fitted
// polynomial (about 0.79: steep at no flow, then nearly straight), the pump lifting from a
// reservoir through a main to a tank. Sampled over the law's whole range the fitted curve
// misses the pump's flow by about a percent; sampled again about the flow the pump works
// at, grades and flows agree with the engine's within half a percent, and a warning says
// so.
TEST_F(InpPeerImport, AHeadCurveIsSampledAgainAboutTheFlowItsPumpWorksAt) {
  testing::WorkFolder::write_lines(
      "net.inp", {"[JUNCTIONS]", "A 0 0", "B 0 0", "C 10 1000", "[RESERVOIRS]", "R 100", "[TANKS]",
                  "T 180 20 0 40 50 0", "[PIPES]", "1 R A 500 24 120", "2 B C 2000 12 110", "3 C T 3000 12 100",
                  "[PUMPS]", "P A B HEAD C1", "[CURVES]", "C1 0 222", "C1 3000 106", "C1 6000 21", "[END]"});
  const testing::PeerAgreement a = testing::compare_with_peer("net.inp", "peer.inp");
  ASSERT_TRUE(a.transcript.empty()) << a.transcript;
  EXPECT_EQ(a.nodes, 2);  // the pump joins pipe 1, and its node A goes
  EXPECT_EQ(a.links, 3);
  EXPECT_LT(a.pressure, 0.005) << a.worst_node;
  EXPECT_LT(a.flow, 0.005) << a.worst_link;
  EXPECT_NE(a.messages.find("HEAD CURVES ARE SAMPLED FROM THE ENGINE'S LAW CHIEFLY ABOUT THE FLOW EACH PUMP WORKS AT: "
                            "PUMPS (1): P"),
            std::string::npos)
      << a.messages;
}

}  // namespace
}  // namespace korvan
