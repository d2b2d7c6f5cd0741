// Pumps given by their power: imported as head curves sampled from the constant-power law
// over flows about the flow each works at, so that KORVAN's grades and flows agree with
// the engine's reading the same file, and the pump's operating point lies in its range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "interchange/inp_import.h"
#include "interchange/interchange_fixture.h"
#include "interchange/peer_reading.h"
#include "session/interchange_jobs.h"

namespace korvan {
namespace {

using testing::Harness;
using Lines = std::vector<std::string>;

class PowerPumps : public testing::WorkFolder {};

const std::string* said(const Lines& messages, const std::string& part) {
  for (const auto& line : messages)
    if (line.find(part) != std::string::npos) return &line;
  return nullptr;
}

// A booster between two mains, and a well pump that feeds the network from a reservoir
// (it becomes the pumps of a source), each lifting towards a reservoir on a hill: grades
// and the pump's flow agree with the engine's. In SI the power is in kW, which the engine
// converts to horsepower twice over; there the pump's hydraulic power, the weight of the
// water times flow times lift, is checked to be the power given.
TEST_F(PowerPumps, OperatingPointsLieInTheSampledRangeAndAgreeWithTheEngine) {
  struct Case {
    const char* what;
    Lines inp;
    const char* pump;
    int pipe;          // the pipe whose flow is the pump's (one pump here)
    const char* unit;  // the flow unit the warning names
    const char* suction;  // the node the pump draws from, and the one it delivers to
    const char* delivery;
    double kw = 0.0;  // SI: the power given
  };
  const Lines well = {"[JUNCTIONS]", "J 30 0", "K 100 300", "L 80 200", "[RESERVOIRS]", "WELL 15",
                      "TOWER 260", "[PIPES]", "1 J K 2500 12 120", "2 K L 2000 8 110", "3 L TOWER 3000 8 100",
                      "[PUMPS]", "W WELL J POWER 40"};
  Lines well_si = {"[OPTIONS]", "Units LPS"};
  const Lines si_rest = {"[JUNCTIONS]", "J 10 0", "K 30 20", "L 25 15", "[RESERVOIRS]", "WELL 5", "TOWER 80",
                         "[PIPES]", "1 J K 800 300 120", "2 K L 600 200 110", "3 L TOWER 900 200 100",
                         "[PUMPS]", "W WELL J POWER 30"};
  well_si.insert(well_si.end(), si_rest.begin(), si_rest.end());
  const std::vector<Case> cases = {
      {"booster",
       {"[JUNCTIONS]", "A 100 0", "B 100 0", "C 150 300", "[RESERVOIRS]", "R 180", "HILL 320", "[PIPES]",
        "1 R A 2000 12 120", "2 B C 3000 10 110", "3 C HILL 2000 8 100", "[PUMPS]", "P A B POWER 25"},
       "P", 1, "GPM", "A", "B"},
      {"well", well, "W", 1, "GPM", "WELL", "J"},
      {"well in SI", well_si, "W", 1, "LPS", "WELL", "J", 30.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WorkFolder::write_lines("net.inp", c.inp);
    std::string text;
    for (const auto& line : c.inp) text += line + "\n";
    auto h = std::make_unique<Harness>();
    Session& s = h->session;
    s.term.job.batch_job = true;
    Lines messages;
    ASSERT_TRUE(import_with_power_pumps(s, text, "net.dat", messages)) << testing::dump(messages);
    const std::string* warning = said(messages, " WARNING--PUMP " + std::string(c.pump) + " IS GIVEN BY ITS POWER");
    ASSERT_NE(warning, nullptr) << testing::dump(messages);
    double low = 0.0, high = 0.0;
    ASSERT_EQ(std::sscanf(warning->c_str() + warning->find(" FROM "), " FROM %lf TO %lf", &low, &high), 2)
        << *warning;
    EXPECT_NE(warning->find(std::string(" ") + c.unit + " PER PUMP."), std::string::npos) << *warning;
    EXPECT_EQ(said(messages, "WORKS OUTSIDE"), nullptr) << testing::dump(messages);

    ASSERT_TRUE(read_named_system_file(s, "net.dat"));
    const testing::KorvanSolution k = testing::run_korvan(s);
    ASSERT_TRUE(k.converged) << testing::dump(h->records());
    const InpUnits u = inp_units_for(s.model);
    const double flow = k.flow.at(c.pipe) * u.flow_factor;
    EXPECT_GT(flow, low);
    EXPECT_LT(flow, high);
    if (c.kw > 0.0) {
      // The well's reservoir is the source's grade; litres per second and metres.
      const double lift = k.head.at(c.delivery) * u.head_factor - 5.0;
      EXPECT_NEAR(9.80 * flow / 1000.0 * lift, c.kw, 0.005 * c.kw);
      continue;
    }
    const testing::EngineSolution e = testing::solve_with_epanet("net.inp");
    ASSERT_TRUE(e.solved) << e.transcript;
    EXPECT_NEAR(flow, e.flow.at(c.pump), 0.005 * e.flow.at(c.pump));
    for (const auto& [id, grade] : k.head) {
      const auto it = e.head.find(id);
      if (it == e.head.end()) continue;
      EXPECT_NEAR(grade * u.head_factor, it->second, 0.005 * std::fabs(it->second)) << id;
    }
    EXPECT_GT(e.head.at(c.delivery) - e.head.at(c.suction), 0.0);
  }
}

// A pump given by its power beside a pump with a head curve, in a network whose grades
// span 900 ft (a junction high on a hill) while the pumps lift about 100 ft: sampled about
// the flow that lifts the span, its curve kept the network from converging. The network
// analysed without it gives the head it lifts, and about the flow of that head the pump
// works inside its range; grades and flows agree with the engine's.
TEST_F(PowerPumps, APumpBesideAPumpWithAHeadCurveIsSampledAboutTheHeadItLifts) {
  testing::WorkFolder::write_lines(
      "net.inp", {"[JUNCTIONS]", "A 0 0", "B 0 0", "C 20 800", "D 900 0", "[RESERVOIRS]", "R 100", "[TANKS]",
                  "TOWER 150 30 0 40 50 0", "[PIPES]", "1 R A 1000 16 120", "2 B C 2000 12 110",
                  "3 C TOWER 1000 12 100", "4 C D 500 6 100", "[PUMPS]", "P A B HEAD C1", "W A B POWER 20",
                  "[CURVES]", "C1 0 120", "C1 1000 100", "C1 2000 40"});
  const testing::PeerAgreement a = testing::compare_with_peer("net.inp", "peer.inp");
  ASSERT_TRUE(a.transcript.empty()) << a.transcript;
  EXPECT_EQ(a.nodes, 4);
  EXPECT_EQ(a.links, 6);
  testing::expect_within_half_a_percent(a, 1);
}

// A network that cannot be analysed (two junctions joined to nothing that feeds them) keeps
// the first range, about the estimated flow, and says so.
TEST_F(PowerPumps, WithoutAnAnalysisTheEstimatedRangeIsSaid) {
  const std::string text =
      "[JUNCTIONS]\nA 0 0\nB 0 100\nX 0 10\nY 0 10\n[RESERVOIRS]\nR 100\nHILL 200\n[PIPES]\n"
      "1 R A 100 12 120\n2 B HILL 1000 12 120\n3 X Y 100 6 100\n[PUMPS]\nP A B POWER 20\n";
  auto h = std::make_unique<Harness>();
  h->session.term.job.batch_job = true;
  Lines messages;
  ASSERT_TRUE(import_with_power_pumps(h->session, text, "net.dat", messages)) << testing::dump(messages);
  EXPECT_NE(said(messages, " WARNING--PUMP P IS GIVEN BY ITS POWER, 20"), nullptr) << testing::dump(messages);
  EXPECT_NE(said(messages, " WARNING--THE NETWORK COULD NOT BE ANALYSED: THE CURVES OF PUMPS GIVEN BY THEIR POWER"
                           " ARE SAMPLED ABOUT ESTIMATED FLOWS."),
            nullptr)
      << testing::dump(messages);
}

// A power that is not positive is refused by name.
TEST_F(PowerPumps, APowerThatIsNotPositiveIsRefused) {
  const std::string text =
      "[JUNCTIONS]\nA 0 0\nB 0 100\n[RESERVOIRS]\nR 100\n[PIPES]\n1 R A 100 12 120\n2 A B 100 12 120\n"
      "[PUMPS]\nP A B POWER 0\n";
  Model model;
  Lines messages;
  EXPECT_FALSE(import_inp(text, model, messages));
  EXPECT_NE(said(messages, " PUMP P IS GIVEN A POWER THAT IS NOT POSITIVE."), nullptr) << testing::dump(messages);
}

}  // namespace
}  // namespace korvan
