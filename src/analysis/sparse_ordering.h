// The order of elimination of the sparse factor of the loop equations. Two orderings are
// worked out and the one whose factor takes less work is kept: approximate minimum
// degree, which suits networks that are mostly trees, and nested dissection, which suits
// meshes (a city grid's loops), where minimum degree depends on the numbering it is given
// and leaves several times the work at 100,000 loops. Self-contained: it sees only its
// arguments.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/sparse_solver.h"

namespace korvan {

// Each gives the row (from 0) eliminated at each position of an n x n symmetric pattern
// given by its entries (rows and columns from 1, either triangle; the diagonal is
// implied).
//
// The cheaper of the two orderings below.
std::vector<int> sparse_elimination_order(int n, std::span<const SparseEntry> entries,
                                          std::span<const int32_t> last);
// Approximate minimum degree.
std::vector<int> minimum_degree_order(int n, std::span<const SparseEntry> entries);
// Nested dissection. The rows of `last` (distinct, from 1) stay out of it and end its
// order, in their own order: rows coupled to many others far apart, such as the
// pseudo-loops between sources, which would otherwise join every part of the mesh.
std::vector<int> dissection_order(int n, std::span<const SparseEntry> entries,
                                  std::span<const int32_t> last);

// The work of the factor in the order row_at: the sum over its columns of the square of
// their entries below the diagonal (multiply-adds, within a factor of two).
double sparse_factor_work(int n, std::span<const SparseEntry> entries, std::span<const int> row_at);

}  // namespace korvan
