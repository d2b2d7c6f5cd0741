// Network topology: the adjacency of the pipes, the minimum spanning tree with the
// initial flows peeled from its leaves, and the basic set of independent loops.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "analysis/topology.h"
#include "analysis/iteration.h"
#include "analysis/tree_candidates.h"
#include "base/layout.h"
#include "analysis/analysis_state.h"

namespace korvan {

namespace {

const char* const FRAGMENTED = " NETWORK FRAGMENTED - LOOK FOR ERRORS IN INPUT DATA";
const char* const CANNOT_CONNECT = " THE FOLLOWING PIPES CANNOT BE CONNECTED TO THE NETWORK";
const char* const FIND_CIRCUITS = " FIND BASIC SET OF CIRCUITS";

std::string loops_too_long(long entries) {
  return " LOOPS TOO LONG FOR THIS VERSION OF KORVAN: MORE THAN" + layout::I(entries, 10) + " PIPE ENTRIES";
}

// Above every candidate position and every degree (node and pipe numbers stay below it).
constexpr int32_t NOT_REACHED = INT32_MAX;
// Pipes at a node whose loop search is the starter test.
constexpr int STARTER_PIPES = 2;
// Loops longer than this are starters too.
constexpr int STARTER_LENGTH = 7;

// The highest live node slot: where the spanning tree starts.
int32_t highest_live_node(const Model& model) {
  for (int32_t n = model.node_slots; n >= 1; --n)
    if (!is_blank(model.nodes[n].node_name)) return n;
  return 0;
}

// The parts of a fragmented network that cannot be supplied: the pipes of every part
// that no source reaches (when every part has a source, of the parts without the
// reference source), ten to a line, then each node that has no pipes at all.
void report_fragmented(AnalysisContext& s) {
  const Model& model = s.model;
  const WorkingNetwork& net = s.net;
  const AnalysisState& a = s.analysis;
  s.out.line(" ");
  s.out.line(FRAGMENTED);
  s.out.line(CANNOT_CONNECT);

  // Label the parts: each live node gets the number of its part, found by a walk over
  // the adjacency list.
  Table<int32_t>& part = s.analysis.work.node_part;
  std::fill_n(part.begin(), model.node_slots, 0);
  Table<int32_t>& queue = s.analysis.work.node_queue;
  int32_t parts = 0;
  for (int32_t n = 1; n <= model.node_slots; ++n) {
    if (is_blank(model.nodes[n].node_name) || part[n] != 0) continue;
    part[n] = ++parts;
    int head = 1, tail = 0;
    queue[++tail] = n;
    while (head <= tail) {
      const int32_t u = queue[head++];
      for (int k = a.node_first_pipe[u]; k < a.node_first_pipe[u + 1]; ++k) {
        const int32_t w = net.other_end(a.adjacency_list[k], u);
        if (part[w] == 0) {
          part[w] = parts;
          queue[++tail] = w;
        }
      }
    }
  }
  // Parts are numbered from 1, at most one a node.
  Table<bool>& supplied = s.analysis.work.part_supplied;
  std::fill_n(supplied.begin(), parts, false);
  for (int32_t r = 1; r <= model.reservoir_count; ++r) {
    const int32_t node = model.reservoirs[r].reservoir_node;
    if (node >= 1 && node <= model.node_slots && part[node] != 0) supplied[part[node]] = true;
  }
  bool some_part_unsupplied = false;
  for (int32_t p = 1; p <= model.pipe_slots; ++p)
    if (net.in_network(p) && !supplied[part[net.pipes[p].from_node]]) some_part_unsupplied = true;
  const int32_t reference = model.reservoir_count >= 1 ? model.reservoirs[1].reservoir_node : 0;
  const int32_t reference_part = reference >= 1 && reference <= model.node_slots ? part[reference] : 0;

  std::string record = " ";
  int on_line = 0;
  int32_t first_cut_off = 0;
  for (int32_t p = 1; p <= model.pipe_slots; ++p) {
    if (!net.in_network(p)) continue;
    const int32_t its_part = part[net.pipes[p].from_node];
    if (some_part_unsupplied ? supplied[its_part] : its_part == reference_part) continue;
    if (first_cut_off == 0) first_cut_off = p;
    record += layout::I_apart(p, 5);
    if (++on_line == 10) {
      s.out.line(record);
      record = " ";
      on_line = 0;
    }
  }
  if (on_line > 0) s.out.line(record);
  int32_t first_bare = 0;
  for (int32_t n = 1; n <= model.node_slots; ++n)
    if (!is_blank(model.nodes[n].node_name) && a.node_first_pipe[n + 1] == a.node_first_pipe[n]) {
      if (first_bare == 0) first_bare = n;
      s.out.line(" NODE " + layout::A(model.nodes[n].node_name, 8) + " HAS NO PIPES.");
    }
  if (first_cut_off == 0 && first_bare != 0)
    s.analysis.fail(RunReason::NODE_WITHOUT_PIPES, first_bare);
  else
    s.analysis.fail(RunReason::UNSUPPLIED_PARTS, first_cut_off);
}

// Pipe states of the spanning tree.
enum TreeMark : int8_t { OFF_TREE = 0, TREE_PIPE = 1, TREE_PIPE_USED = 2 };

}  // namespace

void build_adjacency(AnalysisContext& s) {
  const Model& model = s.model;
  const WorkingNetwork& net = s.net;
  AnalysisState& a = s.analysis;
  // Pipe ends per node, counted from the pipes themselves.
  Table<int32_t>& ends = a.work.node_ends;
  std::fill_n(ends.begin(), model.node_slots, 0);
  for (int32_t p = 1; p <= model.pipe_slots; ++p) {
    const PipeEnds& pipe = net.pipes[p];
    if (pipe.from_node == 0) continue;
    ++ends[pipe.from_node];
    ++ends[pipe.to_node];
  }
  a.node_first_pipe[1] = 1;
  for (int32_t i = 2; i <= model.node_slots + 1; ++i)
    a.node_first_pipe[i] = a.node_first_pipe[i - 1] + ends[i - 1];
  Table<int32_t>& next = a.work.node_next;
  for (int32_t i = 1; i <= model.node_slots; ++i) next[i] = a.node_first_pipe[i];
  for (int32_t p = 1; p <= model.pipe_slots; ++p) {
    const PipeEnds& pipe = net.pipes[p];
    if (pipe.from_node == 0) continue;
    a.adjacency_list[next[pipe.from_node]++] = p;
    a.adjacency_list[next[pipe.to_node]++] = p;
  }
  a.tree_degree.fill(0);
}

bool build_tree_flows(AnalysisContext& s) {
  const Model& model = s.model;
  const WorkingNetwork& net = s.net;
  AnalysisState& a = s.analysis;

  // Every node and pipe of the network is a slot within these, and only those are read.
  Table<int32_t>& key = a.work.tree_key;
  std::fill_n(key.begin(), model.node_slots, NOT_REACHED);
  Table<int8_t>& mark = a.work.tree_mark;
  std::fill_n(mark.begin(), model.pipe_slots, static_cast<int8_t>(OFF_TREE));
  TreeCandidates& candidates = a.work.tree_candidates;
  candidates.restart();

  const int32_t start = highest_live_node(model);
  if (start == 0) {
    report_fragmented(s);
    return false;
  }
  key[start] = 0;
  if (a.node_first_pipe[start + 1] == a.node_first_pipe[start]) {
    report_fragmented(s);
    return false;
  }

  int32_t current = start;
  for (int step = 1; step < model.node_count; ++step) {
    for (int k = a.node_first_pipe[current]; k < a.node_first_pipe[current + 1]; ++k) {
      const int32_t p = a.adjacency_list[k];
      const int32_t m = net.other_end(p, current);
      const float weight = model.pipes[p].pipe_resistance;
      if (key[m] == 0) continue;
      if (key[m] == NOT_REACHED) {
        key[m] = static_cast<int32_t>(candidates.add(Candidate{p, m, weight}));
      } else if (weight < candidates[key[m]].weight) {
        candidates.lighten(key[m], Candidate{p, m, weight});
      }
    }
    const int best = candidates.lightest();
    if (best == 0) {
      report_fragmented(s);
      return false;
    }
    const Candidate chosen = candidates[best];
    mark[chosen.pipe] = TREE_PIPE;
    const int32_t parent = net.other_end(chosen.pipe, chosen.node);
    ++a.tree_degree[parent];
    current = chosen.node;
    a.tree_degree[current] = 1;
    key[current] = 0;
    candidates.remove(best);
    if (best <= candidates.count()) key[candidates[best].node] = static_cast<int32_t>(best);
  }

  // Initial flows: each leaf passes its excess on to the rest of the tree.
  Table<float>& excess = a.work.node_excess;
  for (int32_t n = 1; n <= model.node_slots; ++n) excess[n] = a.node_net_demand[n];
  Table<int32_t>& leaves = a.work.tree_leaves;
  int leaf_count = 0;
  for (int32_t n = 1; n <= model.node_slots; ++n)
    if (a.tree_degree[n] == 1) leaves[++leaf_count] = n;
  a.pipe_flow.fill(0.0f);

  int32_t root = start;
  for (int step = 1; step < model.node_count && leaf_count > 0; ++step) {
    const int32_t n = leaves[leaf_count--];
    for (int k = a.node_first_pipe[n]; k < a.node_first_pipe[n + 1]; ++k) {
      const int32_t p = a.adjacency_list[k];
      if (mark[p] != TREE_PIPE) continue;
      mark[p] = TREE_PIPE_USED;
      const int32_t m = net.other_end(p, n);
      if (--a.tree_degree[m] == 1) leaves[++leaf_count] = m;
      a.pipe_flow[p] = net.pipes[p].from_node == n ? -excess[n] : excess[n];
      excess[m] += excess[n];
      root = m;
      break;
    }
  }
  s.out.line(" ");
  s.out.line(" OUTFLO-INFLO=" + layout::F(excess[root], 10, 5));
  node_balances(s, a.start_balance);
  a.balance_recorded = true;
  return true;
}

namespace {

// The loop search of find_circuits: available pipes, current degrees and the stack of
// nodes of degree 2.
class CircuitSearch {
 public:
  explicit CircuitSearch(AnalysisContext& s)
      : model_(s.model), net_(s.net), a_(s.analysis), available_(a_.work.pipe_available),
        degree_(a_.work.node_degree), stack_(a_.work.degree_two_stack) {
    std::fill_n(available_.begin(), model_.pipe_slots, true);
    for (int32_t n = 1; n <= model_.node_slots; ++n)
      degree_[n] = static_cast<int32_t>(a_.node_first_pipe[n + 1] - a_.node_first_pipe[n]);
  }

