// The model's consistency rules.
#include "model/invariants.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "model/node_names.h"

namespace korvan {

namespace {

// Removes leading blanks only, for use in messages; a name of nothing but blanks becomes an empty
// text.
std::string trim_name(const std::string& name) {
  const std::size_t first = name.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : name.substr(first);
}

// One pass over a model that it reads by reference and never changes, so the model must outlive
// the checker. Violations are gathered as text, and no rule stops the ones after it: each section
// guards its own indexes and can run on a model that an earlier section found broken.
class Checker {
 public:
  Checker(const Model& m, std::size_t limit) : m_(m), limit_(limit) {}

  std::vector<std::string> run() {
    // The counts come first, so a count out of range is reported before the errors that follow
    // from it. The later sections then clamp the counts without reporting them again.
    counts();
    nodes();
    pipes();
    sources();
    boosters();
    prvs();
    checks();
    names();
    return found_;
  }

 private:
  void fail(const std::string& text) {
    // Texts past the limit are dropped here, so callers need not test for room. The loops that
    // test full() do so only to end early.
    if (found_.size() < limit_) found_.push_back(text);
  }
  bool full() const { return found_.size() >= limit_; }
  static std::string n(long v) { return std::to_string(v); }

  bool live_node(int node) const {
    // The range test must come before the table access: the numbers passed in are references under
    // test and may be anything.
    return node >= 1 && node <= m_.capacity.nodes && !is_blank(m_.nodes[node].node_name);
  }
  bool live_pipe(int pipe) const {
    // A FROM node of 0 is what marks a pipe number as free; the TO node plays no part in this
    // test.
    return pipe >= 1 && pipe <= m_.capacity.pipes && m_.pipes[pipe].pipe_from_node != 0;
  }

  void within(const char* what, long value, long low, long high) {
    if (value < low || value > high)
      fail(std::string(what) + " " + n(value) + " outside " + n(low) + ".." + n(high));
  }

  void counts() {
    // The upper bound is the smaller of the model's own limit and the table's capacity. The
    // high-water marks are held to the capacity alone.
    within("node_count", m_.node_count, 0, std::min<int>(m_.limits.max_nodes, m_.capacity.nodes));
    within("node_slots", m_.node_slots, 0, m_.capacity.nodes);
    within("pipe_count", m_.pipe_count, 0, std::min<int>(m_.limits.max_pipes, m_.capacity.pipes));
    within("pipe_slots", m_.pipe_slots, 0, m_.capacity.pipes);
    within("reservoir_count", m_.reservoir_count, 0,
           std::min<int>(m_.limits.max_reservoirs, m_.capacity.reservoirs));
    within("booster_count", m_.booster_count, 0,
           std::min<int>(m_.limits.max_boosters, m_.capacity.boosters));
    within("prv_count", m_.prv_count, 0, std::min<int>(m_.limits.max_valves, m_.capacity.valves));
    within("check_count", m_.check_count, 0, std::min<int>(m_.limits.max_valves, m_.capacity.valves));
  }

  void nodes() {
    int live = 0;
    std::set<std::string> seen;
    // The scan covers the whole table and not just the slots up to node_slots; otherwise a live
    // node above the mark could not be found.
    for (int k = 1; k <= m_.capacity.nodes && !full(); ++k) {
      const Node& node = m_.nodes[k];
      const std::string at = "node " + n(k);
      if (is_blank(node.node_name)) {
        if (node.node_pipe_count != 0) fail("free " + at + " has pipe count " + n(node.node_pipe_count));
        if (node.node_has_pressure) fail("free " + at + " has a pressure");
        continue;
      }
      ++live;
      if (k > m_.node_slots) fail(at + " is live above node_slots " + n(m_.node_slots));
      if (node.node_name.size() != static_cast<std::size_t>(NAME_LENGTH))
        fail(at + " name is not " + n(NAME_LENGTH) + " characters");
      // insert reports false when an earlier slot already holds the same name, so the later slot
      // of the two is the one named.
      if (!seen.insert(node.node_name).second) fail(at + " repeats the name " + trim_name(node.node_name));
      if (node.node_class < 1 || node.node_class > MAX_CLASSES)
        fail(at + " class " + n(node.node_class) + " outside 1.." + n(MAX_CLASSES));
      // The sort key is derived from the name, so a rename that leaves the old key in place shows
      // up here.
      if (node.node_sort_key != make_sort_key(node.node_name))
        fail(at + " sort key does not match its name " + trim_name(node.node_name));
    }
    // When the loop ended early the tally is incomplete, but the list is then full and fail drops
    // this text, so no false mismatch is reported.
    if (live != m_.node_count) fail("node_count " + n(m_.node_count) + " but " + n(live) + " live nodes");
    // The high-water mark must rest on a live slot: freeing the last one has to lower the mark to
    // the next live slot below, or to 0. A mark outside the table is left to counts().
    if (m_.node_slots >= 1 && m_.node_slots <= m_.capacity.nodes && !live_node(m_.node_slots))
      fail("node_slots " + n(m_.node_slots) + " ends on a free slot");
  }

