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
#include "support/session_harness.h"

namespace korvan::testing {

using Records = std::vector<std::string>;

#define EXPECT_SOUND(model) EXPECT_EQ(first_model_violation(model), "")

inline int16_t make_node(Model& m, const std::string& name, float elevation = 0.0f,
                         float x = 0.0f, float y = 0.0f) {
  NodeValues v;
  v.elevation = elevation;
  v.x = x;
  v.y = y;
  const EditOutcome made = add_node(m, free_node_slot(m), name_field(name), v);
  EXPECT_TRUE(made.done()) << name;
  return made.index;
}

inline int16_t make_pipe(Model& m, int16_t number, int16_t from, int16_t to,
                         float length = 1000.0f) {
  Pipe p;
  p.pipe_from_node = from;
  p.pipe_to_node = to;
  p.pipe_diameter = 12.0f;
  p.pipe_rc = 100.0f;
  p.pipe_length = length;
  const EditOutcome made = add_pipe(m, number, p);
  EXPECT_TRUE(made.done()) << number;
  return made.index;
}

inline void build_small_network(Model& m) {
  empty_network(m);
  make_node(m, "R", 200.0f, 0.0f, 0.0f);
  make_node(m, "A", 100.0f, 100.0f, 0.0f);
  make_node(m, "B", 90.0f, 100.0f, 100.0f);
  make_node(m, "C", 80.0f, 0.0f, 100.0f);
  make_node(m, "P", 100.0f, -100.0f, 100.0f);
  make_node(m, "T", 150.0f, 200.0f, 100.0f);
  make_pipe(m, 1, 1, 2);
  make_pipe(m, 2, 2, 3);
  make_pipe(m, 3, 3, 4);
  make_pipe(m, 4, 4, 2);
  make_pipe(m, 5, 5, 4);
  make_pipe(m, 6, 6, 3);
  SourceValues r;
  r.hgl = 250.0f;
  EXPECT_TRUE(add_reservoir(m, 1, r).done());
  EXPECT_TRUE(add_pressure_node(m, 5, 43.29f).done());
  r.hgl = 240.0f;
  EXPECT_TRUE(add_reservoir(m, 6, r).done());
  BoosterValues b;
  b.coefficients = {50.0f, -0.1f, 0.0f, 0.0f, 0.0f};
  b.curve.curve_point_count = 3;
  b.curve.curve_head = {50.0f, 45.0f, 30.0f};
  b.curve.curve_flow = {0.0f, 10.0f, 20.0f};
  EXPECT_TRUE(add_booster(m, 1, b).done());
  EXPECT_TRUE(add_prv(m, 2, PrvValues{40.0f, 0.5f, 1}).done());
  EXPECT_TRUE(add_prv(m, 3, PrvValues{30.0f, 0.4f, 6}).done());
  EXPECT_TRUE(add_prv(m, 4, PrvValues{20.0f, 0.3f, 5}).done());
  EXPECT_TRUE(add_check_valve(m, 2).done());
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
  std::string name_of(int16_t node) const { return m.nodes[node].node_name; }
};

inline std::string dump_records(const Records& records) {
  std::string text;
  for (const auto& r : records) text += "[" + r + "]\n";
  return text;
}

}  // namespace korvan::testing
