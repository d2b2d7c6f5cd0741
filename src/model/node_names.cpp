// The node name table: hashing, the search shared by find, insert and delete, the
// insertion that shortens long probe paths, what large tables keep so that similar
// names (few hash values, long shared paths) cost no more than the slots they change,
// and the sort keys of names.
#include "model/node_names.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace korvan {

namespace {

constexpr int32_t EMPTY_SLOT = 0;
constexpr int32_t DELETED_SLOT = -1;
constexpr uint64_t EIGHT_BLANKS = 0x2020202020202020ull;

int next_slot(int slot, int step, int slots) {
  slot += step;
  return slot > slots ? slot - slots : slot;
}

// Eight characters as one word, for comparing names at each probe in one step.
uint64_t word_of(const char* eight) {
  uint64_t word = 0;
  std::memcpy(&word, eight, sizeof word);
  return word;
}

// Names are hashed and sort keys laid out on the eight name columns as one word: column
// k in bits 8k..8k+7, read column by column so that no byte order is assumed (the
// compiler makes one load of them) and written in one store where the byte order
// allows. The tests of columns mark a column by its top bit and never carry from one
// column into the next.
constexpr uint64_t EACH_COLUMN = 0x0101010101010101ull;
constexpr uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t TOP_BITS = 0x8080808080808080ull;

uint64_t columns_word(const char* c) {
  const auto b = [c](int k) { return uint64_t{static_cast<unsigned char>(c[k])} << (8 * k); };
  return b(0) | b(1) | b(2) | b(3) | b(4) | b(5) | b(6) | b(7);
}

void write_columns(uint64_t word, char* c) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(c, &word, sizeof word);
  } else {
    for (int k = 0; k < 8; ++k) c[k] = static_cast<char>(word >> (8 * k));
  }
}

