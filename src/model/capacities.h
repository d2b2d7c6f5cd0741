// The capacities of the program's tables. Five are chosen: nodes, pipes, sources
// (reservoirs and fixed-pressure nodes), booster stations and valves (PRVs, and check
// valves apart). Every other table size follows from them here, with the relations the
// algorithms rely on checked where they are derived.
#pragma once

#include <bit>

namespace korvan {

// Whether n is prime (trial division: the sizes are small and computed once).
constexpr bool is_prime(long n) {
  if (n < 2) return false;
  for (long d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

// The smallest prime not below n.
constexpr long prime_at_least(long n) {
  while (!is_prime(n)) ++n;
  return n;
}

// The chosen capacities.
constexpr int NODE_CAPACITY = 400;
constexpr int PIPE_CAPACITY = NODE_CAPACITY;
constexpr int RESERVOIR_CAPACITY = 25;
constexpr int BOOSTER_CAPACITY = RESERVOIR_CAPACITY;
constexpr int VALVE_CAPACITY = 20;

// One stored curve per reservoir or booster entry.
constexpr int CURVE_SLOTS = RESERVOIR_CAPACITY > BOOSTER_CAPACITY ? RESERVOIR_CAPACITY : BOOSTER_CAPACITY;

// The node name table: a prime number of slots, so that every probe step visits them
// all, kept at least 691/400 times the nodes (the table of 400 nodes has 691), so that
// probe paths stay as short at every capacity; the step hash is taken modulo two less,
// which keeps every step within 1..slots - 1.
constexpr long name_table_slots(long nodes) { return prime_at_least((nodes * 691 + 399) / 400); }
constexpr int HASH_TABLE_SIZE = static_cast<int>(name_table_slots(NODE_CAPACITY));
constexpr int HASH_STEP_MODULUS = HASH_TABLE_SIZE - 2;
static_assert(is_prime(HASH_TABLE_SIZE) && HASH_TABLE_SIZE > NODE_CAPACITY);

// The index of names the file reader builds: a power of two over twice the nodes.
constexpr int NAME_INDEX_SLOTS = static_cast<int>(std::bit_ceil(unsigned{2 * NODE_CAPACITY + 1}));

// The equations of the analysis: at most pipes - nodes + 1 loops, plus one pseudo-loop
// per source other than the reference.
constexpr int EQUATION_CAPACITY = PIPE_CAPACITY + RESERVOIR_CAPACITY;
// Pipe entries of all loops and pseudo-loops. A loop is a simple circuit and a
// pseudo-loop a simple path, so with N nodes the entries number at most
// (pipes - N + 1) * N + (sources - 1) * (N - 1) <= N * (pipes + sources - N),
// whose largest value is (pipes + sources)^2 / 4.
constexpr long loop_entry_bound(long pipes, long sources) { return (pipes + sources) * (pipes + sources) / 4; }
constexpr int LOOP_ENTRY_CAPACITY = static_cast<int>(loop_entry_bound(PIPE_CAPACITY, RESERVOIR_CAPACITY));
// Reals of the band matrix (the model's matrix work area): 22 for each pipe.
constexpr int MATRIX_CAPACITY = 22 * PIPE_CAPACITY;
// The neighbour lists of the equations. In a band of width b an equation's neighbours
// lie in the b - 1 rows on either side of its own, so the lists of equations that fit
// the matrix hold fewer than twice its reals; longer lists are not kept (the ordering
// then finds the neighbours from the pipes' equations).
constexpr int NEIGHBOUR_CAPACITY = 2 * MATRIX_CAPACITY;
// Pipe entries of all PRV lines (one fewer usable).
constexpr int LINE_ENTRY_CAPACITY = PIPE_CAPACITY / 2;
// Origins of the path searches: the reference source and one per PRV.
constexpr int SOURCE_NODE_CAPACITY = 1 + VALVE_CAPACITY;
// Pipes a check valve pass may test: every PRV and every check valve.
constexpr int TEST_PIPE_CAPACITY = 2 * VALVE_CAPACITY;

}  // namespace korvan
