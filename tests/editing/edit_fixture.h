// A small network for the editing commands' tests, built through the model's editing
// operations, and a harness to type answers to one command at a time.
//
//   nodes  1 R (reservoir)  2 A  3 B  4 C  5 P (pressure node, 43.29 psi)  6 T (reservoir)
//   pipes  1 R-A  2 A-B  3 B-C  4 C-A  5 P-C  6 T-B
//   booster on pipe 1; PRVs on pipes 2 (source R), 3 (source T), 4 (source P);
//   check valve on pipe 2
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/invariants.h"
#include "model/network_edit.h"
#include "model/network_reset.h"
#include "support/commands.h"
#include "support/network_builder.h"
#include "support/records.h"
#include "support/session_harness.h"

namespace korvan::testing {

using Records = std::vector<std::string>;

#define EXPECT_SOUND(model) EXPECT_EQ(first_model_violation(model), "")

inline void build_small_network(Model& m) {
  empty_network(m);
  ModelBuilder b(m);
  b.node("R", 200.0f, 0.0f, 0.0f);
  b.node("A", 100.0f, 100.0f, 0.0f);
  b.node("B", 90.0f, 100.0f, 100.0f);
  b.node("C", 80.0f, 0.0f, 100.0f);
  b.node("P", 100.0f, -100.0f, 100.0f);
  b.node("T", 150.0f, 200.0f, 100.0f);
  const int32_t ends[][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 2}, {5, 4}, {6, 3}};
  for (const auto& e : ends) b.pipe(e[0], e[1], 1000.0f, 12.0f, 100.0f);
  b.reservoir(1, 250.0f);
  b.pressure_node(5, 43.29f);
  b.reservoir(6, 240.0f);
  BoosterValues booster;
  booster.coefficients = {50.0f, -0.1f, 0.0f, 0.0f, 0.0f};
  booster.curve.curve_point_count = 3;
  booster.curve.curve_head = {50.0f, 45.0f, 30.0f};
  booster.curve.curve_flow = {0.0f, 10.0f, 20.0f};
  b.booster(1, booster);
  b.prv(2, 40.0f, 0.5f, 1);
  b.prv(3, 30.0f, 0.4f, 6);
  b.prv(4, 20.0f, 0.3f, 5);
  b.check_valve(2);
  EXPECT_SOUND(m);
}

// A harness whose session holds the small network.
struct SmallNetwork : ::testing::Test {
  Harness h;
  Model& m = h.session.model;

  void SetUp() override { build_small_network(m); }

  // Types the lines, runs one handler on them and gives the records written. Every
  // line must be read; what the handler left pending on the last one is dropped.
  template <typename Handler>
  Records answer(const std::vector<std::string>& lines, Handler handler) {
    h.take_records();
    h.session.term.job.cancel_marker = false;
    h.type(lines);
    EXPECT_EQ(h.run([&](Session& s) { handler(s); }), RETURNED);
    EXPECT_EQ(h.console.unread_lines(), 0u) << "answers left unread";
    h.session.term.discard_line();  // a token left pending for the main loop goes
    return h.take_records();
  }
  bool cancelled() const { return h.session.term.job.cancel_marker; }
  std::string name_of(int32_t node) const { return m.nodes[node].node_name; }
};

}  // namespace korvan::testing
