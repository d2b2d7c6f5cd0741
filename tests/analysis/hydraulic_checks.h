// Whole RUNs on small networks built into the model, and the physics every result must
// meet, computed from the laws and the results alone: continuity at every node, the
// head across every open pipe equal to its loss (so every loop and every path between
// sources balances), every check valve either open with forward flow or closed with no
// head to open it, and every source at its own grade.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/network_fixture.h"
#include "model/laws.h"
#include "model/units.h"
#include "support/commands.h"
#include "support/records.h"
#include "support/session_harness.h"

namespace korvan::testing {

inline int count_prefix(const std::vector<std::string>& records, const std::string& prefix) {
  return static_cast<int>(std::count_if(records.begin(), records.end(), [&](const std::string& r) {
    return r.rfind(prefix, 0) == 0;
  }));
}

// A batch job (nothing is asked) on a network in `units` (US GPM and FEET by default).
struct RunJob {
  Harness h;
  Session& s = h.session;
  Model& m = s.model;
  AnalysisState& a = s.analysis;
  NetworkBuilder net{s};
  std::vector<std::string> records;

  explicit RunJob(std::array<int32_t, QUANTITY_COUNT> units = {1, 1, 5, 1, 1, 1, 1}) {
    m.unit_codes = units;
    derive_unit_factors(m);
    s.term.job.batch_job = true;
  }
  int32_t source(int32_t n, float hgl, float fraction) {
    const int32_t r = net.source(n, hgl);
    m.nodes[n].node_supply_fraction = fraction;
    return r;
  }
  void check_valve(int32_t p) { net.check_valve(p); }
  void run() {
    const int status = h.run([](Session& session) { run_command(session); });
    records = h.take_records();
    EXPECT_EQ(status, RETURNED);
  }
  int iterations() const { return a.outcome.iterations; }
};

// A grid of rows x columns nodes in real units (each with some 20 US GPM of demand),
// joined to their right and lower neighbours, fed by three reservoirs without pumps at
// three corners with the given supply fractions (by default the first supplies
// everything at the start). Job: any fixture with a NetworkBuilder `net`, the model `m`
// and source(node, hgl, fraction).
template <class Job>
void reservoir_grid(Job& t, int rows, int columns,
                    const std::array<float, 3>& fractions = {1.0f, 0.0f, 0.0f}) {
  auto at = [columns](int r, int c) { return static_cast<int32_t>(r * columns + c + 1); };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int n = at(r, c);
      t.net.node(std::to_string(n), 20.0f + static_cast<float>(n % 9), static_cast<float>((r + c) % 7));
    }
  auto pipe = [&t](int32_t from, int32_t to, float length, float diameter) {
    const int32_t p = t.net.pipe(from, to, 0.0f, 0, length, diameter);
    Pipe& x = t.m.pipes[p];
    x.pipe_rc = 100.0f + 5.0f * static_cast<float>(p % 5);
    x.pipe_resistance = pipe_resistance(t.m, x);
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c + 1 < columns; ++c)
      pipe(at(r, c), at(r, c + 1), 0.5f + 0.1f * static_cast<float>(c % 3), r % 4 == 0 ? 12.0f : 8.0f);
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c < columns; ++c) pipe(at(r, c), at(r + 1, c), 0.6f, c % 5 == 0 ? 12.0f : 6.0f);
  const int32_t corners[] = {at(0, 0), at(rows - 1, columns - 1), at(0, columns - 1)};
  const float grades[] = {250.0f, 240.0f, 245.0f};
  for (int k = 0; k < 3; ++k) {
    t.m.nodes[corners[k]].node_demand[0] = 0.0f;
    t.source(corners[k], grades[k], fractions[k]);
  }
}

inline const BoosterStation* booster_on(const Model& m, int p) {
  for (int b = 1; b <= m.booster_count; ++b)
    if (m.boosters[b].booster_pipe == p) return &m.boosters[b];
  return nullptr;
}
inline const Prv* prv_on(const Model& m, int p) {
  for (int i = 1; i <= m.prv_count; ++i)
    if (m.prvs[i].prv_pipe == p) return &m.prvs[i];
  return nullptr;
}
inline bool has_check_valve(const Model& m, int p) {
  for (int c = 1; c <= m.check_count; ++c)
    if (m.check_pipe[c] == p) return true;
  return false;
}

