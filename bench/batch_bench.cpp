// Whole batch jobs as the program runs them (start-up, reading the system file, RUN and
// the report written to its file) on the generated ladder network; and RUN alone on square
// grids of growing size, whose equations and bandwidth grow together. `make callgrind`
// counts the instructions of the same jobs run by the release executable.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/run_command.h"
#include "base/program_exit.h"
#include "files/start_up.h"
#include "ladder_network.h"
#include "session/main_loop.h"
#include "session/session.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

// Answers the start-up questions from a script and keeps nothing it is given.
class ScriptConsole : public Console {
 public:
  explicit ScriptConsole(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::optional<std::string> read_line() override {
    if (next_ == lines_.size()) return std::nullopt;
    return lines_[next_++];
  }
  void write_record(std::string_view) override {}
  void write_prompt(std::string_view) override {}

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// A fresh folder for the job's files, made the working directory while it lives (the
// program takes file names of 20 columns).
class JobFolder {
 public:
  JobFolder() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "korvan-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    fs::current_path(folder_);
  }
  ~JobFolder() {
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }

 private:
  fs::path previous_;
  fs::path folder_;
};

void BM_BatchJob(benchmark::State& state) {
  JobFolder folder;
  const std::string file = bench::ladder_system_file();
  folder.write("ladder.dat", file);
  int status = -1;
  for (auto _ : state) {
    // The report of the last job goes first: a job asks before it replaces a file.
    state.PauseTiming();
    fs::remove("ladder.rpt");
    state.ResumeTiming();
    ScriptConsole console({"B", "ladder.dat", "ladder.rpt"});
    auto session = std::make_unique<Session>(console);
    status = EXIT_NORMAL;
    try {
      main_command_loop(*session);
    } catch (const ProgramExit& stop) {
      status = stop.status;
    }
    benchmark::DoNotOptimize(session->analysis.pipe_flow[1]);
  }
  state.counters["status"] = status;
  state.counters["file_bytes"] = static_cast<double>(file.size());
  state.counters["report_bytes"] = static_cast<double>(fs::file_size("ladder.rpt"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_BatchJob)->Unit(benchmark::kMillisecond);

// RUN on a grid read from its system file: arguments rows and columns.
void BM_RunOnGrid(benchmark::State& state) {
  JobFolder folder;
  folder.write("grid.dat", bench::grid_system_file(static_cast<int>(state.range(0)),
                                                   static_cast<int>(state.range(1))));
  ScriptConsole console({});
  Session session(console);
  session.term.job.batch_job = true;
  if (!read_named_system_file(session, "grid.dat")) {
    state.SkipWithError("the grid could not be read");
    return;
  }
  for (auto _ : state) {
    run_command(session);
    benchmark::DoNotOptimize(session.analysis.pipe_flow[1]);
  }
  const double n = session.analysis.equation_count;
  const double m = session.analysis.bandwidth;
  state.counters["pipes"] = session.model.pipe_count;
  state.counters["equations"] = n;
  state.counters["bandwidth"] = m;
  state.counters["converged"] = session.analysis.analysis_status == ANALYSIS_CONVERGED ? 1 : 0;
  // Time per unit of equations x bandwidth^2: constant where that term rules the cost.
  state.counters["per_n_m2"] = benchmark::Counter(static_cast<double>(state.iterations()) * n * m * m,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunOnGrid)->Args({5, 6})->Args({7, 8})->Args({10, 11})->Args({14, 15})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvan
