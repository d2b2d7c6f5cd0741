// Numbering of the loop and pseudo-loop equations for a narrow band: breadth-first
// trials from the starter loops, the narrowest kept; then the pipe rows in row numbers,
// starting circulations for loops without flow, and the rows of the pseudo-loops.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>

#include "analysis/ordering.h"
#include "base/layout.h"
#include "analysis/analysis_state.h"

namespace korvan {

namespace {

// Wider than any band: a trial's width is always below the number of equations.
constexpr int NO_BAND_YET = std::numeric_limits<int>::max();
// The numbering trials are made for the equations of a network of up to 400 pipes, a few
// hundred at most: AUTOMATIC takes the sparse path beyond that many, and also, in a
// version for more pipes than that, when the band does not fit.
constexpr int BAND_PIPE_REACH = 400;
constexpr int BAND_EQUATION_REACH = BAND_PIPE_REACH + 25;
const char* const SPARSE_ORDER = " EQUATIONS ORDERED FOR A SPARSE FACTOR";

// Numbering trials. The starter pointer is shared by all trials of one ordering.
//
// Two equations are coupled both ways (each lists the other as a neighbour), so the
// equations fall into parts that share no coupling, and a trial numbers each part
// breadth-first, as a block of consecutive rows, from the first equation it reaches in
// that part. Which part is reached next, and from which equation, depends only on which
// parts the trial has reached so far and on the starter pointer. That lets a trial stop
// numbering as soon as its band can no longer beat the best one found, while the
// starter pointer still moves on exactly as the whole trial would have moved it.
class Numbering {
 public:
  explicit Numbering(AnalysisState& a)
      : a_(a), starter_pointer_(a.starter_count), candidates_(a.work.trial_candidates),
        counts_(a.work.trial_counts), part_(a.work.equation_part), part_first_(a.work.part_first),
        part_reached_(a.work.part_reached), queue_(a.work.equation_queue),
        kept_order_(a.work.kept_order), found_neighbours_(a.work.found_neighbours),
        searched_for_(a.work.searched_for) {
    for (int32_t L = 1; L <= a_.equation_count; ++L) a_.equation_row[L] = 0;
    // The marks of the searches for neighbours start again from 0.
    std::fill_n(searched_for_.begin(), a_.equation_count, 0);
    label_parts();
  }

  int starter_pointer() const { return starter_pointer_; }

  // Keeps the rows of a whole trial, and gives them back in place of the last trial's.
  void keep_order() {
    for (int r = 1; r <= placed_; ++r) kept_order_[r] = a_.equation_order[r];
    kept_ = placed_;
  }
  void restore_order() {
    clear_rows();
    for (int r = 1; r <= kept_; ++r) place(kept_order_[r]);
  }

  // Numbers every equation, beginning with loop `first` (0: none); returns the largest
  // row distance between neighbours. Once that distance reaches `bound` the numbering
  // stops (the rows are then incomplete) and the value returned is at least `bound`.
  int trial(int32_t first, int bound = NO_BAND_YET) {
    clear_rows();
    for (int k = 1; k <= part_count_; ++k) part_reached_[k] = false;
    parts_left_ = part_count_;
    lowest_unreached_ = 1;
    int widest = 0;
    int32_t L = first != 0 ? first : new_part();
    for (;;) {
      part_reached_[part_[L]] = true;
      --parts_left_;
      if (widest < bound) widest = std::max(widest, number_part(L, bound));
      if (parts_left_ == 0) break;
      L = new_part();
    }
    return widest;
  }

 private:
  // Parts numbered in the order of their lowest-numbered equation, found breadth-first.
  void label_parts() {
    part_count_ = 0;
    for (int32_t L = 1; L <= a_.equation_count; ++L) part_[L] = 0;
    for (int32_t L = 1; L <= a_.equation_count; ++L) {
      if (part_[L] != 0) continue;
      part_[L] = static_cast<int32_t>(++part_count_);
      part_first_[part_count_] = L;
      int head = 1, tail = 0;
      queue_[++tail] = L;
      while (head <= tail) {
        const int32_t K = queue_[head++];
        for (const int32_t M : neighbours(K)) {
          if (part_[M] != 0) continue;
          part_[M] = static_cast<int32_t>(part_count_);
          queue_[++tail] = M;
        }
      }
    }
  }

  // The equations sharing a pipe with L, in the order first met: its kept list, or,
  // when the lists were too long to keep, found again from the equations through its
  // pipes in the same order. The span found so lasts until the next call.
  std::span<const int32_t> neighbours(int32_t L) {
    if (a_.neighbours_listed) {
      const int32_t first = a_.neighbour_start[L];
      const int32_t count = a_.neighbour_start[L + 1] - first;
      return count == 0 ? std::span<const int32_t>() : std::span<const int32_t>(&a_.loop_neighbours[first], count);
    }
    ++search_mark_;
    int found = 0;
    for (int32_t k = a_.loop_start[L]; k < a_.loop_start[L + 1]; ++k) {
      const int p = std::abs(a_.loop_pipes[k]);
      for (int32_t j = a_.pipe_row_start[p]; j < a_.pipe_row_start[p + 1]; ++j) {
        const int32_t other = static_cast<int32_t>(std::abs(a_.pipe_rows[j]));
        if (other == L || searched_for_[other] == search_mark_) continue;
        searched_for_[other] = search_mark_;
        found_neighbours_[++found] = other;
      }
    }
    return found == 0 ? std::span<const int32_t>() : std::span<const int32_t>(&found_neighbours_[1], found);
  }

