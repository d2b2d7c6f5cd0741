// Numbering of the loop and pseudo-loop equations for a narrow band: breadth-first
// trials from the starter loops, the narrowest kept; then the pipe rows in row numbers,
// starting circulations for loops without flow, and the rows of the pseudo-loops.
#include <cstdlib>
#include <string>

#include "analysis/ordering.h"
#include "base/layout.h"
#include "analysis/analysis_state.h"

namespace korvan {

namespace {

constexpr int NO_BAND_YET = 30000;

// One numbering trial. The starter pointer is shared by all trials of one ordering.
class Numbering {
 public:
  explicit Numbering(AnalysisState& a) : a_(a), starter_pointer_(a.starter_count) {}

  // Numbers every equation, beginning with loop `first` (0: none); returns the largest
  // row distance between neighbours.
  int trial(int16_t first) {
    const int16_t count = a_.equation_count;
    for (int16_t L = 1; L <= count; ++L) a_.equation_row[L] = 0;
    placed_ = 0;
    if (first != 0) {
      place(first);
    } else {
      place(new_component());
    }
    int current = 1;
    for (;;) {
      while (current <= placed_) number_neighbours(a_.equation_order[current++]);
      if (placed_ >= count) break;
      place(new_component());
    }
    return width();
  }

  // The largest row distance between an equation and its neighbours.
  int width() const {
    int widest = 0;
    for (int16_t L = 1; L <= a_.equation_count; ++L) {
      for (int k = a_.neighbour_start[L]; k < a_.neighbour_start[L + 1]; ++k) {
        const int d = std::abs(a_.equation_row[L] - a_.equation_row[a_.loop_neighbours[k]]);
        if (d > widest) widest = d;
      }
    }
    return widest;
  }

 private:
  void place(int16_t L) {
    a_.equation_row[L] = static_cast<int16_t>(++placed_);
    a_.equation_order[placed_] = L;
  }

  int unnumbered_neighbours(int16_t L) const {
    int n = 0;
    for (int k = a_.neighbour_start[L]; k < a_.neighbour_start[L + 1]; ++k)
      if (a_.equation_row[a_.loop_neighbours[k]] == 0) ++n;
    return n;
  }

  // The next rows go to L's neighbours without a row, those with fewest unnumbered
  // neighbours of their own first.
  void number_neighbours(int16_t L) {
    int found = 0;
    for (int k = a_.neighbour_start[L]; k < a_.neighbour_start[L + 1]; ++k) {
      const int16_t M = a_.loop_neighbours[k];
      if (a_.equation_row[M] == 0) candidates_[++found] = M;
    }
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
  }

  // First equation of a part not reached yet: the next untried starter loop, taken
  // from the back of the list, else the lowest-numbered equation without a row.
  int16_t new_component() {
    while (starter_pointer_ >= 1) {
      const int16_t L = a_.starter_loops[starter_pointer_--];
      if (a_.equation_row[L] == 0) return L;
    }
    for (int16_t L = 1; L <= a_.equation_count; ++L)
      if (a_.equation_row[L] == 0) return L;
    return 0;
  }

  AnalysisState& a_;
  int starter_pointer_;
  int placed_ = 0;
  Table<int16_t, EQUATION_CAPACITY> candidates_;
  Table<int, EQUATION_CAPACITY> counts_;
};

}  // namespace

bool order_equations(AnalysisContext& s) {
  AnalysisState& a = s.analysis;
  if (a.equation_count <= 0) {
    a.bandwidth = 0;
    return true;
  }
  Numbering numbering(a);
  int best = NO_BAND_YET;
  int best_trial = 0;
  int last_trial = 0;
  const int trials = a.starter_count > 0 ? a.starter_count : 1;
  for (int t = trials; t >= 1; --t) {
    const int16_t first = a.starter_count > 0 ? a.starter_loops[t] : 0;
    const int width = numbering.trial(first);
    last_trial = t;
    if (width < best) {
      best = width;
      best_trial = t;
    }
  }
  if (best_trial != last_trial) {
    // The shared starter pointer may give a new part another start this time; a wider
    // band than recorded is used as it is, so that no coupling falls outside it.
    const int width = numbering.trial(a.starter_loops[best_trial]);
    if (width > best) best = width;
  }
  a.bandwidth = static_cast<int16_t>(best + 1);
  s.out.line(" BANDWIDTH =" + layout::I(a.bandwidth, 5));
  const long band = static_cast<long>(a.bandwidth) * a.equation_count;
  if (band > s.model.limits.matrix_capacity || band > MATRIX_CAPACITY) {
    s.out.line(" ");
    s.out.line(" ");
    s.out.line(" ");
    s.out.line(" A-MATRIX OVERFLOW");
    a.analysis_status = ANALYSIS_FAILED;
    return false;
  }
  prepare_equations(s);
  return true;
}

void prepare_equations(AnalysisContext& s) {
  const Model& model = s.model;
  AnalysisState& a = s.analysis;
  const int32_t entries = a.pipe_row_start[model.pipe_slots + 1] - 1;
  for (int k = 1; k <= entries; ++k) {
    const int16_t entry = a.pipe_rows[k];
    const int16_t row = a.equation_row[std::abs(entry)];
    a.pipe_rows[k] = entry > 0 ? row : static_cast<int16_t>(-row);
  }

  // Loops whose pipes carry no flow at all get a circulation to start from; a
  // pseudo-loop's moves half of the reference supply to its source.
  int16_t pseudo = 0;
  for (int16_t L = 1; L <= a.equation_count; ++L) {
    int16_t source = 0;
    if (L > a.loop_count) {
      ++pseudo;
      int16_t k = 0;
      for (int16_t r = 2; r <= model.reservoir_count && source == 0; ++r) {
        const int16_t n = model.reservoirs[r].reservoir_node;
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
      const int16_t entry = a.loop_pipes[k];
      a.pipe_flow[std::abs(entry)] = entry > 0 ? c : -c;
    }
  }

  for (int16_t k = 1; k <= a.equation_count - a.loop_count; ++k)
    a.pseudo_row[k] = a.equation_row[a.loop_count + k];

  // Each pipe's rows in increasing order.
  for (int16_t p = 1; p <= model.pipe_slots; ++p) {
    const int32_t first = a.pipe_row_start[p];
    const int32_t last = a.pipe_row_start[p + 1] - 1;
    for (int32_t i = first; i < last; ++i) {
      int32_t smallest = i;
      for (int32_t j = i + 1; j <= last; ++j)
        if (std::abs(a.pipe_rows[j]) < std::abs(a.pipe_rows[smallest])) smallest = j;
      std::swap(a.pipe_rows[i], a.pipe_rows[smallest]);
    }
  }
}

}  // namespace korvan