  int32_t degree(int32_t n) const { return degree_[n]; }
  void set_degree(int32_t n, int32_t d) { degree_[n] = d; }
  void lower_degree(int32_t n) { --degree_[n]; }
  bool available(int32_t p) const { return available_[p]; }
  void push(int32_t n) {
    if (stack_count_ < stack_.size()) stack_[++stack_count_] = n;
  }
  bool stack_empty() const { return stack_count_ == 0; }
  int32_t pop() { return stack_[stack_count_--]; }

  // The first available pipe at node x, now taken; 0 when none is left.
  int32_t take_first(int32_t x) {
    for (int k = a_.node_first_pipe[x]; k < a_.node_first_pipe[x + 1]; ++k) {
      const int32_t p = a_.adjacency_list[k];
      if (available_[p]) {
        available_[p] = false;
        return p;
      }
    }
    return 0;
  }

  // Removes the dangling chain that ends at x; a node of degree 2 goes on the stack.
  void prune(int32_t x) {
    while (x != 0) {
      if (degree_[x] == 2) {
        push(x);
        return;
      }
      if (degree_[x] != 1) return;
      degree_[x] = 0;
      const int32_t p = take_first(x);
      if (p == 0) return;
      x = net_.other_end(p, x);
      --degree_[x];
    }
  }