  void pipes() {
    int live = 0;
    // Pipe ends recounted per node, to be compared with the stored counts below. Nodes are
    // numbered from 1, hence one element more than the capacity.
    std::vector<int> ends(m_.capacity.nodes + 1, 0);
    for (int p = 1; p <= m_.capacity.pipes && !full(); ++p) {
      const Pipe& pipe = m_.pipes[p];
      const std::string at = "pipe " + n(p);
      if (pipe.pipe_from_node == 0) {
        if (pipe.pipe_to_node != 0) fail("free " + at + " has a TO node " + n(pipe.pipe_to_node));
        if (pipe.pipe_has_prv) fail("free " + at + " is marked as carrying a PRV");
        continue;
      }
      ++live;
      if (p > m_.pipe_slots) fail(at + " is live above pipe_slots " + n(m_.pipe_slots));
      if (p > m_.limits.max_pipes) fail(at + " is above max_pipes");
      // Each end is counted on its own, and only at a live node. A pipe from node 3 to node 3
      // would add 2 to that node's tally.
      if (!live_node(pipe.pipe_from_node)) fail(at + " FROM node " + n(pipe.pipe_from_node) + " is not live");
      else ++ends[pipe.pipe_from_node];
      if (!live_node(pipe.pipe_to_node)) fail(at + " TO node " + n(pipe.pipe_to_node) + " is not live");
      else ++ends[pipe.pipe_to_node];
      if (pipe.pipe_pseudo_count < 0 || pipe.pipe_pseudo_count > MAX_PSEUDO_NODES)
        fail(at + " pseudo-node count " + n(pipe.pipe_pseudo_count));
      if (!std::isfinite(pipe.pipe_length) || !std::isfinite(pipe.pipe_resistance))
        fail(at + " length or resistance is not finite");
    }
    if (live != m_.pipe_count) fail("pipe_count " + n(m_.pipe_count) + " but " + n(live) + " live pipes");
    if (m_.pipe_slots >= 1 && m_.pipe_slots <= m_.capacity.pipes && !live_pipe(m_.pipe_slots))
      fail("pipe_slots " + n(m_.pipe_slots) + " ends on a free number");
    // If the pipe loop stopped early the tallies are incomplete, but full() is then true and this
    // loop does not start. Free nodes are compared as well: no end is tallied there, so their
    // count must be 0.
    for (int k = 1; k <= m_.capacity.nodes && !full(); ++k) {
      if (m_.nodes[k].node_pipe_count != ends[k])
        fail("node " + n(k) + " pipe count " + n(m_.nodes[k].node_pipe_count) + " but " + n(ends[k]) +
             " pipe ends there");
    }
  }

