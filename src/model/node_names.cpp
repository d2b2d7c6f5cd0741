// The node name table: hashing, the search shared by find, insert and delete, the
// insertion that shortens long probe paths, and the sort keys of names.
#include "model/node_names.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace korvan {

namespace {

constexpr int16_t EMPTY_SLOT = 0;
constexpr int16_t DELETED_SLOT = -1;

int next_slot(int slot, int step) {
  slot += step;
  return slot > HASH_TABLE_SIZE ? slot - HASH_TABLE_SIZE : slot;
}

// The eight characters of a name as one word, for comparing names at each probe.
uint64_t name_word(const std::string& name) {
  uint64_t word = 0;
  std::memcpy(&word, name.data(), sizeof word);
  return word;
}

// True when the slot value names a node whose name is `name` (its word given too when
// it has eight characters, as names in the table have). A blank name never matches, so
// the slots left behind by deleted nodes are passed.
bool holds_name(const Model& model, int16_t value, const std::string& name, bool eight, uint64_t word) {
  if (value < 1 || value > NODE_CAPACITY) return false;
  const std::string& node_name = model.nodes[value].node_name;
  if (eight && node_name.size() == sizeof word) {
    if (name_word(node_name) != word) return false;
  } else if (node_name != name) {
    return false;
  }
  return !is_blank(node_name);
}

struct SearchResult {
  bool found = false;
  int slot = 0;          // where the name is (found), else the free place (0 = none)
  int passed = 0;        // occupied slots passed before the free place
  bool free_is_deleted = false;
};

SearchResult search(Model& model, const std::string& name) {
  auto& table = model.node_hash_table;
  const NameHash hash = name_hash(name);
  const bool eight = name.size() == sizeof(uint64_t);
  const uint64_t word = eight ? name_word(name) : 0;
  SearchResult result;
  int deleted = 0;  // first deleted slot of the path
  int slot = hash.home;
  do {
    const int16_t value = table[slot];
    if (value == EMPTY_SLOT) {
      result.slot = deleted != 0 ? deleted : slot;
      result.free_is_deleted = deleted != 0;
      return result;
    }
    if (value == DELETED_SLOT) {
      if (deleted == 0) deleted = slot;
    } else if (holds_name(model, value, name, eight, word)) {
      result.found = true;
      if (deleted != 0) {
        // Move the entry forward into the first deleted slot of its path.
        table[deleted] = value;
        table[slot] = DELETED_SLOT;
        slot = deleted;
      }
      result.slot = slot;
      return result;
    } else if (deleted == 0) {
      ++result.passed;
    }
    slot = next_slot(slot, hash.step);
  } while (slot != hash.home);
  // Back at the home slot: the remembered deleted slot, if any, is the free place.
  result.slot = deleted;
  result.free_is_deleted = deleted != 0;
  return result;
}


bool all_digits(std::string_view text) {
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// Puts a key part into columns 1-4 (first) or 5-8 (second): a numeric part
// right-justified to the end of its columns, any other part left-justified.
void place_part(std::string& key, std::string_view part, bool second, bool numeric) {
  const std::size_t start = second ? 4 : 0;
  if (numeric) {
    key.replace(start + 4 - part.size(), part.size(), part);
  } else {
    key.replace(start, part.size(), part);
  }
}

}  // namespace

NameHash name_hash(std::string_view name8) {
  // The name right-justified in its eight columns, as name_field gives it.
  if (name8.size() > static_cast<std::size_t>(NAME_LENGTH)) name8 = name8.substr(0, NAME_LENGTH);
  // Sum of 2^(i-1) times the character code, wrapping in 16 bits.
  uint16_t sum = 0;
  if (name8.size() == static_cast<std::size_t>(NAME_LENGTH)) {
    // A whole name field, as the table's searches hash: its characters as they stand.
    for (int i = 0; i < NAME_LENGTH; ++i)
      sum = static_cast<uint16_t>(sum + (static_cast<unsigned char>(name8[i]) << i));
  } else {
    char name[NAME_LENGTH];
    const std::size_t blanks = NAME_LENGTH - name8.size();
    for (std::size_t i = 0; i < blanks; ++i) name[i] = ' ';
    name8.copy(name + blanks, name8.size());
    for (int i = 0; i < NAME_LENGTH; ++i)
      sum = static_cast<uint16_t>(sum + (static_cast<unsigned char>(name[i]) << i));
  }
  // The absolute value is taken in wider integers: -32768 (reachable only with
  // character codes above 127) gives 32768 instead of overflowing.
  const long a = std::labs(static_cast<long>(static_cast<int16_t>(sum)));
  return NameHash{static_cast<int>(a % HASH_TABLE_SIZE) + 1,
                  static_cast<int>(a % HASH_STEP_MODULUS) + 1};
}

NameResult find_node(Model& model, std::string_view name8) {
  const SearchResult s = search(model, name_field(name8));
  if (!s.found) return NameResult{false, 0};
  return NameResult{true, model.node_hash_table[s.slot]};
}

NameResult insert_node(Model& model, std::string_view name8, int16_t node) {
  auto& table = model.node_hash_table;
  const std::string name = name_field(name8);
  if (is_blank(name) || node < 1) return NameResult{false, 0};
  const SearchResult s = search(model, name);
  if (s.found) return NameResult{true, table[s.slot]};
  const int c = s.passed;
  if (s.slot == 0 || c - 1 > HASH_STEP_MODULUS) return NameResult{false, 0};
  ++model.name_revision;
  if (c <= 1) {
    table[s.slot] = node;
    return NameResult{false, node};
  }

  // Try to shorten the path: move one earlier occupant x from slot p of the new name's
  // path further along x's own path, so that the new name sits nearer its home.
  const NameHash hash = name_hash(name);
  int budget = c - 1;
  bool deleted_only = s.free_is_deleted;
  int target = 0;      // slot p given to the new name
  int moved_to = 0;    // free place q receiving x
  int p = hash.home;
  for (int i = 0; i < budget; ++i, p = next_slot(p, hash.step)) {
    const int16_t x = table[p];
    if (x < 1 || x > NODE_CAPACITY) continue;
    const int x_step = name_hash(model.nodes[x].node_name).step;
    int q = p;
    for (int j = 1; j <= budget - i; ++j) {
      q = next_slot(q, x_step);
      const int16_t value = table[q];
      if (value != EMPTY_SLOT && value != DELETED_SLOT) continue;
      if (deleted_only && value == EMPTY_SLOT) break;
      if (value == DELETED_SLOT) deleted_only = true;
      target = p;
      moved_to = q;
      budget = i + j - 1;
      break;
    }
  }
  if (target != 0) {
    table[moved_to] = table[target];
    table[target] = node;
  } else {
    table[s.slot] = node;
  }
  return NameResult{false, node};
}

NameResult delete_node(Model& model, std::string_view name8) {
  const SearchResult s = search(model, name_field(name8));
  if (!s.found) return NameResult{false, 0};
  const int16_t node = model.node_hash_table[s.slot];
  model.node_hash_table[s.slot] = DELETED_SLOT;
  return NameResult{true, node};
}

void clear_name_table(Model& model) { model.node_hash_table.fill(EMPTY_SLOT); }

std::string make_sort_key(std::string_view name8) {
  const std::string name = name_field(name8);
  std::string key(SORT_KEY_LENGTH, ' ');
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return key;  // a blank name has a blank key
  std::size_t end = name.find(' ', first);
  if (end == std::string::npos) end = NAME_LENGTH;
  const std::string_view proper = std::string_view(name).substr(first, end - first);

  auto default_layout = [&] {
    std::string k(SORT_KEY_LENGTH, ' ');
    k.replace(0, proper.size(), proper);
    return k;
  };

  if (all_digits(proper)) {
    if (proper.size() > 3) return default_layout();
    place_part(key, proper, false, true);
    return key;
  }

  const std::size_t hyphen = proper.find('-');
  if (hyphen != std::string_view::npos) {
    const std::string_view part1 = proper.substr(0, hyphen);
    const std::string_view part2 = proper.substr(hyphen + 1);
    if (part1.size() > 3 || part2.size() > 3 || first + hyphen == 0 || part2.empty()) {
      return default_layout();
    }
    place_part(key, part1, false, all_digits(part1));
    place_part(key, part2, true, all_digits(part2));
    key[8] = '-';
    return key;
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
    place_part(key, proper.substr(0, digits), false, true);
    key.replace(4, rest.size(), rest);
    return key;
  }

  // Other characters first, then only digits.
  const std::string_view lead = proper.substr(0, first_digit);
  const std::string_view digits = proper.substr(first_digit);
  if (!all_digits(digits)) return default_layout();
  place_part(key, lead, false, false);
  place_part(key, digits, true, true);
  return key;
}

NameResult set_node_name(Model& model, int16_t node, std::string_view name8) {
  const std::string name = name_field(name8);
  if (node < 1 || node > NODE_CAPACITY || is_blank(name)) return NameResult{false, 0};
  Node& entry = model.nodes[node];
  const NameResult existing = find_node(model, name);
  if (existing.found) {
    if (existing.node != node) return existing;  // the name belongs to another node
    entry.node_sort_key = make_sort_key(name);
    return NameResult{false, node};
  }
  const std::string old_name = entry.node_name;
  if (!is_blank(old_name)) delete_node(model, old_name);
  ++model.name_revision;
  entry.node_name = name;
  const NameResult inserted = insert_node(model, name, node);
  if (inserted.node != node) {
    // No room: the node keeps its old name (its deleted slot takes it back).
    entry.node_name = old_name;
    if (!is_blank(old_name)) insert_node(model, old_name, node);
    return inserted;
  }
  entry.node_sort_key = make_sort_key(name);
  return NameResult{false, node};
}

}  // namespace korvan
