// Check valves after the passes: a valve closed in one sweep is put back when the final
// grades push water forward through it, and a source cut off by a closed valve keeps
// its own grade. Checked by physics: continuity, the head across every open pipe equal
// to its loss, every closed valve holding back a head against it, sources at their
// own grade.
#include <gtest/gtest.h>

#include <string>

#include "analysis/hydraulic_checks.h"

namespace korvan {
namespace {

using testing::dump;
using testing::expect_sound;
using testing::has_line;
using testing::RunJob;

const std::string PUT_BACK_3 = " PIPE NO.    3 CONTAINING A CHECKVALVE IS BEING PUT BACK";
const std::string PUT_BACK_4 = " PIPE NO.    4 CONTAINING A CHECKVALVE IS BEING PUT BACK";

// R (100) supplies the suction S of a booster station (pipe 2, shut-off head 80) with a
// bypass (pipe 3) that has a check valve. While the bypass is open the booster only
// drives water round the station, so the discharge D stays low and T (150) drains
// back through the main: both valves see reverse flow in the first sweep.
struct BoosterStation : RunJob {
  int32_t r = net.node("R"), suction = net.node("S"), discharge = net.node("D");
  int32_t p1 = 0, pump = 0, bypass = 0;
  void build() {
    source(r, 100.0f, 0.5f);
    p1 = net.pipe(r, suction, 1e-4f);
    pump = net.pipe(suction, discharge, 1e-4f);
    bypass = net.pipe(suction, discharge, 1e-4f);
    net.booster(pump, {80.0f, 0.0f, -5e-5f, 0.0f, 0.0f});
    check_valve(bypass);
  }
};

TEST(CheckValvesSettle, ADischargeValveClosedWithTheBypassOpensAgain) {
  // The main (pipe 4, with a check valve) is the only way to the tank T, so closing it
  // cut T off: T was made a fixed-demand node at no supply and the booster stood still.
  BoosterStation t;
  t.build();
  const int32_t tank = t.net.node("T");
  t.source(tank, 150.0f, 0.5f);
  const int32_t main = t.net.pipe(t.discharge, tank, 1e-4f);
  t.check_valve(main);
  t.run();
  const std::string records = dump(t.records);
  EXPECT_TRUE(has_line(t.records, PUT_BACK_4)) << records;
  EXPECT_TRUE(has_line(t.records, " MAKING RESERVOIR AT NODE #       T A SOURCE AGAIN")) << records;
  EXPECT_FALSE(has_line(t.records, PUT_BACK_3));
  expect_sound(t.s);
  EXPECT_GT(t.a.pipe_flow[t.pump], 100.0f) << "the booster fills the tank";
  EXPECT_NEAR(t.a.pipe_flow[main], t.a.pipe_flow[t.pump], t.m.epsi);
  EXPECT_EQ(t.a.pipe_flow[t.bypass], 0.0f);
  EXPECT_FALSE(t.a.source_fixed[tank]);
}

TEST(CheckValvesSettle, AValveReversedOnlyWhileTheBypassIsOpenOpensAgain) {
  // The checked main (pipe 4) has an unchecked parallel main (pipe 5) to E, which
  // draws 200 and is also fed by T: the valve closes through its loop and, once the
  // bypass is shut, the booster's head drives water forward through it.
  BoosterStation t;
  t.build();
  const int32_t e = t.net.node("E", 200.0f);
  const int32_t tank = t.net.node("T");
  t.source(tank, 150.0f, 0.5f);
  const int32_t main = t.net.pipe(t.discharge, e, 1e-4f);
  const int32_t parallel = t.net.pipe(t.discharge, e, 1e-2f);
  t.net.pipe(tank, e, 1e-4f);
  t.check_valve(main);
  t.run();
  const std::string records = dump(t.records);
  EXPECT_TRUE(has_line(t.records, PUT_BACK_4)) << records;
  expect_sound(t.s);
  EXPECT_GT(t.a.pipe_flow[main], 10.0f * t.a.pipe_flow[parallel]);
  EXPECT_EQ(t.a.pipe_flow[t.bypass], 0.0f);
}

TEST(CheckValvesSettle, ASourceCutOffByItsValveKeepsItsOwnGrade) {
  // T (350) lies below the grade of J, fed from R (420); the valve on T's only pipe
  // lets T supply but not fill, so it closes and T stands at its own level.
  for (const bool pumped : {false, true}) {
    SCOPED_TRACE(pumped);
    RunJob t;
    const int32_t r = t.net.node("R");
    const int32_t j = t.net.node("J", 100.0f);
    const int32_t tank = t.net.node("T", 0.0f, 300.0f);
    t.source(r, 420.0f, 0.5f);
    t.source(tank, 350.0f, 0.5f);
    if (pumped) t.m.reservoirs[2].source_curve = {20.0f, 0.0f, -1e-3f, 0.0f};
    t.net.pipe(r, j, 1e-4f);
    const int32_t valve = t.net.pipe(tank, j, 1e-4f);
    t.check_valve(valve);
    t.run();
    EXPECT_TRUE(has_line(t.records, " MAKING RESEVOIR AT NODE #       T A FIXED DEMAND NODE"))
        << dump(t.records);
    expect_sound(t.s);
    const float level = pumped ? 370.0f : 350.0f;  // a pump without supply: its shut-off head
    EXPECT_NEAR(t.a.node_hgl[tank], level, 1e-3f);
    EXPECT_NEAR(t.a.node_pressure[tank], (level - 300.0f) * 0.4329004f, 1e-3f);
    EXPECT_EQ(t.a.pipe_flow[valve], 0.0f);
  }
}

TEST(CheckValvesSettle, AValveThatStaysClosedIsNotPutBack) {
  // Water would run from B to A through the valve on pipe 3: it stays closed.
  RunJob t;
  const int32_t s = t.net.node("S");
  const int32_t a = t.net.node("A", 10.0f);
  const int32_t b = t.net.node("B", 10.0f);
  t.source(s, 200.0f, 1.0f);
  t.net.pipe(s, a, 1e-3f);
  t.net.pipe(s, b, 0.05f);
  const int32_t valve = t.net.pipe(b, a, 1e-3f);
  t.check_valve(valve);
  t.run();
  EXPECT_TRUE(has_line(t.records, " PIPE NO.    3 CONTAINING A CHECKVALVE IS BEING REMOVED"));
  EXPECT_FALSE(has_line(t.records, PUT_BACK_3));
  expect_sound(t.s);
  EXPECT_EQ(t.a.pipe_flow[valve], 0.0f);
}

}  // namespace
}  // namespace korvan
