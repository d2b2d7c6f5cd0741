// Coverage-guided fuzzing of the system description file reader: every input is written
// as a file, read at start-up as a user would read it, and then analysed with RUN when
// it gave a network. Build with `make fuzz` (clang's libFuzzer).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "support/commands.h"
#include "session/session.h"
#include "base/program_exit.h"
#include "model/invariants.h"
#include "support/scripted_console.h"

// A model that breaks its own rules is a finding: the rule is printed and the run stops.
static void check_model(const korvan::Session& session) {
  const std::string broken = korvan::first_model_violation(session.model);
  if (broken.empty()) return;
  std::fprintf(stderr, "model inconsistent after reading: %s\n", broken.c_str());
  std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string name = "fuzz" + std::to_string(getpid()) + ".dat";
  {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  korvan::ScriptedConsole console({"I", name, "YES", "YES", "YES", "YES"});
  auto session = std::make_unique<korvan::Session>(console);
  try {
    korvan::read_system_file(*session);
    check_model(*session);
    if (session->model.node_count > 0) korvan::run_command(*session);
  } catch (const korvan::ProgramExit&) {
    check_model(*session);
  }
  return 0;
}
