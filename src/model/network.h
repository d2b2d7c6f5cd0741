// The network model: the fixed-capacity tables of nodes, pipes, sources, boosters, pump
// curves, PRVs and check valves, with the settings and unit system of the network.
// Nothing here allocates.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/table.h"
#include "base/text.h"
#include "model/capacities.h"
#include "model/friction_law.h"

namespace korvan {

// The table sizes follow from the model's capacities (model/capacities.h); the limits a
// command checks are the NetworkLimits fields, which start-up sets to them.
constexpr int MAX_CLASSES = 10;
constexpr int MAX_PSEUDO_NODES = 3;
constexpr int CURVE_CAPACITY = 25;
constexpr int TITLE_LENGTH = 80;
constexpr int SORT_KEY_LENGTH = 9;

struct NetworkLimits {
  int32_t max_nodes = 400;
  int32_t max_pipes = 400;
  int32_t max_reservoirs = 25;
  int32_t max_boosters = 25;
  int32_t max_valves = 20;
  int32_t max_curve_points = 20;
  int32_t matrix_capacity = 8800;
};

// The limits of a program with these capacities: every table's size.
inline NetworkLimits limits_of(const Capacities& c) {
  NetworkLimits limits;
  limits.max_nodes = static_cast<int32_t>(c.nodes);
  limits.max_pipes = static_cast<int32_t>(c.pipes);
  limits.max_reservoirs = static_cast<int32_t>(c.reservoirs);
  limits.max_boosters = static_cast<int32_t>(c.boosters);
  limits.max_valves = static_cast<int32_t>(c.valves);
  limits.matrix_capacity = c.matrix();
  return limits;
}

// The plain values of a node: all but its name and sort key, so that they are copied
// and cleared at once.
struct NodeFields {
  int32_t node_class = 0;                     // 1..10
  float node_elevation = 0.0f;
  std::array<float, 4> node_demand{};         // demands A..D
  float node_x = 0.0f;
  float node_y = 0.0f;
  bool node_has_pressure = false;
  float node_supply_fraction = 0.0f;
  int32_t node_pipe_count = 0;
  // The name as the name table last hashed it (its eight columns as one word) and the
  // home slot and stride of its probe sequence, so that shortening another name's probe
  // path need not hash this name again. They hold only while node_name is still that
  // word; the initial values (a word of zero bytes, home slot 1, a stride of one) also
  // belong together.
  uint64_t node_hashed_word = 0;
  int32_t node_hash_home = 1;
  int32_t node_hash_step = 1;
};

// The records of what the name table keeps beside its slots (below) have no
// initializers of their own, so that their tables come from the system already zero,
// as those of plain values do.

// What the name table's insertions have learnt of the probe path from one home slot
// with one step (model/node_names.cpp): its first `taken` slots are taken. It holds
// while no slot of the table has turned free since `frees` was the model's count of
// such changes.
struct NamePath {
  int32_t step;          // 0: nothing known
  int32_t taken;
  int32_t step_inverse;  // the step's inverse modulo the slots, 0 until needed
  uint32_t frees;
};

// One of the slots of a probe path listed as holding a name of another step (the slot
// and its steps from the path's home slot), and the next listed (0: none).
struct OtherName {
  int32_t slot;
  int32_t steps;
  int32_t next;
};

// A name in the index of the names the name table holds (model/node_names.cpp): its
// eight columns, its node and the node's slot in the table; node 0 marks a free entry.
struct NameWord {
  uint64_t word;
  int32_t node;
  int32_t slot;
};

// The node in a slot of the name table and the home slot and step of its name, copied
// when the slot is filled while the index answers (model/node_names.cpp), so that
// shortening a probe path reads one small table rather than the nodes.
struct NameCopy {
  int32_t node;
  int32_t home;
  int32_t step;
};

struct Node : NodeFields {
  std::string node_name = blank_name();       // right-justified; blank = free slot
  std::string node_sort_key = std::string(SORT_KEY_LENGTH, ' ');
};

// Whether a node has a name (a free slot's is blank). The eight columns every name a
// node holds has are compared as one word.
inline bool node_has_name(const Node& node) {
  const std::string& name = node.node_name;
  if (name.size() != static_cast<std::size_t>(NAME_LENGTH)) return !is_blank(name);
  uint64_t word;
  std::memcpy(&word, name.data(), sizeof word);
  return word != 0x2020202020202020ull;  // eight blanks
}

// Makes a node what Node{} is while keeping its strings: the name and the sort key are
// blanked where they stand instead of being built anew (emptying a model does this for
// every slot, entering a node for its slot).
inline constexpr NodeFields CLEARED_NODE_FIELDS{};
inline void clear_node(Node& node) {
  static_cast<NodeFields&>(node) = CLEARED_NODE_FIELDS;
  node.node_name.resize(NAME_LENGTH);
  std::memset(node.node_name.data(), ' ', NAME_LENGTH);
  node.node_sort_key.resize(SORT_KEY_LENGTH);
  std::memset(node.node_sort_key.data(), ' ', SORT_KEY_LENGTH);
}

// (The PRV flag sits beside the pseudo-node count, where the record has room for it:
// 48 bytes, three 16-byte moves to copy.)
struct Pipe {
  int32_t pipe_from_node = 0;                 // 0 = free pipe number
  int32_t pipe_to_node = 0;
  float pipe_diameter = 0.0f;
  float pipe_rc = 0.0f;
  float pipe_length = 0.0f;
  int32_t pipe_pseudo_count = 0;
  bool pipe_has_prv = false;
  std::array<float, MAX_PSEUDO_NODES> pseudo_x{};
  std::array<float, MAX_PSEUDO_NODES> pseudo_y{};
  float pipe_resistance = 0.0f;
};

struct Reservoir {
  int32_t reservoir_node = 0;
  float reservoir_hgl = 0.0f;
  float source_pump_count = 1.0f;
  std::array<float, 4> source_curve{};        // cubic: constant first
  int32_t reservoir_curve_slot = 0;
};

struct BoosterStation {
  int32_t booster_pipe = 0;
  float booster_pump_count = 1.0f;
  std::array<float, 5> booster_curve{};       // quartic: constant first
  int32_t booster_curve_slot = 0;
};

// Curve kinds of the PumpCurve store.
enum CurveKind : int { RESERVOIR_CURVE = 1, BOOSTER_CURVE = 2 };

struct PumpCurve {
  int32_t curve_point_count = -1;             // 0 = no curve, -1 = slot not in use
  std::array<float, CURVE_CAPACITY> curve_head{};
  std::array<float, CURVE_CAPACITY> curve_flow{};
};

struct Prv {
  int32_t prv_pipe = 0;
  float prv_setting = 0.0f;
  float prv_loss_coef = 0.0f;
  int32_t prv_reservoir_node = 0;             // 0 = the reference reservoir
  bool prv_active = false;
};

// The friction law of the job; the codes are those of the conversion-factor tables.
enum FrictionFormula : int32_t { HAZEN_WILLIAMS = 1, MANNING = 2 };

// Quantities of the unit system, in the order of the unit record.
enum Quantity { LENGTH = 0, DIAMETER, FLOW, HEADLOSS, ELEV, PRESSURE, VELOCITY, QUANTITY_COUNT };

struct Model {
  // The capacities the tables were made with; they stay as they are for the model's life.
  Capacities capacity;
  NetworkLimits limits = limits_of(capacity);

