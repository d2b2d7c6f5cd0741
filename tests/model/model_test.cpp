// The unit system, pipe resistance, pressure-node grades, map lengths, the element
// lookup and the emptying of the model.
#include <gtest/gtest.h>

#include <cmath>

#include "model/elements.h"
#include "model/map_length.h"
#include "model/laws.h"
#include "model/network_reset.h"
#include "model/node_names.h"
#include "model/units.h"

namespace korvan {
namespace {

// The factors are derived from the formula and the codes, so both are set before the derivation.
// The codes stand in Quantity order, the third being FLOW.
Model with_units(int formula, std::array<int32_t, QUANTITY_COUNT> codes) {
  Model m;
  m.friction_formula = static_cast<FrictionFormula>(formula);
  m.unit_codes = codes;
  derive_unit_factors(m);
  return m;
}

TEST(Units, NamesAndRanges) {
  EXPECT_EQ(unit_name(LENGTH, 1), "1000 FT ");
  EXPECT_EQ(unit_name(FLOW, 6), " L./SEC ");
  EXPECT_EQ(unit_name(PRESSURE, 2), "GM/CM**2");
  EXPECT_EQ(unit_name(VELOCITY, 2), "  M/SEC ");
  EXPECT_EQ(unit_name(DIAMETER, 5), "        ");
  EXPECT_EQ(unit_name(HEADLOSS, 0), "        ");
  const int largest[] = {3, 4, 6, 2, 2, 2, 2};
  for (int q = 0; q < QUANTITY_COUNT; ++q) {
    EXPECT_EQ(largest_unit_code(static_cast<Quantity>(q)), largest[q]);
  }
  // The first argument is the friction formula, since the factors of a quantity depend on it. A
  // code or a formula outside the table gives 0.0, as LENGTH code 4 and formula 3 do.
  EXPECT_DOUBLE_EQ(conversion_factor(1, DIAMETER, 4), 1.704277E-8);
  EXPECT_DOUBLE_EQ(conversion_factor(2, FLOW, 6), 3.618539E-4);
  EXPECT_DOUBLE_EQ(conversion_factor(2, ELEV, 2), 3.281);
  EXPECT_DOUBLE_EQ(conversion_factor(1, LENGTH, 4), 0.0);
  EXPECT_DOUBLE_EQ(conversion_factor(3, LENGTH, 1), 0.0);
}

struct FactorCase {
  int formula;
  std::array<int32_t, QUANTITY_COUNT> codes;
  float unit_factor, elev, head, pressure, epsi, power_inverse, power_less_one;
};

void PrintTo(const FactorCase& c, std::ostream* os) {
  *os << "formula " << c.formula << " codes ";
  for (int32_t code : c.codes) *os << code;
}

class DerivedFactors : public ::testing::TestWithParam<FactorCase> {};

TEST_P(DerivedFactors, FromFormulaAndCodes) {
  const FactorCase& c = GetParam();
  Model m;
  // A value other than 1 is set beforehand, so that the check below shows derive_unit_factors
  // putting perc back to 1.
  m.perc = 3.0f;
  m.friction_formula = static_cast<FrictionFormula>(c.formula);
  m.unit_codes = c.codes;
  derive_unit_factors(m);
  EXPECT_NEAR(m.friction_unit_factor, c.unit_factor, c.unit_factor * 1e-6);
  EXPECT_FLOAT_EQ(m.elev_to_feet, c.elev);
  EXPECT_FLOAT_EQ(m.head_to_feet, c.head);
  EXPECT_FLOAT_EQ(m.pressure_factor, c.pressure);
  EXPECT_FLOAT_EQ(m.epsi, c.epsi);
  EXPECT_FLOAT_EQ(m.friction_power_inverse, c.power_inverse);
  EXPECT_FLOAT_EQ(m.friction_power_less_one, c.power_less_one);
  EXPECT_FLOAT_EQ(m.perc, 1.0f);
  EXPECT_FLOAT_EQ(m.psi_per_foot, 0.4329004f);
  EXPECT_NEAR(m.manning_constant, 16100.0 * std::pow(12.0, 16.0 / 3.0), 1e3);
}

// The last two columns follow from the flow exponent: 1 / 1.8518 = 0.5400151 and 1.8518 - 1 =
// 0.8518 for formula 1, 1 / 2 and 2 - 1 for formula 2. The first two rows differ in the FLOW code
// alone, which moves the unit factor from 1 to 253229.7 and epsi from 0.01 to 1E-5.
INSTANTIATE_TEST_SUITE_P(
    Table, DerivedFactors,
    ::testing::Values(
        FactorCase{1, {1, 1, 5, 1, 1, 1, 1}, 1.0f, 1.0f, 1.0f, 1.0f, 0.01f, 0.5400151f, 0.8518f},
        FactorCase{1, {1, 1, 1, 1, 1, 1, 1}, 253229.7f, 1, 1, 1, 1e-5f, 0.5400151f, 0.8518f},
        FactorCase{2, {1, 1, 1, 1, 1, 1, 1}, 1.0f, 1, 1, 1, 1e-5f, 0.5f, 1.0f},
        // Metric: HEADLOSS in CM takes 0.03281 feet per unit, not 1/30.48.
        FactorCase{1, {3, 3, 6, 2, 2, 2, 2},
                   static_cast<float>(0.00328084 * 93.65699 * 166.0191 * 30.48), 3.281f,
                   0.03281f, 70.30814f, 1e-4f, 0.5400151f, 0.8518f},
        FactorCase{2, {2, 4, 4, 1, 1, 1, 1}, static_cast<float>(0.001 * 3.107753E-9 * 2.0736E-6),
                   1, 1, 1, 0.01f, 0.5f, 1.0f},
        // Codes out of range count as code 1 and keep the factors finite.
        FactorCase{1, {9, 0, -3, 7, 5, 3, 1}, 253229.7f, 1, 1, 1, 1e-5f, 0.5400151f, 0.8518f}));

TEST(Hydraulics, PipeResistanceForBothFormulas) {
  // FLOW code 5 makes the unit factor 1 under formula 1, so the expected resistance is the bare
  // formula: 10500 / 100^1.8518, about 2.08.
  Model hw = with_units(1, {1, 1, 5, 1, 1, 1, 1});
  Pipe pipe;
  pipe.pipe_length = 1.0f;
  pipe.pipe_diameter = 1.0f;
  pipe.pipe_rc = 100.0f;
  const double expected_hw = 10500.0 / std::pow(100.0, 1.8518);
  EXPECT_NEAR(pipe_resistance(hw, pipe), expected_hw, expected_hw * 1e-5);
  // Doubling the diameter divides R by 2^(2.63 x 1.8518).
  pipe.pipe_diameter = 2.0f;
  EXPECT_NEAR(pipe_resistance(hw, pipe), expected_hw / std::pow(2.0, 2.63 * 1.8518),
              expected_hw * 1e-5);

  // The pipe still has the diameter of 2 from the step above, hence the power of 2.0 in the
  // expected value.
  Model manning = with_units(2, {1, 1, 1, 1, 1, 1, 1});
  pipe.pipe_rc = 0.012f;
  pipe.pipe_length = 3.0f;
  const double expected_m = 16100.0 * std::pow(12.0, 16.0 / 3.0) * 0.012 * 0.012 * 3.0 /
                            std::pow(2.0, 5.3333);
  EXPECT_NEAR(pipe_resistance(manning, pipe), expected_m, expected_m * 1e-5);

  // The diameter stands in the divisor, so a diameter of 0 must be answered with a resistance of 0
  // instead of an infinite one.
  pipe.pipe_diameter = 0.0f;
  EXPECT_EQ(pipe_resistance(manning, pipe), 0.0f);
  EXPECT_EQ(pipe_resistance(hw, pipe), 0.0f);
}

TEST(Hydraulics, PressureNodeGrade) {
  // A pressure of 43.29 divided by 0.4329004 is 100 feet of head, and the 100 feet of elevation
  // bring the grade to 200.
  Model feet = with_units(1, {1, 1, 1, 1, 1, 1, 1});
  EXPECT_NEAR(grade_from_pressure(feet, 100.0f, 43.29f), 200.0f, 1e-3f);
  EXPECT_NEAR(pressure_from_grade(feet, 100.0f, 200.0f), 43.29f, 1e-4f);
  // Metres of elevation, CM of head, GM/CM**2: the two conversions stay inverse.
  Model metric = with_units(1, {3, 3, 6, 2, 2, 2, 2});
  // An elevation of 50 is 164.05 feet, or 5000 head units of 0.03281 feet; the pressure adds about
  // 3004, so the grade is near 8004. Feeding it back must return the pressure of 3000.
  const float hgl = grade_from_pressure(metric, 50.0f, 3000.0f);
  EXPECT_NEAR(hgl, 50.0 * 3.281 / 0.03281 + 3000.0 / (0.4329004 * 70.30814 * 0.03281), 0.5);
  EXPECT_NEAR(pressure_from_grade(metric, 50.0f, hgl), 3000.0f, 0.05f);
}

TEST(Hydraulics, MapLengthFollowsPseudoNodes) {
  Model m;
  m.nodes[1].node_x = 0.0f;
  m.nodes[1].node_y = 0.0f;
  m.nodes[2].node_x = 3.0f;
  m.nodes[2].node_y = 4.0f;
  Pipe pipe;
  pipe.pipe_from_node = 1;
  pipe.pipe_to_node = 2;
  EXPECT_FLOAT_EQ(map_length(m, pipe), 5.0f);
  pipe.pipe_pseudo_count = 1;
  pipe.pseudo_x[0] = 3.0f;
  EXPECT_FLOAT_EQ(map_length(m, pipe), 7.0f);
  // The path runs from (0, 0) through (0, 2), (0, 4) and (3, 0) to (3, 4). The points are followed
  // in their stored order, so the legs are 2, 2, 5 and 4, together 13.
  pipe.pipe_pseudo_count = 3;
  pipe.pseudo_x = {0.0f, 0.0f, 3.0f};
  pipe.pseudo_y = {2.0f, 4.0f, 0.0f};
  EXPECT_FLOAT_EQ(map_length(m, pipe), 2.0f + 2.0f + 5.0f + 4.0f);
  pipe.pipe_from_node = 0;
  EXPECT_FLOAT_EQ(map_length(m, pipe), 0.0f);
}

// Table entries are numbered from 1, so 0 in a result means that nothing was found. The key is a
// pipe number except for kind 5, which looks for a node.
TEST(Elements, EachKindSearchesItsTables) {
  Model m;
  m.booster_count = 2;
  m.boosters[1].booster_pipe = 4;
  m.boosters[2].booster_pipe = 7;
  m.prv_count = 3;
  m.prvs[1].prv_pipe = 2;
  m.prvs[2].prv_pipe = 7;
  m.prvs[3].prv_pipe = 7;
  m.prvs[4].prv_pipe = 9;  // beyond prv_count: not in use
  m.check_count = 1;
  m.check_pipe[1] = 2;
  m.reservoir_count = 2;
  m.reservoirs[1].reservoir_node = 5;
  m.reservoirs[2].reservoir_node = 7;

  struct Case {
    int kind, key;
    int32_t prv, booster, check, reservoir;
  };
  // Kind 4 searches PRVs, boosters and checks together, kinds 1 to 3 one of these each, and kind 5
  // the reservoirs; 0 and 9 end up in the booster search. Pipe 7 has PRV entries 2 and 3, and the
  // lower one is returned.
  const Case cases[] = {
      {4, 7, 2, 2, 0, 0}, {4, 2, 1, 0, 1, 0}, {1, 7, 2, 0, 0, 0}, {2, 7, 0, 2, 0, 0},
      {3, 2, 0, 0, 1, 0}, {5, 7, 0, 0, 0, 2}, {5, 5, 0, 0, 0, 1}, {0, 4, 0, 1, 0, 0},
      {9, 7, 0, 2, 0, 0}, {1, 9, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PipeElements e = find_elements_on_pipe(m, static_cast<ElementSearch>(c.kind), c.key);
    EXPECT_EQ(e.prv, c.prv) << c.kind << " " << c.key;
    EXPECT_EQ(e.booster, c.booster) << c.kind << " " << c.key;
    EXPECT_EQ(e.check, c.check) << c.kind << " " << c.key;
    EXPECT_EQ(e.reservoir, c.reservoir) << c.kind << " " << c.key;
  }
}

TEST(Model, ClassMultiplierNeverLeavesTheTable) {
  Model m;
  m.demand_multiplier[3][2] = 2.5f;
  EXPECT_FLOAT_EQ(m.class_multiplier(3, 2), 2.5f);
  EXPECT_FLOAT_EQ(m.class_multiplier(3, 1), 1.0f);
  // A class below 1 or above 10 gives the neutral multiplier 1.0 instead of being used as an
  // index. The second argument is held to its range in the same way.
  for (int bad : {0, -1, 11, 32767}) EXPECT_FLOAT_EQ(m.class_multiplier(bad, 2), 1.0f);
  EXPECT_FLOAT_EQ(m.class_multiplier(3, 5), 1.0f);
}

TEST(Model, EmptyNetworkClearsTablesAndRunFlags) {
  Model m;
  m.nodes[3].node_name = "      N3";
  m.nodes[3].node_elevation = 10.0f;
  m.nodes[3].node_class = 4;
  m.nodes[3].node_has_pressure = true;
  m.nodes[3].node_pipe_count = 2;
  insert_node(m, "      N3", 3);
  // The one node sits in slot 3, so clearing only as many entries as node_count says would stop at
  // slot 1 and leave N3 behind. The emptying has to reach the highest slot used; the pipe in slot
  // 5 tests the same.
  m.node_count = 1;
  m.node_slots = 3;
  m.pipes[5].pipe_from_node = 3;
  m.pipes[5].pipe_has_prv = true;
  m.pipes[5].pseudo_x[2] = 4.0f;
  m.pipe_count = 1;
  m.pipe_slots = 5;
  m.prv_count = 1;
  m.prvs[1].prv_pipe = 5;
  m.reservoir_count = m.booster_count = m.check_count = 1;
  m.curves[BOOSTER_CURVE][25].curve_point_count = 4;
  m.curves[RESERVOIR_CURVE][1].curve_point_count = 0;
  m.demand_multiplier[10][4] = 3.0f;
  m.perc = 2.0f;
  m.map_axes = {-1, 0};
  m.input_has_fatal_errors = true;
  m.network_title = "KEPT";
  // The names go away with the network, so the revision must differ afterwards; otherwise a
  // comparison of revisions would miss the change.
  const uint32_t names_before = m.name_revision;

  empty_network(m);

  EXPECT_TRUE(is_blank(m.nodes[3].node_name));
  EXPECT_EQ(m.nodes[3].node_elevation, 0.0f);
  EXPECT_EQ(m.nodes[3].node_class, 0);
  EXPECT_FALSE(m.nodes[3].node_has_pressure);
  EXPECT_EQ(m.nodes[3].node_pipe_count, 0);
  EXPECT_FALSE(find_node(m, "      N3").found);
  for (int32_t v : m.node_hash_table) EXPECT_EQ(v, 0);
  EXPECT_EQ(m.pipes[5].pipe_from_node, 0);
  EXPECT_FALSE(m.pipes[5].pipe_has_prv);
  EXPECT_EQ(m.pipes[5].pseudo_x[2], 0.0f);
  EXPECT_EQ(m.prvs[1].prv_pipe, 0);
  EXPECT_EQ(m.node_count + m.node_slots + m.pipe_count + m.pipe_slots + m.prv_count +
                m.reservoir_count + m.booster_count + m.check_count,
            0);
  // An emptied curve is marked by -1 and not by 0, so the 0 set above on a reservoir curve has to
  // change as well.
  for (int kind : {RESERVOIR_CURVE, BOOSTER_CURVE}) {
    for (const PumpCurve& c : m.curves[kind]) EXPECT_EQ(c.curve_point_count, -1);
  }
  EXPECT_FLOAT_EQ(m.demand_multiplier[10][4], 1.0f);
  EXPECT_FLOAT_EQ(m.perc, 1.0f);
  EXPECT_EQ(m.map_axes[0], 1);
  EXPECT_EQ(m.map_axes[1], 1);
  EXPECT_NE(m.name_revision, names_before);
  EXPECT_FALSE(m.input_has_fatal_errors);
  EXPECT_EQ(m.network_title, "KEPT");
}

}  // namespace
}  // namespace korvan
