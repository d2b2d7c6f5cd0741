// The operations that change the network model's tables.
#include "model/network_edit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/elements.h"
#include "model/laws.h"
#include "model/node_names.h"

namespace korvan {

namespace {

int node_limit(const Model& m) { return std::min<int>(m.limits.max_nodes, m.capacity.nodes); }
int pipe_limit(const Model& m) { return std::min<int>(m.limits.max_pipes, m.capacity.pipes); }
int reservoir_limit(const Model& m) {
  return std::min<int>(m.limits.max_reservoirs, m.capacity.reservoirs);
}
int booster_limit(const Model& m) { return std::min<int>(m.limits.max_boosters, m.capacity.boosters); }
int valve_limit(const Model& m) { return std::min<int>(m.limits.max_valves, m.capacity.valves); }

bool valid_class(int node_class) { return node_class >= 1 && node_class <= MAX_CLASSES; }

// Only the upper bound is tested: a negative count passes and store_points turns it into 0.
bool curve_fits(const PumpCurve& curve) { return curve.curve_point_count <= CURVE_CAPACITY; }

// The points of `curve` into a store slot; a count below 0 is stored as 0.
void store_points(PumpCurve& slot, const PumpCurve& curve) {
  // A count of -1 must not be stored, because it marks a slot as not in use and free_curve_slot
  // would give the slot to a second row.
  const int n = std::clamp<int>(curve.curve_point_count, 0, CURVE_CAPACITY);
  // Resetting the slot first removes the points of a longer earlier curve: storing 3 points over 7
  // leaves points 4 to 7 at zero.
  slot = PumpCurve{};
  slot.curve_point_count = static_cast<int32_t>(n);
  for (int k = 0; k < n; ++k) {
    slot.curve_head[k] = curve.curve_head[k];
    slot.curve_flow[k] = curve.curve_flow[k];
  }
}

// Slots count from 1, so the 0 of a row that has no curve slot is refused here.
bool valid_curve_slot(const Model& m, int slot) { return slot >= 1 && slot <= m.capacity.curve_slots(); }

void free_curve(Model& m, int kind, int slot) {
  // A fresh PumpCurve has the count -1, which is what free_curve_slot looks for.
  if (valid_curve_slot(m, slot)) m.curves[kind][slot] = PumpCurve{};
}

// Closes the gap of row `entry` in rows 1..count: later rows move up by one and the
// row freed at the end is cleared.
template <typename TableT, typename Row>
void close_up(TableT& table, int32_t& count, int entry, const Row& cleared) {
  // With count 4 and entry 2, rows 3 and 4 move to 2 and 3, row 4 is cleared and the count becomes
  // 3. Removing the last row moves nothing. An entry number above the removed one, if kept from
  // before, now names a different row.
  for (int i = entry; i < count; ++i) table[i] = table[i + 1];
  table[count] = cleared;
  --count;
}

bool carries_prv(const Model& m, int pipe) {
  // The answer comes from the PRV table, not from the pipe's own flag, so the flag can be rebuilt
  // from it.
  return find_elements_on_pipe(m, FIND_PRV, pipe).prv != 0;
}

// The resistance of the stored pipe, and whether its length and resistance are usable.
bool finish_pipe(const Model& m, Pipe& pipe) {
  pipe.pipe_resistance = pipe_resistance(m, pipe);
  // A diameter, length or roughness that is not positive gives resistance 0.0 and passes; what
  // fails is an infinite or NaN length or resistance.
  return std::isfinite(pipe.pipe_length) && std::isfinite(pipe.pipe_resistance);
}

bool valid_pipe_values(const Pipe& values) {
  return values.pipe_pseudo_count >= 0 && values.pipe_pseudo_count <= MAX_PSEUDO_NODES &&
         std::isfinite(values.pipe_length);
}

// A new node in a free slot, its name looked up in the table already.
EditOutcome store_node(Model& model, int32_t slot, const NameLookup& name, const NodeValues& values) {
  Node& node = model.nodes[slot];
  clear_node(node);
  const NameResult named = name_unnamed_node(model, slot, name);
  // Only the return of this very slot means that the name was entered. Otherwise the slot is
  // blanked again and stays free, and the count and high-water mark, which are raised further
  // down, need no undoing.
  if (named.node != slot) {
    clear_node(node);
    return {named.found ? EditResult::NAME_IN_USE : EditResult::NAME_TABLE_FULL, 0};
  }
  node.node_class = values.node_class;
  node.node_elevation = values.elevation;
  node.node_demand = values.demand;
  node.node_x = values.x;
  node.node_y = values.y;
  ++model.node_count;
  // The mark is the highest slot used, not the number of nodes: adding slot 8 when the mark is 5
  // makes it 8 and leaves 6 and 7 free below it.
  model.node_slots = std::max(model.node_slots, slot);
  return {EditResult::DONE, slot};
}

}  // namespace

// --- lookups --------------------------------------------------------------------
bool pipe_is_live(const Model& model, int pipe) {
  // The range test comes first because it guards the table access.
  return pipe >= 1 && pipe <= pipe_limit(model) && model.pipes[pipe].pipe_from_node != 0;
}

int32_t free_node_slot(const Model& model) {
  const int limit = node_limit(model);
  // The slot just above the high-water mark is taken without a search, even when lower slots are
  // free: with mark 12 and limit 400 the answer is 13. Gaps are searched only once the mark has
  // reached the limit.
  if (model.node_slots < limit) return static_cast<int32_t>(model.node_slots + 1);
  for (int n = 1; n <= limit; ++n)
    if (is_blank(model.nodes[n].node_name)) return static_cast<int32_t>(n);
  return 0;
}

int32_t free_pipe_number(const Model& model) {
  const int limit = pipe_limit(model);
  // Unlike nodes, pipes get the lowest free number, so gaps are filled first.
  for (int p = 1; p <= limit; ++p)
    if (model.pipes[p].pipe_from_node == 0) return static_cast<int32_t>(p);
  return 0;
}

int32_t free_curve_slot(const Model& model, CurveKind kind, int limit) {
  // The kind is used as a table index below, so any other value is turned away.
  if (kind != RESERVOIR_CURVE && kind != BOOSTER_CURVE) return 0;
  const int last = std::min(limit, model.capacity.curve_slots());
  // Only -1 counts as free; a slot with 0 points belongs to a row that has no curve.
  for (int k = 1; k <= last; ++k)
    if (model.curves[kind][k].curve_point_count == -1) return static_cast<int32_t>(k);
  return 0;
}

// --- nodes ----------------------------------------------------------------------
EditOutcome add_node(Model& model, int32_t slot, std::string_view name8, const NodeValues& values) {
  if (slot < 1 || slot > node_limit(model) || is_blank(name8) || !valid_class(values.node_class))
    return {EditResult::INVALID, 0};
  if (node_is_live(model, slot)) return {EditResult::IN_USE, 0};
  if (model.node_count >= node_limit(model)) return {EditResult::TABLE_FULL, 0};
  // The name is looked up only after the cheaper checks have passed.
  return store_node(model, slot, look_up_name(model, name8), values);
}

// For a caller that has already looked the name up: the result is handed on to store_node, so
// there is no second lookup here.
EditOutcome add_node(Model& model, int32_t slot, const NameLookup& name, const NodeValues& values) {
  if (slot < 1 || slot > node_limit(model) || is_blank(name.name_field()) ||
      !valid_class(values.node_class))
    return {EditResult::INVALID, 0};
  if (node_is_live(model, slot)) return {EditResult::IN_USE, 0};
  if (model.node_count >= node_limit(model)) return {EditResult::TABLE_FULL, 0};
  return store_node(model, slot, name, values);
}

EditResult set_node_values(Model& model, int32_t node, const NodeValues& values) {
  if (!node_is_live(model, node)) return EditResult::NOT_FOUND;
  // Checked before the first assignment, so a refused class leaves the node as it was.
  if (!valid_class(values.node_class)) return EditResult::INVALID;
  Node& n = model.nodes[node];
  n.node_class = values.node_class;
  n.node_elevation = values.elevation;
  n.node_demand = values.demand;
  n.node_x = values.x;
  n.node_y = values.y;
  return EditResult::DONE;
}

EditResult rename_node(Model& model, int32_t node, std::string_view name8) {
  if (!node_is_live(model, node)) return EditResult::NOT_FOUND;
  if (is_blank(name8)) return EditResult::INVALID;
  const NameResult named = set_node_name(model, node, name8);
  // As in store_node, getting this node back means success; otherwise `found` tells a name held by
  // another node from a name table without room.
  if (named.node == node) return EditResult::DONE;
  return named.found ? EditResult::NAME_IN_USE : EditResult::NAME_TABLE_FULL;
}

EditResult remove_node(Model& model, int32_t node) {
  if (!node_is_live(model, node)) return EditResult::NOT_FOUND;
  Node& n = model.nodes[node];
  // Pipes refer to their ends by node number, so a node still in use by a pipe must stay.
  if (n.node_pipe_count > 0) return EditResult::HAS_PIPES;
  const int32_t entry = find_elements_on_pipe(model, FIND_RESERVOIR, node).reservoir;
  // The source row of a node with a given pressure was made by add_pressure_node and goes with the
  // node. A reservoir entered as such has to be removed by its own command first.
  if (entry != 0 && !n.node_has_pressure) return EditResult::HAS_SOURCE;
  if (entry != 0) remove_source(model, entry);
  // A PRV that still names the node as its source takes the reference source, as an
  // analysis would: the slot may later hold another node.
  for (int v = 1; v <= std::min<int>(model.prv_count, model.capacity.valves); ++v)
    if (model.prvs[v].prv_reservoir_node == node) model.prvs[v].prv_reservoir_node = 0;
  // The name's slot in the name table stays: a slot whose node has another name (or
  // none) is passed by every search.
  n = Node{};
  --model.node_count;
  // An alphabetical order built before the removal still lists this node; the new revision marks
  // it as stale.
  ++model.name_revision;
  // The mark drops past all free slots at the end: with nodes in 1, 2 and 5, removing 5 takes it
  // to 2. This relies on the node having been blanked above.
  while (model.node_slots > 0 && is_blank(model.nodes[model.node_slots].node_name))
    --model.node_slots;
  return EditResult::DONE;
}

// --- pipes ----------------------------------------------------------------------
EditOutcome add_pipe(Model& model, int32_t number, const Pipe& values) {
  if (number < 1 || number > pipe_limit(model)) return {EditResult::INVALID, 0};
  if (model.pipe_count >= pipe_limit(model)) return {EditResult::TABLE_FULL, 0};
  // This follows the range check on the number, and the ends are checked before their values are
  // used, so a refusal at any point leaves the tables untouched.
  if (pipe_is_live(model, number)) return {EditResult::IN_USE, 0};
  if (!node_is_live(model, values.pipe_from_node) || !node_is_live(model, values.pipe_to_node))
    return {EditResult::NOT_FOUND, 0};
  if (!valid_pipe_values(values)) return {EditResult::INVALID, 0};
  // The resistance of the values as they are to be stored (its own field and the PRV
  // flag do not enter it): the record is checked before it is built.
  const float resistance = pipe_resistance(model, values);
  if (!std::isfinite(resistance)) return {EditResult::INVALID, 0};
  Pipe record = values;
  record.pipe_resistance = resistance;
  // A PRV flag in the caller's values is ignored, since a new pipe starts without one and add_prv
  // sets it.
  record.pipe_has_prv = false;
  const Pipe& pipe = model.pipes[number] = record;
  ++model.pipe_count;
  // Each end is counted separately, so a pipe with the same node at both ends adds two there;
  // remove_pipe takes both away again.
  ++model.nodes[pipe.pipe_from_node].node_pipe_count;
  ++model.nodes[pipe.pipe_to_node].node_pipe_count;
  model.pipe_slots = std::max(model.pipe_slots, number);
  return {EditResult::DONE, number};
}

EditResult set_pipe_ends(Model& model, int32_t pipe, int32_t from, int32_t to) {
  if (!pipe_is_live(model, pipe)) return EditResult::NOT_FOUND;
  // Both new ends are checked before any count changes, so a failure cannot leave the counts half
  // moved.
  if (!node_is_live(model, from) || !node_is_live(model, to)) return EditResult::NOT_FOUND;
  Pipe& p = model.pipes[pipe];
  // The old ends are released before the new ones are counted, which also works when they overlap:
  // changing 3-4 to 4-5 takes one from node 3, leaves node 4 as it was and adds one to node 5.
  --model.nodes[p.pipe_from_node].node_pipe_count;
  --model.nodes[p.pipe_to_node].node_pipe_count;
  p.pipe_from_node = from;
  p.pipe_to_node = to;
  ++model.nodes[from].node_pipe_count;
  ++model.nodes[to].node_pipe_count;
  return EditResult::DONE;
}

EditResult revise_pipe(Model& model, int32_t pipe, const Pipe& values) {
  if (!pipe_is_live(model, pipe)) return EditResult::NOT_FOUND;
  if (!node_is_live(model, values.pipe_from_node) || !node_is_live(model, values.pipe_to_node))
    return EditResult::NOT_FOUND;
  if (!valid_pipe_values(values)) return EditResult::INVALID;
  // The work is done on a copy, so that values refused by finish_pipe never reach the stored pipe.
  Pipe revised = values;
  if (!finish_pipe(model, revised)) return EditResult::INVALID;
  // This must run before the record is overwritten, because it reads the old ends from the table
  // to lower their counts. Its checks have all been made above, so it cannot fail here.
  set_pipe_ends(model, pipe, values.pipe_from_node, values.pipe_to_node);
  // The flag follows the PRV table, whatever the caller's values say.
  revised.pipe_has_prv = carries_prv(model, pipe);
  model.pipes[pipe] = revised;
  return EditResult::DONE;
}

EditResult remove_pipe(Model& model, int32_t pipe) {
  if (!pipe_is_live(model, pipe)) return EditResult::NOT_FOUND;
  const PipeElements on = find_elements_on_pipe(model, FIND_PIPE_ELEMENTS, pipe);
  // These rows name the pipe by number and would attach themselves to whichever pipe took the
  // number next.
  if (on.prv != 0 || on.booster != 0 || on.check != 0) return EditResult::HAS_ELEMENTS;
  Pipe& p = model.pipes[pipe];
  --model.nodes[p.pipe_from_node].node_pipe_count;
  --model.nodes[p.pipe_to_node].node_pipe_count;
  p = Pipe{};
  --model.pipe_count;
  // The record was reset to FROM node 0 just before, so the mark also passes over this pipe when
  // it was the last one.
  while (model.pipe_slots > 0 && model.pipes[model.pipe_slots].pipe_from_node == 0)
    --model.pipe_slots;
  return EditResult::DONE;
}

// --- sources --------------------------------------------------------------------
namespace {

// A new source row for `node` with the first free curve slot, filled by `fill`.
template <typename Fill>
EditOutcome new_source(Model& model, int32_t node, Fill fill) {
  if (model.reservoir_count >= reservoir_limit(model)) return {EditResult::TABLE_FULL, 0};
  // Row and curve slot are chosen independently and need not have the same number. After row 1 of
  // three sources is removed, rows 1 and 2 hold slots 2 and 3, and the next source is row 3 with
  // slot 1.
  const int32_t slot = free_curve_slot(model, RESERVOIR_CURVE, reservoir_limit(model));
  if (slot == 0) return {EditResult::TABLE_FULL, 0};
  const int32_t entry = static_cast<int32_t>(model.reservoir_count + 1);
  Reservoir& row = model.reservoirs[entry];
  row = Reservoir{};
  row.reservoir_node = node;
  row.reservoir_curve_slot = slot;
  model.curves[RESERVOIR_CURVE][slot] = PumpCurve{};
  // The count 0 claims the slot; left at -1 it would be handed out again although this row refers
  // to it.
  model.curves[RESERVOIR_CURVE][slot].curve_point_count = 0;
  // The count is raised before `fill` runs, because store_reservoir accepts only rows within the
  // count.
  model.reservoir_count = entry;
  fill(entry);
  return {EditResult::DONE, entry};
}

bool has_source(const Model& model, int32_t node) {
  // For FIND_RESERVOIR the number passed is a node, not a pipe.
  return find_elements_on_pipe(model, FIND_RESERVOIR, node).reservoir != 0;
}

bool live_source(const Model& model, int entry) {
  return entry >= 1 && entry <= model.reservoir_count && entry <= model.capacity.reservoirs;
}

}  // namespace

EditOutcome add_reservoir(Model& model, int32_t node, const SourceValues& values) {
  if (!node_is_live(model, node)) return {EditResult::NOT_FOUND, 0};
  if (has_source(model, node)) return {EditResult::IN_USE, 0};
  // Checked before the row is made: the result of store_reservoir is dropped in the lambda, and a
  // refusal there would leave an empty source behind.
  if (!curve_fits(values.curve)) return {EditResult::INVALID, 0};
  return new_source(model, node, [&](int32_t entry) { store_reservoir(model, entry, values); });
}

EditResult store_reservoir(Model& model, int32_t entry, const SourceValues& values) {
  if (!live_source(model, entry)) return EditResult::NOT_FOUND;
  if (!curve_fits(values.curve)) return EditResult::INVALID;
  Reservoir& row = model.reservoirs[entry];
  row.reservoir_hgl = values.hgl;
  // A pump count below 1 is stored as 1, while 2.5 stays 2.5.
  row.source_pump_count = std::max(values.pump_count, 1.0f);
  row.source_curve = values.coefficients;
  if (valid_curve_slot(model, row.reservoir_curve_slot))
    store_points(model.curves[RESERVOIR_CURVE][row.reservoir_curve_slot], values.curve);
  if (node_is_live(model, row.reservoir_node)) {
    Node& node = model.nodes[row.reservoir_node];
    node.node_supply_fraction = values.fraction;
    // Storing reservoir data turns a node with a given pressure into an ordinary source, and
    // remove_node will then refuse it until the source is removed.
    node.node_has_pressure = false;
  }
  return EditResult::DONE;
}

EditOutcome add_pressure_node(Model& model, int32_t node, float pressure) {
  if (!node_is_live(model, node)) return {EditResult::NOT_FOUND, 0};
  if (has_source(model, node)) return {EditResult::IN_USE, 0};
  const float hgl = grade_from_pressure(model, model.nodes[node].node_elevation, pressure);
  // Tested before new_source, so a pressure that gives no usable grade does not use up a row and a
  // curve slot.
  if (!std::isfinite(hgl)) return {EditResult::INVALID, 0};
  return new_source(model, node, [&](int32_t entry) {
    // Only the grade is filled in; the row keeps its defaults of one pump and a curve of zero
    // coefficients.
    model.reservoirs[entry].reservoir_hgl = hgl;
    model.nodes[node].node_has_pressure = true;
    model.nodes[node].node_supply_fraction = 0.0f;
  });
}

EditResult set_node_pressure(Model& model, int32_t node, float pressure) {
  // A node whose source was entered as a reservoir is refused here; its grade is changed through
  // store_reservoir.
  if (!node_is_live(model, node) || !model.nodes[node].node_has_pressure) return EditResult::NOT_FOUND;
  const int32_t entry = find_elements_on_pipe(model, FIND_RESERVOIR, node).reservoir;
  if (entry == 0) return EditResult::NOT_FOUND;
  const float hgl = grade_from_pressure(model, model.nodes[node].node_elevation, pressure);
  if (!std::isfinite(hgl)) return EditResult::INVALID;
  model.reservoirs[entry].reservoir_hgl = hgl;
  model.nodes[node].node_supply_fraction = 0.0f;
  return EditResult::DONE;
}

EditResult remove_source(Model& model, int32_t entry) {
  if (!live_source(model, entry)) return EditResult::NOT_FOUND;
  // A copy, not a reference: close_up moves the next source into this row, and the node number is
  // still needed afterwards.
  const Reservoir row = model.reservoirs[entry];
  // The curves of the other sources stay where they are, as each row carries its slot number with
  // it when it moves up.
  free_curve(model, RESERVOIR_CURVE, row.reservoir_curve_slot);
  close_up(model.reservoirs, model.reservoir_count, entry, Reservoir{});
  if (node_is_live(model, row.reservoir_node)) {
    model.nodes[row.reservoir_node].node_supply_fraction = 0.0f;
    model.nodes[row.reservoir_node].node_has_pressure = false;
  }
  return EditResult::DONE;
}

// --- booster stations -----------------------------------------------------------
EditOutcome add_booster(Model& model, int32_t pipe, const BoosterValues& values) {
  if (!pipe_is_live(model, pipe)) return {EditResult::NOT_FOUND, 0};
  // Tested here because the result of store_booster is not looked at further down.
  if (!curve_fits(values.curve)) return {EditResult::INVALID, 0};
  if (model.booster_count >= booster_limit(model)) return {EditResult::TABLE_FULL, 0};
  const int32_t slot = free_curve_slot(model, BOOSTER_CURVE, booster_limit(model));
  if (slot == 0) return {EditResult::TABLE_FULL, 0};
  const int32_t entry = static_cast<int32_t>(model.booster_count + 1);
  BoosterStation& row = model.boosters[entry];
  row = BoosterStation{};
  row.booster_pipe = pipe;
  row.booster_curve_slot = slot;
  // As with sources, the count must include the row before store_booster will accept it. The curve
  // slot is claimed in that call, where store_points sets a count of 0 or more.
  model.booster_count = entry;
  store_booster(model, entry, values);
  return {EditResult::DONE, entry};
}

EditResult store_booster(Model& model, int32_t entry, const BoosterValues& values) {
  if (entry < 1 || entry > model.booster_count || entry > model.capacity.boosters) return EditResult::NOT_FOUND;
  if (!curve_fits(values.curve)) return EditResult::INVALID;
  BoosterStation& row = model.boosters[entry];
  row.booster_pump_count = std::max(values.pump_count, 1.0f);
  row.booster_curve = values.coefficients;
  if (valid_curve_slot(model, row.booster_curve_slot))
    store_points(model.curves[BOOSTER_CURVE][row.booster_curve_slot], values.curve);
  return EditResult::DONE;
}

EditResult remove_booster(Model& model, int32_t entry) {
  if (entry < 1 || entry > model.booster_count || entry > model.capacity.boosters) return EditResult::NOT_FOUND;
  // The slot number has to be read before close_up overwrites the row.
  free_curve(model, BOOSTER_CURVE, model.boosters[entry].booster_curve_slot);
  close_up(model.boosters, model.booster_count, entry, BoosterStation{});
  return EditResult::DONE;
}

// --- PRVs -----------------------------------------------------------------------
EditOutcome add_prv(Model& model, int32_t pipe, const PrvValues& values) {
  if (!pipe_is_live(model, pipe)) return {EditResult::NOT_FOUND, 0};
  // 0 stands for the reference reservoir and needs no node. Any other number must be a live node;
  // whether it has a source is not tested.
  if (values.reservoir_node != 0 && !node_is_live(model, values.reservoir_node))
    return {EditResult::INVALID, 0};
  if (model.prv_count >= valve_limit(model)) return {EditResult::TABLE_FULL, 0};
  const int32_t entry = static_cast<int32_t>(model.prv_count + 1);
  Prv& row = model.prvs[entry];
  row = Prv{};
  row.prv_pipe = pipe;
  model.prv_count = entry;
  // The call repeats the reservoir check made above, so it succeeds once the count covers the row.
  store_prv(model, entry, values);
  model.pipes[pipe].pipe_has_prv = true;
  return {EditResult::DONE, entry};
}

EditResult store_prv(Model& model, int32_t entry, const PrvValues& values) {
  if (entry < 1 || entry > model.prv_count || entry > model.capacity.valves) return EditResult::NOT_FOUND;
  if (values.reservoir_node != 0 && !node_is_live(model, values.reservoir_node))
    return EditResult::INVALID;
  Prv& row = model.prvs[entry];
  row.prv_setting = values.setting;
  row.prv_loss_coef = values.loss_coef;
  row.prv_reservoir_node = values.reservoir_node;
  // New data puts the valve back to inactive, whatever state it had before.
  row.prv_active = false;
  return EditResult::DONE;
}

EditResult remove_prv(Model& model, int32_t entry) {
  if (entry < 1 || entry > model.prv_count || entry > model.capacity.valves) return EditResult::NOT_FOUND;
  // Taken before the row is closed up, since the row then holds the next valve or is cleared.
  const int32_t pipe = model.prvs[entry].prv_pipe;
  close_up(model.prvs, model.prv_count, entry, Prv{});
  // The table is asked again after the removal, so the flag stays set when another PRV remains on
  // the same pipe.
  if (pipe >= 1 && pipe <= model.capacity.pipes) model.pipes[pipe].pipe_has_prv = carries_prv(model, pipe);
  return EditResult::DONE;
}

// --- check valves ---------------------------------------------------------------
EditOutcome add_check_valve(Model& model, int32_t pipe) {
  if (!pipe_is_live(model, pipe)) return {EditResult::NOT_FOUND, 0};
  if (model.check_count >= valve_limit(model)) return {EditResult::TABLE_FULL, 0};
  const int32_t entry = static_cast<int32_t>(model.check_count + 1);
  // A check valve has no data beyond its pipe number, so the row is that number itself.
  model.check_pipe[entry] = pipe;
  model.check_count = entry;
  return {EditResult::DONE, entry};
}

EditResult remove_check_valve(Model& model, int32_t entry) {
  if (entry < 1 || entry > model.check_count || entry > model.capacity.valves) return EditResult::NOT_FOUND;
  // The freed last row becomes 0, which is no valid pipe number.
  close_up(model.check_pipe, model.check_count, entry, int32_t{0});
  return EditResult::DONE;
}

}  // namespace korvan
