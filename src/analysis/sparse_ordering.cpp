// Orderings of the sparse factor: approximate minimum degree (Eigen's), and a nested
// dissection that splits the pattern's graph at a level of a breadth-first search from a
// far row, the parts first and the level that separates them after them, down to parts
// small enough for minimum degree. Both are measured by the factor's column counts,
// worked out along the elimination tree, and the cheaper is kept.
#include "analysis/sparse_ordering.h"

#include <algorithm>
#include <numeric>

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>

namespace korvan {

namespace {

// Parts of at most this many rows are ordered by minimum degree.
constexpr int DISSECTION_LEAF = 200;
// The separating level is the smallest whose rows before it and through it leave each
// side at least this share of the part.
constexpr double SIDE_SHARE = 0.35;
// Searches from the farthest row found, to find a row at one end of the part.
constexpr int FAR_ROW_SEARCHES = 4;

// The pattern's graph: each row's neighbours (from 0), without the row itself.
struct Graph {
  std::vector<int> start;  // n + 1
  std::vector<int> neighbour;
};

Graph graph_of(int n, std::span<const SparseEntry> entries) {
  Graph g;
  g.start.assign(n + 1, 0);
  for (const SparseEntry& e : entries)
    if (e.row != e.column) {
      ++g.start[e.row];
      ++g.start[e.column];
    }
  for (int i = 0; i < n; ++i) g.start[i + 1] += g.start[i];
  g.neighbour.resize(g.start[n]);
  std::vector<int> next(g.start.begin(), g.start.end() - 1);
  for (const SparseEntry& e : entries)
    if (e.row != e.column) {
      g.neighbour[next[e.row - 1]++] = e.column - 1;
      g.neighbour[next[e.column - 1]++] = e.row - 1;
    }
  // Each row's neighbours sorted and listed once, compacted in place.
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const auto first = g.neighbour.begin() + g.start[i];
    const auto end = g.neighbour.begin() + g.start[i + 1];
    std::sort(first, end);
    g.start[i] = kept;
    int previous = -1;
    for (auto v = first; v != end; ++v)
      if (*v != previous) previous = g.neighbour[kept++] = *v;
  }
  g.start[n] = kept;
  g.neighbour.resize(kept);
  return g;
}

// Orders by minimum degree the rows of rows[from, to), in place. local is all -1 on
// entry and on return.
void minimum_degree(const Graph& g, std::vector<int>& rows, int from, int to, std::vector<int>& local) {
  const int m = to - from;
  if (m <= 1) return;
  for (int k = 0; k < m; ++k) local[rows[from + k]] = k;
  // The upper triangle of the rows' pattern with the diagonal, column by column.
  std::vector<int> column_start(m + 1, 0);
  std::vector<int> row_index;
  for (int k = 0; k < m; ++k) {
    const int i = rows[from + k];
    const std::size_t column_first = row_index.size();
    for (int e = g.start[i]; e < g.start[i + 1]; ++e) {
      const int l = local[g.neighbour[e]];
      if (l >= 0 && l < k) row_index.push_back(l);
    }
    std::sort(row_index.begin() + static_cast<std::ptrdiff_t>(column_first), row_index.end());
    row_index.push_back(k);
    column_start[k + 1] = static_cast<int>(row_index.size());
  }
  Eigen::SparseMatrix<double, Eigen::ColMajor, int> upper(m, m);
  upper.resizeNonZeros(static_cast<Eigen::Index>(row_index.size()));
  std::copy(column_start.begin(), column_start.end(), upper.outerIndexPtr());
  std::copy(row_index.begin(), row_index.end(), upper.innerIndexPtr());
  std::fill(upper.valuePtr(), upper.valuePtr() + row_index.size(), 1.0);
  Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> order;
  Eigen::AMDOrdering<int> amd;
  amd(upper, order);
  std::vector<int> ordered(m);
  for (int k = 0; k < m; ++k) ordered[k] = rows[from + order.indices()[k]];
  for (int k = 0; k < m; ++k) {
    rows[from + k] = ordered[k];
    local[ordered[k]] = -1;
  }
}

class Dissection {
 public:
  Dissection(const Graph& g, int n)
      : g_(g), part_(n, -1), level_(n, -1), local_(n, -1), piece_of_(n, 0) {}

