// The node name table: hashing, search with moves past deleted slots, insertion with
// path shortening, renaming, and the sort keys of names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "model/network_edit.h"
#include "model/node_names.h"

#include <random>

namespace korvan {
namespace {

std::string field(const std::string& name) { return std::string(8 - name.size(), ' ') + name; }

int next_slot(int slot, int step) {
  slot += step;
  return slot > HASH_TABLE_SIZE ? slot - HASH_TABLE_SIZE : slot;
}

// Slot of the name's probe sequence after `probes` steps.
int probe(const std::string& name, int probes) {
  NameHash h = name_hash(name);
  int slot = h.home;
  for (int i = 0; i < probes; ++i) slot = next_slot(slot, h.step);
  return slot;
}

// A small network model with node numbers given names directly.
struct NameFixture {
  Model model;
  int32_t next = 1;

  int32_t add(const std::string& name) {
    int32_t node = next++;
    model.nodes[node].node_name = field(name);
    NameResult r = insert_node(model, field(name), node);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.node, node);
    return node;
  }
  int32_t slot_value(int slot) const { return model.node_hash_table[slot]; }
};

// An 8-letter name (drawn from a fixed pseudo-random sequence) whose home slot is
// `home` and that satisfies `accept`.
template <typename Accept>
std::string name_with_home(int home, Accept accept) {
  uint32_t state = 12345;
  for (int n = 0; n < 1000000; ++n) {
    std::string name(8, 'A');
    for (char& c : name) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>('A' + (state >> 16) % 26);
    }
    if (name_hash(name).home == home && accept(name)) return name;
  }
  ADD_FAILURE() << "no name with home slot " << home;
  return "";
}

TEST(NameHash, HomeAndStepFollowTheWrappingSum) {
  // 32 x (1+2+...+64) for the blanks plus 65 x 128 = 12384.
  NameHash h = name_hash("       A");
  EXPECT_EQ(h.home, 12384 % HASH_TABLE_SIZE + 1);
  EXPECT_EQ(h.step, 12384 % HASH_STEP_MODULUS + 1);
  // '@', six blanks and code 224 sum to 32768, which wraps to -32768 in 16 bits: its
  // absolute value is taken as 32768 and stays inside the table.
  const std::string wrapping = std::string("@      ") + static_cast<char>(224);
  NameHash w = name_hash(wrapping);
  EXPECT_EQ(w.home, 32768 % HASH_TABLE_SIZE + 1);
  EXPECT_EQ(w.step, 32768 % HASH_STEP_MODULUS + 1);
  NameFixture f;
  f.model.nodes[1].node_name = wrapping;
  EXPECT_EQ(insert_node(f.model, wrapping, 1).node, 1);
  EXPECT_EQ(find_node(f.model, wrapping).node, 1);
}

// The sum taken over the columns at once agrees with the sum column by column, on
// random columns of any code.
TEST(NameHash, AgreesWithTheSumColumnByColumn) {
  std::mt19937_64 random(5);
  for (int k = 0; k < 100000; ++k) {
    std::string name(8, ' ');
    for (char& c : name) c = static_cast<char>(random() % 4 == 0 ? random() % 256 : 32 + random() % 60);
    uint16_t sum = 0;
    for (int i = 0; i < 8; ++i)
      sum = static_cast<uint16_t>(sum + (static_cast<unsigned char>(name[i]) << i));
    const long a = std::labs(static_cast<long>(static_cast<int16_t>(sum)));
    const NameHash h = name_hash(name);
    ASSERT_EQ(h.home, a % HASH_TABLE_SIZE + 1) << k;
    ASSERT_EQ(h.step, a % HASH_STEP_MODULUS + 1) << k;
  }
}

