// The order of elimination of the sparse factor: a permutation with the rows set aside
// at its end, whatever the pattern's pieces; on a mesh numbered at random, with long rows
// across it as the pseudo-loops are, the dissection leaves the factor a third less work
// than minimum degree, and on a pattern of few scattered loops minimum degree is kept.
#include "analysis/sparse_ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace korvan {
namespace {

struct Pattern {
  int n = 0;
  std::vector<SparseEntry> entries;
  std::vector<int32_t> last;
};

// The cells of a side x side grid as rows (each coupled to the cells beside it), numbered
// at random, and `long_rows` rows each coupled to the cells of a column and of the first
// row up to it.
Pattern shuffled_mesh(int side, int long_rows) {
  Pattern p;
  p.n = side * side + long_rows;
  std::vector<int> number(side * side);
  std::iota(number.begin(), number.end(), 1);
  std::mt19937 random(11);
  std::shuffle(number.begin(), number.end(), random);
  const auto cell = [&](int r, int c) { return number[r * side + c]; };
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      if (r + 1 < side) p.entries.push_back({cell(r, c), cell(r + 1, c)});
      if (c + 1 < side) p.entries.push_back({cell(r, c), cell(r, c + 1)});
    }
  for (int k = 0; k < long_rows; ++k) {
    const int row = side * side + k + 1;
    const int column = (k + 1) * side / (long_rows + 1);
    for (int c = 0; c <= column; ++c) p.entries.push_back({cell(0, c), row});
    for (int r = 1; r < side; ++r) p.entries.push_back({cell(r, column), row});
    p.last.push_back(row);
  }
  return p;
}

// Pieces of every size, most of them far smaller than the parts the dissection orders
// by minimum degree, and one mesh: short chains, lone rows and rings.
Pattern scattered_pieces() {
  Pattern p;
  const Pattern mesh = shuffled_mesh(40, 0);
  p.entries = mesh.entries;
  p.n = mesh.n;
  for (int size : {1, 2, 3, 5, 8, 150, 199, 200, 201, 260, 1, 1, 7}) {
    const int first = p.n + 1;
    p.n += size;
    for (int k = 1; k < size; ++k) p.entries.push_back({first + k - 1, first + k});
    if (size > 2) p.entries.push_back({first, first + size - 1});
  }
  p.last = {p.n, 3};
  return p;
}

void expect_order(const std::vector<int>& order, const Pattern& p) {
  ASSERT_EQ(static_cast<int>(order.size()), p.n);
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < p.n; ++i) ASSERT_EQ(sorted[i], i);
  for (std::size_t k = 0; k < p.last.size(); ++k)
    EXPECT_EQ(order[p.n - p.last.size() + k], p.last[k] - 1);
}

TEST(SparseOrdering, DissectsAMeshNumberedAtRandom) {
  const Pattern p = shuffled_mesh(120, 3);
  const std::vector<int> dissected = dissection_order(p.n, p.entries, p.last);
  expect_order(dissected, p);
  const double by_degree = sparse_factor_work(p.n, p.entries, minimum_degree_order(p.n, p.entries));
  const double work = sparse_factor_work(p.n, p.entries, dissected);
  EXPECT_LT(work, 0.75 * by_degree) << work << " against " << by_degree;
  EXPECT_EQ(sparse_elimination_order(p.n, p.entries, p.last), dissected);
}

TEST(SparseOrdering, EveryPieceOrderedOnce) {
  const Pattern p = scattered_pieces();
  expect_order(dissection_order(p.n, p.entries, p.last), p);
  const std::vector<int> chosen = sparse_elimination_order(p.n, p.entries, p.last);
  ASSERT_EQ(static_cast<int>(chosen.size()), p.n);
  std::vector<int> sorted = chosen;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < p.n; ++i) EXPECT_EQ(sorted[i], i);
}

// A few loops strung along a tree's mains, as in a town: minimum degree leaves the
// factor no fill, and it is kept.
TEST(SparseOrdering, KeepsMinimumDegreeWithoutAMesh) {
  Pattern p;
  p.n = 2000;
  for (int i = 1; i < p.n; ++i) p.entries.push_back({i, i + 1});
  for (int i = 1; i + 40 <= p.n; i += 97) p.entries.push_back({i, i + 40});
  const std::vector<int> by_degree = minimum_degree_order(p.n, p.entries);
  ASSERT_LT(sparse_factor_work(p.n, p.entries, by_degree),
            sparse_factor_work(p.n, p.entries, dissection_order(p.n, p.entries, p.last)));
  EXPECT_EQ(sparse_elimination_order(p.n, p.entries, p.last), by_degree);
}

}  // namespace
}  // namespace korvan
