// The element lookups by pipe number or node slot, and the highest class in use.
#include "model/elements.h"

#include <algorithm>

namespace korvan {

namespace {

// The first entry 1..count (count kept within the table) whose field equals key.
template <typename TableT, typename Field>
int32_t first_match(const TableT& table, int count, int key, Field field) {
  // A negative count, or one larger than the table, is cut to 0..size here, so a damaged count
  // cannot lead the scan outside the table.
  const int last = std::clamp<int>(count, 0, static_cast<int>(table.size()));
  for (int i = 1; i <= last; ++i) {
    if (field(table[i]) == key) return static_cast<int32_t>(i);
  }
  return 0;
}

}  // namespace

PipeElements find_elements_on_pipe(const Model& model, ElementSearch kind, int key) {
  PipeElements found;
  const bool prvs = kind == FIND_PRV || kind == FIND_PIPE_ELEMENTS;
  const bool checks = kind == FIND_CHECK || kind == FIND_PIPE_ELEMENTS;
  const bool reservoirs = kind == FIND_RESERVOIR;
  // FIND_BOOSTER is not named here: it selects the boosters because none of the other three flags
  // is set, which is why this line has to follow them. A kind added to the enum without a flag of
  // its own would search the boosters too.
  const bool boosters = kind == FIND_PIPE_ELEMENTS || (!prvs && !checks && !reservoirs);
  if (prvs) {
    found.prv = first_match(model.prvs, model.prv_count, key,
                            [](const Prv& v) { return v.prv_pipe; });
  }
  if (boosters) {
    found.booster = first_match(model.boosters, model.booster_count, key,
                                [](const BoosterStation& b) { return b.booster_pipe; });
  }
  if (checks) {
    found.check = first_match(model.check_pipe, model.check_count, key,
                              [](int32_t pipe) { return pipe; });
  }
  if (reservoirs) {
    found.reservoir = first_match(model.reservoirs, model.reservoir_count, key,
                                  [](const Reservoir& r) { return r.reservoir_node; });
  }
  return found;
}

int32_t reservoir_entry_at(const Model& model, int node) {
  return find_elements_on_pipe(model, FIND_RESERVOIR, node).reservoir;
}

int highest_class_in_use(const Model& model) {
  int highest = 0;
  const int slots = std::clamp<int>(model.node_slots, 0, model.capacity.nodes);
  // Nothing above MAX_CLASSES can be returned, so the scan ends as soon as that class is reached.
  // Free slots below the high-water mark have blank names and are passed over, whatever class they
  // hold.
  for (int k = 1; k <= slots && highest < MAX_CLASSES; ++k) {
    const Node& node = model.nodes[k];
    if (!is_blank(node.node_name)) highest = std::max<int>(highest, node.node_class);
  }
  return std::min(highest, MAX_CLASSES);
}

std::string node_name_of(const Model& model, int node) {
  // The bound is the capacity and not node_slots: a free slot is still a slot, and its blank name
  // is returned.
  return node >= 1 && node <= model.capacity.nodes ? model.nodes[node].node_name : blank_name();
}

}  // namespace korvan
