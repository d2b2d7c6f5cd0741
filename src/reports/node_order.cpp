// The alphabetical node order: Shell sort of the sort keys and binary search.
#include "reports/node_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include <string_view>

#include "reports/report_state.h"

namespace korvan {

namespace {

// Shell-sort increments h(1)..h(8).
constexpr std::array<int, 8> INCREMENTS{1, 4, 13, 40, 121, 364, 1093, 3280};

// A sort key of up to 15 characters as one 128-bit integer: the characters big-endian
// (unsigned bytes), zeros after them, and the length in the last byte, which no
// character reaches. Compared as integers they order as the texts do (a text before
// every longer one that starts with it), so the sort moves no strings.
struct PackedKey {
  static constexpr std::size_t MAX_LENGTH = 15;

  unsigned __int128 packed;

  static PackedKey of(std::string_view key) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, key.data(), std::min(key.size(), MAX_LENGTH));
    uint64_t high = 0;
    uint64_t low = 0;
    std::memcpy(&high, bytes, 8);
    std::memcpy(&low, bytes + 8, 8);
    if constexpr (std::endian::native == std::endian::little) {
      high = __builtin_bswap64(high);
      low = __builtin_bswap64(low);
    }
    return {static_cast<unsigned __int128>(high) << 64 | low | key.size()};
  }

  friend bool operator<(const PackedKey& a, const PackedKey& b) { return a.packed < b.packed; }
  friend bool operator>(const PackedKey& a, const PackedKey& b) { return b < a; }
};

// The Shell sort of keys[1..n] with nodes[1..n] moved alongside.
template <class Key>
void shell_sort(Key* keys, int32_t* nodes, int n) {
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
      const Key key = keys[i + h];
      const int32_t node = nodes[i + h];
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
}

}  // namespace

void ensure_node_order(ReportContext& s) {
  if (s.reports.node_order_valid && s.reports.sorted_revision == s.model.name_revision) return;
  const int n = std::clamp<int>(s.model.node_slots, 0, s.model.capacity.nodes);
  // Positions 1..n; element 0 is not used.
  std::vector<int32_t> nodes(static_cast<std::size_t>(n) + 1);
  for (int p = 1; p <= n; ++p) nodes[p] = static_cast<int32_t>(p);
  const bool short_keys =
      std::all_of(s.model.nodes.begin(), s.model.nodes.begin() + n, [](const Node& node) {
        return node.node_sort_key.size() <= PackedKey::MAX_LENGTH;
      });
  if (short_keys) {
    std::vector<PackedKey> keys(static_cast<std::size_t>(n) + 1);  // 1..n set below
    for (int p = 1; p <= n; ++p) keys[p] = PackedKey::of(s.model.nodes[p].node_sort_key);
    shell_sort(keys.data(), nodes.data(), n);
  } else {
    std::vector<std::string> keys(static_cast<std::size_t>(n) + 1);
    for (int p = 1; p <= n; ++p) keys[p] = s.model.nodes[p].node_sort_key;
    shell_sort(keys.data(), nodes.data(), n);
  }
  for (int p = 1; p <= n; ++p) {
    s.reports.sorted_nodes[p] = nodes[p];
    s.reports.sorted_keys[p] = s.model.nodes[nodes[p]].node_sort_key;
  }
  s.reports.node_order_valid = true;
  s.reports.sorted_revision = s.model.name_revision;
}

int32_t locate_sort_key(const ReportContext& s, std::string_view key) {
  const auto& keys = s.reports.sorted_keys;
  const int n = std::clamp<int>(s.model.node_slots, 0, s.model.capacity.nodes);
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
  return static_cast<int32_t>(std::max(mid, 1));
}

}  // namespace korvan
