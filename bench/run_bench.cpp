// A whole RUN (all passes) on a network at the pipe capacity: a 15 x 14 grid of 210
// nodes and 391 pipes (182 loops) fed by three reservoirs, pumped or not, with a check valve
// that has to close, and a PRV that feeds a low zone of nine more pipes.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "support/commands.h"
#include "session/session.h"
#include "model/laws.h"
#include "model/network_edit.h"
#include "support/network_builder.h"
#include "model/units.h"

namespace korvan {
namespace {

class QuietConsole : public Console {
 public:
  std::optional<std::string> read_line() override { return std::nullopt; }
  void write_record(std::string_view) override {}
  void write_prompt(std::string_view) override {}
};

constexpr int COLUMNS = 15;
constexpr int ROWS = 14;

int grid_node(int row, int column) { return row * COLUMNS + column + 1; }

void build_grid(Model& m, bool pumped) {
  m.unit_codes = {1, 1, 5, 1, 1, 1, 1};  // 1000 FT, INCHES, US GPM, FEET
  derive_unit_factors(m);
  testing::ModelBuilder build(m);
  auto add_pipe = [&](int from, int to, float length, float diameter) {
    const float rc = 100.0f + 5.0f * static_cast<float>((m.pipe_slots + 1) % 5);
    return build.pipe(static_cast<int32_t>(from), static_cast<int32_t>(to), length, diameter, rc);
  };
  // Three reservoirs at the corners; their nodes draw nothing.
  const int sources[] = {grid_node(0, 0), grid_node(ROWS - 1, COLUMNS - 1), grid_node(0, COLUMNS - 1)};
  for (int r = 0; r < ROWS; ++r) {
    for (int c = 0; c < COLUMNS; ++c) {
      const int n = grid_node(r, c);
      NodeValues values;
      values.elevation = static_cast<float>((r + c) % 7);
      const bool source = n == sources[0] || n == sources[1] || n == sources[2];
      if (!source) values.demand[0] = 20.0f + static_cast<float>(n % 9);
      build.node(std::to_string(n), values);
    }
  }
  for (int r = 0; r < ROWS; ++r)
    for (int c = 0; c + 1 < COLUMNS; ++c)
      add_pipe(grid_node(r, c), grid_node(r, c + 1), 0.5f + 0.1f * static_cast<float>(c % 3),
               r % 4 == 0 ? 12.0f : 8.0f);
  for (int r = 0; r + 1 < ROWS; ++r)
    for (int c = 0; c < COLUMNS; ++c)
      add_pipe(grid_node(r, c), grid_node(r + 1, c), 0.6f, c % 5 == 0 ? 12.0f : 6.0f);
  const float grades[] = {250.0f, 240.0f, 245.0f};
  for (int k = 0; k < 3; ++k) {
    SourceValues source;
    source.hgl = grades[k];
    // A pump of 60 FEET shut-off head, or a plain reservoir.
    if (pumped) source.coefficients = {60.0f, 0.0f, -2e-6f, 0.0f};
    source.fraction = k == 2 ? 0.34f : 0.33f;
    build.reservoir(static_cast<int32_t>(sources[k]), source);
  }
  // A check valve against the flow leaving the first reservoir.
  build.check_valve(1);
  set_pipe_ends(m, 1, m.pipes[1].pipe_to_node, m.pipes[1].pipe_from_node);
  // The low zone: a chain of nine nodes behind a PRV at the middle of the grid.
  int upstream = grid_node(ROWS / 2, COLUMNS / 2);
  for (int k = 1; k <= 9; ++k) {
    NodeValues values;
    values.elevation = 40.0f;
    values.demand[0] = 15.0f;
    const int n = build.node("Z" + std::to_string(k), values);
    const int p = add_pipe(upstream, n, 0.4f, 8.0f);
    if (k == 1) build.prv(static_cast<int32_t>(p), 40.0f, 1.0f, static_cast<int32_t>(sources[0]));
    upstream = n;
  }
}

void BM_WholeRun(benchmark::State& state) {
  QuietConsole console;
  Session session(console);
  session.term.job.batch_job = true;
  build_grid(session.model, state.range(0) != 0);
  for (auto _ : state) {
    run_command(session);
    benchmark::DoNotOptimize(session.analysis.pipe_flow[1]);
  }
  state.counters["status"] = session.analysis.analysis_status;
  state.counters["prv_active"] = session.model.prvs[1].prv_active;
  state.counters["pipes"] = session.model.pipe_count;
  state.counters["nodes"] = session.model.node_count;
}
// Argument 1: pumped reservoirs; 0: reservoirs without pumps.
BENCHMARK(BM_WholeRun)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvan
