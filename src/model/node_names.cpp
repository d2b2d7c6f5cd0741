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
constexpr uint64_t EIGHT_BLANKS = 0x2020202020202020ull;

int next_slot(int slot, int step) {
  slot += step;
  return slot > HASH_TABLE_SIZE ? slot - HASH_TABLE_SIZE : slot;
}

// Eight characters as one word, for comparing names at each probe in one step.
uint64_t word_of(const char* eight) {
  uint64_t word = 0;
  std::memcpy(&word, eight, sizeof word);
  return word;
}

// The name field (eight columns, right-justified) of a name, as the table holds names.
// Most names given are name fields already.
std::array<char, NAME_LENGTH> name_columns(std::string_view name8) {
  std::array<char, NAME_LENGTH> columns;
  if (name8.size() >= static_cast<std::size_t>(NAME_LENGTH)) {
    std::memcpy(columns.data(), name8.data(), NAME_LENGTH);
  } else {
    const std::size_t blanks = NAME_LENGTH - name8.size();
    std::memset(columns.data(), ' ', blanks);
    std::memcpy(columns.data() + blanks, name8.data(), name8.size());
  }
  return columns;
}

// The home slot and step of eight name columns: the sum of 2^(i-1) times the character
// code, wrapping in 16 bits. The absolute value is taken in wider integers: -32768
// (reachable only with character codes above 127) gives 32768 instead of overflowing.
NameHash columns_hash(const char* name) {
  // Written out column by column: the sum needs no loop.
  const auto* c = reinterpret_cast<const unsigned char*>(name);
  const auto sum = static_cast<uint16_t>(c[0] + (c[1] << 1) + (c[2] << 2) + (c[3] << 3) +
                                         (c[4] << 4) + (c[5] << 5) + (c[6] << 6) + (c[7] << 7));
  const long a = std::labs(static_cast<long>(static_cast<int16_t>(sum)));
  return NameHash{static_cast<int>(a % HASH_TABLE_SIZE) + 1,
                  static_cast<int>(a % HASH_STEP_MODULUS) + 1};
}

// The probe step of the name node `node` has now: the one kept when the name was entered
// while the name is unchanged, else the name hashed as it stands.
int probe_step(const Node& node) {
  const std::string& name = node.node_name;
  if (name.size() != static_cast<std::size_t>(NAME_LENGTH)) return name_hash(name).step;
  if (word_of(name.data()) == node.node_hashed_word) return node.node_hash_step;
  return columns_hash(name.data()).step;
}

// The search shared by finding, entering and deleting a name. A slot names the node it
// holds when that node's name is the name (a blank name never matches, so the slots left
// behind by removed nodes are passed). A name met beyond a deleted slot moves into the
// first deleted slot of its path.
NameLookup search(Model& model, std::string_view name8) {
  auto& table = model.node_hash_table;
  NameLookup result;
  result.name = name_columns(name8);
  result.hash = columns_hash(result.name.data());
  const uint64_t word = word_of(result.name.data());
  const bool blank = word == EIGHT_BLANKS;
  int deleted = 0;  // first deleted slot of the path
  int slot = result.hash.home;
  do {
    const int16_t value = table[slot];
    if (value == EMPTY_SLOT) {
      result.slot = deleted != 0 ? deleted : slot;
      result.free_is_deleted = deleted != 0;
      return result;
    }
    if (value == DELETED_SLOT) {
      if (deleted == 0) deleted = slot;
    } else {
      // Names in the table have eight characters; any other never matches.
      const std::string* name =
          value >= 1 && value <= NODE_CAPACITY ? &model.nodes[value].node_name : nullptr;
      const bool eight = name != nullptr && name->size() == sizeof word;
      const uint64_t held = eight ? word_of(name->data()) : 0;
      if (eight && held == word && !blank) {
        result.found = true;
        result.node = value;
        if (deleted != 0) {
          // Move the entry forward into the first deleted slot of its path.
          table[deleted] = value;
          table[slot] = DELETED_SLOT;
          slot = deleted;
        }
        result.slot = slot;
        return result;
      }
      if (!eight || held == EIGHT_BLANKS) result.passed_unnamed = true;
      if (deleted == 0) ++result.passed;
    }
    slot = next_slot(slot, result.hash.step);
  } while (slot != result.hash.home);
  // Back at the home slot: the remembered deleted slot, if any, is the free place.
  result.slot = deleted;
  result.free_is_deleted = deleted != 0;
  return result;
}

