// Sparse direct solver for the symmetric positive definite systems of the loop equations
// of large networks: a fill-reducing ordering (approximate minimum degree or nested
// dissection, whichever leaves the factor less work) and a sparse LDL' factorization
// (Eigen's simplicial one), the pattern analysed once for the iterations of a pass and
// the values factored in every iteration. Self-contained: it sees only its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace korvan {

// An entry of the upper triangle: row <= column, both from 1.
struct SparseEntry {
  int32_t row = 0;
  int32_t column = 0;
};

class SparseSolver {
 public:
  SparseSolver();
  ~SparseSolver();
  SparseSolver(const SparseSolver&) = delete;
  SparseSolver& operator=(const SparseSolver&) = delete;

  // Takes the pattern of an n x n matrix: every diagonal entry is in it whether listed
  // or not, and entries listed twice share one value. positions[k] receives the index,
  // from 0, of entries[k]'s value in the table of value_count() values that factor takes.
  // Works out the ordering and the structure of the factor; no pivot is looked at yet.
  // The rows of `last` (distinct, from 1) are rows coupled to many others far apart;
  // the nested dissection leaves them to the end of its order.
  void analyse(int n, std::span<const SparseEntry> entries, std::span<int32_t> positions,
               std::span<const int32_t> last = {});

  int size() const;
  int value_count() const;
  // Index of the value of diagonal entry `row` (from 1).
  int32_t diagonal_position(int row) const;
  // Entries of the factor below and on its diagonal: its storage in values.
  std::size_t factor_entries() const;

  // Factors the matrix whose values are `values` (value_count() of them, placed as
  // analyse said) and solves A x = rhs, rhs replaced by x. The factor is worked out and
  // applied in double precision.
  //
  // tolerance is the conditioning limit on entry; on return, as band_solve gives it:
  // > 0 on success (the ratio of the smallest to the largest diagonal factor, the square
  // roots of the pivots), <= 0 on failure with rhs unchanged:
  // - a pivot that is not positive: the pivot value when negative, else 0; the result is
  //   the row (from 1, in the numbering of the system given) of the first such pivot in
  //   the order of elimination;
  // - a smallest diagonal factor at most tolerance times the largest: 0, result 0.
  int factor_and_solve(float& tolerance, std::span<const float> values, std::span<float> rhs);

 private:
  struct Factor;
  std::unique_ptr<Factor> factor_;
};

}  // namespace korvan
