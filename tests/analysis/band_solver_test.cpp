// The band solver on small systems with known factors and solutions, its failure values,
// and a wider band checked against the matrix it was given.
#include "analysis/band_solver.h"

#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
}  // namespace korvan
