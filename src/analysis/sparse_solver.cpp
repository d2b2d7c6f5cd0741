// Sparse LDL' factorization of the loop equations: the order of elimination of
// sparse_ordering and Eigen's simplicial factorization, on a matrix laid out once in that
// order so that every iteration only copies its values in.
#include "analysis/sparse_solver.h"

#include "analysis/sparse_ordering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

namespace korvan {

using Matrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

struct SparseSolver::Factor {
  int n = 0;
  // The matrix in the order of elimination, its upper triangle column by column; the
  // caller's values are its values in place.
  Matrix permuted;
  // Position in the order of elimination of each row of the system given, and the row at
  // each position.
  std::vector<int> position_of;
  std::vector<int> row_at;
  std::vector<int32_t> diagonal;  // value index of each row's diagonal entry
  Eigen::SimplicialLDLT<Matrix, Eigen::Upper, Eigen::NaturalOrdering<int>> ldlt;
  Eigen::VectorXd rhs;
  Eigen::VectorXd solution;
};

SparseSolver::SparseSolver() : factor_(std::make_unique<Factor>()) {}
SparseSolver::~SparseSolver() = default;

int SparseSolver::size() const { return factor_->n; }
int SparseSolver::value_count() const { return static_cast<int>(factor_->permuted.nonZeros()); }
int32_t SparseSolver::diagonal_position(int row) const { return factor_->diagonal[row - 1]; }

std::size_t SparseSolver::factor_entries() const {
  const Factor& f = *factor_;
  if (f.n == 0) return 0;
  return static_cast<std::size_t>(f.ldlt.matrixL().nestedExpression().nonZeros()) + f.n;
}

void SparseSolver::analyse(int n, std::span<const SparseEntry> entries,
                           std::span<int32_t> positions, std::span<const int32_t> last) {
  Factor& f = *factor_;
  f.n = n;
  f.position_of.assign(n, 0);
  f.row_at.assign(n, 0);
  f.diagonal.assign(n, 0);
  f.rhs.resize(n);
  f.solution.resize(n);
  if (n == 0) {
    f.permuted.resize(0, 0);
    return;
  }

  // The order of elimination, and the position of each row in it.
  const std::size_t listed = entries.size();
  f.row_at = sparse_elimination_order(n, entries, last);
  for (int k = 0; k < n; ++k) f.position_of[f.row_at[k]] = k;

  // Every entry moved to its place in the order of elimination, in the upper triangle:
  // the entries of each column of the permuted matrix gathered, then sorted by row,
  // entries listed twice next to each other. Each is known by its index in the list; the
  // diagonal entries come after the list, index listed + row - 1.
  struct Placed {
    int row;  // position of the entry's row in the order of elimination
    int32_t index;
    bool operator<(const Placed& other) const {
      return row != other.row ? row < other.row : index < other.index;
    }
  };
  const auto column_of = [&](int32_t index) {
    if (static_cast<std::size_t>(index) >= listed) return f.position_of[index - listed];
    const SparseEntry& e = entries[index];
    return std::max(f.position_of[e.row - 1], f.position_of[e.column - 1]);
  };
  const auto row_of = [&](int32_t index) {
    if (static_cast<std::size_t>(index) >= listed) return f.position_of[index - listed];
    const SparseEntry& e = entries[index];
    return std::min(f.position_of[e.row - 1], f.position_of[e.column - 1]);
  };
  const auto all = static_cast<int32_t>(listed + n);
  std::vector<int> column_start(n + 1, 0);
  for (int32_t k = 0; k < all; ++k) ++column_start[column_of(k) + 1];
  for (int c = 0; c < n; ++c) column_start[c + 1] += column_start[c];
  std::vector<Placed> placed(static_cast<std::size_t>(all));
  {
    std::vector<int> next(column_start.begin(), column_start.end() - 1);
    for (int32_t k = 0; k < all; ++k) placed[next[column_of(k)]++] = Placed{row_of(k), k};
  }

  std::vector<int> columns(n + 1, 0);
  std::vector<int> rows;
  rows.reserve(placed.size());
  for (int c = 0; c < n; ++c) {
    const auto first = placed.begin() + column_start[c];
    const auto last = placed.begin() + column_start[c + 1];
    std::sort(first, last);
    for (auto e = first; e != last; ++e) {
      if (e == first || e->row != (e - 1)->row) {
        rows.push_back(e->row);
        ++columns[c + 1];
      }
      const auto value = static_cast<int32_t>(rows.size() - 1);
      if (static_cast<std::size_t>(e->index) < listed)
        positions[e->index] = value;
      else
        f.diagonal[e->index - listed] = value;
    }
  }
  for (int c = 0; c < n; ++c) columns[c + 1] += columns[c];
  // The compressed matrix built in place: column starts, rows, zero values.
  f.permuted.resize(n, n);
  f.permuted.resizeNonZeros(static_cast<Eigen::Index>(rows.size()));
  std::copy(columns.begin(), columns.end(), f.permuted.outerIndexPtr());
  std::copy(rows.begin(), rows.end(), f.permuted.innerIndexPtr());
  std::fill(f.permuted.valuePtr(), f.permuted.valuePtr() + rows.size(), 0.0);
  f.ldlt.analyzePattern(f.permuted);
}

int SparseSolver::factor_and_solve(float& tolerance, std::span<const float> values,
                                   std::span<float> rhs) {
  Factor& f = *factor_;
  if (f.n == 0) return 0;
  double* const v = f.permuted.valuePtr();
  const std::size_t count = static_cast<std::size_t>(f.permuted.nonZeros());
  for (std::size_t k = 0; k < count; ++k) v[k] = values[k];
  f.ldlt.factorize(f.permuted);

  // The pivots in the order of elimination; the factorization stops at a zero one, and
  // every pivot before it has been taken.
  const Eigen::VectorXd& pivots = f.ldlt.vectorD();
  double largest = 0.0;
  double smallest = 0.0;
  for (int k = 0; k < f.n; ++k) {
    const double d = pivots[k];
    if (!(d > 0.0)) {
      tolerance = d < 0.0 ? static_cast<float>(d) : 0.0f;
      return f.row_at[k] + 1;
    }
    if (k == 0) {
      largest = smallest = d;
    } else {
      largest = std::max(largest, d);
      smallest = std::min(smallest, d);
    }
  }
  const double ratio = std::sqrt(smallest) / std::sqrt(largest);
  if (f.ldlt.info() != Eigen::Success || !(ratio > static_cast<double>(tolerance))) {
    tolerance = 0.0f;
    return 0;
  }
  tolerance = static_cast<float>(ratio);

  for (int i = 0; i < f.n; ++i) f.rhs[f.position_of[i]] = rhs[i];
  f.solution = f.ldlt.solve(f.rhs);
  for (int i = 0; i < f.n; ++i) rhs[i] = static_cast<float>(f.solution[f.position_of[i]]);
  return 0;
}

}  // namespace korvan