// The sum of 2^k times column k of a columns word (at most 255 x 255, so it never
// wraps): the columns paired into four 16-bit lanes (column 2k plus twice column 2k+1),
// and the lanes, weighted 1, 4, 16 and 64, summed into the top lane by one
// multiplication. No lane's sum reaches 2^16, so none carries into the next.
uint16_t weighted_column_sum(uint64_t word) {
  constexpr uint64_t EVEN_COLUMNS = 0x00FF00FF00FF00FFull;
  constexpr uint64_t LANE_WEIGHTS = 64 + (uint64_t{16} << 16) + (uint64_t{4} << 32) + (uint64_t{1} << 48);
  const uint64_t pairs = (word & EVEN_COLUMNS) + 2 * ((word >> 8) & EVEN_COLUMNS);
  return static_cast<uint16_t>((pairs * LANE_WEIGHTS) >> 48);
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
NameHash columns_hash(const char* name, int slots) {
  const uint16_t sum = weighted_column_sum(columns_word(name));
  const long a = std::labs(static_cast<long>(static_cast<int16_t>(sum)));
  return NameHash{static_cast<int>(a % slots) + 1, static_cast<int>(a % (slots - 2)) + 1};
}

// The home slot and step of the name node `node` has now: those kept when the name was
// entered while the name is unchanged, else the name hashed as it stands.
[[gnu::always_inline]] inline NameHash probe_hash(const Node& node, int slots) {
  const std::string& name = node.node_name;
  if (name.size() != static_cast<std::size_t>(NAME_LENGTH)) return name_hash(name, slots);
  if (word_of(name.data()) == node.node_hashed_word) return NameHash{node.node_hash_home, node.node_hash_step};
  return columns_hash(name.data(), slots);
}

// The inverse of a step modulo the prime number of slots (Euclid's algorithm extended).
int inverse_modulo(int step, int slots) {
  long r0 = step, r1 = slots, s0 = 1, s1 = 0;
  while (r1 != 0) {
    const long q = r0 / r1;
    r0 = std::exchange(r1, r0 - q * r1);
    s0 = std::exchange(s1, s0 - q * s1);
  }
  return static_cast<int>((s0 % slots + slots) % slots);
}

// How many steps from the home slot a slot lies on a probe path, and the slot that many
// steps from it: every step is below the prime number of slots, so each slot lies on
// every path exactly once.
int steps_to(int slot, NameHash path, int step_inverse, int slots) {
  const long offset = slot >= path.home ? slot - path.home : slot - path.home + slots;
  return static_cast<int>(offset * step_inverse % slots);
}
int slot_at(NameHash path, int steps, int slots) {
  return static_cast<int>((path.home - 1 + static_cast<long>(steps) * path.step) % slots) + 1;
}

// --- the index of the names of a table only filled ------------------------------------
// While the table has only been filled since it was emptied, every slot taken holds a
// node of its own whose name (eight columns, not blank) is in the index with the slot,
// no slot is deleted, and a name's probe path is taken from its home slot up to the
// first free slot. A search then finds a name in the index, or knows it absent and its
// free place the first free slot of its path, as walking the path would.

// Whether the index answers: names changed elsewhere leave it answering while no slot
// has been filled since the table was emptied.
bool only_filled(Model& model) {
  if (model.name_table_fills < 0) return false;
  if (model.name_fills_revision == model.name_revision) return true;
  if (model.name_table_fills == 0) {
    model.name_fills_revision = model.name_revision;
    return true;
  }
  model.name_table_fills = -1;
  return false;
}

// A name set or changed by the table's own operations, of a node without a slot (the
// caller's business: while the table has only been filled, a node without a name has
// none), leaves the index answering.
void note_name_change(Model& model) {
  if (model.name_table_fills >= 0 && model.name_fills_revision == model.name_revision)
    ++model.name_fills_revision;
  ++model.name_revision;
}

// The index entry of a word: the one holding it, or the free entry where it would go
// (Fibonacci hashing, then the next entries in turn; the index is at least twice as
// large as the names it may hold).
NameWord& word_entry(Model& model, uint64_t word) {
  auto& index = model.node_name_words;
  const int size = static_cast<int>(index.size());
  const int bits = std::countr_zero(static_cast<unsigned>(size));
  int at = static_cast<int>((word * 0x9E3779B97F4A7C15ull) >> (64 - bits));
  while (index[at + 1].node != 0 && index[at + 1].word != word) at = (at + 1) & (size - 1);
  return index[at + 1];
}

// The index takes the node just put into a slot, or stops answering.
[[gnu::noinline]] void index_filling(Model& model, int slot, int32_t node) {
  if (model.name_table_fills < 0) return;
  const std::string& name = model.nodes[node].node_name;
  const bool named = name.size() == static_cast<std::size_t>(NAME_LENGTH) && word_of(name.data()) != EIGHT_BLANKS;
  const bool room = 2 * (model.name_table_fills + 1) <= model.node_name_words.size();
  NameWord* entry = named && room ? &word_entry(model, word_of(name.data())) : nullptr;
  if (entry == nullptr || entry->node != 0) {  // no name, no room, or a name entered twice
    model.name_table_fills = -1;
    return;
  }
  *entry = NameWord{word_of(name.data()), node, slot};
  const NameHash hash = probe_hash(model.nodes[node], static_cast<int>(model.node_hash_table.size()));
  model.node_hash_copies[slot] = NameCopy{node, hash.home, hash.step};
  ++model.name_table_fills;
}

// The index follows a node moved to another slot, or stops answering.
void index_move(Model& model, int32_t node, int slot) {
  if (model.name_table_fills < 0) return;
  const std::string& name = model.nodes[node].node_name;
  if (name.size() == static_cast<std::size_t>(NAME_LENGTH)) {
    NameWord& entry = word_entry(model, word_of(name.data()));
    if (entry.node == node) {
      model.node_hash_copies[slot] = model.node_hash_copies[entry.slot];
      entry.slot = slot;
      return;
    }
  }
  model.name_table_fills = -1;
}

// Lists a slot of a path as holding a name of another step, while the lists are kept.
void list_other(Model& model, int home, int slot, int steps) {
  if (model.name_others_listed < 0) return;
  if (model.name_others_listed >= model.node_hash_others.size()) {
    model.name_others_listed = -1;  // no room: the lists are given up until the table is emptied
    return;
  }
  const int entry = ++model.name_others_listed;
  int32_t& first = model.node_hash_other_lists[home];
  model.node_hash_others[entry] = OtherName{slot, steps, first};
  first = entry;
}

// The steps from the home slot to the first free slot of a path while the table has
// only been filled, from what is known of the path and then slot by slot (each slot
// passed that holds a name of another step is listed); -1 where a deleted slot or no
// free slot is met.
int first_free(Model& model, NameHash hash, NamePath& path) {
  const auto& table = model.node_hash_table;
  const int slots = static_cast<int>(table.size());
  if (path.step != hash.step || path.frees != model.name_table_frees) {
    path = NamePath{hash.step, 0, path.step == hash.step ? path.step_inverse : 0, model.name_table_frees};
    if (model.name_others_listed >= 0) model.node_hash_other_lists[hash.home] = 0;
  }
  int taken = path.taken;
  for (int slot = slot_at(hash, taken, slots); taken < slots; ++taken, slot = next_slot(slot, hash.step, slots)) {
    const int32_t value = table[slot];
    if (value == EMPTY_SLOT) {
      path.taken = taken;
      return taken;
    }
    if (value == DELETED_SLOT) return -1;
    const NameCopy& copy = model.node_hash_copies[slot];
    if (copy.node != value) model.name_others_listed = -1;  // written without the copies
    else if (copy.step != hash.step) list_other(model, hash.home, slot, taken);
  }
  return -1;
}

// A search answered from the index (true), or left to the walk of the path when the
// table or the names have been changed without the index.
[[gnu::noinline]] bool search_index(Model& model, uint64_t word, NameLookup& result) {
  const auto& table = model.node_hash_table;
  const int slots = static_cast<int>(table.size());
  const NameWord& entry = word_entry(model, word);
  if (entry.node != 0) {
    const int32_t node = entry.node;
    const bool holds = entry.slot >= 1 && entry.slot <= slots && table[entry.slot] == node && node >= 1 &&
                       node <= model.capacity.nodes && model.nodes[node].node_name.size() == sizeof word &&
                       word_of(model.nodes[node].node_name.data()) == word;
    if (holds) {
      result.found = true;
      result.node = node;
      result.slot = entry.slot;
      return true;
    }
  } else {
    const int taken = first_free(model, result.hash, model.node_hash_paths[result.hash.home]);
    if (taken >= 0) {
      result.slot = slot_at(result.hash, taken, slots);
      result.passed = taken;
      return true;
    }
  }
  model.name_table_fills = -1;
  return false;
}

// The search shared by finding, entering and deleting a name. A slot names the node it
// holds when that node's name is the name (a blank name never matches, so the slots left
// behind by removed nodes are passed). A name met beyond a deleted slot moves into the
// first deleted slot of its path.
NameLookup search(Model& model, std::string_view name8) {
  auto& table = model.node_hash_table;
  const int slots = static_cast<int>(table.size());
  NameLookup result;
  result.name = name_columns(name8);
  result.hash = columns_hash(result.name.data(), slots);
  const uint64_t word = word_of(result.name.data());
  const bool blank = word == EIGHT_BLANKS;
  if (model.name_table_fills >= 0 && !blank && only_filled(model) && search_index(model, word, result))
    return result;
  int deleted = 0;  // first deleted slot of the path
  int slot = result.hash.home;
  do {
    const int32_t value = table[slot];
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
          value >= 1 && value <= model.capacity.nodes ? &model.nodes[value].node_name : nullptr;
      const bool eight = name != nullptr && name->size() == sizeof word;
      const uint64_t held = eight ? word_of(name->data()) : 0;
      if (eight && held == word && !blank) {
        result.found = true;
        result.node = value;
        if (deleted != 0) {
          // Move the entry forward into the first deleted slot of its path.
          table[deleted] = value;
          table[slot] = DELETED_SLOT;
          ++model.name_table_frees;
          model.name_table_fills = -1;
          slot = deleted;
        }
        result.slot = slot;
        return result;
      }
      if (!eight || held == EIGHT_BLANKS) result.passed_unnamed = true;
      if (deleted == 0) ++result.passed;
    }
    slot = next_slot(slot, result.hash.step, slots);
  } while (slot != result.hash.home);
  // Back at the home slot: the remembered deleted slot, if any, is the free place.
  result.slot = deleted;
  result.free_is_deleted = deleted != 0;
  return result;
}