 private:
  const Model& model_;
  const WorkingNetwork& net_;
  AnalysisState& a_;
  Table<bool>& available_;
  Table<int32_t>& degree_;
  Table<int32_t>& stack_;
  int stack_count_ = 0;
};

}  // namespace

bool find_circuits(AnalysisContext& s) {
  const Model& model = s.model;
  const WorkingNetwork& net = s.net;
  AnalysisState& a = s.analysis;
  CircuitSearch search(s);

  // Dangling parts.
  for (int32_t n = 1; n <= model.node_slots; ++n) {
    if (search.degree(n) == 1) {
      search.set_degree(n, 0);
      const int32_t p = search.take_first(n);
      if (p == 0) continue;
      const int32_t m = net.other_end(p, n);
      search.lower_degree(m);
      search.prune(m);
    } else if (search.degree(n) == 2) {
      search.push(n);
    }
  }

  s.out.line(FIND_CIRCUITS);
  int loops = net.pipe_count - model.node_count + 1;
  if (loops < 0) loops = 0;
  a.loop_count = static_cast<int32_t>(loops);
  a.loop_entry_count = 0;
  a.starter_count = 0;

  // A node has a predecessor in the current search when reached_in holds its number,
  // so no table is cleared between searches; it is cleared once for this call.
  Table<int32_t>& predecessor = a.work.node_predecessor;
  Table<int32_t>& via = a.work.node_via;
  Table<int32_t>& queue = a.work.node_queue;
  Table<int32_t>& reached_in = a.work.node_reached_in;
  std::fill_n(reached_in.begin(), model.node_slots, 0);
  int32_t search_number = 0;
  // The table of loop entries holds every loop of a network within 400 pipes; beyond,
  // loops too long for it end the analysis.
  bool entries_full = false;
  auto record = [&](int32_t signed_pipe) {
    if (a.loop_entry_count == a.loop_pipes.size()) {
      entries_full = true;
      return;
    }
    a.loop_pipes[++a.loop_entry_count] = signed_pipe;
  };
  auto pipes_at = [&](int32_t n) { return a.node_first_pipe[n + 1] - a.node_first_pipe[n]; };

  int32_t loop = 1;
  while (loop <= a.loop_count) {
    a.loop_start[loop] = a.loop_entry_count + 1;

    // Root: a node of degree 2 from the stack, else the node of smallest degree.
    int32_t root = 0;
    int32_t far_end = 0;
    while (!search.stack_empty()) {
      const int32_t n = search.pop();
      if (search.degree(n) == 2) {
        root = n;
        search.set_degree(n, 0);
        break;
      }
    }
    if (root == 0) {
      int32_t smallest = NOT_REACHED;
      for (int32_t n = 1; n <= model.node_slots; ++n) {
        if (search.degree(n) > 0 && search.degree(n) < smallest) {
          smallest = search.degree(n);
          root = n;
        }
      }
      if (root == 0) break;  // no pipe left to close a loop with
      far_end = root;
      search.lower_degree(root);
    }

    // Open the loop at the root.
    const int32_t p1 = search.take_first(root);
    if (p1 == 0) break;
    const int32_t near_end = net.other_end(p1, root);
    record(net.pipes[p1].from_node == root ? p1 : static_cast<int32_t>(-p1));
    search.lower_degree(near_end);
    bool starter_test = true;
    if (search.degree(root) == 0) {
      const int32_t p2 = search.take_first(root);
      if (p2 == 0) break;
      far_end = net.other_end(p2, root);
      record(net.pipes[p2].from_node == far_end ? p2 : static_cast<int32_t>(-p2));
      search.lower_degree(far_end);
    }
    // Two pipes between the same two nodes (or a pipe from a node to itself) close the
    // loop at once; such a loop is never a starter.
    if (far_end == near_end) starter_test = false;

    if (starter_test) {
      // Close the loop by the shortest route over the available pipes.
      const int32_t search_now = ++search_number;
      predecessor[near_end] = root;
      reached_in[near_end] = search_now;
      int head = 1;
      int tail = 0;
      queue[++tail] = near_end;
      while (head <= tail && reached_in[far_end] != search_now) {
        const int32_t u = queue[head++];
        for (int k = a.node_first_pipe[u]; k < a.node_first_pipe[u + 1]; ++k) {
          const int32_t p = a.adjacency_list[k];
          if (!search.available(p)) continue;
          const int32_t w = net.other_end(p, u);
          if (reached_in[w] == search_now) continue;
          reached_in[w] = search_now;
          predecessor[w] = u;
          via[w] = net.pipes[p].from_node == u ? p : static_cast<int32_t>(-p);
          queue[++tail] = w;
        }
      }
      if (reached_in[far_end] == search_now) {
        bool starter = pipes_at(root) == STARTER_PIPES;
        int32_t w = far_end;
        do {
          record(via[w]);
          if (pipes_at(w) == STARTER_PIPES) starter = true;
          w = predecessor[w];
        } while (w != near_end);
        if (entries_full) {
          s.out.line(loops_too_long(a.loop_pipes.size()));
          a.analysis_status = ANALYSIS_FAILED;
          return false;
        }
        if (a.loop_entry_count - a.loop_start[loop] + 1 > STARTER_LENGTH) starter = true;
        if (starter) a.starter_loops[++a.starter_count] = loop;
      } else {
        // The root's pipes lead into a part without a loop: drop them and try again.
        a.loop_entry_count = a.loop_start[loop] - 1;
        search.prune(near_end);
        search.prune(far_end);
        continue;
      }
    }
    search.prune(near_end);
    search.prune(far_end);
    ++loop;
  }
  // Loops that could not be closed are not counted.
  a.loop_count = static_cast<int32_t>(loop - 1);
  a.loop_start[a.loop_count + 1] = a.loop_entry_count + 1;
  return true;
}

}  // namespace korvan