// Enters the name of a search that did not find it for `node`, where the search ended.
NameResult enter(Model& model, const NameLookup& s, int16_t node) {
  auto& table = model.node_hash_table;
  const int c = s.passed;
  if (s.slot == 0 || c - 1 > HASH_STEP_MODULUS) return NameResult{false, 0};
  ++model.name_revision;
  if (c <= 1) {
    table[s.slot] = node;
    return NameResult{false, node};
  }

  // Try to shorten the path: move one earlier occupant x from slot p of the new name's
  // path further along x's own path, so that the new name sits nearer its home.
  const NameHash hash = s.hash;
  int budget = c - 1;
  bool deleted_only = s.free_is_deleted;
  int target = 0;      // slot p given to the new name
  int moved_to = 0;    // free place q receiving x
  int p = hash.home;
  for (int i = 0; i < budget; ++i, p = next_slot(p, hash.step)) {
    const int16_t x = table[p];
    if (x < 1 || x > NODE_CAPACITY) continue;
    const int x_step = probe_step(model.nodes[x]);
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

// Whether the characters from..to-1 of a name are all digits (an empty part is).
bool digits_only(const char* name, int from, int to) {
  for (int i = from; i < to; ++i)
    if (!is_digit(name[i])) return false;
  return true;
}

// Lays out the nine key columns of eight name columns. The proper name (from its first
// character to the blank after it) is read once for its digits and its first hyphen;
// then each part is copied to its columns: a numeric part right-justified to the end of
// columns 1-4 or 5-8, any other part left-justified, and a name that fits no form keeps
// the default layout (the proper name from column 1).
void lay_out_sort_key(const char* name, char* key) {
  std::memset(key, ' ', SORT_KEY_LENGTH);
  int first = 0;
  while (first < NAME_LENGTH && name[first] == ' ') ++first;
  if (first == NAME_LENGTH) return;  // a blank name has a blank key
  int end = first + 1;
  while (end < NAME_LENGTH && name[end] != ' ') ++end;
  const char* proper = name + first;
  const int length = end - first;
  int digits = 0;        // digits in the proper name
  int first_digit = -1;  // where the first digit is, -1 = none
  int hyphen = -1;       // where the first hyphen is, -1 = none
  for (int i = 0; i < length; ++i) {
    if (is_digit(proper[i])) {
      ++digits;
      if (first_digit < 0) first_digit = i;
    } else if (proper[i] == '-' && hyphen < 0) {
      hyphen = i;
    }
  }
  auto put = [key](int at, const char* part, int count) { std::memcpy(key + at, part, count); };
  auto default_layout = [&] { put(0, proper, length); };

  if (digits == length) {
    if (length > 3) return default_layout();
    return put(4 - length, proper, length);
  }

  if (hyphen >= 0) {
    const int length1 = hyphen;
    const int length2 = length - hyphen - 1;
    if (length1 > 3 || length2 > 3 || first + hyphen == 0 || length2 == 0) return default_layout();
    const char* part2 = proper + hyphen + 1;
    put(digits_only(proper, 0, hyphen) ? 4 - length1 : 0, proper, length1);
    put(digits_only(part2, 0, length2) ? 8 - length2 : 4, part2, length2);
    key[8] = '-';
    return;
  }

  if (first_digit < 0) return default_layout();  // no digit at all

  if (first_digit == 0) {
    // Digits first, then other characters, with no digit after them.
    int leading = 0;
    while (is_digit(proper[leading])) ++leading;
    const int rest = length - leading;
    if (digits != leading) return default_layout();
    // A number too long for columns 1-4 or a rest too long for columns 5-9 would leave
    // the key: such names keep the default layout.
    if (leading > 4 || rest > 5) return default_layout();
    put(4 - leading, proper, leading);
    return put(4, proper + leading, rest);
  }

  // Other characters first, then only digits.
  const int trailing = length - first_digit;
  if (digits != trailing) return default_layout();
  put(0, proper, first_digit);
  put(8 - trailing, proper + first_digit, trailing);
}

// The sort key of a node's name field, written over the key the node holds.
void set_sort_key(Node& node, std::string_view field) {
  std::string& key = node.node_sort_key;
  key.resize(SORT_KEY_LENGTH);  // a key of nine columns already: nothing to do
  lay_out_sort_key(field.data(), key.data());
}

}  // namespace

NameHash name_hash(std::string_view name8) {
  // The name right-justified in its eight columns, as name_field gives it.
  return columns_hash(name_columns(name8).data());
}

NameLookup look_up_name(Model& model, std::string_view name8) { return search(model, name8); }

NameResult find_node(Model& model, std::string_view name8) {
  const NameLookup s = search(model, name8);
  return NameResult{s.found, s.node};
}

NameResult insert_node(Model& model, std::string_view name8, int16_t node) {
  if (is_blank(name8.substr(0, NAME_LENGTH)) || node < 1) return NameResult{false, 0};
  const NameLookup s = search(model, name8);
  if (s.found) return NameResult{true, s.node};
  return enter(model, s, node);
}

NameResult delete_node(Model& model, std::string_view name8) {
  const NameLookup s = search(model, name8);
  if (!s.found) return NameResult{false, 0};
  model.node_hash_table[s.slot] = DELETED_SLOT;
  return NameResult{true, s.node};
}

int NameIndex::home(uint64_t word) {
  // Fibonacci hashing: the top ten bits of the word times 2^64 / golden ratio.
  return static_cast<int>((word * 0x9E3779B97F4A7C15ull) >> 54);
}

bool NameIndex::build(const Model& model) {
  nodes_.fill(0);
  for (int slot = 1; slot <= HASH_TABLE_SIZE; ++slot) {
    const int16_t value = model.node_hash_table[slot];
    if (value == EMPTY_SLOT) continue;
    if (value < 1 || value > NODE_CAPACITY) return false;  // a deleted slot
    const std::string& name = model.nodes[value].node_name;
    // A slot left by a removed node names nothing: searches pass it.
    if (name.size() != static_cast<std::size_t>(NAME_LENGTH) || is_blank(name)) continue;
    const uint64_t word = word_of(name.data());
    int at = home(word);
    for (; nodes_[at] != 0; at = (at + 1) & (SLOTS - 1))
      if (words_[at] == word) return false;  // a name entered twice
    words_[at] = word;
    nodes_[at] = value;
  }
  return true;
}

int16_t NameIndex::find(std::string_view name8) const {
  const uint64_t word = word_of(name_columns(name8).data());
  for (int at = home(word); nodes_[at] != 0; at = (at + 1) & (SLOTS - 1))
    if (words_[at] == word) return nodes_[at];
  return 0;
}

void clear_name_table(Model& model) { model.node_hash_table.fill(EMPTY_SLOT); }

std::string make_sort_key(std::string_view name8) {
  const std::array<char, NAME_LENGTH> columns = name_columns(name8);
  std::string key(SORT_KEY_LENGTH, ' ');
  lay_out_sort_key(columns.data(), key.data());
  return key;
}

NameResult set_node_name(Model& model, int16_t node, std::string_view name8) {
  if (node < 1 || node > NODE_CAPACITY || is_blank(name8.substr(0, NAME_LENGTH)))
    return NameResult{false, 0};
  return set_node_name(model, node, search(model, name8));
}

NameResult set_node_name(Model& model, int16_t node, const NameLookup& name) {
  const std::string_view field = name.name_field();
  if (node < 1 || node > NODE_CAPACITY || is_blank(field)) return NameResult{false, 0};
  Node& entry = model.nodes[node];
  if (name.found) {
    if (name.node != node) return NameResult{true, name.node};  // the name belongs to another node
    set_sort_key(entry, field);
    return NameResult{false, node};
  }
  // A new node has no name yet, so most often there is no old name to keep.
  const bool had_name = !is_blank(entry.node_name);
  const std::size_t blank_length = entry.node_name.size();
  std::string old_name;
  if (had_name) {
    old_name = entry.node_name;
    delete_node(model, old_name);
  }
  ++model.name_revision;
  entry.node_name.assign(field);
  // The search already made still tells where the name goes, unless the table changed
  // since (the old name left it) or the search passed a slot of a node without a name:
  // that slot may be this node's own, which now has the name.
  const NameResult inserted = had_name || name.passed_unnamed ? insert_node(model, field, node)
                                                              : enter(model, name, node);
  if (inserted.node != node) {
    // No room: the node keeps its old name (its deleted slot takes it back).
    if (had_name) entry.node_name = old_name;
    else entry.node_name.assign(blank_length, ' ');
    if (had_name) insert_node(model, old_name, node);
    return inserted;
  }
  set_sort_key(entry, field);
  entry.node_hashed_word = word_of(field.data());
  entry.node_hash_step = static_cast<int16_t>(name.hash.step);
  return NameResult{false, node};
}

}  // namespace korvan