// The shortening of a new name's path while the table has only been filled and the
// lists of other names are kept: no slot is deleted, every path is taken from its home
// slot to its first free slot, so the walk of an occupant x from slot p of the new
// name's path (i steps from its home) ends at the first free slot of x's own path,
// d steps on, and of the occupants with i + d within the budget the one with the least
// i + d is moved (the first of equals), as the walks one by one choose it. Occupants on
// the new name's own step can find nothing and are not listed. False where what the
// lists rely on fails; nothing has changed then.
bool shorten_by_lists(Model& model, const NameLookup& s, int& target, int& moved_to) {
  const auto& table = model.node_hash_table;
  const int slots = static_cast<int>(table.size());
  const NameHash hash = s.hash;
  int best_sum = s.passed;  // i + d must stay below the steps to the free place
  int best_i = -1;
  int best_at = 0;
  int best_home = 0;
  int best_slot = 0;
  int32_t* link = &model.node_hash_other_lists[hash.home];
  while (*link != 0) {
    OtherName& listed = model.node_hash_others[*link];
    const int i = listed.steps;
    const int p = listed.slot;
    const NameCopy& copy = model.node_hash_copies[p];
    if (copy.node != table[p]) return false;
    if (copy.step == hash.step) {
      *link = listed.next;  // the slot now holds a name of this step
      continue;
    }
    link = &listed.next;
    if (i + 1 >= best_sum) continue;
    const NameHash x_path{copy.home, copy.step};
    NamePath& known = model.node_hash_paths[x_path.home];
    if (known.step_inverse == 0 || known.step != x_path.step) {
      if (known.step != x_path.step) known = NamePath{x_path.step, 0, 0, 0};
      known.step_inverse = inverse_modulo(x_path.step, slots);
    }
    const int at = steps_to(p, x_path, known.step_inverse, slots);
    // What is known of x's path may already show its walk too long.
    if (known.frees == model.name_table_frees) {
      const int least = i + known.taken - at;
      if (least > best_sum || (least == best_sum && i > best_i)) continue;
    }
    const int free_at = first_free(model, x_path, known);
    if (free_at < 0 || model.name_others_listed < 0) return false;
    if (free_at <= at) return false;
    const int sum = i + free_at - at;
    if (sum < best_sum || (sum == best_sum && i < best_i)) {
      best_sum = sum;
      best_i = i;
      best_at = at;
      best_home = x_path.home;
      best_slot = p;
      moved_to = slot_at(x_path, free_at, slots);
    }
  }
  if (best_i < 0) return true;
  target = best_slot;
  // The target's slot on x's path now holds the new name, of another step.
  list_other(model, best_home, target, best_at);
  return true;
}

