// The alphabetical node order: Shell sort of the sort keys and binary search.
#include "reports/node_order.h"

#include <algorithm>
#include <array>
#include <string>

#include "reports/report_state.h"

namespace korvan {

namespace {

// Shell-sort increments h(1)..h(8).
constexpr std::array<int, 8> INCREMENTS{1, 4, 13, 40, 121, 364, 1093, 3280};

}  // namespace

void ensure_node_order(ReportContext& s) {
  if (s.reports.node_order_valid && s.reports.sorted_revision == s.model.name_revision) return;
  auto& keys = s.reports.sorted_keys;
  auto& nodes = s.reports.sorted_nodes;
  const int n = std::clamp<int>(s.model.node_slots, 0, NODE_CAPACITY);
  for (int p = 1; p <= n; ++p) {
    nodes[p] = static_cast<int16_t>(p);
    keys[p] = s.model.nodes[p].node_sort_key;
  }
  // The first increment index: one below the first increment that reaches n, but at
  // least 2 (so that the pass with increment 1 always runs).
  int start = 9;
  for (int t = 1; t <= 8; ++t) {
    if (INCREMENTS[t - 1] >= n) {
      start = std::max(t - 1, 2);
      break;
    }
  }
  for (int index = start - 1; index >= 1; --index) {
    const int h = INCREMENTS[index - 1];
    for (int i = 1; i <= n - h; ++i) {
      if (!(keys[i + h] < keys[i])) continue;
      const std::string key = keys[i + h];
      const int16_t node = nodes[i + h];
      int j = i;
      while (j >= 1 && keys[j] > key) {
        keys[j + h] = keys[j];
        nodes[j + h] = nodes[j];
        j -= h;
      }
      keys[j + h] = key;
      nodes[j + h] = node;
    }
  }
  s.reports.node_order_valid = true;
  s.reports.sorted_revision = s.model.name_revision;
}

int16_t locate_sort_key(const ReportContext& s, std::string_view key) {
  const auto& keys = s.reports.sorted_keys;
  const int n = std::clamp<int>(s.model.node_slots, 0, NODE_CAPACITY);
  int low = 1;
  int high = n + 1;
  int mid = 0;
  for (;;) {
    const int previous = mid;
    mid = (low + high) / 2;
    if (mid == previous || mid > n) break;
    const int order = key.compare(keys[mid]);
    if (order > 0) {
      low = mid;
    } else if (order < 0) {
      high = mid;
    } else {
      break;
    }
  }
  return static_cast<int16_t>(std::max(mid, 1));
}

}  // namespace korvan