  // Curve slots of one kind: each row's slot valid, in use and its own; no other slot
  // in use; no point count beyond the store.
  void curve_slots(int kind, const char* what, const std::vector<int>& row_slots) {
    // The slots claimed by the rows. The first loop fills the set from the element table, and the
    // second uses it to find slots in use that no row claims.
    std::set<int> used;
    for (std::size_t i = 0; i < row_slots.size(); ++i) {
      const int slot = row_slots[i];
      const std::string at = std::string(what) + " " + n(static_cast<long>(i + 1));
      if (slot < 1 || slot > m_.capacity.curve_slots()) {
        fail(at + " curve slot " + n(slot) + " outside 1.." + n(m_.capacity.curve_slots()));
        // A slot number outside the store must not index it, so the remaining tests of this row
        // are skipped.
        continue;
      }
      if (!used.insert(slot).second) fail(at + " shares curve slot " + n(slot));
      if (m_.curves[kind][slot].curve_point_count < 0) fail(at + " curve slot " + n(slot) + " is marked free");
    }
    for (int slot = 1; slot <= m_.capacity.curve_slots(); ++slot) {
      // A point count of -1 marks a free slot, and 0 a slot in use with no points yet. So -1
      // passes all three tests, 0 needs a row that claims the slot, and -2 is reported.
      const int points = m_.curves[kind][slot].curve_point_count;
      if (points > CURVE_CAPACITY) fail(std::string(what) + " curve slot " + n(slot) + " holds " + n(points) + " points");
      if (points < -1) fail(std::string(what) + " curve slot " + n(slot) + " point count " + n(points));
      if (points >= 0 && !used.count(slot))
        fail(std::string(what) + " curve slot " + n(slot) + " is in use without an entry");
    }
  }

  // For a count that counts() may already have reported: the clamped value keeps the row scans
  // inside their tables.
  int count_of(int count, int capacity) const { return std::clamp(count, 0, capacity); }

  void sources() {
    const int count = count_of(m_.reservoir_count, m_.capacity.reservoirs);
    std::set<int> nodes;
    std::vector<int> slots;
    for (int r = 1; r <= count; ++r) {
      const Reservoir& row = m_.reservoirs[r];
      const std::string at = "reservoir " + n(r);
      if (!live_node(row.reservoir_node)) fail(at + " node " + n(row.reservoir_node) + " is not live");
      if (!nodes.insert(row.reservoir_node).second) fail(at + " repeats node " + n(row.reservoir_node));
      // Written as a negated comparison so that a pump count that is not a number fails too.
      if (!(row.source_pump_count >= 1.0f)) fail(at + " pump count below 1");
      slots.push_back(row.reservoir_curve_slot);
    }
    // Rows past the count must hold node 0, so that a deleted entry leaves nothing behind.
    for (int r = count + 1; r <= m_.capacity.reservoirs; ++r)
      if (m_.reservoirs[r].reservoir_node != 0) fail("reservoir row " + n(r) + " past the count is not cleared");
    // The opposite direction to the row scan: a live node that has a pressure must appear among
    // the nodes gathered above.
    for (int k = 1; k <= m_.capacity.nodes; ++k)
      if (live_node(k) && m_.nodes[k].node_has_pressure && !nodes.count(k))
        fail("node " + n(k) + " has a pressure but no reservoir entry");
    curve_slots(RESERVOIR_CURVE, "reservoir", slots);
  }

  void boosters() {
    const int count = count_of(m_.booster_count, m_.capacity.boosters);
    std::vector<int> slots;
    for (int b = 1; b <= count; ++b) {
      const BoosterStation& row = m_.boosters[b];
      if (!live_pipe(row.booster_pipe)) fail("booster " + n(b) + " pipe " + n(row.booster_pipe) + " is not live");
      if (!(row.booster_pump_count >= 1.0f)) fail("booster " + n(b) + " pump count below 1");
      slots.push_back(row.booster_curve_slot);
    }
    for (int b = count + 1; b <= m_.capacity.boosters; ++b)
      if (m_.boosters[b].booster_pipe != 0) fail("booster row " + n(b) + " past the count is not cleared");
    curve_slots(BOOSTER_CURVE, "booster", slots);
  }