// Enters the name of a search that did not find it for `node`, where the search ended;
// `copied`: the copies of the slots hold and the index answers, and go on doing so
// (a copy is read where it is of the node in its slot: the table may have been written
// without them).
template <bool copied>
NameResult enter_name(Model& model, const NameLookup& s, int32_t node) {
  auto& table = model.node_hash_table;
  const int slots = static_cast<int>(table.size());
  const int c = s.passed;
  if (s.slot == 0 || c - 1 > slots - 2) return NameResult{false, 0};  // the step modulus
  ++model.name_revision;
  if constexpr (copied) model.name_fills_revision = model.name_revision;
  if (c <= 1) {
    table[s.slot] = node;
    if constexpr (copied) index_filling(model, s.slot, node);
    return NameResult{false, node};
  }

  // Try to shorten the path: move one earlier occupant x from slot p of the new name's
  // path further along x's own path, so that the new name sits nearer its home.
  const NameHash hash = s.hash;
  const uint32_t frees = model.name_table_frees;
  // The search found the first c slots of the new name's path taken.
  NamePath& own = model.node_hash_paths[hash.home];
  if (own.step != hash.step) own = NamePath{hash.step, 0, 0, frees};
  own.taken = c;
  own.frees = frees;
  int target = 0;      // slot p given to the new name
  int moved_to = 0;    // free place q receiving x
  if constexpr (copied) {
    if (model.name_others_listed >= 0) {
      if (shorten_by_lists(model, s, target, moved_to)) {
        if (target != 0) {
          table[moved_to] = table[target];
          table[target] = node;
          index_move(model, table[moved_to], moved_to);
          index_filling(model, target, node);
        } else {
          table[s.slot] = node;
          index_filling(model, s.slot, node);
        }
        return NameResult{false, node};
      }
      // The walks below learn of paths without listing: the lists are given up.
      model.name_others_listed = -1;
    }
  }
  int budget = c - 1;
  bool deleted_only = s.free_is_deleted;
  int p = hash.home;
  for (int i = 0; i < budget; ++i, p = next_slot(p, hash.step, slots)) {
    const int32_t x = table[p];
    if (x < 1 || x > model.capacity.nodes) continue;
    NameHash x_path;
    if constexpr (copied) {
      const NameCopy& copy = model.node_hash_copies[p];
      x_path = copy.node == x ? NameHash{copy.home, copy.step} : probe_hash(model.nodes[x], slots);
    } else {
      x_path = probe_hash(model.nodes[x], slots);
    }
    // An occupant on the new name's own step would walk the new name's path, every slot
    // of which is taken up to the free place: its walk can find nothing.
    if (x_path.step == hash.step) continue;
    const int steps = budget - i;  // the most x may move and still shorten the path
    // When x stands among the slots of its own path known to be taken, its walk goes on
    // from the first slot not known to be taken; what the walk finds is then known too.
    NamePath& known = model.node_hash_paths[x_path.home];
    int at = -1;  // the steps from x's home to p, when its path is known
    int j = 1;
    if (known.step == x_path.step && known.frees == frees) {
      if (known.step_inverse == 0) known.step_inverse = inverse_modulo(x_path.step, slots);
      at = steps_to(p, x_path, known.step_inverse, slots);
      if (known.taken < at) at = -1;  // a gap between what is known and p
      else if (known.taken > at + 1) j = known.taken - at;
    }
    if (j > steps) continue;
    int q = j == 1 ? next_slot(p, x_path.step, slots) : slot_at(x_path, at + j, slots);
    for (; j <= steps; ++j, q = next_slot(q, x_path.step, slots)) {
      const int32_t value = table[q];
      if (value != EMPTY_SLOT && value != DELETED_SLOT) continue;
      if (at >= 0) known.taken = at + j;
      if (deleted_only && value == EMPTY_SLOT) break;
      if (value == DELETED_SLOT) deleted_only = true;
      target = p;
      moved_to = q;
      budget = i + j - 1;
      break;
    }
    if (j > steps && at >= 0) known.taken = std::max(known.taken, at + steps + 1);
  }
  if (target != 0) {
    table[moved_to] = table[target];
    table[target] = node;
    if constexpr (copied) {
      index_move(model, table[moved_to], moved_to);
      index_filling(model, target, node);
    }
  } else {
    table[s.slot] = node;
    if constexpr (copied) index_filling(model, s.slot, node);
  }
  return NameResult{false, node};
}