TEST(NameTable, FindInsertDeleteAndRename) {
  NameFixture f;
  f.add("A");
  int32_t b = f.add("B12");
  NameResult again = insert_node(f.model, field("B12"), 9);
  EXPECT_TRUE(again.found);
  EXPECT_EQ(again.node, b);
  EXPECT_EQ(find_node(f.model, field("B12")).node, b);
  EXPECT_FALSE(find_node(f.model, field("B1")).found);
  EXPECT_EQ(find_node(f.model, field("B1")).node, 0);
  // Names are compared in all eight columns.
  EXPECT_FALSE(find_node(f.model, "B12     ").found);

  NameResult gone = delete_node(f.model, field("B12"));
  EXPECT_TRUE(gone.found);
  EXPECT_EQ(gone.node, b);
  EXPECT_FALSE(find_node(f.model, field("B12")).found);
  EXPECT_FALSE(delete_node(f.model, field("B12")).found);
  EXPECT_EQ(insert_node(f.model, field("B12"), b).node, b);
  EXPECT_EQ(find_node(f.model, field("B12")).node, b);

  const uint32_t names_before = f.model.name_revision;
  NameResult renamed = set_node_name(f.model, b, field("C7"));
  EXPECT_EQ(renamed.node, b);
  EXPECT_FALSE(find_node(f.model, field("B12")).found);
  EXPECT_EQ(find_node(f.model, field("C7")).node, b);
  EXPECT_EQ(f.model.nodes[b].node_sort_key, make_sort_key(field("C7")));
  EXPECT_NE(f.model.name_revision, names_before);
  // A name held by another node is refused and the node keeps its own.
  NameResult taken = set_node_name(f.model, b, field("A"));
  EXPECT_TRUE(taken.found);
  EXPECT_EQ(taken.node, 1);
  EXPECT_EQ(f.model.nodes[b].node_name, field("C7"));
  EXPECT_EQ(find_node(f.model, field("C7")).node, b);
}

TEST(NameTable, BlankedNodeNameIsNoLongerFound) {
  NameFixture f;
  int32_t a = f.add("X1");
  f.model.nodes[a].node_name = blank_name();  // as DELETE leaves a node
  EXPECT_FALSE(find_node(f.model, field("X1")).found);
  EXPECT_FALSE(find_node(f.model, blank_name()).found);
  int32_t b = f.add("X1");
  EXPECT_EQ(find_node(f.model, field("X1")).node, b);
}

TEST(NameTable, NameBeyondDeletedSlotMovesForward) {
  NameFixture f;
  const std::string first = "A";
  const int home = name_hash(field(first)).home;
  const std::string second = name_with_home(home, [](const std::string&) { return true; });
  f.add(first);
  int32_t node = f.add(second);
  const int beyond = probe(field(second), 1);
  ASSERT_EQ(f.slot_value(beyond), node);

  delete_node(f.model, field(first));
  EXPECT_EQ(f.slot_value(home), -1);
  EXPECT_EQ(find_node(f.model, field(second)).node, node);
  EXPECT_EQ(f.slot_value(home), node);
  EXPECT_EQ(f.slot_value(beyond), -1);
  EXPECT_EQ(find_node(f.model, field(second)).node, node);
  EXPECT_EQ(f.slot_value(home), node);
}

