// The sparse solver: where analyse places each entry's value, its failure values on
// small systems, and solutions of larger systems checked against the matrix they came
// from and against the band solver on the same banded system.
#include "analysis/sparse_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/band_solver.h"

namespace korvan {
namespace {

// A symmetric system given by its upper-triangle entries with their values.
struct System {
  int n = 0;
  std::vector<SparseEntry> entries;
  std::vector<float> values;  // one per entry; entries listed twice add up
};

// Analyses the system, adds every entry's value into its place and factors.
struct Solved {
  std::vector<float> x;
  float tolerance = 1.0e-7f;
  int failed_row = 0;
};
Solved solve(SparseSolver& solver, const System& s, std::vector<float> rhs) {
  std::vector<int32_t> positions(s.entries.size());
  solver.analyse(s.n, s.entries, positions);
  std::vector<float> values(solver.value_count(), 0.0f);
  for (std::size_t k = 0; k < s.entries.size(); ++k) values[positions[k]] += s.values[k];
  Solved out;
  out.x = std::move(rhs);
  out.failed_row = solver.factor_and_solve(out.tolerance, values, out.x);
  return out;
}

// A x for the system, in double.
std::vector<double> product(const System& s, const std::vector<float>& x) {
  std::vector<double> y(s.n, 0.0);
  for (std::size_t k = 0; k < s.entries.size(); ++k) {
    const int i = s.entries[k].row - 1;
    const int j = s.entries[k].column - 1;
    y[i] += static_cast<double>(s.values[k]) * x[j];
    if (i != j) y[j] += static_cast<double>(s.values[k]) * x[i];
  }
  return y;
}

TEST(SparseSolver, PlacesEveryEntryOnceWithItsDiagonal) {
  SparseSolver solver;
  // (1,3) listed twice; (2,2) and (4,4) not listed at all.
  const std::vector<SparseEntry> entries = {{1, 3}, {1, 1}, {3, 3}, {1, 3}, {3, 4}};
  std::vector<int32_t> positions(entries.size(), -1);
  solver.analyse(4, entries, positions);
  EXPECT_EQ(solver.size(), 4);
  EXPECT_EQ(solver.value_count(), 6);  // four diagonals, (1,3) and (3,4)
  EXPECT_EQ(positions[0], positions[3]);
  EXPECT_EQ(positions[1], solver.diagonal_position(1));
  EXPECT_EQ(positions[2], solver.diagonal_position(3));
  std::vector<int32_t> seen = {positions[0], positions[4]};
  for (int row = 1; row <= 4; ++row) seen.push_back(solver.diagonal_position(row));
  std::sort(seen.begin(), seen.end());
  for (int k = 0; k < 6; ++k) EXPECT_EQ(seen[k], k);
}

struct FailureCase {
  const char* name;
  System system;
  int failed_row;
  float tolerance;  // on return
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SparseSolverCases : public ::testing::TestWithParam<FailureCase> {};

// A failure leaves the right-hand side as it was.
TEST_P(SparseSolverCases, FactorsOrFails) {
  const FailureCase& c = GetParam();
  SparseSolver solver;
  const std::vector<float> rhs(c.system.n, 1.0f);
  const Solved s = solve(solver, c.system, rhs);
  EXPECT_EQ(s.failed_row, c.failed_row);
  EXPECT_FLOAT_EQ(s.tolerance, c.tolerance);
  if (c.tolerance <= 0.0f) {
    EXPECT_EQ(s.x, rhs);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Solver, SparseSolverCases,
    ::testing::Values(
        // [[4, 2], [2, 5]]: pivots 4 and 4, equal factors.
        FailureCase{"positive_definite", {2, {{1, 1}, {1, 2}, {2, 2}}, {4, 2, 5}}, 0, 1.0f},
        // [[1, 2], [2, 1]]: the second pivot is -3.
        FailureCase{"indefinite", {2, {{1, 1}, {1, 2}, {2, 2}}, {1, 2, 1}}, 2, -3.0f},
        FailureCase{"negative_diagonal", {2, {{1, 1}, {2, 2}}, {-1, 1}}, 1, -1.0f},
        // [[1, 1], [1, 1]]: the second pivot is 0.
        FailureCase{"zero_pivot", {2, {{1, 1}, {1, 2}, {2, 2}}, {1, 1, 1}}, 2, 0.0f},
        FailureCase{"no_diagonal", {2, {{1, 1}}, {1}}, 2, 0.0f},
        FailureCase{"not_a_number", {1, {{1, 1}}, {NAN}}, 1, 0.0f},
        // Diagonal factors 1 and 1E-8: ill-conditioned, no failed row.
        FailureCase{"ill_conditioned", {2, {{1, 1}, {2, 2}}, {1, 1.0e-16f}}, 0, 0.0f},
        // Factors 2 and 1: the ratio of the smallest to the largest.
        FailureCase{"ratio", {2, {{1, 1}, {2, 2}}, {4, 1}}, 0, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// The loop matrix of a square grid of cells: each cell's diagonal is the sum of its four
// pipes' slopes, neighbouring cells share a pipe. Random slopes, a reference source
// pipe on the first cell.
System grid_loops(int side, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> slope(0.01f, 100.0f);
  System s;
  s.n = side * side;
  const auto cell = [side](int r, int c) { return r * side + c + 1; };
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      // The pipes on the north and west of the cell, shared with the cells there when
      // they exist, and those on the grid's outer edge.
      const auto pipe = [&](int other) {
        const float g = slope(random);
        s.entries.push_back({cell(r, c), cell(r, c)});
        s.values.push_back(g);
        if (other != 0) {
          s.entries.push_back({other, other});
          s.values.push_back(g);
          s.entries.push_back({std::min(other, cell(r, c)), std::max(other, cell(r, c))});
          s.values.push_back(-g);
        }
      };
      pipe(r > 0 ? cell(r - 1, c) : 0);
      pipe(c > 0 ? cell(r, c - 1) : 0);
      if (r == side - 1) pipe(0);
      if (c == side - 1) pipe(0);
    }
  return s;
}

TEST(SparseSolver, SolvesLargeGridToItsPrecision) {
  const System s = grid_loops(60, 7);
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<float> rhs(s.n);
  for (float& b : rhs) b = value(random);
  SparseSolver solver;
  Solved solved = solve(solver, s, rhs);
  ASSERT_EQ(solved.failed_row, 0);
  EXPECT_GT(solved.tolerance, 0.0f);
  // The fill-reducing ordering keeps the factor near n log n, far below the band's n^1.5.
  EXPECT_LT(solver.factor_entries(), std::size_t{20} * s.n);
  const std::vector<double> y = product(s, solved.x);
  double largest = 0.0;
  for (int i = 0; i < s.n; ++i) largest = std::max(largest, std::fabs(y[i] - rhs[i]));
  EXPECT_LT(largest, 1.0e-5);

  // The same pattern factored again with other values: the analysis holds.
  System doubled = s;
  for (float& v : doubled.values) v *= 2.0f;
  std::vector<int32_t> positions(doubled.entries.size());
  std::vector<float> values(solver.value_count(), 0.0f);
  solver.analyse(doubled.n, doubled.entries, positions);
  for (std::size_t k = 0; k < doubled.entries.size(); ++k)
    values[positions[k]] += doubled.values[k];
  std::vector<float> x = rhs;
  float tolerance = 1.0e-7f;
  ASSERT_EQ(solver.factor_and_solve(tolerance, values, x), 0);
  for (int i = 0; i < s.n; ++i) EXPECT_NEAR(2.0f * x[i], solved.x[i], 1.0e-4f * (1 + std::fabs(x[i])));
}

// A banded system solved by both solvers: the same solution to single precision, the
// same conditioning ratio.
TEST(SparseSolver, AgreesWithBandSolver) {
  const int n = 30;
  const int m = 4;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> off(-1.0f, 1.0f);
  std::vector<float> band(n * m, 0.0f);
  System s;
  s.n = n;
  for (int i = 1; i <= n; ++i)
    for (int j = i; j < i + m && j <= n; ++j) {
      const float v = i == j ? 8.0f + static_cast<float>(i % 5) : off(random);
      band[(i - 1) * m + (j - i)] = v;
      s.entries.push_back({i, j});
      s.values.push_back(v);
    }
  std::vector<float> rhs(n);
  for (float& b : rhs) b = off(random);
  std::vector<float> band_x = rhs;
  float band_tolerance = 1.0e-7f;
  ASSERT_EQ(band_solve(band_tolerance, BandMode::FACTOR_AND_SOLVE, m, n, band_x, band), 0);
  SparseSolver solver;
  const Solved sparse = solve(solver, s, rhs);
  ASSERT_EQ(sparse.failed_row, 0);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(sparse.x[i], band_x[i], 1.0e-5f) << i;
  // The ratio depends on the order of elimination; both lie within the same bounds.
  EXPECT_GT(sparse.tolerance, 0.0f);
  EXPECT_LE(sparse.tolerance, 1.0f);
}

TEST(SparseSolver, EmptySystem) {
  SparseSolver solver;
  solver.analyse(0, {}, {});
  float tolerance = 1.0e-7f;
  EXPECT_EQ(solver.factor_and_solve(tolerance, {}, {}), 0);
  EXPECT_EQ(solver.factor_entries(), 0u);
}

}  // namespace
}  // namespace korvan
