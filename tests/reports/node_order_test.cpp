// The alphabetical node order: the sort, its lazy rebuild, and the search of a key.
#include <gtest/gtest.h>

#include <random>

#include "reports/node_order.h"
#include "reports/report_fixture.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::Harness;

std::string key_of(const std::string& letters) { return letters + std::string(9 - letters.size(), ' '); }

// Node counts on both sides of each Shell-sort increment, and the full table.
class NodeOrderTest : public ::testing::TestWithParam<int> {};

TEST_P(NodeOrderTest, SortsEveryKeyInAscendingOrderWithItsSlot) {
  const int n = GetParam();
  Harness h;
  Model& m = h.session.model;
  std::mt19937 random(static_cast<unsigned>(n));
  for (int slot = 1; slot <= n; ++slot) {
    std::string letters;
    for (int k = 0; k < 3; ++k) letters.push_back(static_cast<char>('A' + random() % 5));
    m.nodes[slot].node_sort_key = key_of(letters);  // repeated keys included
  }
  m.node_slots = static_cast<int32_t>(n);
  ensure_node_order(h.session);
  EXPECT_TRUE(h.session.reports.node_order_valid);
  const ReportState& order = h.session.reports;
  std::vector<bool> seen(n + 1, false);
  for (int p = 1; p <= n; ++p) {
    const int slot = order.sorted_nodes[p];
    ASSERT_GE(slot, 1);
    ASSERT_LE(slot, n);
    EXPECT_FALSE(seen[slot]) << "slot " << slot << " twice";
    seen[slot] = true;
    EXPECT_EQ(order.sorted_keys[p], m.nodes[slot].node_sort_key);
    if (p > 1) {
      EXPECT_LE(order.sorted_keys[p - 1], order.sorted_keys[p]) << "position " << p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, NodeOrderTest,
                         ::testing::Values(0, 1, 2, 4, 5, 13, 14, 40, 41, 121, 122, 364, 365, 400));

TEST(NodeOrder, EqualKeysEndWhereTheShellSortLeavesThem) {
  // Fourteen slots take a pass with increment 4 before the pass with increment 1. The
  // first pass moves slot 1 (key B) past slot 2 (also B), and the second pass keeps
  // that order: slot 2 comes before slot 1, as no stable sort would leave them.
  Harness h;
  Model& m = h.session.model;
  const char* keys[] = {"B", "B", "C", "D", "A", "E", "F", "G", "H", "I", "J", "K", "L", "M"};
  for (int slot = 1; slot <= 14; ++slot) m.nodes[slot].node_sort_key = key_of(keys[slot - 1]);
  m.node_slots = 14;
  ensure_node_order(h.session);
  std::vector<int> order;
  for (int p = 1; p <= 14; ++p) order.push_back(h.session.reports.sorted_nodes[p]);
  EXPECT_EQ(order, (std::vector<int>{5, 2, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

// Keys are sorted as integers when they are short enough and as strings otherwise; both
// must leave every slot in the same place. The same random nine-character keys (bytes
// above 127 and many repeats included) are sorted as they are and with the same long
// tail added to each, which orders them alike but only fits the string comparison.
TEST(NodeOrder, ShortAndLongKeysAreSortedAlike) {
  std::mt19937 random(18);
  const char alphabet[] = {' ', '-', '0', '9', 'A', 'Z', '\x7f', '\x80', '\xe9', '\xff'};
  for (int n : {13, 122, 400}) {
    Harness h;
    Model& m = h.session.model;
    std::vector<std::string> keys;
    for (int slot = 1; slot <= n; ++slot) {
      std::string key;
      for (int k = 0; k < 9; ++k) key.push_back(alphabet[random() % (k < 6 ? 2 : sizeof alphabet)]);
      keys.push_back(key);
    }
    std::vector<int> orders[2];
    for (int form = 0; form < 2; ++form) {
      for (int slot = 1; slot <= n; ++slot)
        m.nodes[slot].node_sort_key = keys[slot - 1] + (form == 0 ? "" : "-LONGER-THAN-16");
      m.node_slots = static_cast<int32_t>(n);
      ++m.name_revision;
      ensure_node_order(h.session);
      for (int p = 1; p <= n; ++p) {
        orders[form].push_back(h.session.reports.sorted_nodes[p]);
        ASSERT_EQ(h.session.reports.sorted_keys[p], m.nodes[h.session.reports.sorted_nodes[p]].node_sort_key);
        if (p > 1) {
          ASSERT_LE(h.session.reports.sorted_keys[p - 1], h.session.reports.sorted_keys[p]);
        }
      }
    }
    EXPECT_EQ(orders[0], orders[1]) << n << " nodes";
  }
}

TEST(NodeOrder, RebuiltOnlyWhenMarkedInvalid) {
  Harness h;
  Model& m = h.session.model;
  testing::put_node(m, 1, "B", 0);
  testing::put_node(m, 2, "A", 0);
  ensure_node_order(h.session);
  EXPECT_EQ(h.session.reports.sorted_nodes[1], 2);
  m.nodes[2].node_sort_key = key_of("C");
  ensure_node_order(h.session);
  EXPECT_EQ(h.session.reports.sorted_nodes[1], 2);  // still the old order
  ++m.name_revision;
  ensure_node_order(h.session);
  EXPECT_EQ(h.session.reports.sorted_nodes[1], 1);
}

TEST(NodeOrder, KeyLocatesItsPositionOrTheLastBelowIt) {
  Harness h;
  Model& m = h.session.model;
  testing::put_node(m, 1, "E", 0);
  testing::put_node(m, 2, "A", 0);
  testing::put_node(m, 3, "C", 0);
  ensure_node_order(h.session);
  const std::pair<const char*, int> cases[] = {
      {"A", 1}, {"B", 1}, {"C", 2}, {"D", 2}, {"E", 3}, {"Z", 3}, {"0", 1}};
  for (const auto& [letters, position] : cases) {
    EXPECT_EQ(locate_sort_key(h.session, key_of(letters)), position) << letters;
  }
}

}  // namespace
}  // namespace korvan