TEST(NameTable, InsertionShortensALongPath) {
  // The new name X finds its first three probe slots taken by names living at their own
  // homes. Moving the first of them one step along its own path lets X take its home.
  for (bool free_place_deleted : {false, true}) {
    SCOPED_TRACE(free_place_deleted);
    NameFixture f;
    const std::string x = "X";
    std::vector<int> path;
    for (int i = 0; i < 4; ++i) path.push_back(probe(field(x), i));
    std::set<int> used(path.begin(), path.end());
    const std::string a = name_with_home(path[0], [&](const std::string& n) {
      return !used.count(probe(field(n), 1));
    });
    const std::string b = name_with_home(path[1], [](const std::string&) { return true; });
    const std::string c = name_with_home(path[2], [](const std::string&) { return true; });
    const int32_t na = f.add(a);
    f.add(b);
    f.add(c);
    if (free_place_deleted) {
      const std::string d = name_with_home(path[3], [&](const std::string& n) {
        return n != a && n != b && n != c;
      });
      f.add(d);
      delete_node(f.model, field(d));
    }
    const int32_t nx = f.next++;
    f.model.nodes[nx].node_name = field(x);
    NameResult r = insert_node(f.model, field(x), nx);
    EXPECT_EQ(r.node, nx);
    if (free_place_deleted) {
      // A deleted free place may only be traded for another deleted slot.
      EXPECT_EQ(f.slot_value(path[3]), nx);
      EXPECT_EQ(f.slot_value(path[0]), na);
    } else {
      EXPECT_EQ(f.slot_value(path[0]), nx);
      EXPECT_EQ(f.slot_value(probe(field(a), 1)), na);
      EXPECT_EQ(f.slot_value(path[3]), 0);
    }
    for (int32_t n = 1; n < f.next; ++n) {
      if (is_blank(f.model.nodes[n].node_name)) continue;
      if (free_place_deleted && n == 4) continue;  // d was deleted
      EXPECT_EQ(find_node(f.model, f.model.nodes[n].node_name).node, n);
    }
  }
}

TEST(NameTable, FullTableOfNodesStaysFindable) {
  NameFixture f;
  for (int i = 1; i <= NODE_CAPACITY; ++i) f.add("N" + std::to_string(i));
  // Renaming every node leaves deleted marks for the insertions to reuse.
  for (int32_t i = 1; i <= NODE_CAPACITY; ++i) {
    EXPECT_EQ(set_node_name(f.model, i, field("M" + std::to_string(i))).node, i);
  }
  for (int32_t i = 1; i <= NODE_CAPACITY; ++i) {
    EXPECT_EQ(find_node(f.model, field("M" + std::to_string(i))).node, i);
    EXPECT_FALSE(find_node(f.model, field("N" + std::to_string(i))).found);
  }
}

TEST(NameTable, NoRoomGivesZero) {
  NameFixture f;
  f.model.node_hash_table.fill(-1);
  f.model.nodes[1].node_name = field("Z");
  // Deleted slots everywhere still leave room.
  EXPECT_EQ(insert_node(f.model, field("Z"), 1).node, 1);
  f.model.node_hash_table.fill(7);  // every slot taken by another name
  f.model.nodes[7].node_name = field("OTHER");
  NameResult r = insert_node(f.model, field("Z"), 1);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.node, 0);
  EXPECT_FALSE(find_node(f.model, field("Z")).found);
}

struct KeyCase {
  const char* name;
  const char* key;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class SortKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SortKeyTest, Layout) {
  EXPECT_EQ(make_sort_key(field(GetParam().name)), GetParam().key) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SortKeyTest,
    ::testing::Values(KeyCase{"7", "   7     "}, KeyCase{"123", " 123     "},
                      KeyCase{"A12", "A     12 "}, KeyCase{"AB123", "AB   123 "},
                      KeyCase{"12B", "  12B    "}, KeyCase{"3-12", "   3  12-"},
                      KeyCase{"A-B", "A   B   -"}, KeyCase{"12-AB", "  12AB  -"},
                      KeyCase{"-12", "      12-"}, KeyCase{"PUMP", "PUMP     "},
                      KeyCase{"1234", "1234     "}, KeyCase{"ABCD-1", "ABCD-1   "},
                      KeyCase{"1-ABCD", "1-ABCD   "}, KeyCase{"12-", "12-      "},
                      KeyCase{"12A3", "12A3     "}, KeyCase{"A1B", "A1B      "},
                      KeyCase{"1ABCDE", "   1ABCDE"},
                      // Parts too long for the key keep the default layout.
                      KeyCase{"12345AB", "12345AB  "}, KeyCase{"1ABCDEF", "1ABCDEF  "},
                      KeyCase{"", "         "}));