  // Orders rows in place: every part's rows before the level that separated it.
  void order(std::vector<int>& rows) {
    std::vector<std::pair<int, int>> parts{{0, static_cast<int>(rows.size())}};
    while (!parts.empty()) {
      const auto [from, to] = parts.back();
      parts.pop_back();
      split(rows, from, to, parts);
    }
  }

 private:
  // A breadth-first search from `start` over the rows of part `id`; levels in level_,
  // the rows reached in found_ in the order reached.
  void search(int start, int id) {
    found_.clear();
    found_.push_back(start);
    level_[start] = 0;
    for (std::size_t h = 0; h < found_.size(); ++h) {
      const int u = found_[h];
      for (int e = g_.start[u]; e < g_.start[u + 1]; ++e) {
        const int v = g_.neighbour[e];
        if (part_[v] == id && level_[v] < 0) {
          level_[v] = level_[u] + 1;
          found_.push_back(v);
        }
      }
    }
  }
  void clear_levels(const std::vector<int>& rows, int from, int to) {
    for (int k = from; k < to; ++k) level_[rows[k]] = -1;
  }

  // A part that is not connected: its rows grouped by the piece they are connected in,
  // each piece a part of its own, except that pieces small enough for minimum degree are
  // gathered into parts of up to DISSECTION_LEAF rows.
  void split_components(std::vector<int>& rows, int from, int to, int id,
                        std::vector<std::pair<int, int>>& parts) {
    clear_levels(rows, from, to);
    std::vector<int> piece_size;
    for (int k = from; k < to; ++k) {
      const int r = rows[k];
      if (level_[r] >= 0) continue;
      search(r, id);
      const int piece = static_cast<int>(piece_size.size());
      piece_size.push_back(static_cast<int>(found_.size()));
      for (const int v : found_) piece_of_[v] = piece;
    }
    clear_levels(rows, from, to);
    std::vector<int> piece_start(piece_size.size() + 1, from);
    for (std::size_t p = 0; p < piece_size.size(); ++p)
      piece_start[p + 1] = piece_start[p] + piece_size[p];
    std::vector<int> sorted(static_cast<std::size_t>(to - from));
    std::vector<int> next(piece_start.begin(), piece_start.end() - 1);
    for (int k = from; k < to; ++k) sorted[next[piece_of_[rows[k]]]++ - from] = rows[k];
    std::copy(sorted.begin(), sorted.end(), rows.begin() + from);
    int gathered = from;
    for (std::size_t p = 0; p < piece_size.size(); ++p) {
      const int start = piece_start[p];
      const int end = piece_start[p + 1];
      if (end - start > DISSECTION_LEAF) {
        if (gathered < start) parts.push_back({gathered, start});
        parts.push_back({start, end});
        gathered = end;
      } else if (end - gathered > DISSECTION_LEAF) {
        parts.push_back({gathered, start});
        gathered = start;
      }
    }
    if (gathered < to) parts.push_back({gathered, to});
  }

  // Orders rows[from, to) or splits it, pushing the parts still to order.
  void split(std::vector<int>& rows, int from, int to, std::vector<std::pair<int, int>>& parts) {
    const int size = to - from;
    if (size <= DISSECTION_LEAF) {
      minimum_degree(g_, rows, from, to, local_);
      return;
    }
    const int id = next_id_++;
    for (int k = from; k < to; ++k) part_[rows[k]] = id;
    search(rows[from], id);
    if (static_cast<int>(found_.size()) < size) {
      split_components(rows, from, to, id, parts);
      return;
    }
    // A row at one end of the part: the farthest from the farthest, while that grows.
    int depth = level_[found_.back()];
    for (int s = 0; s < FAR_ROW_SEARCHES; ++s) {
      const int far = found_.back();
      clear_levels(rows, from, to);
      search(far, id);
      const int reach = level_[found_.back()];
      if (reach <= depth && s > 0) break;
      depth = std::max(depth, reach);
    }
    const int levels = level_[found_.back()] + 1;
    std::vector<int> count(levels, 0);
    for (int k = from; k < to; ++k) ++count[level_[rows[k]]];
    int separator = -1;
    long before = 0;
    for (int l = 0; l < levels; ++l) {
      if (before >= SIDE_SHARE * size && before + count[l] <= (1.0 - SIDE_SHARE) * size &&
          (separator < 0 || count[l] < count[separator]))
        separator = l;
      before += count[l];
    }
    if (separator < 0) {  // no level within the shares: the median one
      before = 0;
      for (separator = 0; separator < levels - 1; ++separator) {
        if (before + count[separator] > size / 2) break;
        before += count[separator];
      }
    }
    // Side of each row: 0 before the separator, 2 after it, 1 in it; a separating row
    // with no neighbour beyond the separator joins the side before it.
    const auto side = [&](int r) {
      const int l = level_[r];
      if (l != separator) return l < separator ? 0 : 2;
      for (int e = g_.start[r]; e < g_.start[r + 1]; ++e) {
        const int v = g_.neighbour[e];
        if (part_[v] == id && level_[v] == separator + 1) return 1;
      }
      return 0;
    };
    std::vector<int> sides(size);
    int counts[3] = {0, 0, 0};
    for (int k = 0; k < size; ++k) ++counts[sides[k] = side(rows[from + k])];
    clear_levels(rows, from, to);
    if (counts[0] == 0 || counts[2] == 0) {  // nothing to separate: one part
      minimum_degree(g_, rows, from, to, local_);
      return;
    }
    std::vector<int> sorted(size);
    int at[3] = {0, counts[0], counts[0] + counts[2]};
    const int place[3] = {0, 2, 1};  // before, separator, after -> before, after, separator
    for (int k = 0; k < size; ++k) sorted[at[place[sides[k]]]++] = rows[from + k];
    std::copy(sorted.begin(), sorted.end(), rows.begin() + from);
    const int separator_from = from + counts[0] + counts[2];
    minimum_degree(g_, rows, separator_from, to, local_);
    parts.push_back({from, from + counts[0]});
    parts.push_back({from + counts[0], separator_from});
  }

