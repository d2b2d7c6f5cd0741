// Solver for the symmetric positive definite band systems of the loop equations:
// Cholesky factorization of the upper band, row by row, and the two triangular solves.
// Self-contained: it sees only its arguments and writes nothing itself.
#pragma once

#include <span>
#include <string>

namespace korvan {

// Solves A x = rhs for the n x n symmetric matrix A whose upper band, m entries per
// row, is held in matrix row by row: row i, column j (i <= j < i + m) at
// matrix[(i - 1) * m + (j - i)]. rhs is replaced by x.
//
// FACTOR_AND_SOLVE factors first (the factor U, with 1 / U(i, i) on the diagonal,
// replaces the band); SOLVE_FACTORED solves with a band factored by an earlier call.
// With m = 1 the matrix is diagonal: no factor is taken and mode is not looked at.
//
// tolerance is the conditioning limit on entry. On return it is > 0 on success (the
// ratio of the smallest to the largest diagonal factor; left as given for m = 1 or a
// solve-only call) and <= 0 on failure, with rhs unchanged:
// - a pivot that is not positive at row i: the pivot value when negative, else 0
//   (0 at row 1 always); the result is i, for the caller's row message;
// - with m = 1, a zero diagonal at row i: 0, and the result is i;
// - a smallest diagonal factor at most tolerance times the largest: 0, result 0.
// Work is about n * m * m multiplications; nothing is allocated.
enum class BandMode { FACTOR_AND_SOLVE, SOLVE_FACTORED };
int band_solve(float& tolerance, BandMode mode, int m, int n, std::span<float> rhs,
               std::span<float> matrix);

// "0ERROR CONDITION ENCOUNTERED IN ROW«I6»", the console line for a failed row.
std::string band_row_message(int row);

}  // namespace korvan
