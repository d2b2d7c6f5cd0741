// The band solver on small systems with known factors and solutions, its failure values,
// a wider band checked against the matrix it was given, and the solver against the plain
// row-and-column form of the same factorization, bit for bit.
#include "analysis/band_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace korvan {
namespace {

struct SolveCase {
  const char* name;
  int m;
  int n;
  std::vector<float> band;
  std::vector<float> rhs;
  int failed_row;
  float tolerance;               // expected on return
  std::vector<float> solution;   // expected rhs on return
};

void PrintTo(const SolveCase& c, std::ostream* os) { *os << c.name; }

class BandSolveCases : public ::testing::TestWithParam<SolveCase> {};

TEST_P(BandSolveCases, FactorsAndSolves) {
  const SolveCase& c = GetParam();
  std::vector<float> band = c.band;
  std::vector<float> rhs = c.rhs;
  float tolerance = 1.0e-7f;
  const int row = band_solve(tolerance, BandMode::FACTOR_AND_SOLVE, c.m, c.n, rhs, band);
  EXPECT_EQ(row, c.failed_row);
  EXPECT_FLOAT_EQ(tolerance, c.tolerance);
  ASSERT_EQ(rhs.size(), c.solution.size());
  for (std::size_t i = 0; i < rhs.size(); ++i) EXPECT_NEAR(rhs[i], c.solution[i], 1e-6f) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Solver, BandSolveCases,
    ::testing::Values(
        SolveCase{"diagonal_one", 1, 1, {4.0f}, {6.0f}, 0, 1.0e-7f, {1.5f}},
        SolveCase{"diagonal_negative_entry", 1, 2, {2.0f, -4.0f}, {1.0f, 2.0f}, 0, 1.0e-7f,
                  {0.5f, -0.5f}},
        // A zero diagonal fails and leaves every entry undivided.
        SolveCase{"diagonal_zero", 1, 3, {2.0f, 0.0f, 5.0f}, {4.0f, 1.0f, 5.0f}, 2, 0.0f,
                  {4.0f, 1.0f, 5.0f}},
        // [[4, 2], [2, 5]]: U = [[2, 1], [0, 2]], equal factors.
        SolveCase{"positive_definite", 2, 2, {4.0f, 2.0f, 5.0f, 0.0f}, {6.0f, 7.0f}, 0, 1.0f,
                  {1.0f, 1.0f}},
        // [[1, 2], [2, 1]]: pivot of row 2 is -3.
        SolveCase{"indefinite", 2, 2, {1.0f, 2.0f, 1.0f, 0.0f}, {1.0f, 1.0f}, 2, -3.0f,
                  {1.0f, 1.0f}},
        SolveCase{"first_pivot_negative", 2, 2, {-1.0f, 0.0f, 1.0f, 0.0f}, {1.0f, 1.0f}, 1,
                  0.0f, {1.0f, 1.0f}},
        SolveCase{"zero_pivot", 2, 2, {1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f}, 2, 0.0f,
                  {1.0f, 1.0f}},
        // Diagonal factors 1 and 1.0E-8: ill-conditioned, no failed row.
        SolveCase{"ill_conditioned", 2, 2, {1.0f, 0.0f, 1.0e-16f, 0.0f}, {1.0f, 1.0f}, 0, 0.0f,
                  {1.0f, 1.0f}},
        // Factors 2 and 1: the ratio of the smallest to the largest.
        SolveCase{"ratio", 2, 2, {4.0f, 0.0f, 1.0f, 0.0f}, {8.0f, 3.0f}, 0, 0.5f,
                  {2.0f, 3.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BandSolve, RowMessage) {
  EXPECT_EQ(band_row_message(2), "0ERROR CONDITION ENCOUNTERED IN ROW     2");
}

// A diagonally dominant system with three entries per row: the solution reproduces the
// right-hand side, and a solve-only call reuses the factor for a second right-hand side.
TEST(BandSolve, WideBandAgainstMatrixProduct) {
  const int n = 40;
  const int m = 3;
  std::vector<float> band(n * m, 0.0f);
  auto a = [&](int i, int j) -> float& { return band[(i - 1) * m + (j - i)]; };
  for (int i = 1; i <= n; ++i) {
    a(i, i) = 6.0f + 0.1f * i;
    if (i + 1 <= n) a(i, i + 1) = -1.0f - 0.01f * i;
    if (i + 2 <= n) a(i, i + 2) = 0.5f;
  }
  const std::vector<float> original = band;
  auto full = [&](int i, int j) {
    if (i > j) std::swap(i, j);
    return j - i < m ? original[(i - 1) * m + (j - i)] : 0.0f;
  };
  auto product = [&](const std::vector<float>& x) {
    std::vector<float> y(n, 0.0f);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) y[i - 1] += full(i, j) * x[j - 1];
    return y;
  };
  std::vector<float> x1(n), x2(n);
  for (int i = 0; i < n; ++i) {
    x1[i] = std::sin(0.3f * i);
    x2[i] = 1.0f - 0.05f * i;
  }
  std::vector<float> rhs = product(x1);
  float tolerance = 1.0e-7f;
  ASSERT_EQ(band_solve(tolerance, BandMode::FACTOR_AND_SOLVE, m, n, rhs, band), 0);
  EXPECT_GT(tolerance, 0.0f);
  EXPECT_LE(tolerance, 1.0f);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(rhs[i], x1[i], 1e-5f) << i;

  rhs = product(x2);
  const float kept = tolerance;
  ASSERT_EQ(band_solve(tolerance, BandMode::SOLVE_FACTORED, m, n, rhs, band), 0);
  EXPECT_EQ(tolerance, kept);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(rhs[i], x2[i], 1e-5f) << i;
}

// The factorization and solve written with every position worked out from its row and
// column, as the solver did before it went over row pointers: the solver must give the
// same bits, since the iteration's results may not change in the last bit.
int reference_band_solve(float& tolerance, BandMode mode, int m, int n, std::vector<float>& rhs,
                         std::vector<float>& matrix) {
  const auto at = [m](int i, int j) {
    return static_cast<std::size_t>(i - 1) * m + static_cast<std::size_t>(j - i);
  };
  if (n <= 0 || m <= 0) return 0;
  if (m == 1) {
    for (int i = 1; i <= n; ++i) {
      if (matrix[i - 1] == 0.0f) {
        tolerance = 0.0f;
        return i;
      }
    }
    for (int i = 1; i <= n; ++i) rhs[i - 1] /= matrix[i - 1];
    return 0;
  }
  if (mode == BandMode::FACTOR_AND_SOLVE) {
    float largest = 0.0f;
    float smallest = 0.0f;
    for (int i = 1; i <= n; ++i) {
      const int last = std::min(i + m - 1, n);
      for (int k = std::max(1, i - m + 1); k < i; ++k) {
        const float uki = matrix[at(k, i)];
        if (uki == 0.0f) continue;
        const int reach = std::min(k + m - 1, n);
        for (int j = i; j <= reach; ++j) matrix[at(i, j)] -= uki * matrix[at(k, j)];
      }
      const float pivot = matrix[at(i, i)];
      if (!(pivot > 0.0f)) {
        tolerance = (i > 1 && pivot < 0.0f) ? pivot : 0.0f;
        return i;
      }
      const float reciprocal = 1.0f / std::sqrt(pivot);
      matrix[at(i, i)] = reciprocal;
      for (int j = i + 1; j <= last; ++j) matrix[at(i, j)] *= reciprocal;
      if (i == 1) {
        largest = smallest = reciprocal;
      } else {
        largest = std::max(largest, reciprocal);
        smallest = std::min(smallest, reciprocal);
      }
    }
    if (tolerance * largest >= smallest) {
      tolerance = 0.0f;
      return 0;
    }
    tolerance = smallest / largest;
  }
  for (int i = 1; i <= n; ++i) {
    float s = rhs[i - 1];
    for (int k = std::max(1, i - m + 1); k < i; ++k) s -= matrix[at(k, i)] * rhs[k - 1];
    rhs[i - 1] = s * matrix[at(i, i)];
  }
  for (int i = n; i >= 1; --i) {
    float s = rhs[i - 1];
    const int last = std::min(i + m - 1, n);
    for (int j = i + 1; j <= last; ++j) s -= matrix[at(i, j)] * rhs[j - 1];
    rhs[i - 1] = s * matrix[at(i, i)];
  }
  return 0;
}

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Random bands of every width up to 12 and sizes up to 60: mostly dominant diagonals that
// factor, with entries set to zero (the factorization skips them), and now and then a
// diagonal that makes a pivot fail; each factored band then solves a second right-hand side.
TEST(BandSolve, SameBitsAsRowAndColumnForm) {
  std::mt19937 random(20261224);
  std::uniform_real_distribution<float> entry(-2.0f, 2.0f);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int trial = 0; trial < 3000; ++trial) {
    const int m = 1 + trial % 12;
    const int n = 1 + static_cast<int>(random() % 60);
    std::vector<float> band(static_cast<std::size_t>(m) * n);
    for (int i = 1; i <= n; ++i) {
      for (int d = 0; d < m; ++d) {
        float& a = band[static_cast<std::size_t>(i - 1) * m + d];
        a = percent(random) < 30 ? 0.0f : entry(random);
        if (d == 0) a = std::fabs(a) + (percent(random) < 3 ? -1.0f : 2.0f * m);
      }
    }
    std::vector<float> rhs(n), second(n);
    for (int i = 0; i < n; ++i) {
      rhs[i] = 10.0f * entry(random);
      second[i] = entry(random);
    }
    std::vector<float> band_ref = band, rhs_ref = rhs, second_ref = second;
    float tolerance = trial % 7 == 0 ? 0.9f : 1.0e-7f;
    float tolerance_ref = tolerance;
    const int row = band_solve(tolerance, BandMode::FACTOR_AND_SOLVE, m, n, rhs, band);
    const int row_ref =
        reference_band_solve(tolerance_ref, BandMode::FACTOR_AND_SOLVE, m, n, rhs_ref, band_ref);
    ASSERT_EQ(row, row_ref) << trial;
    ASSERT_EQ(std::memcmp(&tolerance, &tolerance_ref, sizeof(float)), 0) << trial;
    ASSERT_TRUE(same_bits(rhs, rhs_ref)) << trial;
    ASSERT_TRUE(same_bits(band, band_ref)) << trial;
    if (row != 0 || tolerance <= 0.0f) continue;
    band_solve(tolerance, BandMode::SOLVE_FACTORED, m, n, second, band);
    reference_band_solve(tolerance_ref, BandMode::SOLVE_FACTORED, m, n, second_ref, band_ref);
    ASSERT_TRUE(same_bits(second, second_ref)) << trial;
  }
}

}  // namespace
}  // namespace korvan