  const Graph& g_;
  std::vector<int> part_;
  std::vector<int> level_;
  std::vector<int> local_;
  std::vector<int> piece_of_;
  std::vector<int> found_;
  int next_id_ = 0;
};

double factor_work(const Graph& g, int n, std::span<const int> row_at) {
  // Column counts along the elimination tree: row j of the factor holds column k for
  // every k met walking up the tree from each earlier neighbour of j until j's own mark.
  std::vector<int> position(n);
  for (int k = 0; k < n; ++k) position[row_at[k]] = k;
  std::vector<int> parent(n, -1);
  std::vector<int> mark(n, -1);
  std::vector<double> count(n, 0.0);
  for (int j = 0; j < n; ++j) {
    const int row = row_at[j];
    mark[j] = j;
    for (int e = g.start[row]; e < g.start[row + 1]; ++e) {
      int k = position[g.neighbour[e]];
      if (k >= j) continue;
      for (; mark[k] != j; k = parent[k]) {
        if (parent[k] < 0) parent[k] = j;
        count[k] += 1.0;
        mark[k] = j;
      }
    }
  }
  double work = 0.0;
  for (const double c : count) work += c * c;
  return work;
}

}  // namespace

namespace {

std::vector<int> minimum_degree_order(const Graph& g, int n) {
  std::vector<int> local(n, -1);
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  minimum_degree(g, order, 0, n, local);
  return order;
}

std::vector<int> dissection_order(const Graph& g, int n, std::span<const int32_t> last) {
  std::vector<bool> set_aside(n, false);
  for (const int32_t row : last) set_aside[row - 1] = true;
  std::vector<int> order;
  order.reserve(n);
  for (int i = 0; i < n; ++i)
    if (!set_aside[i]) order.push_back(i);
  Dissection(g, n).order(order);
  for (const int32_t row : last) order.push_back(row - 1);
  return order;
}

}  // namespace

std::vector<int> sparse_elimination_order(int n, std::span<const SparseEntry> entries,
                                          std::span<const int32_t> last) {
  const Graph g = graph_of(n, entries);
  std::vector<int> by_degree = minimum_degree_order(g, n);
  std::vector<int> dissected = dissection_order(g, n, last);
  // The dissection only where its factor takes less work.
  return factor_work(g, n, dissected) < factor_work(g, n, by_degree) ? dissected : by_degree;
}

std::vector<int> minimum_degree_order(int n, std::span<const SparseEntry> entries) {
  return minimum_degree_order(graph_of(n, entries), n);
}

std::vector<int> dissection_order(int n, std::span<const SparseEntry> entries,
                                  std::span<const int32_t> last) {
  return dissection_order(graph_of(n, entries), n, last);
}

double sparse_factor_work(int n, std::span<const SparseEntry> entries, std::span<const int> row_at) {
  return factor_work(graph_of(n, entries), n, row_at);
}

}  // namespace korvan
