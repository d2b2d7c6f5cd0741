// A whole RUN (all passes) on a network at the pipe capacity: a 15 x 14 grid of 210
// nodes and 391 pipes (182 loops) fed by three reservoirs, pumped or not, with a check valve
// that has to close, and a PRV that feeds a low zone of nine more pipes.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "support/commands.h"
#include "session/session.h"
#include "model/laws.h"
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
  auto add_pipe = [&m](int from, int to, float length, float diameter) {
    const int p = ++m.pipe_slots;
    ++m.pipe_count;
    Pipe& pipe = m.pipes[p];
    pipe.pipe_from_node = static_cast<int16_t>(from);
    pipe.pipe_to_node = static_cast<int16_t>(to);
    pipe.pipe_length = length;
    pipe.pipe_diameter = diameter;
    pipe.pipe_rc = 100.0f + 5.0f * static_cast<float>(p % 5);
    pipe.pipe_resistance = pipe_resistance(m, pipe);
    ++m.nodes[from].node_pipe_count;
    ++m.nodes[to].node_pipe_count;
    return p;
  };
  for (int r = 0; r < ROWS; ++r) {
    for (int c = 0; c < COLUMNS; ++c) {
      const int n = grid_node(r, c);
      Node& node = m.nodes[n];
      node.node_name = std::to_string(n);
      node.node_name.insert(0, NAME_LENGTH - node.node_name.size(), ' ');
      node.node_class = 1;
      node.node_elevation = static_cast<float>((r + c) % 7);
      node.node_demand[0] = 20.0f + static_cast<float>(n % 9);
    }
  }
  m.node_count = m.node_slots = COLUMNS * ROWS;
  for (int r = 0; r < ROWS; ++r)
    for (int c = 0; c + 1 < COLUMNS; ++c)
      add_pipe(grid_node(r, c), grid_node(r, c + 1), 0.5f + 0.1f * static_cast<float>(c % 3),
               r % 4 == 0 ? 12.0f : 8.0f);
  for (int r = 0; r + 1 < ROWS; ++r)
    for (int c = 0; c < COLUMNS; ++c)
      add_pipe(grid_node(r, c), grid_node(r + 1, c), 0.6f, c % 5 == 0 ? 12.0f : 6.0f);
  // Three reservoirs at the corners; their nodes draw nothing.
  const int sources[] = {grid_node(0, 0), grid_node(ROWS - 1, COLUMNS - 1), grid_node(0, COLUMNS - 1)};
  const float grades[] = {250.0f, 240.0f, 245.0f};
  for (int k = 0; k < 3; ++k) {
    Reservoir& res = m.reservoirs[++m.reservoir_count];
    res.reservoir_node = static_cast<int16_t>(sources[k]);
    res.reservoir_hgl = grades[k];
    res.reservoir_curve_slot = m.reservoir_count;
    // A pump of 60 FEET shut-off head, or a plain reservoir.
    if (pumped) res.source_curve = {60.0f, 0.0f, -2e-6f, 0.0f};
    m.nodes[sources[k]].node_demand = {};
    m.nodes[sources[k]].node_supply_fraction = k == 2 ? 0.34f : 0.33f;
  }
  // A check valve against the flow leaving the first reservoir.
  m.check_pipe[++m.check_count] = 1;
  std::swap(m.pipes[1].pipe_from_node, m.pipes[1].pipe_to_node);
  // The low zone: a chain of nine nodes behind a PRV at the middle of the grid.
  int upstream = grid_node(ROWS / 2, COLUMNS / 2);
  for (int k = 1; k <= 9; ++k) {
    const int n = ++m.node_slots;
    ++m.node_count;
    Node& node = m.nodes[n];
    node.node_name = blank_name();
    node.node_name[NAME_LENGTH - 2] = 'Z';
    node.node_name[NAME_LENGTH - 1] = static_cast<char>('0' + k);
    node.node_class = 1;
    node.node_elevation = 40.0f;
    node.node_demand[0] = 15.0f;
    const int p = add_pipe(upstream, n, 0.4f, 8.0f);
    if (k == 1) {
      Prv& v = m.prvs[++m.prv_count];
      v.prv_pipe = static_cast<int16_t>(p);
      v.prv_setting = 40.0f;
      v.prv_loss_coef = 1.0f;
      v.prv_reservoir_node = static_cast<int16_t>(sources[0]);
    }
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
