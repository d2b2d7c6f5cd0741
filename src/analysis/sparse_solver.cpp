// Sparse LDL' factorization of the loop equations: the approximate minimum degree
// ordering and Eigen's simplicial factorization, on a matrix laid out once in the order
// of elimination so that every iteration only copies its values in.
#include "analysis/sparse_solver.h"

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
                           std::span<int32_t> positions) {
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

  // The ordering, from the pattern with the diagonal. It gives the row eliminated at each
  // position.
  {
    std::vector<Eigen::Triplet<double, int>> pattern;
    pattern.reserve(entries.size() + n);
    for (int i = 0; i < n; ++i) pattern.emplace_back(i, i, 1.0);
    for (const SparseEntry& e : entries)
      if (e.row != e.column) pattern.emplace_back(e.row - 1, e.column - 1, 1.0);
    Matrix upper(n, n);
    upper.setFromTriplets(pattern.begin(), pattern.end());
    Matrix symmetric(n, n);
    symmetric = upper.selfadjointView<Eigen::Upper>();
    Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> order;
    Eigen::AMDOrdering<int> amd;
    amd(symmetric, order);
    for (int k = 0; k < n; ++k) {
      f.row_at[k] = order.indices()[k];
      f.position_of[order.indices()[k]] = k;
    }
  }

  // Every entry moved to its place in the order of elimination, in the upper triangle,
  // and sorted by column, then row, entries listed twice next to each other. Each keeps
  // its index in the list; the diagonal entries come after the list.
  struct Placed {
    uint64_t place;  // column in the high half, row in the low half
    std::size_t index;
    bool operator<(const Placed& other) const {
      return place != other.place ? place < other.place : index < other.index;
    }
  };
  const std::size_t listed = entries.size();
  std::vector<Placed> placed;
  placed.reserve(listed + n);
  const auto place_of = [&](int row, int column) {
    auto a = static_cast<uint32_t>(f.position_of[row - 1]);
    auto b = static_cast<uint32_t>(f.position_of[column - 1]);
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(b) << 32) | a;
  };
  for (std::size_t k = 0; k < listed; ++k)
    placed.push_back(Placed{place_of(entries[k].row, entries[k].column), k});
  for (int i = 1; i <= n; ++i) placed.push_back(Placed{place_of(i, i), listed + (i - 1)});
  std::sort(placed.begin(), placed.end());

  std::vector<int> columns(n + 1, 0);
  std::vector<int> rows;
  rows.reserve(placed.size());
  uint64_t last_place = ~uint64_t{0};
  for (const Placed& e : placed) {
    const int row = static_cast<int>(e.place & 0xFFFFFFFFu);
    if (e.place != last_place) {
      rows.push_back(row);
      ++columns[static_cast<int>(e.place >> 32) + 1];
      last_place = e.place;
    }
    const auto value = static_cast<int32_t>(rows.size() - 1);
    if (e.index < listed)
      positions[e.index] = value;
    else
      f.diagonal[f.row_at[row]] = value;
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
