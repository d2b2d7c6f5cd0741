// Grades, velocities, pressures and balance reports after an iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/iteration.h"
#include "analysis/lines.h"
#include "analysis/ordering.h"
#include "analysis/results.h"
#include "analysis/topology.h"
#include "analysis/working_network.h"
#include "analysis/network_fixture.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::Harness;
using testing::NetworkBuilder;

struct VelocityCase {
  const char* name;
  int32_t flow_code;
  int32_t diameter_code;
  int32_t velocity_code;
  double per_flow_over_d2;   // velocity of unit flow in a pipe of unit diameter
};

// GoogleTest finds this overload by name lookup and prints the case name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const VelocityCase& c, std::ostream* os) { *os << c.name; }

class Velocities : public ::testing::TestWithParam<VelocityCase> {};

// The demand of 3 at A can only arrive through the pipe of diameter 2, so the expected velocity is
// 3 / 2² = 0.75 times the factor of the case.
TEST_P(Velocities, FollowTheUnitSystem) {
  const VelocityCase& c = GetParam();
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t a = b.node("A", 3.0f);
  const int32_t p = b.pipe(r, a, 0.1f, 0, 1000.0f, 2.0f);
  // A diameter of zero would mean dividing by zero; the velocity must come out as exactly 0
  // instead.
  const int32_t flat = b.pipe(r, b.node("Z"), 0.1f, 0, 1000.0f, 0.0f);  // no diameter
  b.source(r, 100.0f);
  b.share_supply();
  Session& s = h.session;
  s.model.unit_codes[FLOW] = c.flow_code;
  s.model.unit_codes[DIAMETER] = c.diameter_code;
  s.model.unit_codes[VELOCITY] = c.velocity_code;
  ASSERT_TRUE(testing::analyse_once(s));
  // The tolerance is scaled by the factor because the factors run from about 0.00026 to about 341,
  // and no single absolute tolerance would suit both.
  EXPECT_NEAR(s.analysis.pipe_velocity[p], 3.0 * c.per_flow_over_d2 / 4.0,
              1e-5 * c.per_flow_over_d2);
  EXPECT_EQ(s.analysis.pipe_velocity[flat], 0.0f);
}

// The 4/pi in each factor comes from dividing the flow by the circular area pi d²/4.
INSTANTIATE_TEST_SUITE_P(
    Results, Velocities,
    ::testing::Values(VelocityCase{"cfs_feet_fps", 3, 2, 1, 4.0 / M_PI},
                      VelocityCase{"imp_mgd_inches_fps", 1, 1, 1, 1.8585 * 144.0 * 4.0 / M_PI},
                      VelocityCase{"litres_cm_mps", 6, 3, 2, 0.03532 * 929.03 * 0.304785 * 4.0 / M_PI},
                      VelocityCase{"us_gpm_metres_fps", 5, 4, 1, 0.0022283 * 0.092903 * 4.0 / M_PI}),
    [](const auto& info) { return std::string(info.param.name); });

// Grades come from the reference grade through the head losses; pressure is zero where
// the grade is the elevation; the reference grade includes its pump head.
TEST(Results, GradesAndPressures) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R", 0.0f, 40.0f);
  const int32_t a = b.node("A", 0.0f, 10.0f);
  const int32_t c = b.node("C", 0.0f, 25.0f);
  const int32_t p1 = b.pipe(r, a);
  const int32_t p2 = b.pipe(c, a);
  b.source(r, 100.0f);
  Session& s = h.session;
  // Only the constant term of the curve is set, so the pump adds 20 whatever the flow and R stands
  // at 100 + 20 = 120.
  s.model.reservoirs[1].source_curve = {20.0f, 0.0f, 0.0f, 0.0f};
  // The two factors multiply to 1, so the expected pressures read directly as grade less
  // elevation: 90 - 10 = 80 at A.
  s.model.psi_per_foot = 0.5f;
  s.model.pressure_factor = 2.0f;
  testing::load_network(s);
  build_adjacency(s);
  // The head losses are planted by hand with no iteration run. A stands 30 below R, at 90. Pipe 2
  // runs from C to A with a loss of -65, so C stands 65 below A, at 25.
  s.analysis.pipe_headloss[p1] = 30.0f;
  s.analysis.pipe_headloss[p2] = -65.0f;
  s.analysis.node_net_demand[r] = -1.0f;
  finish_results(s);
  EXPECT_FLOAT_EQ(s.analysis.node_hgl[r], 120.0f);
  EXPECT_FLOAT_EQ(s.analysis.node_hgl[a], 90.0f);
  EXPECT_FLOAT_EQ(s.analysis.node_hgl[c], 25.0f);
  EXPECT_FLOAT_EQ(s.analysis.node_pressure[a], 80.0f);
  EXPECT_FLOAT_EQ(s.analysis.node_pressure[c], 0.0f);
}

// Loops whose heads balance exactly name the first row.
TEST(Results, ExactlyBalancedLoopsNameTheFirstRow) {
  Harness h;
  NetworkBuilder b(h.session);
  b.source(b.grid(3, 3, 0.0f), 100.0f);
  b.share_supply();
  Session& s = h.session;
  testing::load_network(s);
  build_adjacency(s);
  // Each pass works on tables left by the ones before it, so the order is fixed, and the chain
  // stops at the first that fails.
  ASSERT_TRUE(build_tree_flows(s) && find_circuits(s) && build_lines(s) && order_equations(s));
  // With no head loss anywhere each loop sums to exactly zero. No loop then exceeds another, and
  // the report must still name a valid row.
  s.analysis.pipe_headloss.fill(0.0f);
  // Drops what the passes wrote, so the comparison below sees the records of the final step alone.
  h.take_records();
  finish_results(s);
  EXPECT_EQ(h.take_records(),
            (std::vector<std::string>{" MAXIMUM UNBALANCED HEAD IN ANY LOOP      0.0000 IN LOOP NO    1"}));
}

// Supplies short of the demand by 1% leave the shortfall at the node where the leaf
// peeling ended; every other node balances.
TEST(Results, UnsuppliedDemandIsReportedAtOneNode) {
  Harness h;
  NetworkBuilder b(h.session);
  const int32_t r = b.node("R");
  const int32_t a = b.node("A", 60.0f);
  const int32_t c = b.node("C", 40.0f);
  b.pipe(r, a, 0.001f);
  b.pipe(a, c, 0.001f);
  b.source(r, 100.0f);
  Session& s = h.session;
  // Set by hand in place of the even sharing the other tests use. The pipes from R must carry 60 +
  // 40 = 100 while R supplies 99, which leaves -1 at R.
  s.analysis.node_net_demand[r] = -99.0f;
  ASSERT_TRUE(testing::analyse_once(s));
  const auto records = h.take_records();
  EXPECT_NE(std::find(records.begin(), records.end(), " OUTFLO-INFLO=   1.00000"), records.end());
  std::vector<std::string> warnings;
  // Keeps the records that begin with the warning text; the list must hold one entry, which shows
  // that A and C balance.
  std::copy_if(records.begin(), records.end(), std::back_inserter(warnings),
               [](const std::string& r) { return r.rfind(" WARNING - NET FLOW", 0) == 0; });
  EXPECT_EQ(warnings,
            (std::vector<std::string>{" WARNING - NET FLOW AT NODE        R IS    -1.00000"}));
}

}  // namespace
}  // namespace korvan
