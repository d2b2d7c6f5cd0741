// Changes of the network model that keep its tables consistent: adding and removing
// nodes, pipes, sources (reservoirs and fixed-pressure nodes), PRVs, booster stations
// and check valves, renaming a node, and the revisions the editing commands make.
// Every operation checks what it needs first and changes nothing when it refuses, so
// that node and pipe counts, the pipe ends counted at every node, the high-water marks,
// the name table, the dense element tables and the curve slots always agree.
// The callers write the messages; the result says why an operation refused.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/network.h"
#include "model/node_names.h"

namespace korvan {

enum class EditResult {
  DONE,
  NOT_FOUND,        // the node, pipe or entry is not live
  IN_USE,           // the slot or pipe number is taken, or the node already has a source
  HAS_PIPES,        // a node still has pipe ends
  HAS_SOURCE,       // a node still carries a reservoir (not a fixed pressure)
  HAS_ELEMENTS,     // a pipe still carries a PRV, booster station or check valve
  NAME_IN_USE,      // another node has the name
  NAME_TABLE_FULL,  // the name table has no room for the name
  TABLE_FULL,       // the table's limit is reached (or no curve slot is free)
  INVALID           // a value the tables cannot hold (a blank name, a class outside
                    // 1..10, a pseudo-node count outside 0..3, a length or grade that
                    // is not finite, a curve longer than its store)
};

// The result of an addition: the row, slot or number that was filled (0 when refused).
struct EditOutcome {
  EditResult result = EditResult::DONE;
  int32_t index = 0;
  bool done() const { return result == EditResult::DONE; }
};

// What a node holds besides its name, pipes and source.
struct NodeValues {
  int32_t node_class = 1;
  float elevation = 0.0f;
  std::array<float, 4> demand{};
  float x = 0.0f, y = 0.0f;
};

// A reservoir entry's values. The curve's points go to the entry's curve slot; a point
// count below 0 is stored as 0 (no curve). The pump count is stored as at least 1.
struct SourceValues {
  float hgl = 0.0f;
  float pump_count = 1.0f;
  std::array<float, 4> coefficients{};
  PumpCurve curve;
  float fraction = 0.0f;  // node_supply_fraction of the source's node
};

// A booster station's values; the pump count is stored as at least 1.
struct BoosterValues {
  float pump_count = 1.0f;
  std::array<float, 5> coefficients{};
  PumpCurve curve;
};

// A PRV's values; reservoir_node 0 means the reference source.
struct PrvValues {
  float setting = 0.0f;
  float loss_coef = 0.0f;
  int32_t reservoir_node = 0;
};

// --- lookups --------------------------------------------------------------------
// A live node slot (1..max_nodes with a name), and a live pipe number.
// (Inline: every pipe entered asks it for both its ends.)
inline bool node_is_live(const Model& model, int node) {
  return node >= 1 && node <= model.capacity.nodes && node_has_name(model.nodes[node]);
}
bool pipe_is_live(const Model& model, int pipe);
// The node number a new node takes: node_slots + 1, else the lowest free slot within
// max_nodes; 0 when every slot is live.
int32_t free_node_slot(const Model& model);
// The lowest free pipe number 1..max_pipes, 0 when all are live.
int32_t free_pipe_number(const Model& model);
// The first free curve slot of the kind among 1..limit (limit kept within the store),
// 0 when none is free.
int32_t free_curve_slot(const Model& model, CurveKind kind, int limit);

// --- nodes ----------------------------------------------------------------------
// A new node in free slot `slot` (1..max_nodes) with the name and values: no pipes, no
// pressure, supply fraction 0. Raises node_slots to the slot. Refuses a live slot
// (IN_USE), a full table (TABLE_FULL), a name of another node (NAME_IN_USE), no room
// in the name table (NAME_TABLE_FULL) and a blank name or bad class (INVALID).
EditOutcome add_node(Model& model, int32_t slot, std::string_view name8, const NodeValues& values);
// The same for a name just looked up (look_up_name), without searching for it again.
EditOutcome add_node(Model& model, int32_t slot, const NameLookup& name, const NodeValues& values);
// Class, elevation, demands and coordinates of a live node. A fixed-pressure entry is
// left as it is: set_node_pressure afterwards keeps the pressure at a new elevation.
EditResult set_node_values(Model& model, int32_t node, const NodeValues& values);
// A new name for a live node (its own name again changes nothing).
EditResult rename_node(Model& model, int32_t node, std::string_view name8);
// Removes a node without pipe ends (HAS_PIPES) and without a reservoir (HAS_SOURCE);
// the entry of a fixed-pressure node goes with it. The slot is cleared, node_slots
// lowered past free slots, and the names revision moves on.
EditResult remove_node(Model& model, int32_t node);

// --- pipes ----------------------------------------------------------------------
// A new pipe with the given ends, sizes, length and pseudo-nodes; its resistance is
// computed here and it carries no PRV. Counts one end at each end node (two at a node
// that is both ends) and raises pipe_slots. Refuses a number outside 1..max_pipes
// (INVALID), a full table (TABLE_FULL), a live number (IN_USE), an end that is not a
// live node (NOT_FOUND), a pseudo-node count outside 0..3 and a length or resistance
// that is not finite (INVALID).
EditOutcome add_pipe(Model& model, int32_t number, const Pipe& values);
// Moves the ends of a live pipe, counting the ends at the old and the new nodes.
EditResult set_pipe_ends(Model& model, int32_t pipe, int32_t from, int32_t to);
// Replaces a live pipe's ends, sizes, length and pseudo-nodes as add_pipe stores them,
// recomputing the resistance; the PRV flag keeps following the PRV table.
EditResult revise_pipe(Model& model, int32_t pipe, const Pipe& values);
// Removes a pipe that carries no PRV, booster station or check valve (HAS_ELEMENTS):
// its end counts drop, its number is cleared and pipe_slots lowered past free numbers.
EditResult remove_pipe(Model& model, int32_t pipe);

// --- sources --------------------------------------------------------------------
// A reservoir at a live node without a source, in row reservoir_count + 1 with the
// first free curve slot. Refuses NOT_FOUND, IN_USE, TABLE_FULL (rows or curve slots)
// and a curve longer than its store (INVALID).
EditOutcome add_reservoir(Model& model, int32_t node, const SourceValues& values);
// Writes a reservoir row, its curve slot and its node's supply fraction. The node is a
// reservoir from now on: a fixed pressure it had is gone.
EditResult store_reservoir(Model& model, int32_t entry, const SourceValues& values);
// A fixed-pressure entry for a live node without a source: grade from the pressure at
// the node's elevation, one pump, no curve (point count 0); the node has a pressure.
// Refuses NOT_FOUND, IN_USE, a grade that is not finite (INVALID), TABLE_FULL.
EditOutcome add_pressure_node(Model& model, int32_t node, float pressure);
// The grade of a fixed-pressure node's entry for a new pressure at the node's present
// elevation; its supply fraction becomes 0. NOT_FOUND when the node has no pressure.
EditResult set_node_pressure(Model& model, int32_t node, float pressure);
// Removes source row `entry`: later rows move up, the last old row is cleared, its
// curve slot is freed, and its node has no supply fraction and no pressure.
EditResult remove_source(Model& model, int32_t entry);

// --- booster stations -----------------------------------------------------------
// A booster station on a live pipe, in row booster_count + 1 with the first free
// booster curve slot. Refuses NOT_FOUND, TABLE_FULL and a curve longer than its store.
EditOutcome add_booster(Model& model, int32_t pipe, const BoosterValues& values);
EditResult store_booster(Model& model, int32_t entry, const BoosterValues& values);
// Removes row `entry`: later rows move up, the last is cleared, its curve slot freed.
EditResult remove_booster(Model& model, int32_t entry);

// --- PRVs -----------------------------------------------------------------------
// A PRV on a live pipe (NOT_FOUND), not yet throttling, in row prv_count + 1
// (TABLE_FULL at max_valves); its pipe is marked as carrying a PRV. The source node
// must be 0 or a live node (INVALID).
EditOutcome add_prv(Model& model, int32_t pipe, const PrvValues& values);
// New values for row `entry`; the valve is not throttling.
EditResult store_prv(Model& model, int32_t entry, const PrvValues& values);
// Removes row `entry`: later rows move up, the last is cleared, and its pipe is no
// longer marked unless another PRV sits on it.
EditResult remove_prv(Model& model, int32_t entry);

// --- check valves ---------------------------------------------------------------
// A check valve on a live pipe (NOT_FOUND) in entry check_count + 1 (TABLE_FULL at
// max_valves).
EditOutcome add_check_valve(Model& model, int32_t pipe);
EditResult remove_check_valve(Model& model, int32_t entry);

}  // namespace korvan
