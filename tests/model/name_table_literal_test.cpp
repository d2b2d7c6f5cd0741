// The node name table against its rule followed literally: a table of its own beside the
// names of its nodes, every hash computed from the name as it stands, every walk of the
// path shortening taken step by step. Random sequences of namings, renamings, deletions,
// removals and finds, over names that share few hash values and over mixed ones, on small
// and large prime tables, must give the same result and the same whole table at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/node_names.h"

namespace korvan {
namespace {

// A node number and a slot of the table, as the model holds them.
using NodeNumber = decltype(NameResult::node);
using Slot = std::remove_reference_t<decltype(std::declval<Model&>().node_hash_table[1])>;

// A result as the table's operations give it.
NameResult result(bool found, int node) {
  NameResult r{};
  r.found = found;
  r.node = static_cast<NodeNumber>(node);
  return r;
}

// The rule as written, on a table of its own and the names of its nodes.
struct Literal {
  int slots;
  std::vector<Slot> table;          // slots 1..slots: 0 empty, -1 deleted, else a node
  std::vector<std::string> names;   // node 1..nodes: eight columns, blank = no name

  Literal(int slots_, int nodes) : slots(slots_), table(slots_ + 1, 0), names(nodes + 1, blank_name()) {}

  struct Hash {
    int home, step;
  };
  Hash hash(const std::string& name) const {
    uint16_t sum = 0;
    for (int i = 0; i < 8; ++i) sum = static_cast<uint16_t>(sum + (static_cast<unsigned char>(name[i]) << i));
    const long a = std::labs(static_cast<long>(static_cast<int16_t>(sum)));
    return Hash{static_cast<int>(a % slots) + 1, static_cast<int>(a % (slots - 2)) + 1};
  }
  int next(int slot, int step) const { return slot + step > slots ? slot + step - slots : slot + step; }

  struct Search {
    bool found = false;
    int node = 0;
    int slot = 0;    // found: where; else the free place (0: none)
    int passed = 0;  // occupied slots passed before the free place
    bool free_is_deleted = false;
  };
  Search search(const std::string& name) {
    const Hash h = hash(name);
    const bool blank = name == blank_name();
    Search s;
    int deleted = 0;
    int slot = h.home;
    while (true) {
      const int v = table[slot];
      if (v == 0) {
        s.slot = deleted != 0 ? deleted : slot;
        break;
      }
      if (v == -1) {
        if (deleted == 0) deleted = slot;
      } else if (!blank && names[v] == name) {
        s.found = true;
        s.node = v;
        s.slot = slot;
        if (deleted != 0) {
          table[deleted] = v;
          table[slot] = -1;
          s.slot = deleted;
        }
        return s;
      } else if (deleted == 0) {
        ++s.passed;
      }
      slot = next(slot, h.step);
      if (slot == h.home) {
        s.slot = deleted;
        break;
      }
    }
    s.free_is_deleted = deleted != 0;
    return s;
  }

  NameResult insert(const std::string& name, int node) {
    if (name == blank_name() || node < 1) return result(false, 0);
    const Search s = search(name);
    if (s.found) return result(true, s.node);
    const int c = s.passed;
    if (s.slot == 0 || c - 1 > slots - 2) return result(false, 0);
    if (c <= 1) {
      table[s.slot] = static_cast<Slot>(node);
      return result(false, node);
    }
    const Hash h = hash(name);
    int budget = c - 1;
    bool deleted_only = s.free_is_deleted;
    int target = 0, free_place = 0;
    int p = h.home;
    for (int i = 0; i < budget; ++i) {
      const int x = table[p];
      EXPECT_GE(x, 1) << "slot " << p << " before the free place";
      const int x_step = hash(names[x]).step;
      int q = p;
      for (int j = 1; j <= budget - i; ++j) {
        q = next(q, x_step);
        if (table[q] != 0 && table[q] != -1) continue;
        if (deleted_only && table[q] == 0) break;
        if (table[q] == -1) deleted_only = true;
        target = p;
        free_place = q;
        budget = i + j - 1;
        break;
      }
      p = next(p, h.step);
    }
    if (target != 0) {
      table[free_place] = table[target];
      table[target] = static_cast<Slot>(node);
    } else {
      table[s.slot] = static_cast<Slot>(node);
    }
    return result(false, node);
  }

  NameResult remove(const std::string& name) {
    const Search s = search(name);
    if (!s.found) return result(false, 0);
    table[s.slot] = -1;
    return result(true, s.node);
  }