// The sort key as first written, on strings: the reference for the key built in place.
std::string reference_sort_key(std::string_view name8) {
  const std::string name = name_field(name8);
  std::string key(SORT_KEY_LENGTH, ' ');
  auto digits_only = [](std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return is_digit(c); });
  };
  auto place = [&](std::string& k, std::string_view part, bool second, bool numeric) {
    const std::size_t start = second ? 4 : 0;
    k.replace(numeric ? start + 4 - part.size() : start, part.size(), part);
  };
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return key;
  std::size_t end = name.find(' ', first);
  if (end == std::string::npos) end = NAME_LENGTH;
  const std::string_view proper = std::string_view(name).substr(first, end - first);
  std::string fallback(SORT_KEY_LENGTH, ' ');
  fallback.replace(0, proper.size(), proper);
  if (digits_only(proper)) {
    if (proper.size() > 3) return fallback;
    place(key, proper, false, true);
    return key;
  }
  const std::size_t hyphen = proper.find('-');
  if (hyphen != std::string_view::npos) {
    const std::string_view part1 = proper.substr(0, hyphen), part2 = proper.substr(hyphen + 1);
    if (part1.size() > 3 || part2.size() > 3 || first + hyphen == 0 || part2.empty()) return fallback;
    place(key, part1, false, digits_only(part1));
    place(key, part2, true, digits_only(part2));
    key[8] = '-';
    return key;
  }
  std::size_t first_digit = 0;
  while (first_digit < proper.size() && !is_digit(proper[first_digit])) ++first_digit;
  if (first_digit == proper.size()) return fallback;
  if (first_digit == 0) {
    std::size_t digits = 0;
    while (is_digit(proper[digits])) ++digits;
    const std::string_view rest = proper.substr(digits);
    if (!std::none_of(rest.begin(), rest.end(), [](char c) { return is_digit(c); })) return fallback;
    if (digits > 4 || rest.size() > 5) return fallback;
    place(key, proper.substr(0, digits), false, true);
    key.replace(4, rest.size(), rest);
    return key;
  }
  const std::string_view lead = proper.substr(0, first_digit), digits = proper.substr(first_digit);
  if (!digits_only(digits)) return fallback;
  place(key, lead, false, false);
  place(key, digits, true, true);
  return key;
}

TEST(SortKey, AgreesWithTheKeyLaidOutOnStrings) {
  std::mt19937_64 random(9);
  const std::string alphabet = "0123456789ABZ- -";
  for (int k = 0; k < 200000; ++k) {
    std::string name;
    const int length = static_cast<int>(random() % 11);
    for (int c = 0; c < length; ++c) name.push_back(alphabet[random() % alphabet.size()]);
    ASSERT_EQ(make_sort_key(name), reference_sort_key(name)) << "[" << name << "]";
  }
}

