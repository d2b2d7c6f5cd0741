// Banded Cholesky factorization and solve.
#include "analysis/band_solver.h"

#include <algorithm>
#include <cmath>

#include "base/layout.h"

namespace korvan {

namespace {

// The band is held row by row, m entries each: row i starts at (i - 1) * m with its
// diagonal, so that its entry of column j (i <= j < i + m) is row_i[j - i]. The loops
// run over row pointers and counts rather than working out each position from row and
// column. Most networks give narrow bands, where every loop takes one to three steps and
// the bookkeeping of general loops would cost more than the arithmetic: for those widths
// the code is made with the width fixed (WIDTH > 0), which lets the compiler lay the
// short loops out straight. WIDTH 0 takes the width m as given.

// target[d] -= factor * source[d] for d < count. The two are parts of different rows
// and never overlap, which lets the compiler take several entries a step.
inline void subtract_scaled(float* __restrict target, const float* __restrict source, float factor,
                            int count) {
  for (int d = 0; d < count; ++d) target[d] -= factor * source[d];
}

// Cholesky factor of the band in place, row by row, with tolerance as for band_solve.
// False when the factor cannot be used: failed_row is then the row of a pivot that is not
// positive, or 0 for a factor too ill-conditioned.
template <int WIDTH>
bool factor_band(float& tolerance, int given_m, int n, float* band, int& failed_row) {
  const int m = WIDTH > 0 ? WIDTH : given_m;
  float largest = 0.0f;
  float smallest = 0.0f;
  for (int i = 1; i <= n; ++i) {
    float* const row_i = band + static_cast<std::ptrdiff_t>(i - 1) * m;
    const int count = std::min(m, n - i + 1);  // entries of row i within the matrix
    // Subtract the contributions of the rows above whose band reaches row i, row by
    // row from the top: row k = i - offset holds column j of row i (i <= j < k + m) at
    // j - k. Counting by the offset bounds the loop by the width.
    for (int offset = std::min(m - 1, i - 1); offset >= 1; --offset) {
      const float* const row_k = row_i - static_cast<std::ptrdiff_t>(offset) * m;
      const float uki = row_k[offset];
      if (uki == 0.0f) continue;
      const int reach = std::min(m - offset, count);
      subtract_scaled(row_i, row_k + offset, uki, reach);
    }
    const float pivot = row_i[0];
    if (!(pivot > 0.0f)) {
      tolerance = (i > 1 && pivot < 0.0f) ? pivot : 0.0f;
      failed_row = i;
      return false;
    }
    const float reciprocal = 1.0f / std::sqrt(pivot);
    row_i[0] = reciprocal;
    for (int d = 1; d < count; ++d) row_i[d] *= reciprocal;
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
    failed_row = 0;
    return false;
  }
  tolerance = smallest / largest;
  return true;
}

// The forward and the back substitution with the factor U; the sums run as in the
// factor's rows, column by column from the left.
template <int WIDTH>
void solve_factored(int given_m, int n, float* rhs, const float* u) {
  const int m = WIDTH > 0 ? WIDTH : given_m;
  for (int i = 1; i <= n; ++i) {
    const float* const row_i = u + static_cast<std::ptrdiff_t>(i - 1) * m;
    float s = rhs[i - 1];
    // Rows k = i - offset from the top; column i of row k lies offset entries into it.
    for (int offset = std::min(m - 1, i - 1); offset >= 1; --offset)
      s -= row_i[offset - static_cast<std::ptrdiff_t>(offset) * m] * rhs[i - 1 - offset];
    rhs[i - 1] = s * row_i[0];
  }
  for (int i = n; i >= 1; --i) {
    const float* row_i = u + static_cast<std::ptrdiff_t>(i - 1) * m;
    const int count = std::min(m, n - i + 1);
    float s = rhs[i - 1];
    for (int d = 1; d < count; ++d) s -= row_i[d] * rhs[i - 1 + d];
    rhs[i - 1] = s * row_i[0];
  }
}

template <int WIDTH>
int factor_and_solve(float& tolerance, BandMode mode, int m, int n, float* rhs, float* band) {
  int failed_row = 0;
  if (mode == BandMode::FACTOR_AND_SOLVE && !factor_band<WIDTH>(tolerance, m, n, band, failed_row))
    return failed_row;
  solve_factored<WIDTH>(m, n, rhs, band);
  return 0;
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
  float* const x = rhs.data();
  float* const band = matrix.data();
  switch (m) {
    case 2: return factor_and_solve<2>(tolerance, mode, m, n, x, band);
    case 3: return factor_and_solve<3>(tolerance, mode, m, n, x, band);
    case 4: return factor_and_solve<4>(tolerance, mode, m, n, x, band);
    case 5: return factor_and_solve<5>(tolerance, mode, m, n, x, band);
    case 6: return factor_and_solve<6>(tolerance, mode, m, n, x, band);
    case 7: return factor_and_solve<7>(tolerance, mode, m, n, x, band);
    case 8: return factor_and_solve<8>(tolerance, mode, m, n, x, band);
    default: return factor_and_solve<0>(tolerance, mode, m, n, x, band);
  }
}

std::string band_row_message(int row) {
  return "0ERROR CONDITION ENCOUNTERED IN ROW" + layout::I_wide(row, 6);
}

}  // namespace korvan
