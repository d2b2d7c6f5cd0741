// The element lookup by pipe number or node slot.
#include "model/elements.h"

#include <algorithm>

namespace korvan {

namespace {

// The first entry 1..count (count kept within the table) whose field equals key.
template <typename TableT, typename Field>
int16_t first_match(const TableT& table, int count, int key, Field field) {
  const int last = std::clamp(count, 0, TableT::capacity);
  for (int i = 1; i <= last; ++i) {
    if (field(table[i]) == key) return static_cast<int16_t>(i);
  }
  return 0;
}

}  // namespace

PipeElements find_elements_on_pipe(const Model& model, int kind, int key) {
  PipeElements found;
  const bool prvs = kind == FIND_PRV || kind == FIND_PIPE_ELEMENTS;
  const bool checks = kind == FIND_CHECK || kind == FIND_PIPE_ELEMENTS;
  const bool reservoirs = kind == FIND_RESERVOIR;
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
                              [](int16_t pipe) { return pipe; });
  }
  if (reservoirs) {
    found.reservoir = first_match(model.reservoirs, model.reservoir_count, key,
                                  [](const Reservoir& r) { return r.reservoir_node; });
  }
  return found;
}

}  // namespace korvan