// Head gained in a booster at flow q (per station): the quartic at forward flow, the
// shut-off head otherwise.
inline double booster_gain(const BoosterStation& b, double q) {
  const double pumps = b.booster_pump_count > 0.0f ? b.booster_pump_count : 1.0;
  const double x = q / pumps;
  const auto& c = b.booster_curve;
  if (x <= 0.0) return c[0];
  return (((c[4] * x + c[3]) * x + c[2]) * x + c[1]) * x + c[0];
}

// Head loss of pipe p at flow q by the laws (friction, booster gain; an open PRV adds
// nothing of its own unless given a loss coefficient in head units).
inline double law_loss(const Model& m, int p, double q) {
  const Pipe& pipe = m.pipes[p];
  double h = pipe.pipe_resistance * q * std::pow(std::fabs(q), m.friction_power_less_one);
  if (const BoosterStation* b = booster_on(m, p)) h -= booster_gain(*b, q);
  return h;
}

// The grade of a source with its own level and pump at its present supply.
inline double own_grade(const Model& m, const AnalysisState& a, int r) {
  const Reservoir& res = m.reservoirs[r];
  const double pumps = res.source_pump_count > 0.0f ? res.source_pump_count : 1.0;
  const double x = a.node_net_demand[res.reservoir_node] / pumps;
  const auto& c = res.source_curve;
  double h = x > 0.0 ? c[0] : ((c[3] * x + c[2]) * x + c[1]) * x + c[0];
  if (h < 0.0) h = 0.0;
  return res.reservoir_hgl + h;
}

struct Tolerances {
  double flow = 0.0;   // continuity; 0: EPSI
  double head = 0.02;  // grades against losses and levels
  // The status of a whole RUN that converged; a single analysis pass leaves it 0.
  int32_t status = ANALYSIS_CONVERGED;
};

// The physics of a converged RUN (PRVs are not covered: the networks here have none).
inline void expect_sound(const Session& s, Tolerances tol = {}) {
  const Model& m = s.model;
  const AnalysisState& a = s.analysis;
  EXPECT_EQ(a.analysis_status, tol.status);
  const double flow_tol = tol.flow > 0.0 ? tol.flow : m.epsi;
  // Every pipe's flow into and out of its end nodes, in one pass (large networks too).
  std::vector<double> net(static_cast<std::size_t>(m.node_slots) + 1, 0.0);
  for (int p = 1; p <= m.pipe_slots; ++p) {
    const Pipe& pipe = m.pipes[p];
    if (pipe.pipe_from_node == 0) continue;
    net[static_cast<std::size_t>(pipe.pipe_to_node)] += a.pipe_flow[p];
    net[static_cast<std::size_t>(pipe.pipe_from_node)] -= a.pipe_flow[p];
  }
  for (int32_t n = 1; n <= m.node_slots; ++n) {
    if (m.nodes[n].node_pipe_count == 0) continue;
    EXPECT_NEAR(net[static_cast<std::size_t>(n)] - a.node_net_demand[n], 0.0, flow_tol)
        << "continuity at " << m.nodes[n].node_name;
  }
  for (int p = 1; p <= m.pipe_slots; ++p) {
    const Pipe& pipe = m.pipes[p];
    if (pipe.pipe_from_node == 0 || prv_on(m, p) != nullptr) continue;
    const double q = a.pipe_flow[p];
    const double across = a.node_hgl[pipe.pipe_from_node] - a.node_hgl[pipe.pipe_to_node];
    const bool closed = has_check_valve(m, p) && q == 0.0;
    if (has_check_valve(m, p)) {
      EXPECT_GE(q, 0.0) << "check valve on pipe " << p;
    }
    if (closed) {
      // A closed valve holds back a head that would drive water against it.
      EXPECT_LE(across - law_loss(m, p, 0.0), tol.head) << "closed valve on pipe " << p;
      continue;
    }
    const double loss = law_loss(m, p, q);
    EXPECT_NEAR(across, loss, tol.head + 1e-4 * std::fabs(loss)) << "head across pipe " << p;
    EXPECT_NEAR(a.pipe_headloss[p], loss, tol.head + 1e-4 * std::fabs(loss)) << "loss of pipe " << p;
  }
  for (int r = 1; r <= m.reservoir_count; ++r) {
    const int n = m.reservoirs[r].reservoir_node;
    EXPECT_NEAR(a.node_hgl[n], own_grade(m, a, r), tol.head) << "grade of source " << r;
  }
}

}  // namespace korvan::testing
