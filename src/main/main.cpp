// Program entry: sets up the console and the session and runs the main command loop.
// Usage: korvan [--digitizer]
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "dialogue/main_loop.h"
#include "main/session.h"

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
  // A file-size limit then makes a write fail, which is reported, instead of killing
  // the program half-way through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  korvan::StdConsole console(std::cin, std::cout, isatty(STDIN_FILENO) != 0);
  korvan::Session session(console);
  session.digitizer_declared = digitizer;
  session.model.digitizer_attached = digitizer;
  int status = korvan::EXIT_NORMAL;
  try {
    korvan::main_command_loop(session);
  } catch (const korvan::ProgramExit& stop) {
    status = stop.status;
  }
  status = session.close_outputs(status, std::cerr);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "korvan: cannot write standard output" << std::endl;
    if (status == korvan::EXIT_NORMAL) status = korvan::EXIT_FATAL;
  }
  return status;
}