  void prvs() {
    const int count = count_of(m_.prv_count, m_.capacity.valves);
    // The live pipes named by PRV rows, needed at the end to find pipes whose mark has no row
    // behind it.
    std::set<int> carrying;
    for (int v = 1; v <= count; ++v) {
      const Prv& row = m_.prvs[v];
      if (!live_pipe(row.prv_pipe)) {
        fail("PRV " + n(v) + " pipe " + n(row.prv_pipe) + " is not live");
        // The pipe number has to be valid before it indexes the pipe table for the mark, so the
        // row's other tests are skipped.
        continue;
      }
      carrying.insert(row.prv_pipe);
      if (!m_.pipes[row.prv_pipe].pipe_has_prv) fail("PRV " + n(v) + " pipe " + n(row.prv_pipe) + " is not marked");
      // A source node of 0 is accepted as none; any other number must be a live node.
      if (row.prv_reservoir_node != 0 && !live_node(row.prv_reservoir_node))
        fail("PRV " + n(v) + " source node " + n(row.prv_reservoir_node) + " is not live");
    }
    for (int v = count + 1; v <= m_.capacity.valves; ++v)
      if (m_.prvs[v].prv_pipe != 0) fail("PRV row " + n(v) + " past the count is not cleared");
    // Mark and row must agree both ways: the rows were checked for a missing mark above, and here
    // the marks are checked for a missing row. Adding or removing a PRV must therefore change
    // both.
    for (int p = 1; p <= m_.capacity.pipes; ++p)
      if (m_.pipes[p].pipe_has_prv && live_pipe(p) && !carrying.count(p))
        fail("pipe " + n(p) + " is marked as carrying a PRV but carries none");
  }

  void checks() {
    const int count = count_of(m_.check_count, m_.capacity.valves);
    for (int c = 1; c <= count; ++c)
      if (!live_pipe(m_.check_pipe[c]))
        fail("check valve " + n(c) + " pipe " + n(m_.check_pipe[c]) + " is not live");
    for (int c = count + 1; c <= m_.capacity.valves; ++c)
      if (m_.check_pipe[c] != 0) fail("check valve row " + n(c) + " past the count is not cleared");
  }

  // The node a search for `name` would find, without moving entries as find_node does.
  int lookup(const std::string& name) const {
    // Double hashing over slots 1..slots: the probe starts at the home slot and advances by the
    // name's own step. The table size is the bound on probes, so a table with no empty slot still
    // ends the search.
    const int slots = static_cast<int>(m_.node_hash_table.size());
    const NameHash hash = name_hash(name, slots);
    int slot = hash.home;
    for (int probes = 0; probes < slots; ++probes) {
      const int32_t value = m_.node_hash_table[slot];
      // Only 0 ends the search. A value of -1, which names() accepts, is stepped over like another
      // node's entry, so names stored further along the probe path are still found.
      if (value == 0) return 0;
      if (value >= 1 && value <= m_.capacity.nodes && m_.nodes[value].node_name == name) return value;
      slot += hash.step;
      // The step is smaller than the table, so one subtraction is enough to wrap: with 691 slots,
      // slot 690 and step 5 give 695, which becomes slot 4.
      if (slot > slots) slot -= slots;
    }
    return 0;
  }

  void names() {
    for (int slot = 1; slot <= m_.node_hash_table.size(); ++slot) {
      const int32_t value = m_.node_hash_table[slot];
      if (value < -1 || value > m_.capacity.nodes) fail("name table slot " + n(slot) + " holds " + n(value));
    }
    for (int k = 1; k <= m_.capacity.nodes && !full(); ++k) {
      if (!live_node(k)) continue;
      const int found = lookup(m_.nodes[k].node_name);
      // Each live name must lead back to its own slot. A result of 0 means the name is not
      // reachable in the table; another number means a second node answers to the same name.
      if (found != k)
        fail("name " + trim_name(m_.nodes[k].node_name) + " of node " + n(k) + " finds node " + n(found));
    }
  }

  const Model& m_;
  std::size_t limit_;
  std::vector<std::string> found_;
};

}  // namespace

std::vector<std::string> model_violations(const Model& model, std::size_t limit) {
  // With no room for a single text the checks would be wasted work, so they are not run.
  if (limit == 0) return {};
  return Checker(model, limit).run();
}

std::string first_model_violation(const Model& model) {
  // A limit of 1 keeps the earliest violation in checking order and lets the loops that test
  // full() end once it is found.
  const std::vector<std::string> found = model_violations(model, 1);
  return found.empty() ? std::string() : found.front();
}

}  // namespace korvan