  // Counts and high-water marks.
  int32_t node_count = 0;
  int32_t node_slots = 0;
  int32_t pipe_count = 0;
  int32_t pipe_slots = 0;
  int32_t reservoir_count = 0;
  int32_t booster_count = 0;
  int32_t prv_count = 0;
  int32_t check_count = 0;

  Table<Node> nodes{capacity.nodes};
  Table<Pipe> pipes{capacity.pipes};
  Table<Reservoir> reservoirs{capacity.reservoirs};
  Table<BoosterStation> boosters{capacity.boosters};
  // curves[kind][slot]: kind RESERVOIR_CURVE or BOOSTER_CURVE.
  Table<Table<PumpCurve>, 2> curves;
  Table<Prv> prvs{capacity.valves};
  Table<int32_t> check_pipe{capacity.valves};

  // Name lookup: 0 = empty slot, -1 = deleted, a positive value = a node number.
  Table<int32_t> node_hash_table{capacity.name_table_slots()};
  // What insertions know of the probe paths, one path for each home slot, and the count
  // of changes that turned a slot free (a deletion, a move, emptying the table), after
  // which what they knew no longer holds.
  Table<NamePath> node_hash_paths{capacity.name_table_slots()};
  uint32_t name_table_frees = 0;
  // While the table has only been filled since it was emptied (name_table_fills slots,
  // -1 once it has been changed otherwise), with eight-column names that no change has
  // touched since (name_revision is still name_fills_revision), the index of its names
  // answers a search without walking its probe path. Tables larger than the one of the
  // program without a choice of capacity have it; the paths of that one stay short.
  bool name_table_indexed = capacity.name_table_slots() > STANDARD_CAPACITIES.name_table_slots();
  Table<NameWord> node_name_words{name_table_indexed ? capacity.name_index_slots() : 0};
  Table<NameCopy> node_hash_copies{name_table_indexed ? capacity.name_table_slots() : 0};
  int32_t name_table_fills = name_table_indexed ? 0 : -1;
  // Where every hash value has a home slot and a step of its own (more than 32,770
  // slots), the slots of each path that hold names of other steps are listed while the
  // table has only been filled (name_others_listed entries, -1 once a list may miss one).
  // Each path's list begins at the entry its home slot names (0: none).
  Table<OtherName> node_hash_others{name_table_indexed && capacity.name_table_slots() > 32770 ? 4 * capacity.nodes : 0};
  Table<int32_t> node_hash_other_lists{node_hash_others.size() > 0 ? capacity.name_table_slots() : 0};
  int32_t name_others_listed = node_hash_others.size() > 0 ? 0 : -1;
  uint32_t name_fills_revision = 0;

