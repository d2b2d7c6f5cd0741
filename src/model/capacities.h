// The capacities of the program's tables. Five are chosen: nodes, pipes, sources
// (reservoirs and fixed-pressure nodes), booster stations and valves (PRVs, and check
// valves apart). Every other table size follows from them here, with the relations the
// algorithms rely on checked where they are derived. The tables are made today at the
// capacities without a choice, the constants at the end; Capacities::of_size gives those
// of a program started for more nodes, for tables sized when they are made (Table<T>).
#pragma once

#include <algorithm>
#include <bit>

namespace korvan {

// Whether n is prime (trial division: the sizes are computed once, at start-up).
constexpr bool is_prime(long n) {
  if (n < 2) return false;
  for (long d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

// The largest integer whose square is at most n.
constexpr long square_root(long n) {
  long r = 0;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// The smallest prime not below n.
constexpr long prime_at_least(long n) {
  while (!is_prime(n)) ++n;
  return n;
}

struct Capacities {
  // Without a choice: 400 nodes and pipes, 25 sources and boosters, 20 valves.
  int nodes = 400;
  int pipes = 400;
  int reservoirs = 25;
  int boosters = 25;
  int valves = 20;

  // The most nodes and pipes a chosen capacity may have: enough pipes for a looped
  // network of 200,000 nodes, which has about two pipes a node. Node, pipe, equation and
  // loop entry numbers are 32-bit; the bound is set by the tables made at start-up,
  // whose untouched pages cost nothing but whose address space must still be granted
  // (the two loop-entry tables, a kilobyte a pipe each, are the largest).
  static constexpr int LARGEST = 500000;
  // The capacities of a program started for n nodes (400..LARGEST): n nodes and n pipes,
  // and one source, one booster and one PRV (and one check valve) for every 40 nodes,
  // never fewer than without a choice.
  static constexpr Capacities of_size(int n) {
    Capacities c;
    c.nodes = c.pipes = n;
    c.reservoirs = c.boosters = std::max(25, n / 40);
    c.valves = std::max(20, n / 40);
    return c;
  }

  // The largest integer the readers take from a file or an answer: within 16 bits in the
  // program of 400 nodes, as always; nine digits in one started for more, whose pipe
  // numbers may pass 32767.
  constexpr long largest_integer() const { return pipes > 400 ? 999999999L : 32767L; }

  // One stored curve per reservoir or booster entry.
  constexpr int curve_slots() const { return std::max(reservoirs, boosters); }

  // The node name table: a prime number of slots, so that every probe step visits them
  // all, kept at least 691/400 times the nodes (the table of 400 nodes has 691), so that
  // probe paths stay as short at every capacity; the step hash is taken modulo two less,
  // which keeps every step within 1..slots - 1.
  constexpr int name_table_slots() const {
    return static_cast<int>(prime_at_least((static_cast<long>(nodes) * 691 + 399) / 400));
  }
  constexpr int hash_step_modulus() const { return name_table_slots() - 2; }
  // The index of names the file reader builds: a power of two over twice the nodes.
  constexpr int name_index_slots() const {
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(2 * nodes + 1)));
  }

  // The equations of the analysis: at most pipes - nodes + 1 loops, plus one pseudo-loop
  // per source other than the reference.
  constexpr int equations() const { return pipes + reservoirs; }
  // Pipe entries of all loops and pseudo-loops. A loop is a simple circuit and a
  // pseudo-loop a simple path, so with N nodes the entries number at most
  // (pipes - N + 1) * N + (sources - 1) * (N - 1) <= N * (pipes + sources - N), whose
  // largest value is (pipes + sources)^2 / 4: the table holds that many up to 400 nodes.
  // Beyond, it holds 256 entries a pipe (loops of a network that large are far shorter
  // than that on average), and an analysis whose loops need more fails with a message.
  constexpr long loop_entries() const {
    const long all = static_cast<long>(equations()) * equations() / 4;
    return pipes <= 400 ? all : std::min(all, 256L * pipes);
  }
  // Reals of the band matrix (the model's matrix work area): 22 for each pipe up to 400
  // pipes; beyond, as many as twice the square root of the pipes where that is more (a
  // square grid of n pipes needs a band of about the square root of n / 2), up to the
  // band of 30,000 pipes. A larger band never serves: the analysis takes the sparse
  // factor for every network of more than a few hundred equations.
  static constexpr int LARGEST_BAND_PIPES = 30000;
  constexpr int matrix() const {
    if (pipes <= 400) return 22 * pipes;
    const int reach = std::min(pipes, LARGEST_BAND_PIPES);
    return reach * static_cast<int>(std::max(22L, 2 * square_root(reach)));
  }
  // The neighbour lists of the equations. In a band of width b an equation's neighbours
  // lie in the b - 1 rows on either side of its own, so the lists of equations that fit
  // the matrix hold fewer than twice its reals; longer lists are not kept (the ordering
  // then finds the neighbours from the pipes' equations).
  constexpr int neighbours() const { return 2 * matrix(); }
  // Pipe entries of all PRV lines (one fewer usable).
  constexpr int line_entries() const { return pipes / 2; }
  // Origins of the path searches: the reference source and one per PRV.
  constexpr int source_nodes() const { return 1 + valves; }
  // Pipes a check valve pass may test: every PRV and every check valve.
  constexpr int test_pipes() const { return 2 * valves; }
};

// The relations the tables rely on, at the capacities without a choice.
static_assert(is_prime(Capacities{}.name_table_slots()) && Capacities{}.name_table_slots() == 691);
static_assert(Capacities{}.hash_step_modulus() == 689);
static_assert(Capacities{}.loop_entries() == 45156 && Capacities{}.matrix() == 8800);
static_assert(std::has_single_bit(static_cast<unsigned>(Capacities{}.name_index_slots())) &&
              Capacities{}.name_index_slots() > 2 * Capacities{}.nodes);
static_assert(Capacities::of_size(400).valves == Capacities{}.valves &&
              Capacities::of_size(400).reservoirs == Capacities{}.reservoirs);

// The table sizes of the program without a choice.
inline constexpr Capacities STANDARD_CAPACITIES{};
constexpr int NODE_CAPACITY = STANDARD_CAPACITIES.nodes;
constexpr int PIPE_CAPACITY = STANDARD_CAPACITIES.pipes;
constexpr int RESERVOIR_CAPACITY = STANDARD_CAPACITIES.reservoirs;
constexpr int BOOSTER_CAPACITY = STANDARD_CAPACITIES.boosters;
constexpr int VALVE_CAPACITY = STANDARD_CAPACITIES.valves;
constexpr int CURVE_SLOTS = STANDARD_CAPACITIES.curve_slots();
constexpr int HASH_TABLE_SIZE = STANDARD_CAPACITIES.name_table_slots();
constexpr int HASH_STEP_MODULUS = STANDARD_CAPACITIES.hash_step_modulus();
constexpr int NAME_INDEX_SLOTS = STANDARD_CAPACITIES.name_index_slots();
constexpr int EQUATION_CAPACITY = STANDARD_CAPACITIES.equations();
constexpr int LOOP_ENTRY_CAPACITY = static_cast<int>(STANDARD_CAPACITIES.loop_entries());
constexpr int MATRIX_CAPACITY = STANDARD_CAPACITIES.matrix();
constexpr int NEIGHBOUR_CAPACITY = STANDARD_CAPACITIES.neighbours();
constexpr int LINE_ENTRY_CAPACITY = STANDARD_CAPACITIES.line_entries();
constexpr int SOURCE_NODE_CAPACITY = STANDARD_CAPACITIES.source_nodes();
constexpr int TEST_PIPE_CAPACITY = STANDARD_CAPACITIES.test_pipes();

}  // namespace korvan