NameResult enter(Model& model, const NameLookup& s, int32_t node) {
  if (model.name_table_fills < 0) return enter_name<false>(model, s, node);
  if (only_filled(model) && !s.free_is_deleted && !s.passed_unnamed) return enter_name<true>(model, s, node);
  model.name_table_fills = -1;
  return enter_name<false>(model, s, node);
}

// The top bit of each column of x that is zero.
uint64_t zero_columns(uint64_t x) { return ~(((x & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | x | LOW_SEVEN_BITS); }

// The top bit of each column that holds a digit: the column minus '0' is below 10.
uint64_t digit_columns(uint64_t word) {
  const uint64_t d = word ^ (EACH_COLUMN * '0');
  return ~(((d & LOW_SEVEN_BITS) + EACH_COLUMN * (128 - 10)) | d) & TOP_BITS;
}

// The bits of `count` columns from column `at` (at + count <= 8).
uint64_t columns_mask(int at, int count) {
  if (count == 0) return 0;
  const uint64_t low = count >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1;
  return low << (8 * at);
}

int first_column(uint64_t marks) { return std::countr_zero(marks) / 8; }

// How many columns are marked: the marks moved to the columns' low bits, summed into
// the top column by one multiplication.
int marked_columns(uint64_t marks) { return static_cast<int>(((marks >> 7) * EACH_COLUMN) >> 56); }

// Lays out the nine key columns of eight name columns. The proper name (from its first
// character to the blank after it) is examined once for its digits and its first
// hyphen; then each part is put in its columns: a numeric part right-justified to the
// end of columns 1-4 or 5-8, any other part left-justified, and a name that fits no
// form keeps the default layout (the proper name from column 1).
void lay_out_sort_key(const char* name, char* key) {
  const uint64_t word = columns_word(name);
  const uint64_t blanks = zero_columns(word ^ EIGHT_BLANKS);
  uint64_t columns = EIGHT_BLANKS;  // key columns 1-8
  char last = ' ';                  // key column 9
  const auto finish = [&] {
    write_columns(columns, key);
    key[8] = last;
  };
  const uint64_t named = ~blanks & TOP_BITS;
  if (named == 0) return finish();  // a blank name has a blank key
  const int first = first_column(named);
  const uint64_t blank_after = blanks & (~uint64_t{0} << (8 * first));
  const int length = (blank_after != 0 ? first_column(blank_after) : 8) - first;
  const uint64_t proper = (word >> (8 * first)) & columns_mask(0, length);
  const uint64_t in_proper = columns_mask(0, length) & TOP_BITS;
  const uint64_t digit_marks = digit_columns(proper) & in_proper;
  const uint64_t hyphen_marks = zero_columns(proper ^ (EACH_COLUMN * '-')) & in_proper;
  const int digits = marked_columns(digit_marks);
  // Columns `at`.. of the key take `count` columns of `part` (from its first).
  const auto put = [&](int at, uint64_t part, int count) {
    const uint64_t mask = columns_mask(at, count);
    columns = (columns & ~mask) | ((part << (8 * at)) & mask);
  };
  // Whether `count` columns of the proper name from column `from` are digits.
  const auto digits_only = [&](int from, int count) {
    const uint64_t wanted = columns_mask(from, count) & TOP_BITS;
    return (digit_marks & wanted) == wanted;
  };
  const auto default_layout = [&] {
    put(0, proper, length);
    finish();
  };

  if (digits == length) {
    if (length > 3) return default_layout();
    put(4 - length, proper, length);
    return finish();
  }

  if (hyphen_marks != 0) {
    const int hyphen = first_column(hyphen_marks);
    const int length1 = hyphen;
    const int length2 = length - hyphen - 1;
    if (length1 > 3 || length2 > 3 || first + hyphen == 0 || length2 == 0) return default_layout();
    put(digits_only(0, length1) ? 4 - length1 : 0, proper, length1);
    put(digits_only(hyphen + 1, length2) ? 8 - length2 : 4, proper >> (8 * (hyphen + 1)), length2);
    last = '-';
    return finish();
  }

  if (digits == 0) return default_layout();  // no digit at all
  const int first_digit = first_column(digit_marks);

  if (first_digit == 0) {
    // Digits first, then other characters, with no digit after them.
    const int leading = first_column(~digit_marks & TOP_BITS);
    const int rest = length - leading;
    if (digits != leading) return default_layout();
    // A number too long for columns 1-4 or a rest too long for columns 5-9 would leave
    // the key: such names keep the default layout.
    if (leading > 4 || rest > 5) return default_layout();
    put(4 - leading, proper, leading);
    const uint64_t rest_columns = proper >> (8 * leading);
    put(4, rest_columns, std::min(rest, 4));
    if (rest == 5) last = static_cast<char>(rest_columns >> 32);
    return finish();
  }

  // Other characters first, then only digits.
  const int trailing = length - first_digit;
  if (digits != trailing) return default_layout();
  put(0, proper, first_digit);
  put(8 - trailing, proper >> (8 * first_digit), trailing);
  finish();
}

// The sort key of a node's name field, written over the key the node holds.
void set_sort_key(Node& node, std::string_view field) {
  std::string& key = node.node_sort_key;
  key.resize(SORT_KEY_LENGTH);  // a key of nine columns already: nothing to do
  lay_out_sort_key(field.data(), key.data());
}

// Writes a name field over the eight columns a node's name has (every name and blank
// a node holds has eight).
void write_name(Node& node, std::string_view field) {
  node.node_name.resize(NAME_LENGTH);
  std::memcpy(node.node_name.data(), field.data(), NAME_LENGTH);
}

// What a node keeps of a name just entered: its sort key and its probe path.
void finish_naming(Node& node, std::string_view field, NameHash hash) {
  set_sort_key(node, field);
  node.node_hashed_word = word_of(field.data());
  node.node_hash_home = static_cast<int32_t>(hash.home);
  node.node_hash_step = static_cast<int32_t>(hash.step);
}

// A new name for a node that has one: the old name leaves the table first, and comes
// back into its deleted slot when the new name finds no room.
NameResult rename_named_node(Model& model, int32_t node, std::string_view field) {
  Node& entry = model.nodes[node];
  const std::string old_name = entry.node_name;
  delete_node(model, old_name);
  ++model.name_revision;
  write_name(entry, field);
  const NameResult inserted = insert_node(model, field, node);
  if (inserted.node != node) {
    entry.node_name = old_name;
    insert_node(model, old_name, node);
    return inserted;
  }
  finish_naming(entry, field, name_hash(field, static_cast<int>(model.node_hash_table.size())));
  return NameResult{false, node};
}

}  // namespace

NameHash name_hash(std::string_view name8, int slots) {
  // The name right-justified in its eight columns, as name_field gives it.
  return columns_hash(name_columns(name8).data(), slots);
}

NameLookup look_up_name(Model& model, std::string_view name8) { return search(model, name8); }

NameResult find_node(Model& model, std::string_view name8) {
  const NameLookup s = search(model, name8);
  return NameResult{s.found, s.node};
}

NameResult insert_node(Model& model, std::string_view name8, int32_t node) {
  if (is_blank(name8.substr(0, NAME_LENGTH)) || node < 1) return NameResult{false, 0};
  const NameLookup s = search(model, name8);
  if (s.found) return NameResult{true, s.node};
  return enter(model, s, node);
}

NameResult delete_node(Model& model, std::string_view name8) {
  const NameLookup s = search(model, name8);
  if (!s.found) return NameResult{false, 0};
  model.node_hash_table[s.slot] = DELETED_SLOT;
  ++model.name_table_frees;
  model.name_table_fills = -1;
  return NameResult{true, s.node};
}

int NameIndex::home(uint64_t word) const {
  // Fibonacci hashing: the top slot_bits_ bits of the word times 2^64 / golden ratio.
  return static_cast<int>((word * 0x9E3779B97F4A7C15ull) >> (64 - slot_bits_));
}

void NameIndex::size_for(int slots) {
  slot_bits_ = std::countr_zero(static_cast<unsigned>(slots));
  mask_ = slots - 1;
  words_.resize(static_cast<std::size_t>(slots));
  nodes_.resize(static_cast<std::size_t>(slots));
}

bool NameIndex::build(const Model& model) {
  const int slots = model.capacity.name_index_slots();
  if (static_cast<int>(nodes_.size()) != slots) size_for(slots);
  std::fill(nodes_.begin(), nodes_.end(), int32_t{0});
  for (int slot = 1; slot <= model.node_hash_table.size(); ++slot) {
    const int32_t value = model.node_hash_table[slot];
    if (value == EMPTY_SLOT) continue;
    if (value < 1 || value > model.capacity.nodes) return false;  // a deleted slot
    const std::string& name = model.nodes[value].node_name;
    // A slot left by a removed node names nothing: searches pass it.
    if (name.size() != static_cast<std::size_t>(NAME_LENGTH) || is_blank(name)) continue;
    const uint64_t word = word_of(name.data());
    int at = home(word);
    for (; nodes_[at] != 0; at = (at + 1) & mask_)
      if (words_[at] == word) return false;  // a name entered twice
    words_[at] = word;
    nodes_[at] = value;
  }
  return true;
}

int32_t NameIndex::find(std::string_view name8) const {
  if (nodes_.empty()) return 0;
  const uint64_t word = word_of(name_columns(name8).data());
  for (int at = home(word); nodes_[at] != 0; at = (at + 1) & mask_)
    if (words_[at] == word) return nodes_[at];
  return 0;
}

void clear_name_table(Model& model) {
  model.node_hash_table.fill(EMPTY_SLOT);
  ++model.name_table_frees;
  if (model.name_table_indexed) {
    if (model.name_table_fills != 0) model.node_name_words.fill(NameWord{});  // else none written
    model.name_table_fills = 0;
    model.name_fills_revision = model.name_revision;
    model.name_others_listed = model.node_hash_others.size() > 0 ? 0 : -1;
  }
}

std::string make_sort_key(std::string_view name8) {
  const std::array<char, NAME_LENGTH> columns = name_columns(name8);
  std::string key(SORT_KEY_LENGTH, ' ');
  lay_out_sort_key(columns.data(), key.data());
  return key;
}

NameResult set_node_name(Model& model, int32_t node, std::string_view name8) {
  if (node < 1 || node > model.capacity.nodes || is_blank(name8.substr(0, NAME_LENGTH)))
    return NameResult{false, 0};
  return set_node_name(model, node, search(model, name8));
}

NameResult set_node_name(Model& model, int32_t node, const NameLookup& name) {
  const std::string_view field = name.name_field();
  if (node < 1 || node > model.capacity.nodes || is_blank(field)) return NameResult{false, 0};
  Node& entry = model.nodes[node];
  if (name.found) {
    if (name.node != node) return NameResult{true, name.node};  // the name belongs to another node
    set_sort_key(entry, field);
    return NameResult{false, node};
  }
  if (node_has_name(entry)) return rename_named_node(model, node, field);
  return name_unnamed_node(model, node, name);
}

NameResult name_unnamed_node(Model& model, int32_t node, const NameLookup& name) {
  const std::string_view field = name.name_field();
  Node& entry = model.nodes[node];
  // A name found belongs to another node: this one has none.
  if (name.found) return NameResult{true, name.node};
  // There is no old name to keep.
  const std::size_t blank_length = entry.node_name.size();
  note_name_change(model);
  write_name(entry, field);
  // The search already made still tells where the name goes, unless it passed a slot of
  // a node without a name: that slot may be this node's own, which now has the name.
  const NameResult inserted =
      name.passed_unnamed ? insert_node(model, field, node) : enter(model, name, node);
  if (inserted.node != node) {
    entry.node_name.assign(blank_length, ' ');  // no room: the node stays without a name
    return inserted;
  }
  finish_naming(entry, field, name.hash);
  return NameResult{false, node};
}

}  // namespace korvan