  // Only the equations the last trial numbered have a row to clear.
  void clear_rows() {
    for (int r = 1; r <= placed_; ++r) a_.equation_row[a_.equation_order[r]] = 0;
    placed_ = 0;
  }

  void place(int32_t L) {
    a_.equation_row[L] = static_cast<int32_t>(++placed_);
    a_.equation_order[placed_] = L;
  }

  // Numbers the part of `start` breadth-first from it; returns the largest row distance
  // between neighbours in the part, or, once that reaches `bound`, a value at least
  // `bound` without numbering the rest.
  int number_part(int32_t start, int bound) {
    int current = placed_ + 1;
    place(start);
    int widest = 0;
    for (; current <= placed_; ++current) {
      const int reach = number_neighbours(a_.equation_order[current], current, bound);
      if (reach - current > widest) widest = reach - current;
      if (widest >= bound) break;
    }
    return widest;
  }

  int unnumbered_neighbours(int32_t L) {
    int n = 0;
    for (const int32_t M : neighbours(L))
      if (a_.equation_row[M] == 0) ++n;
    return n;
  }

  // The next rows go to the neighbours of L (at row `row`) without a row, those with
  // fewest unnumbered neighbours of their own first. Returns the highest row among L's
  // neighbours then: every pair of neighbours is measured from the one numbered first,
  // when its neighbours all have rows. When that row is `bound` or more beyond L's, the
  // trial is lost and the new rows are not given.
  int number_neighbours(int32_t L, int row, int bound) {
    int found = 0;
    int highest = 0;
    for (const int32_t M : neighbours(L)) {
      const int32_t its_row = a_.equation_row[M];
      if (its_row == 0) {
        candidates_[++found] = M;
      } else if (its_row > highest) {
        highest = its_row;
      }
    }
    if (found == 0) return highest;
    if (placed_ + found - row >= bound) return placed_ + found;
    if (found > 1) {
      for (int i = 1; i <= found; ++i) counts_[i] = unnumbered_neighbours(candidates_[i]);
      for (int i = 1; i < found; ++i) {
        int smallest = i;
        for (int j = i + 1; j <= found; ++j)
          if (counts_[j] < counts_[smallest]) smallest = j;
        std::swap(candidates_[i], candidates_[smallest]);
        std::swap(counts_[i], counts_[smallest]);
      }
    }
    for (int i = 1; i <= found; ++i) place(candidates_[i]);
    return placed_;
  }

  // First equation of a part not reached yet: the next untried starter loop, taken
  // from the back of the list, else the lowest-numbered equation of such a part.
  int32_t new_part() {
    while (starter_pointer_ >= 1) {
      const int32_t L = a_.starter_loops[starter_pointer_--];
      if (!part_reached_[part_[L]]) return L;
    }
    while (part_reached_[lowest_unreached_]) ++lowest_unreached_;
    return part_first_[lowest_unreached_];
  }