  // Settings.
  std::string network_title = std::string(TITLE_LENGTH, ' ');
  FrictionFormula friction_formula = HAZEN_WILLIAMS;
  std::array<int32_t, QUANTITY_COUNT> unit_codes{1, 1, 1, 1, 1, 1, 1};
  float epsi = 1.0e-5f;
  float perc = 1.0f;
  // demand_multiplier[class][demand], class 1..10, demand 1..4.
  Table<Table<float, 4>, MAX_CLASSES> demand_multiplier;
  std::array<int32_t, 2> map_axes{1, 1};

  // Derived unit factors.
  float friction_unit_factor = 1.0f;
  float manning_constant = 0.0f;
  float elev_to_feet = 1.0f;
  float head_to_feet = 1.0f;
  float pressure_factor = 1.0f;
  float psi_per_foot = 0.4329004f;
  float friction_power_inverse = HAZEN_WILLIAMS_LAW.power_inverse;
  float friction_power_less_one = HAZEN_WILLIAMS_LAW.power_less_one;

  // The file read last had fatal errors: the network may not be analysed.
  bool input_has_fatal_errors = false;
  // Changes whenever a node name is set, changed or removed, so that an alphabetical
  // order built for one revision is known to be stale at the next.
  uint32_t name_revision = 0;

  explicit Model(const Capacities& capacities = Capacities{}) : capacity(capacities) {
    for (auto& kind : curves) kind = Table<PumpCurve>(capacity.curve_slots());
    for (auto& row : demand_multiplier) row.fill(1.0f);
  }

  // The MULT multiplier of demand 1..4 for a node class. A class or demand outside the
  // table (which a valid model never holds) gets 1.0, the demand as entered, and never
  // reaches the table itself.
  float class_multiplier(int node_class, int demand) const {
    if (node_class < 1 || node_class > MAX_CLASSES || demand < 1 || demand > 4) return 1.0f;
    return demand_multiplier[node_class][demand];
  }
};

}  // namespace korvan
