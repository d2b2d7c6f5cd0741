// The node name table: a hash table of a prime number of slots that maps 8-character
// node names to node numbers, and the sort keys that put names in a natural order
// (A2 before A10, 7 before 12). Names are compared exactly, in their right-justified form.
// The operations below place every slot as walking the probe paths does. Tables larger
// than the one of the program without a choice of capacity also keep, while they have
// only been filled since they were emptied (a file being read), an index of their names
// and what is known of each path; a name changed other than by these operations must
// change the model's name_revision (as removing a node does), and the table is emptied
// by clear_name_table: the index then gives way to the walks where it no longer holds.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/network.h"

namespace korvan {

struct NameResult {
  bool found;
  int32_t node;
};

// The home slot and step of a name's probe sequence.
struct NameHash {
  int home;
  int step;
};
// (slots: those of the table the name is looked up in.)
NameHash name_hash(std::string_view name8, int slots = HASH_TABLE_SIZE);

// One search of the table for a name: where the name is, or where it would be entered.
// It stays valid while the table and the node names are unchanged, so that a caller that
// looked a name up can then enter it without a second search.
struct NameLookup {
  std::array<char, NAME_LENGTH> name{};  // the name field searched for
  NameHash hash{};
  bool found = false;
  int32_t node = 0;      // found: the node that has the name
  int slot = 0;          // found: the name's slot; else the free place (0 = none)
  int passed = 0;        // occupied slots passed before the free place
  bool free_is_deleted = false;
  bool passed_unnamed = false;  // a slot of a node without a name was passed
  std::string_view name_field() const { return std::string_view(name.data(), name.size()); }
};
// Searches as find_node does (moving a name met beyond a deleted slot).
NameLookup look_up_name(Model& model, std::string_view name8);

// Gives the node number of the name (found), or 0. A name met beyond a deleted slot
// moves into the first deleted slot of its path.
NameResult find_node(Model& model, std::string_view name8);
// Enters the name for `node`. When the name is already there, gives found and the
// existing node number and changes nothing; with no room gives not found and 0.
NameResult insert_node(Model& model, std::string_view name8, int32_t node);
// Marks the name's slot deleted and gives its node number, or not found and 0.
NameResult delete_node(Model& model, std::string_view name8);
// The names of the live nodes indexed for many look-ups while the names do not change
// (the pipe and element records of a file, after its nodes). It answers as find_node
// does, without the table's probe paths, which similar names make long. It is built from
// the name table and only when the table has no deleted slot (find_node then moves no
// entry) and no name twice; it must be built again after any change of names.
class NameIndex {
 public:
  // An index made for the capacities the program starts with, so that reading a file
  // makes no table of its own; one made empty takes its size at its first build.
  NameIndex() = default;
  explicit NameIndex(const Capacities& capacities) { size_for(capacities.name_index_slots()); }
  // False when the table cannot be indexed so; find_node is to be used then.
  bool build(const Model& model);
  // The node of a name field (eight characters), 0 when no node has it.
  int32_t find(std::string_view name8) const;

 private:
  int home(uint64_t word) const;
  void size_for(int slots);
  // A power of two over twice the nodes, for the model's capacity. A word is read only
  // where build has put a node: the words need no clearing.
  int slot_bits_ = 0;
  int mask_ = 0;
  std::vector<uint64_t> words_;
  std::vector<int32_t> nodes_;
};

// The nine-character sort key of a name.
std::string make_sort_key(std::string_view name8);
// Empties every slot of the table.
void clear_name_table(Model& model);

// Gives node `node` the name: drops its old name from the table (when it had one),
// clears node_order_valid, stores the name and its sort key and enters it. When the
// name cannot be entered (taken by another node, or no room) the node keeps its old
// name and the result of the failed insertion is given back (found true: taken).
NameResult set_node_name(Model& model, int32_t node, std::string_view name8);
// The same for a name just looked up, without searching for it again.
NameResult set_node_name(Model& model, int32_t node, const NameLookup& name);
// The same for a node that has no name (a slot just cleared for a new node), its number
// within the table and the name looked up not blank, as set_node_name checks them.
NameResult name_unnamed_node(Model& model, int32_t node, const NameLookup& name);

}  // namespace korvan
