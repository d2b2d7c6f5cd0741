// Program entry: sets up the console and the session and runs the main command loop.
// Usage: korvan [--digitizer]
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>

#include "base/program_exit.h"
#include "session/main_loop.h"
#include "session/session.h"

int main(int argc, char** argv) {
  bool digitizer = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--digitizer") == 0) {
      digitizer = true;
    } else {
      std::fprintf(stderr, "usage: korvan [--digitizer]\n");
      return korvan::EXIT_FATAL;
    }
  }
  korvan::StdConsole console(std::cin, std::cout, isatty(STDIN_FILENO) != 0);
  korvan::Session session(console);
  session.digitizer_declared = digitizer;
  session.map.digitizer_attached = digitizer;
  int status = korvan::EXIT_NORMAL;
  try {
    korvan::main_command_loop(session);
  } catch (const korvan::ProgramExit& stop) {
    status = stop.status;
  }
  std::cout.flush();
  return status;
}
