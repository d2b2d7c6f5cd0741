// Banded Cholesky factorization and solve.
#include "analysis/band_solver.h"

#include <algorithm>
#include <cmath>

#include "base/layout.h"

namespace korvan {

namespace {

// Row i, column j of the band (1-based i, j), as a 0-based position.
inline std::size_t at(int m, int i, int j) {
  return static_cast<std::size_t>(i - 1) * m + static_cast<std::size_t>(j - i);
}

void solve_factored(int m, int n, std::span<float> rhs, std::span<const float> u) {
  for (int i = 1; i <= n; ++i) {
    float s = rhs[i - 1];
    for (int k = std::max(1, i - m + 1); k < i; ++k) s -= u[at(m, k, i)] * rhs[k - 1];
    rhs[i - 1] = s * u[at(m, i, i)];
  }
  for (int i = n; i >= 1; --i) {
    float s = rhs[i - 1];
    const int last = std::min(i + m - 1, n);
    for (int j = i + 1; j <= last; ++j) s -= u[at(m, i, j)] * rhs[j - 1];
    rhs[i - 1] = s * u[at(m, i, i)];
  }
}

}  // namespace

int band_solve(float& tolerance, BandMode mode, int m, int n, std::span<float> rhs,
               std::span<float> matrix) {
  if (n <= 0 || m <= 0) return 0;
  if (m == 1) {
    // A zero diagonal reports failure, as a failed pivot of the banded case does.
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
      // Subtract the contributions of the rows above whose band reaches row i.
      for (int k = std::max(1, i - m + 1); k < i; ++k) {
        const float uki = matrix[at(m, k, i)];
        if (uki == 0.0f) continue;
        const int reach = std::min(k + m - 1, n);
        for (int j = i; j <= reach; ++j) matrix[at(m, i, j)] -= uki * matrix[at(m, k, j)];
      }
      const float pivot = matrix[at(m, i, i)];
      if (!(pivot > 0.0f)) {
        tolerance = (i > 1 && pivot < 0.0f) ? pivot : 0.0f;
        return i;
      }
      const float reciprocal = 1.0f / std::sqrt(pivot);
      matrix[at(m, i, i)] = reciprocal;
      for (int j = i + 1; j <= last; ++j) matrix[at(m, i, j)] *= reciprocal;
      if (i == 1) {
        largest = smallest = reciprocal;
      } else {
        largest = std::max(largest, reciprocal);
        smallest = std::min(smallest, reciprocal);
      }
    }
    // Reciprocals: the largest belongs to the smallest diagonal factor.
    if (tolerance * largest >= smallest) {
      tolerance = 0.0f;
      return 0;
    }
    tolerance = smallest / largest;
  }
  solve_factored(m, n, rhs, matrix);
  return 0;
}

std::string band_row_message(int row) {
  return "0ERROR CONDITION ENCOUNTERED IN ROW" + layout::I(row, 6);
}

}  // namespace korvan
