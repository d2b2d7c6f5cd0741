// The flow balance check at tight EPSI: it refuses convergence where the flows no longer
// meet continuity, and accepts flows of thousands of units that meet it to within what
// single precision can hold, which is coarser than such an EPSI.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/hydraulic_checks.h"
#include "files/network_files.h"

namespace korvan {
namespace {

using testing::dump;
using testing::count_prefix;
using testing::expect_sound;
using testing::has_line;
using testing::Harness;
using testing::NetworkBuilder;

const std::string UPSET = " WARNING - ROUNDING HAS UPSET THE FLOW BALANCE; CONVERGENCE NOT ACCEPTED";

// A town fed by a reservoir and a tank, three loops; demands in the flow unit of the
// unit record times `scale`.
std::vector<std::string> town(const std::string& units, float scale, const std::string& epsi) {
  const float demands[] = {150, 200, 150, 250, 300, 200};
  const char* names[] = {"J1", "J2", "J3", "J4", "J5", "J6"};
  const char* places[] = {"300 1000 4000", "290 3000 4000", "305 5000 4000",
                          "280 1000 2000", "275 3000 2000", "285 5000 2000"};
  std::vector<std::string> body = {"EPSILON " + epsi, "PERC 1.0", "NODE 8",
                                   "1 RES1 390 0 0 0 0 1000 5000", "1 TANK 400 0 0 0 0 5000 5000"};
  for (int k = 0; k < 6; ++k) {
    const std::string place = places[k];
    const std::string elevation = place.substr(0, 3);
    body.push_back("1 " + std::string(names[k]) + " " + elevation + " " +
                   std::to_string(demands[k] * scale) + " 0 0 0" + place.substr(3));
  }
  for (const char* line : {"PIPES 9", "1 RES1 J1 12 120 1000", "2 TANK J3 10 120 1000",
                           "3 J1 J2 10 110 2000", "4 J2 J3 8 110 2000", "5 J1 J4 8 100 2000",
                           "6 J2 J5 8 100 2000", "7 J3 J6 8 100 2000", "8 J4 J5 6 100 2000",
                           "9 J5 J6 6 100 2000", "RESE RES1 420 0.6", "RESE TANK 415 0.4"})
    body.push_back(line);
  return testing::with_fixed(body, "HAZE", units);
}

class TightEpsi : public testing::WorkFolder {};

TEST_F(TightEpsi, LargeFlowsConvergeCleanly) {
  struct Case {
    const char* what;
    const char* units;
    float scale;
    const char* epsi;
  };
  // Some 3750 US GPM in all, and some 250 CFS: the largest flows have a float spacing
  // of 2.4E-4 and 1.5E-5, above EPSI.
  for (const Case& c : {Case{"US GPM", "2151111", 3.0f, "0.0001"}, Case{"CFS", "2131111", 0.2f, "0.00001"}}) {
    SCOPED_TRACE(c.what);
    Harness h;
    ASSERT_EQ(testing::read_network(h, town(c.units, c.scale, c.epsi)), testing::RETURNED);
    h.take_records();
    h.type({"YES YES YES"});
    h.run([](Session& s) { run_command(s); });
    const std::vector<std::string> records = h.take_records();
    EXPECT_FALSE(has_line(records, UPSET)) << dump(records);
    EXPECT_EQ(count_prefix(records, " WARNING - NET FLOW AT NODE"), 0);
    EXPECT_FALSE(has_line(records, " ANALYSIS REPEATED WITH DAMPED CORRECTIONS"));
    EXPECT_TRUE(has_line(records, " FLOW ANALYSIS SUCCESSFUL.  USE LIST OR BATCH COMMANDS TO INSPECT RESULTS."));
    // Continuity to a few float spacings of the largest flow, and loops to the head.
    const double largest = c.scale * 1250.0 * 3.0;
    expect_sound(h.session, {.flow = 8.0 * std::ldexp(1.0, std::ilogb(largest) - 23), .head = 0.01});
  }
}

TEST(FlowBalanceCheck, RefusesARealUpsetAndNotTheFloatSpacing) {
  // Two sources feed J and K, joined by a loop of flows near 2000; after a first
  // analysis one pipe's flow is moved off continuity by `shift`, and the iteration run
  // again from there must refuse convergence only when the shift is more than the
  // single-precision flows there can represent.
  for (const float shift_spacings : {1.0f, 64.0f}) {
    SCOPED_TRACE(shift_spacings);
    Harness h;
    Session& s = h.session;
    NetworkBuilder b(s);
    const int32_t r1 = b.node("R1");
    const int32_t r2 = b.node("R2");
    const int32_t j = b.node("J", 1900.0f);
    const int32_t k = b.node("K", 2100.0f);
    b.pipe(r1, j, 1e-5f);
    b.pipe(r2, k, 1e-5f);
    const int32_t p3 = b.pipe(j, k, 4e-5f);
    b.pipe(j, k, 6e-5f);
    b.source(r1, 200.0f);
    b.source(r2, 199.0f);
    b.share_supply();
    s.model.epsi = 1e-4f;
    ASSERT_TRUE(testing::analyse_once(s));
    ASSERT_EQ(s.analysis.analysis_status, ANALYSIS_NONE) << dump(h.records());
    h.take_records();
    const float flow = s.analysis.pipe_flow[p3];
    s.analysis.pipe_flow[p3] = flow + shift_spacings * std::ldexp(1.0f, std::ilogb(2100.0f) - 23);
    ASSERT_TRUE(iterate_flows(s));
    const bool upset = shift_spacings > 16.0f;
    EXPECT_EQ(has_line(h.records(), UPSET), upset) << dump(h.records());
    EXPECT_EQ(s.analysis.analysis_status, upset ? ANALYSIS_NOT_CONVERGED : ANALYSIS_NONE);
  }
}

}  // namespace
}  // namespace korvan
