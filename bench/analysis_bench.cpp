// Timing of the analysis on a network near the table capacities: a 15 x 14 grid of
// loops with dangling branches (400 pipes) fed from three sources. Each case builds the
// network once and times the steps on a fresh copy of the model and analysis state.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "analysis/iteration.h"
#include "analysis/lines.h"
#include "analysis/ordering.h"
#include "analysis/results.h"
#include "analysis/topology.h"
#include "analysis/working_network.h"
#include "analysis/band_solver.h"
#include "analysis/passes.h"
#include "session/session.h"
#include "support/network_builder.h"

namespace {

using namespace korvan;

class QuietConsole : public Console {
 public:
  std::optional<std::string> read_line() override { return std::nullopt; }
  void write_record(std::string_view) override {}
  void write_prompt(std::string_view) override {}
};

constexpr int ROWS = 15;
constexpr int COLS = 14;

// Fills the session with the grid; returns its node count.
void build_network(Session& s) {
  Model& m = s.model;
  AnalysisState& a = s.analysis;
  testing::ModelBuilder build(m);
  auto add_node = [&](float demand) {
    NodeValues values;
    values.demand[0] = demand;
    const int32_t n = build.node("N" + std::to_string(m.node_slots + 1), values);
    a.node_net_demand[n] = demand;
    return n;
  };
  // The analysis takes a pipe's resistance as it stands.
  auto add_pipe = [&](int32_t from, int32_t to, float resistance) {
    m.pipes[build.pipe(from, to, 1000.0f, 12.0f, 0.0f)].pipe_resistance = resistance;
  };
  for (int k = 0; k < ROWS * COLS; ++k) add_node(0.05f);
  auto at = [](int r, int c) { return static_cast<int32_t>(1 + r * COLS + c); };
  for (int r = 0; r < ROWS; ++r) {
    for (int c = 0; c < COLS; ++c) {
      const float resistance = 0.001f * (1.0f + 0.3f * static_cast<float>((r * 7 + c * 3) % 5));
      if (c + 1 < COLS) add_pipe(at(r, c), at(r, c + 1), resistance);
      if (r + 1 < ROWS) add_pipe(at(r, c), at(r + 1, c), 1.3f * resistance);
    }
  }
  // Branches hang off the edge until the pipe table is full.
  for (int k = 0; m.pipe_count < m.limits.max_pipes; ++k) add_pipe(at(k % ROWS, 0), add_node(0.02f), 0.002f);

  const int32_t sources[] = {at(0, 0), at(ROWS - 1, COLS - 1), at(0, COLS - 1)};
  float total = 0.0f;
  for (int32_t n = 1; n <= m.node_slots; ++n) total += a.node_net_demand[n];
  for (int k = 0; k < 3; ++k) build.reservoir(sources[k], 100.0f - 2.0f * k);
  for (int32_t n = 1; n <= m.node_slots; ++n) {
    bool source = false;
    for (int32_t r = 1; r <= m.reservoir_count; ++r) source |= m.reservoirs[r].reservoir_node == n;
    if (source) a.node_net_demand[n] = -total / 3.0f;
  }
  a.pseudo_loop_count = 2;
  a.reference_node = sources[0];
  m.epsi = 1.0e-4f;
  load_working_network(m, a.network);
}

struct Fixture {
  QuietConsole console;
  std::unique_ptr<Session> pristine = std::make_unique<Session>(console);
  std::unique_ptr<Session> work = std::make_unique<Session>(console);
  Fixture() { build_network(*pristine); }
  Session& fresh() {
    work->model = pristine->model;
    work->analysis = pristine->analysis;
    return *work;
  }
};

// Topology, pseudo-loops, ordering and the band of the first Newton step, factored and
// solved once.
void BM_TopologyOrderingSolve(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    Session& s = f.fresh();
    build_adjacency(s);
    build_tree_flows(s);
    find_circuits(s);
    build_lines(s);
    order_equations(s);
    AnalysisState& a = s.analysis;
    // A diagonally dominant band of the size the ordering chose.
    const int n = a.equation_count;
    const int m = a.bandwidth;
    for (int i = 1; i <= n; ++i) {
      for (int j = 0; j < m; ++j) a.band_matrix[(i - 1) * m + j + 1] = j == 0 ? 4.0f * m : -1.0f;
      a.loop_rhs[i] = 1.0f;
    }
    float tolerance = 1.0e-7f;
    band_solve(tolerance, BandMode::FACTOR_AND_SOLVE, m, n, std::span<float>(&a.loop_rhs[1], n),
               std::span<float>(&a.band_matrix[1], n * m));
    benchmark::DoNotOptimize(a.loop_rhs[1]);
    state.counters["equations"] = n;
    state.counters["bandwidth"] = m;
  }
}
BENCHMARK(BM_TopologyOrderingSolve)->Unit(benchmark::kMicrosecond);

// One factor-and-solve of a band of the given size and width.
void BM_BandSolve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  std::vector<float> band(n * m), rhs(n), pristine(n * m);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) pristine[i * m + j] = j == 0 ? 4.0f * m : -1.0f;
  for (auto _ : state) {
    band = pristine;
    std::fill(rhs.begin(), rhs.end(), 1.0f);
    float tolerance = 1.0e-7f;
    band_solve(tolerance, BandMode::FACTOR_AND_SOLVE, m, n, rhs, band);
    benchmark::DoNotOptimize(rhs.data());
  }
}
BENCHMARK(BM_BandSolve)->Args({200, 10})->Args({200, 20})->Args({400, 20})->Args({400, 22})->Args({220, 40})
    ->Unit(benchmark::kMicrosecond);

// The whole analysis: every pass with the Newton iteration and the results.
void BM_AnalyseNetwork(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    Session& s = f.fresh();
    analyse_network(s);
    benchmark::DoNotOptimize(s.analysis.pipe_flow[1]);
    state.counters["converged"] = s.analysis.analysis_status == ANALYSIS_NONE ? 1 : 0;
  }
}
BENCHMARK(BM_AnalyseNetwork)->Unit(benchmark::kMillisecond);

}  // namespace