// The sort key as laid out in a buffer of key columns before the layout in one pass:
// the reference for the key laid out directly.
bool previous_all_digits(std::string_view text) {
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// The nine columns of a sort key being laid out.
struct PreviousKeyColumns {
  char column[SORT_KEY_LENGTH];

  PreviousKeyColumns() {
    for (char& c : column) c = ' ';
  }
  void put(std::size_t at, std::string_view part) {
    for (std::size_t i = 0; i < part.size(); ++i) column[at + i] = part[i];
  }
  // A key part into columns 1-4 (first) or 5-8 (second): a numeric part right-justified
  // to the end of its columns, any other part left-justified.
  void place_part(std::string_view part, bool second, bool numeric) {
    const std::size_t start = second ? 4 : 0;
    put(numeric ? start + 4 - part.size() : start, part);
  }
  std::string text() const { return std::string(column, SORT_KEY_LENGTH); }
};

std::string previous_sort_key(std::string_view name8) {
  const std::string columns = name_field(name8);
  const std::string_view name(columns);
  PreviousKeyColumns key;
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return key.text();  // a blank name has a blank key
  std::size_t end = name.find(' ', first);
  if (end == std::string_view::npos) end = NAME_LENGTH;
  const std::string_view proper = name.substr(first, end - first);

  auto default_layout = [&] {
    PreviousKeyColumns k;
    k.put(0, proper);
    return k.text();
  };

  if (previous_all_digits(proper)) {
    if (proper.size() > 3) return default_layout();
    key.place_part(proper, false, true);
    return key.text();
  }

  const std::size_t hyphen = proper.find('-');
  if (hyphen != std::string_view::npos) {
    const std::string_view part1 = proper.substr(0, hyphen);
    const std::string_view part2 = proper.substr(hyphen + 1);
    if (part1.size() > 3 || part2.size() > 3 || first + hyphen == 0 || part2.empty()) {
      return default_layout();
    }
    key.place_part(part1, false, previous_all_digits(part1));
    key.place_part(part2, true, previous_all_digits(part2));
    key.column[8] = '-';
    return key.text();
  }

  std::size_t first_digit = 0;
  while (first_digit < proper.size() && !is_digit(proper[first_digit])) ++first_digit;
  if (first_digit == proper.size()) return default_layout();  // no digit at all

  if (first_digit == 0) {
    // Digits first, then other characters, with no digit after them.
    std::size_t digits = 0;
    while (is_digit(proper[digits])) ++digits;
    const std::string_view rest = proper.substr(digits);
    for (char c : rest) {
      if (is_digit(c)) return default_layout();
    }
    // A number too long for columns 1-4 or a rest too long for columns 5-9 would leave
    // the key: such names keep the default layout.
    if (digits > 4 || rest.size() > 5) return default_layout();
    key.place_part(proper.substr(0, digits), false, true);
    key.put(4, rest);
    return key.text();
  }

  // Other characters first, then only digits.
  const std::string_view lead = proper.substr(0, first_digit);
  const std::string_view digits = proper.substr(first_digit);
  if (!previous_all_digits(digits)) return default_layout();
  key.place_part(lead, false, false);
  key.place_part(digits, true, true);
  return key.text();
}

// Names of every form, their characters drawn from digits, letters, hyphens and blanks
// (and any other code now and then), shorter and longer than eight columns.
TEST(SortKey, AgreesWithTheKeyLaidOutInKeyColumns) {
  std::mt19937_64 random(17);
  const std::string alphabet = "0123456789AZ-- ";
  for (int k = 0; k < 300000; ++k) {
    std::string name;
    const int length = static_cast<int>(random() % 11);
    for (int c = 0; c < length; ++c) {
      name.push_back(random() % 16 == 0 ? static_cast<char>(1 + random() % 255)
                                        : alphabet[random() % alphabet.size()]);
    }
    ASSERT_EQ(make_sort_key(name), previous_sort_key(name)) << "[" << name << "]";
    ASSERT_EQ(make_sort_key(name_field(name)), previous_sort_key(name)) << "[" << name << "]";
  }
}

// A name is entered where its one search ended. Before, a node was given its name and
// the table was searched again; on random additions, renamings and removals (removed
// nodes leave their slots behind, which the searches pass) every table stays what that
// search again would have made of it.
TEST(NameTable, EnteringAfterOneSearchPlacesNamesAsSearchingAgainDid) {
  std::mt19937_64 random(31);
  auto random_name = [&] {
    std::string name(1 + random() % 3, ' ');
    for (char& c : name) c = "ABC0123456789"[random() % 13];
    return field(name);
  };
  Model model;
  int checked = 0;
  for (int step = 0; step < 4000; ++step) {
    const std::string name = random_name();
    const int32_t node = static_cast<int32_t>(1 + random() % NODE_CAPACITY);
    Model expected = model;
    // The expected table hashes every name it passes as the name stands, without the
    // probe steps kept at entry.
    for (Node& n : expected.nodes) {
      n.node_hashed_word = Node{}.node_hashed_word;
      n.node_hash_step = Node{}.node_hash_step;
    }
    if (!node_is_live(model, node)) {
      if (model.node_count >= NODE_CAPACITY) continue;
      // Search, give the name, search again on entering.
      if (!find_node(expected, name).found) {
        expected.nodes[node] = Node{};
        expected.nodes[node].node_name = name;
        ASSERT_EQ(insert_node(expected, name, node).node, node);
      }
      const EditOutcome added =
          random() % 2 == 0 ? add_node(model, node, name, NodeValues{})
                            : add_node(model, node, look_up_name(model, name), NodeValues{});
      EXPECT_EQ(added.done(), expected.nodes[node].node_name == name) << name;
    } else if (random() % 3 == 0) {
      ASSERT_EQ(remove_node(model, node), EditResult::DONE);
      expected = model;
    } else {
      const std::string old_name = expected.nodes[node].node_name;
      if (!find_node(expected, name).found) {
        delete_node(expected, old_name);
        expected.nodes[node].node_name = name;
        ASSERT_EQ(insert_node(expected, name, node).node, node);
      }
      rename_node(model, node, name);
    }
    for (int slot = 1; slot <= HASH_TABLE_SIZE; ++slot)
      ASSERT_EQ(model.node_hash_table[slot], expected.node_hash_table[slot])
          << "step " << step << " " << name << " slot " << slot;
    ++checked;
  }
  EXPECT_GT(checked, 3000);
}

// The index of the names answers as find_node does whenever it can be built: on tables
// made by random additions, and after removals (whose slots stay behind) and renamings
// (which leave deleted slots, so that the index refuses).
TEST(NameIndex, AnswersAsFindNodeOrRefuses) {
  std::mt19937_64 random(44);
  auto random_name = [&] {
    std::string name(1 + random() % 4, ' ');
    for (char& c : name) c = "AB-0123456789"[random() % 13];
    return field(name);
  };
  int built = 0, refused = 0;
  for (int round = 0; round < 40; ++round) {
    Model model;
    const int nodes = 1 + static_cast<int>(random() % NODE_CAPACITY);
    for (int32_t n = 1; n <= nodes; ++n) add_node(model, n, random_name(), NodeValues{});
    if (round % 4 == 1) remove_node(model, static_cast<int32_t>(1 + random() % nodes));
    if (round % 4 == 2) rename_node(model, static_cast<int32_t>(1 + random() % nodes), random_name());
    if (round % 4 == 3) {
      const int32_t n = static_cast<int32_t>(1 + random() % nodes);
      remove_node(model, n);
      add_node(model, n, random_name(), NodeValues{});
    }
    NameIndex index;
    if (!index.build(model)) {
      ++refused;
      continue;
    }
    ++built;
    const Model before = model;
    for (int k = 0; k < 600; ++k) {
      const std::string name = k < nodes ? model.nodes[k + 1].node_name : random_name();
      EXPECT_EQ(index.find(name), find_node(model, name).node) << "[" << name << "]";
    }
    EXPECT_EQ(index.find(blank_name()), 0);
    // Where the index may stand in for find_node, the searches moved no entry.
    for (int slot = 1; slot <= HASH_TABLE_SIZE; ++slot)
      ASSERT_EQ(model.node_hash_table[slot], before.node_hash_table[slot]);
  }
  EXPECT_GT(built, 20);
  EXPECT_GT(refused, 5);
}

TEST(SortKey, NaturalOrder) {
  auto key = [](const char* name) { return make_sort_key(field(name)); };
  EXPECT_LT(key("2"), key("12"));
  EXPECT_LT(key("12"), key("123"));
  EXPECT_LT(key("A2"), key("A10"));
  EXPECT_LT(key("A10"), key("B1"));
  EXPECT_LT(key("3-2"), key("3-12"));
}

}  // namespace
}  // namespace korvan