  // A node given a name: the old one leaves the table first and comes back when the new
  // one cannot be entered; a name held by another node is refused.
  NameResult set_name(int node, const std::string& name) {
    const Search s = search(name);
    if (s.found) return s.node == node ? result(false, node)
                                       : result(true, s.node);
    const std::string old = names[node];
    if (old != blank_name()) remove(old);
    names[node] = name;
    // The insertion may find the name at a slot the node kept from an earlier name (a
    // removed node's slot stays): the node then has its name there.
    const NameResult r = insert(name, node);
    if (r.node == node) return result(false, node);
    names[node] = old;
    if (old != blank_name()) insert(old, node);
    return r;
  }
};

// Name families: few hash values (street-style numbers, hyphenated junctions, grid
// cells), letters at random (a code above 127 now and then), and the two mixed.
enum class Names { NUMBERED, HYPHENATED, GRID, RANDOM, MIXED, FEW_PATHS };

// The weighted sum of a name's columns, which gives its home slot and step.
int column_sum(const std::string& name) {
  int sum = 0;
  for (int i = 0; i < 8; ++i) sum += static_cast<unsigned char>(name[i]) << i;
  return sum;
}

std::string make_name(Names kind, std::mt19937_64& random, int range) {
  const auto number = [&] { return std::to_string(random() % range); };
  if (kind == Names::FEW_PATHS) {
    // Five letters whose sum is one of four values: four paths, each shared by many
    // names, crossing one another.
    while (true) {
      std::string name(5, ' ');
      for (char& c : name) c = static_cast<char>('A' + random() % 26);
      const std::string field = name_field(name);
      const int sum = column_sum(field);
      if (sum == 19000 || sum == 19001 || sum == 19017 || sum == 19200) return field;
    }
  }
  switch (kind == Names::MIXED ? static_cast<Names>(random() % 4) : kind) {
    case Names::NUMBERED: return name_field("S" + number());
    case Names::HYPHENATED: return name_field("J-" + number());
    case Names::GRID: {
      const int side = 1 + static_cast<int>(std::sqrt(static_cast<double>(range)));
      return name_field("M" + std::to_string(random() % side) + "_" + std::to_string(random() % side));
    }
    default: {
      std::string name(1 + random() % 8, ' ');
      for (char& c : name) c = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-\xE0"[random() % 38];
      return name_field(name);
    }
  }
}

struct Case {
  const char* label;
  int nodes;       // the capacity, which gives the table's prime size
  Names names;
  int steps;
  int fill_first;  // names entered before the mixed operations begin
  // The operations drawn from: N naming a node without a name, R renaming, D deleting a
  // name from the table alone, X removing a node, F finding a name.
  const char* mix = "NNNRRDXFFF";
  // Steps between readings of a new network (0: none): names and table emptied, the
  // names entered first entered again.
  int reading_every = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class NameTableLiteral : public ::testing::TestWithParam<Case> {};

TEST_P(NameTableLiteral, SameResultsAndTableAtEveryStep) {
  const Case& c = GetParam();
  Capacities capacity = Capacities::of_size(std::max(c.nodes, 400));
  capacity.nodes = c.nodes;
  Model model(capacity);
  const int slots = capacity.name_table_slots();
  ASSERT_EQ(model.node_hash_table.size(), slots);
  Literal literal(slots, c.nodes);
  std::mt19937_64 random(static_cast<uint64_t>(c.nodes) * 31 + static_cast<uint64_t>(c.names));
  const int range = std::max(10, 2 * c.nodes);
  const auto name = [&] { return make_name(c.names, random, range); };
  const auto any_node = [&] { return 1 + static_cast<int>(random() % c.nodes); };

  // The results, the whole table and the name of the node concerned.
  const auto same = [&](const NameResult& got, const NameResult& want, int step, const char* what, int node) {
    ASSERT_EQ(got.found, want.found) << what << " at step " << step;
    ASSERT_EQ(got.node, want.node) << what << " at step " << step;
    if (!std::equal(model.node_hash_table.begin(), model.node_hash_table.end(), literal.table.begin() + 1)) {
      for (int slot = 1; slot <= slots; ++slot)
        ASSERT_EQ(model.node_hash_table[slot], literal.table[slot]) << what << " at step " << step << ", slot " << slot;
    }
    if (node != 0) {
      ASSERT_EQ(model.nodes[node].node_name, literal.names[node]) << what << " at step " << step;
    }
  };

  int next_unnamed = 1;
  for (int step = 0; step < c.fill_first + c.steps; ++step) {
    const int phase = c.reading_every > 0 ? step % c.reading_every : step;
    if (c.reading_every > 0 && phase == 0 && step > 0) {
      for (int n = 1; n <= c.nodes; ++n) {
        model.nodes[n] = Node{};
        literal.names[n] = blank_name();
      }
      ++model.name_revision;
      clear_name_table(model);
      std::fill(literal.table.begin(), literal.table.end(), Slot{0});
      next_unnamed = 1;
    }
    const std::string_view mix(c.mix);
    const char op = phase < c.fill_first ? 'N' : mix[random() % mix.size()];
    if (op == 'N') {
      // A name for a node without one (the next, or any free), as a file or NODE gives it.
      int node = next_unnamed <= c.nodes ? next_unnamed++ : any_node();
      if (literal.names[node] != blank_name()) continue;
      const std::string n = name();
      if (random() % 4 == 0) {
        // Entered directly, as insert_node is called once the node holds its name.
        const Literal::Search s = literal.search(n);
        const NameResult got_found = find_node(model, n);
        ASSERT_NO_FATAL_FAILURE(same(got_found, result(s.found, s.node), step, "find", 0));
        if (s.found) continue;
        model.nodes[node].node_name = n;
        literal.names[node] = n;
        const NameResult want = literal.insert(n, node);
        const NameResult got = insert_node(model, n, static_cast<NodeNumber>(node));
        if (want.node != node) {
          model.nodes[node].node_name = blank_name();
          literal.names[node] = blank_name();
        }
        ASSERT_NO_FATAL_FAILURE(same(got, want, step, "insert", node));
      } else if (random() % 2 == 0) {
        const NameResult want = literal.set_name(node, n);
        const NameResult got = name_unnamed_node(model, static_cast<NodeNumber>(node), look_up_name(model, n));
        ASSERT_NO_FATAL_FAILURE(same(got, want, step, "naming after one search", node));
      } else {
        const NameResult want = literal.set_name(node, n);
        const NameResult got = set_node_name(model, static_cast<NodeNumber>(node), n);
        ASSERT_NO_FATAL_FAILURE(same(got, want, step, "naming", node));
      }
    } else if (op == 'R') {
      // A renaming: delete and insert, the old name back when the new one finds no room.
      const int node = any_node();
      if (literal.names[node] == blank_name()) continue;
      const std::string n = name();
      const NameResult want = literal.set_name(node, n);
      const NameResult got = set_node_name(model, static_cast<NodeNumber>(node), n);
      ASSERT_NO_FATAL_FAILURE(same(got, want, step, "renaming", node));
    } else if (op == 'D') {
      // A name deleted from the table alone.
      const std::string n = random() % 2 == 0 ? literal.names[any_node()] : name();
      const NameResult want = literal.remove(n);
      const NameResult got = delete_node(model, n);
      ASSERT_NO_FATAL_FAILURE(same(got, want, step, "delete", 0));
    } else if (op == 'X') {
      // A node removed: its name blanked, its slot left where it is, the change of names
      // noted as removing a node notes it.
      const int node = any_node();
      model.nodes[node] = Node{};
      ++model.name_revision;
      literal.names[node] = blank_name();
      ASSERT_NO_FATAL_FAILURE(same(NameResult{}, NameResult{}, step, "removal", node));
    } else {
      const std::string n = random() % 2 == 0 ? literal.names[any_node()] : name();
      const Literal::Search s = literal.search(n);
      const NameResult got = find_node(model, n);
      ASSERT_NO_FATAL_FAILURE(same(got, result(s.found, s.node), step, "find", 0));
    }
  }
}

// Small tables fill up and reuse their deleted marks; large ones (above 32,768 slots
// every hash value has a home of its own) take long shared paths.
INSTANTIATE_TEST_SUITE_P(
    Tables, NameTableLiteral,
    ::testing::Values(Case{"tiny_numbered", 40, Names::NUMBERED, 30000, 0},
                      // Removed nodes' slots pile up until every slot is taken and each
                      // search walks the whole table.
                      Case{"tiny_filling", 40, Names::RANDOM, 3000, 0, "NNXF"},
                      Case{"tiny_random", 40, Names::RANDOM, 30000, 0},
                      Case{"standard_numbered", 400, Names::NUMBERED, 6000, 300},
                      Case{"standard_hyphenated", 400, Names::HYPHENATED, 6000, 300},
                      Case{"standard_mixed", 400, Names::MIXED, 6000, 300},
                      // Networks read one after another, each edited after its reading.
                      Case{"standard_reading", 400, Names::MIXED, 8000, 350, "NNRDXFF", 500},
                      Case{"mid_reading", 6000, Names::NUMBERED, 12000, 5000, "NNRDXFF", 6000},
                      Case{"mid_numbered", 6000, Names::NUMBERED, 3000, 5000},
                      Case{"mid_grid", 6000, Names::GRID, 3000, 5000},
                      Case{"mid_mixed", 6000, Names::MIXED, 3000, 5000},
                      // Finds that move names into deleted slots, between insertions.
                      Case{"mid_moving", 6000, Names::NUMBERED, 6000, 4000, "NNNRFFFFFF"},
                      Case{"tiny_few_paths", 40, Names::FEW_PATHS, 20000, 20, "NNDF"},
                      Case{"standard_few_paths", 400, Names::FEW_PATHS, 10000, 200, "NNDF"},
                      // Removed nodes named again on the paths their old slots lie on.
                      Case{"tiny_few_paths_removing", 40, Names::FEW_PATHS, 20000, 30, "NXF", 200},
                      Case{"large_numbered", 20000, Names::NUMBERED, 3000, 15000},
                      Case{"large_hyphenated", 20000, Names::HYPHENATED, 3000, 15000}));

}  // namespace
}  // namespace korvan
