// The sparse solver on the loop matrices of square grids of about 1,000, 10,000 and
// 100,000 cells (each cell a loop, neighbouring cells sharing a pipe): the ordering and
// the factor's structure worked out once a pass (BM_SparseAnalyse), and the factor and
// solve of every iteration (BM_SparseFactorAndSolve); and the orders of elimination of
// the same grids numbered at random, with three rows across them as pseudo-loops run
// (BM_SparseOrderOfShuffledGrid), with the factor's work under each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "analysis/sparse_ordering.h"
#include "analysis/sparse_solver.h"

namespace korvan {
namespace {

struct GridLoops {
  int n = 0;
  std::vector<SparseEntry> entries;
  std::vector<float> values;
};

// Each pipe adds its slope to the diagonal of the loops on either side and takes it off
// their shared entry, as the iteration's terms do.
GridLoops grid_loops(int side) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> slope(0.01f, 100.0f);
  GridLoops g;
  g.n = side * side;
  const auto cell = [side](int r, int c) { return r * side + c + 1; };
  const auto pipe = [&g, &random, &slope](int a, int b) {
    const float s = slope(random);
    g.entries.push_back({a, a});
    g.values.push_back(s);
    if (b == 0) return;
    g.entries.push_back({b, b});
    g.values.push_back(s);
    g.entries.push_back({std::min(a, b), std::max(a, b)});
    g.values.push_back(-s);
  };
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      pipe(cell(r, c), r > 0 ? cell(r - 1, c) : 0);
      pipe(cell(r, c), c > 0 ? cell(r, c - 1) : 0);
      if (r == side - 1) pipe(cell(r, c), 0);
      if (c == side - 1) pipe(cell(r, c), 0);
    }
  return g;
}

void BM_SparseAnalyse(benchmark::State& state) {
  const GridLoops g = grid_loops(static_cast<int>(state.range(0)));
  std::vector<int32_t> positions(g.entries.size());
  for (auto _ : state) {
    SparseSolver solver;
    solver.analyse(g.n, g.entries, positions);
    benchmark::DoNotOptimize(positions.data());
  }
  state.counters["equations"] = g.n;
}
BENCHMARK(BM_SparseAnalyse)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

void BM_SparseFactorAndSolve(benchmark::State& state) {
  const GridLoops g = grid_loops(static_cast<int>(state.range(0)));
  std::vector<int32_t> positions(g.entries.size());
  SparseSolver solver;
  solver.analyse(g.n, g.entries, positions);
  std::vector<float> values(solver.value_count(), 0.0f);
  for (std::size_t k = 0; k < g.entries.size(); ++k) values[positions[k]] += g.values[k];
  std::vector<float> rhs(g.n, 1.0f);
  for (auto _ : state) {
    std::vector<float> x = rhs;
    float tolerance = 1.0e-7f;
    benchmark::DoNotOptimize(solver.factor_and_solve(tolerance, values, x));
  }
  state.counters["equations"] = g.n;
  state.counters["factor_entries"] = static_cast<double>(solver.factor_entries());
}
BENCHMARK(BM_SparseFactorAndSolve)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

void BM_SparseOrderOfShuffledGrid(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const int n = side * side + 3;
  std::vector<int> number(side * side);
  std::iota(number.begin(), number.end(), 1);
  std::mt19937 random(11);
  std::shuffle(number.begin(), number.end(), random);
  const auto cell = [&](int r, int c) { return number[r * side + c]; };
  std::vector<SparseEntry> entries;
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      if (r + 1 < side) entries.push_back({cell(r, c), cell(r + 1, c)});
      if (c + 1 < side) entries.push_back({cell(r, c), cell(r, c + 1)});
    }
  std::vector<int32_t> last;
  for (int k = 0; k < 3; ++k) {
    const int row = side * side + k + 1;
    const int column = (k + 1) * side / 4;
    for (int c = 0; c <= column; ++c) entries.push_back({cell(0, c), row});
    for (int r = 1; r < side; ++r) entries.push_back({cell(r, column), row});
    last.push_back(row);
  }
  for (auto _ : state) benchmark::DoNotOptimize(sparse_elimination_order(n, entries, last).data());
  state.counters["equations"] = n;
  state.counters["work_minimum_degree"] = sparse_factor_work(n, entries, minimum_degree_order(n, entries));
  state.counters["work_dissection"] = sparse_factor_work(n, entries, dissection_order(n, entries, last));
}
BENCHMARK(BM_SparseOrderOfShuffledGrid)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvan
