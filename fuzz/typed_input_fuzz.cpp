// Coverage-guided fuzzing of typed input: each input is a transcript of typed lines,
// given to the whole program after it has read an example network. Every dialogue must
// answer and end when the input ends. Build with `make fuzz`.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "session/main_loop.h"
#include "session/session.h"
#include "base/program_exit.h"
#include "model/invariants.h"
#include "support/scripted_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // File names typed by the fuzzer stay in the folder the fuzzer runs in: STORE and
  // the batch file would otherwise write wherever a path points.
  for (size_t i = 0; i < size; ++i)
    if (data[i] == '/' || data[i] == '\\') return 0;
  // The example networks, and a file whose unit record is fatal for READ to bring in.
  static const bool copied = [] {
    const std::filesystem::path source(KORVAN_SOURCE_DIR);
    for (const char* name : {"looped.dat", "pumped.dat", "metric.dat"})
      std::filesystem::copy_file(source / "examples" / name, name,
                                 std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(source / "fuzz" / "corpus" / "file" / "fatal_units_range.dat",
                               "fatal.dat", std::filesystem::copy_options::overwrite_existing);
    return true;
  }();
  (void)copied;
  std::vector<std::string> lines = {"I", size % 2 ? "pumped.dat" : "looped.dat"};
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  lines.push_back(line);
  korvan::ScriptedConsole console(lines);
  auto session = std::make_unique<korvan::Session>(console);
  session->term.job.digitizer_attached = size % 3 == 0;
  try {
    korvan::main_command_loop(*session);
  } catch (const korvan::ProgramExit&) {
  }
  // Whatever was read, entered and analysed, the model keeps its rules.
  const std::string broken = korvan::first_model_violation(session->model);
  if (!broken.empty()) {
    std::fprintf(stderr, "model inconsistent: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
