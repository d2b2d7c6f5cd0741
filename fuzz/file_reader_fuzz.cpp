// Coverage-guided fuzzing of the system description file reader: every input is written
// as a file, read at start-up as a user would read it, and then analysed with RUN when
// it gave a network. Build with `make fuzz` (clang's libFuzzer).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "support/commands.h"
#include "session/session.h"
#include "base/program_exit.h"
#include "support/scripted_console.h"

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
    if (session->model.node_count > 0) korvan::run_command(*session);
  } catch (const korvan::ProgramExit&) {
  }
  return 0;
}
