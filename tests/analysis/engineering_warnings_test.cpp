// The engineering warnings over a converged RUN: none on a sound network, each kind on
// the same network driven far beyond its design, every warning standing where the results
// say it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/engineering_warnings.h"
#include "analysis/run_command.h"
#include "files/network_files.h"
#include "files/start_up.h"
#include "model/elements.h"
#include "model/laws.h"

namespace korvan {
namespace {

using testing::Harness;

class EngineeringWarnings : public testing::WorkFolder {
 protected:
  // The pumped example (a well pump, a tank, a PRV, a booster) with its demands times
  // `perc`, analysed as a batch job would.
  void run_pumped(Harness& h, float perc) {
    copy_example("pumped.dat");
    Session& s = h.session;
    s.term.job.batch_job = true;
    ASSERT_TRUE(read_named_system_file(s, "pumped.dat"));
    s.model.perc = perc;
    h.run([](Session& session) { run_command(session); });
    h.take_records();
    ASSERT_TRUE(s.analysis.outcome.converged());
  }
  static int count(const std::vector<EngineeringWarning>& list, WarningKind kind) {
    return static_cast<int>(std::count_if(list.begin(), list.end(),
                                          [kind](const EngineeringWarning& w) { return w.kind == kind; }));
  }
};

TEST_F(EngineeringWarnings, ASoundNetworkHasNoneAndThresholdsAddTheirOwn) {
  Harness h;
  run_pumped(h, 1.0f);
  const Model& m = h.session.model;
  const AnalysisState& a = h.session.analysis;
  EXPECT_TRUE(engineering_warnings(m, a, {}).empty());
  // A threshold above every pressure but the lowest few names exactly the nodes below it.
  // Junctions only: the sources' pressures are the file's, never warned of.
  std::vector<float> pressures;
  for (int n = 1; n <= m.node_slots; ++n)
    if (node_has_name(m.nodes[n]) && reservoir_entry_at(m, n) == 0 && !m.nodes[n].node_has_pressure)
      pressures.push_back(a.node_pressure[n]);
  std::sort(pressures.begin(), pressures.end());
  WarningLimits limits;
  limits.min_pressure = pressures[2];  // the two lowest are below it
  limits.max_velocity = 1e9f;
  const auto low = engineering_warnings(m, a, limits);
  ASSERT_EQ(low.size(), 2u);
  for (const EngineeringWarning& w : low) {
    EXPECT_EQ(w.kind, WarningKind::LOW_PRESSURE);
    EXPECT_LT(a.node_pressure[w.index], pressures[2]);
  }
  // Every pipe is faster than nothing at all but a pipe without flow.
  limits = {};
  limits.max_velocity = 0.0f;
  int moving = 0;
  for (int p = 1; p <= m.pipe_slots; ++p)
    if (m.pipes[p].pipe_from_node != 0 && a.pipe_velocity[p] != 0.0f) ++moving;
  EXPECT_EQ(count(engineering_warnings(m, a, limits), WarningKind::HIGH_VELOCITY), moving);
}

TEST_F(EngineeringWarnings, ASourceIsNeverWarnedOfItsPressure) {
  // A reservoir held at its own elevation shows a pressure a rounding below zero; it and
  // every other source keep the pressure the file gives them, so only junctions are judged.
  Harness h;
  run_pumped(h, 1.0f);
  const Model& m = h.session.model;
  AnalysisState& a = h.session.analysis;
  for (int r = 1; r <= m.reservoir_count; ++r) a.node_pressure[m.reservoirs[r].reservoir_node] = -0.001f;
  WarningLimits limits;
  limits.min_pressure = 0.0f;
  EXPECT_TRUE(engineering_warnings(m, a, limits).empty());
}

TEST_F(EngineeringWarnings, AHundredTimesTheDemandTriggersEachKind) {
  Harness h;
  run_pumped(h, 100.0f);
  const Model& m = h.session.model;
  const AnalysisState& a = h.session.analysis;
  const auto list = engineering_warnings(m, a, {});
  std::string all;
  for (const EngineeringWarning& w : list) all += warning_text(m, w) + "\n";
  SCOPED_TRACE(all);
  EXPECT_GT(count(list, WarningKind::NEGATIVE_PRESSURE), 0);
  EXPECT_GT(count(list, WarningKind::PUMP_BEYOND_CURVE), 0);
  EXPECT_GT(count(list, WarningKind::PUMP_NEGATIVE_HEAD), 0);
  EXPECT_EQ(count(list, WarningKind::PRV_CANNOT_HOLD), 1);
  for (const EngineeringWarning& w : list) {
    SCOPED_TRACE(warning_text(m, w));
    switch (w.kind) {
      case WarningKind::NEGATIVE_PRESSURE:
        EXPECT_LT(a.node_pressure[w.index], 0.0f);
        break;
      case WarningKind::PUMP_BEYOND_CURVE:
        // The well's pumps entered up to 1200, the booster's up to 300.
        EXPECT_GT(w.value, w.element == WarnedElement::SOURCE ? 1200.0f : 300.0f);
        break;
      case WarningKind::PUMP_NEGATIVE_HEAD:
        EXPECT_LT(w.value, 0.0f);
        // The words give the head the results show: none for a source's pumps past their
        // run-out, the curve's loss for a booster.
        if (w.element == WarnedElement::SOURCE) {
          const Reservoir& well = m.reservoirs[1];
          ASSERT_EQ(well.reservoir_node, w.index);
          EXPECT_EQ(source_pump_head(m, well, a.node_net_demand[w.index]).head, 0.0f);
          EXPECT_NE(warning_text(m, w).find(" ADDS NO HEAD (0.00 FEET)"), std::string::npos);
        } else {
          ASSERT_EQ(m.boosters[1].booster_pipe, w.index);
          EXPECT_EQ(w.value, booster_pump_head(m, m.boosters[1], a.pipe_flow[w.index], BoosterSlope::CURVE).gain);
        }
        break;
      case WarningKind::PRV_CANNOT_HOLD: {
        // The grade the setting asks below the valve is above the grade that reaches it.
        const int to = m.pipes[w.index].pipe_to_node;
        const float setting_grade = grade_from_pressure(m, m.nodes[to].node_elevation, m.prvs[1].prv_setting);
        EXPECT_NEAR(w.limit, setting_grade, 0.01f);
        EXPECT_LT(a.node_hgl[m.pipes[w.index].pipe_from_node], setting_grade);
        break;
      }
      default:
        ADD_FAILURE() << "unexpected kind";
    }
  }
  // Only a converged RUN is judged.
  h.session.analysis.outcome.end = RunEnd::NOT_CONVERGED;
  EXPECT_TRUE(engineering_warnings(m, a, {}).empty());
}

}  // namespace
}  // namespace korvan