  AnalysisState& a_;
  int starter_pointer_;
  int placed_ = 0;
  Table<int32_t>& candidates_;
  Table<int>& counts_;
  // The part of each equation, each part's lowest-numbered equation, and which parts
  // the current trial has reached.
  int part_count_ = 0;
  int parts_left_ = 0;
  int lowest_unreached_ = 1;
  Table<int32_t>& part_;
  Table<int32_t>& part_first_;
  Table<bool>& part_reached_;
  Table<int32_t>& queue_;
  // The order of the best whole trial so far.
  int kept_ = 0;
  Table<int32_t>& kept_order_;
  // Neighbours found from the pipes: the last equation's, and the mark of each equation
  // met in that search.
  Table<int32_t>& found_neighbours_;
  Table<int32_t>& searched_for_;
  int32_t search_mark_ = 0;
};

// The rows of the sparse path: each equation keeps its own number, and the solver orders
// them for its factor.
void number_for_sparse_factor(AnalysisContext& s) {
  AnalysisState& a = s.analysis;
  a.sparse_equations = true;
  a.bandwidth = 0;
  for (int32_t L = 1; L <= a.equation_count; ++L) {
    a.equation_row[L] = L;
    a.equation_order[L] = L;
  }
  s.out.line(SPARSE_ORDER);
  prepare_equations(s);
}

}  // namespace

bool order_equations(AnalysisContext& s) {
  AnalysisState& a = s.analysis;
  a.sparse_equations = false;
  if (a.equation_count <= 0) {
    a.bandwidth = 0;
    return true;
  }
  const EquationMethod method = a.equation_method;
  if (method == EquationMethod::SPARSE ||
      (method == EquationMethod::AUTOMATIC && a.equation_count > BAND_EQUATION_REACH)) {
    number_for_sparse_factor(s);
    return true;
  }
  Numbering numbering(a);
  int best = NO_BAND_YET;
  int best_trial = 0;
  int last_trial = 0;
  const int trials = a.starter_count > 0 ? a.starter_count : 1;
  int best_start = 0;  // the starter pointer when the best trial began
  for (int t = trials; t >= 1; --t) {
    const int32_t first = a.starter_count > 0 ? a.starter_loops[t] : 0;
    const int start = numbering.starter_pointer();
    // A trial whose band reaches the best so far cannot replace it (the first of the
    // narrowest is kept), so it is cut short there.
    const int width = numbering.trial(first, best);
    last_trial = t;
    if (width < best) {
      best = width;
      best_trial = t;
      best_start = start;
      if (t != 1) numbering.keep_order();
    }
  }
  if (best_trial != last_trial) {
    if (numbering.starter_pointer() == best_start) {
      // A trial is settled by its first loop and the starter pointer: numbering the best
      // again would give the rows kept.
      numbering.restore_order();
    } else {
      // The shared starter pointer may give a new part another start this time; a wider
      // band than recorded is used as it is, so that no coupling falls outside it.
      const int width = numbering.trial(a.starter_loops[best_trial]);
      if (width > best) best = width;
    }
  }
  a.bandwidth = static_cast<int32_t>(best + 1);
  s.out.line(" BANDWIDTH =" + layout::I_wide(a.bandwidth, 5));
  const long band = static_cast<long>(a.bandwidth) * a.equation_count;
  const bool overflow = band > s.model.limits.matrix_capacity || band > s.model.capacity.matrix();
  if (overflow && method == EquationMethod::AUTOMATIC && s.model.limits.max_pipes > BAND_PIPE_REACH) {
    number_for_sparse_factor(s);
    return true;
  }
  if (overflow) {
    s.out.line(" ");
    s.out.line(" ");
    s.out.line(" ");
    s.out.line(" A-MATRIX OVERFLOW");
    a.fail(RunReason::BAND_TOO_WIDE, a.bandwidth);
    return false;
  }
  prepare_equations(s);
  return true;
}

void prepare_equations(AnalysisContext& s) {
  const Model& model = s.model;
  AnalysisState& a = s.analysis;
  // Each pipe's rows, signed like its entries, in increasing order: the equations are
  // taken row by row, and no equation passes a pipe twice.
  Table<int32_t>& next = a.work.pipe_next;
  for (int32_t p = 1; p <= model.pipe_slots; ++p) next[p] = a.pipe_row_start[p];
  for (int32_t row = 1; row <= a.equation_count; ++row) {
    const int32_t L = a.equation_order[row];
    for (int32_t k = a.loop_start[L]; k < a.loop_start[L + 1]; ++k) {
      const int32_t entry = a.loop_pipes[k];
      a.pipe_rows[next[std::abs(entry)]++] = entry > 0 ? row : static_cast<int32_t>(-row);
    }
  }

  // Loops whose pipes carry no flow at all get a circulation to start from; a
  // pseudo-loop's moves half of the reference supply to its source.
  int32_t pseudo = 0;
  for (int32_t L = 1; L <= a.equation_count; ++L) {
    int32_t source = 0;
    if (L > a.loop_count) {
      ++pseudo;
      int32_t k = 0;
      for (int32_t r = 2; r <= model.reservoir_count && source == 0; ++r) {
        const int32_t n = model.reservoirs[r].reservoir_node;
        if (!a.source_fixed[n] && ++k == pseudo) source = n;
      }
    }
    bool still = true;
    for (int k = a.loop_start[L]; k < a.loop_start[L + 1] && still; ++k)
      if (a.pipe_flow[std::abs(a.loop_pipes[k])] != 0.0f) still = false;
    if (!still) continue;
    float c = 1.0f;
    if (source != 0) {
      // Without a reference supply to share, the pseudo-loop still needs some flow:
      // otherwise its equation has no slope and the matrix is singular.
      const float half = 0.5f * a.node_net_demand[a.reference_node];
      if (half != 0.0f) c = half;
      a.node_net_demand[a.reference_node] -= c;
      a.node_net_demand[source] += c;
    }
    for (int k = a.loop_start[L]; k < a.loop_start[L + 1]; ++k) {
      const int32_t entry = a.loop_pipes[k];
      a.pipe_flow[std::abs(entry)] = entry > 0 ? c : -c;
    }
  }

  for (int32_t k = 1; k <= a.equation_count - a.loop_count; ++k)
    a.pseudo_row[k] = a.equation_row[a.loop_count + k];
}

}  // namespace korvan
