// The model checker: a sound model passes, and each kind of damage is named.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/invariants.h"
#include "model/network_edit.h"
#include "model/network_reset.h"

namespace korvan {
namespace {

// Nodes A, B, C; pipes 1 A-B and 2 B-C; a reservoir at A; a PRV, a booster and a check
// valve on pipe 2.
Model sound_model() {
  Model m;
  empty_network(m);
  // free_node_slot is asked again on each pass, after the previous node is stored, so A, B and C
  // land in slots 1, 2 and 3. The pipe ends below and the damage table rely on these numbers.
  for (const char* name : {"A", "B", "C"}) add_node(m, free_node_slot(m), name_field(name), NodeValues{});
  Pipe p;
  p.pipe_diameter = 12.0f;
  p.pipe_rc = 100.0f;
  p.pipe_length = 100.0f;
  p.pipe_from_node = 1;
  p.pipe_to_node = 2;
  add_pipe(m, 1, p);
  // The same Pipe is reused, so diameter, rc and length carry over. Node 2 ends up with two pipe
  // ends, nodes 1 and 3 with one each.
  p.pipe_from_node = 2;
  p.pipe_to_node = 3;
  add_pipe(m, 2, p);
  add_reservoir(m, 1, SourceValues{});
  add_prv(m, 2, PrvValues{});
  BoosterValues b;
  b.curve.curve_point_count = 2;
  add_booster(m, 2, b);
  add_check_valve(m, 2);
  return m;
}

TEST(ModelInvariants, ASoundModelPasses) {
  Model m;
  EXPECT_EQ(first_model_violation(m), "");
  EXPECT_EQ(first_model_violation(sound_model()), "");
}

// One case: apply damages a fresh sound model. The name also becomes the suffix of the test's
// name, so it has to be unique and made of letters, digits and underscores.
struct Damage {
  const char* name;
  std::function<void(Model&)> apply;
  const char* expected;  // a part of the first description
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedModel : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedModel, IsNamed) {
  Model m = sound_model();
  GetParam().apply(m);
  const std::string first = first_model_violation(m);
  // Only the first description is searched, so where a damage breaks several rules the table must
  // quote the one the checker reports first.
  EXPECT_NE(first.find(GetParam().expected), std::string::npos) << first;
  EXPECT_FALSE(model_violations(m).empty());
}

// The cases write to the tables directly, past the editing functions that would keep counts and
// marks in step. In sound_model node 3 has a single pipe end, from pipe 2, so a stored count of 2
// gives "pipe count 2 but 1 pipe ends".
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedModel,
    ::testing::Values(
        Damage{"node_count", [](Model& m) { m.node_count = 2; }, "node_count 2 but 3 live"},
        Damage{"node_slots_low", [](Model& m) { m.node_slots = 2; }, "node 3 is live above node_slots"},
        Damage{"node_slots_free", [](Model& m) { m.node_slots = 4; }, "node_slots 4 ends on a free slot"},
        Damage{"repeated_name", [](Model& m) { m.nodes[3].node_name = m.nodes[2].node_name; },
               "repeats the name B"},
        Damage{"class", [](Model& m) { m.nodes[2].node_class = 0; }, "class 0 outside"},
        Damage{"pipe_count_at_node", [](Model& m) { m.nodes[3].node_pipe_count = 2; },
               "node 3 pipe count 2 but 1 pipe ends"},
        Damage{"pipe_end_free", [](Model& m) { m.pipes[2].pipe_to_node = 7; }, "TO node 7 is not live"},
        Damage{"pipe_slots", [](Model& m) { m.pipe_slots = 1; }, "pipe 2 is live above pipe_slots"},
        Damage{"free_pipe_marker", [](Model& m) { m.pipes[5].pipe_to_node = 1; }, "free pipe 5 has a TO node"},
        Damage{"pipe_count", [](Model& m) { m.pipe_count = 3; }, "pipe_count 3 but 2 live"},
        Damage{"reservoir_node", [](Model& m) { m.reservoirs[1].reservoir_node = 9; },
               "reservoir 1 node 9 is not live"},
        Damage{"reservoir_row_past_count", [](Model& m) { m.reservoirs[2].reservoir_node = 2; },
               "reservoir row 2 past the count"},
        Damage{"pressure_without_entry", [](Model& m) { m.nodes[3].node_has_pressure = true; },
               "node 3 has a pressure but no reservoir entry"},
        Damage{"free_curve_slot", [](Model& m) { m.curves[RESERVOIR_CURVE][1].curve_point_count = -1; },
               "curve slot 1 is marked free"},
        Damage{"orphan_curve_slot", [](Model& m) { m.curves[BOOSTER_CURVE][4].curve_point_count = 0; },
               "booster curve slot 4 is in use without an entry"},
        Damage{"prv_mark", [](Model& m) { m.pipes[2].pipe_has_prv = false; }, "PRV 1 pipe 2 is not marked"},
        Damage{"stray_prv_mark", [](Model& m) { m.pipes[1].pipe_has_prv = true; },
               "pipe 1 is marked as carrying a PRV"},
        Damage{"booster_pipe", [](Model& m) { m.boosters[1].booster_pipe = 3; }, "booster 1 pipe 3 is not live"},
        Damage{"check_row", [](Model& m) { m.check_pipe[3] = 1; }, "check valve row 3 past the count"},
        Damage{"name_table", [](Model& m) { m.node_hash_table.fill(0); }, "name A of node 1 finds node 0"},
        Damage{"sort_key", [](Model& m) { m.nodes[1].node_sort_key = "X        "; }, "sort key"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(ModelInvariants, AllViolationsAreListedUpToTheLimit) {
  Model m = sound_model();
  m.node_count = 9;
  m.pipe_count = 9;
  m.check_pipe[5] = 1;
  // One message per damage: 9 nodes against 3, 9 pipes against 2, and row 5 of a check valve table
  // with one entry. A follow-on message from any of them would break the exact size.
  EXPECT_EQ(model_violations(m).size(), 3u);
  EXPECT_EQ(model_violations(m, 2).size(), 2u);
}

}  // namespace
}  // namespace korvan
