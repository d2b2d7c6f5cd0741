// The capacities and the sizes derived from them.
#include <gtest/gtest.h>

#include <string>

#include "model/capacities.h"

namespace korvan {
namespace {

// Every capacity a program may start with keeps the relations the tables rely on.
TEST(Capacities, DerivedSizesKeepTheirRelationsAtEveryCapacity) {
  for (const int n : {400, 401, 1000, 5000, 12345, Capacities::LARGEST}) {
    SCOPED_TRACE(n);
    const Capacities c = Capacities::of_size(n);
    EXPECT_EQ(c.nodes, n);
    EXPECT_EQ(c.pipes, n);
    // The name table: prime, so that every step visits every slot, and as roomy as the
    // table of the program without a choice.
    const int slots = c.name_table_slots();
    EXPECT_TRUE(is_prime(slots));
    EXPECT_GE(static_cast<double>(slots) / c.nodes,
              static_cast<double>(HASH_TABLE_SIZE) / NODE_CAPACITY);
    EXPECT_EQ(c.hash_step_modulus(), slots - 2);
    const int index = c.name_index_slots();
    EXPECT_EQ(index & (index - 1), 0);
    EXPECT_GT(index, 2 * c.nodes);
    // Never fewer of anything than without a choice.
    EXPECT_GE(c.reservoirs, RESERVOIR_CAPACITY);
    EXPECT_GE(c.boosters, BOOSTER_CAPACITY);
    EXPECT_GE(c.valves, VALVE_CAPACITY);
    EXPECT_GE(c.curve_slots(), c.reservoirs);
    EXPECT_GE(c.curve_slots(), c.boosters);
    EXPECT_EQ(c.equations(), c.pipes + c.reservoirs);
    EXPECT_GT(c.loop_entries(), 0);
    EXPECT_LE(c.loop_entries(), static_cast<long>(c.equations()) * c.equations() / 4);
  }
  // The capacity of 400 is the program without a choice.
  const Capacities standard = Capacities::of_size(NODE_CAPACITY);
  EXPECT_EQ(standard.name_table_slots(), HASH_TABLE_SIZE);
  EXPECT_EQ(standard.loop_entries(), LOOP_ENTRY_CAPACITY);
  EXPECT_EQ(standard.matrix(), MATRIX_CAPACITY);
}

// A city network of 3,323 junctions with 61 pumps and 32 tanks and 2 reservoirs fits
// a program started for 5,000 nodes.
TEST(Capacities, ThePublicCityNetworkFitsAProgramOfFiveThousandNodes) {
  const Capacities c = Capacities::of_size(5000);
  EXPECT_GE(c.boosters, 61);
  EXPECT_GE(c.reservoirs, 34);
  EXPECT_GE(c.nodes, 3323 + 34);
}

// Each of the two loop-entry bounds is the one that holds somewhere: loops of a simple
// circuit bound them up to 400 pipes, the entries a pipe beyond.
TEST(Capacities, LoopEntriesAreBoundedByTheLongestLoopsOrByThePipes) {
  const Capacities small = Capacities::of_size(400);
  EXPECT_EQ(small.loop_entries(), static_cast<long>(small.equations()) * small.equations() / 4);
  const Capacities large = Capacities::of_size(20000);
  EXPECT_EQ(large.loop_entries(), 256L * large.pipes);
}

}  // namespace
}  // namespace korvan
