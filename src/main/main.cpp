// Program entry: sets up the console and the session and runs the main command loop,
// or the map job named on the command line.
// Usage: korvan [--digitizer]
//        korvan --map SYSTEM_FILE OUT.SVG
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "base/program_exit.h"
#include "session/main_loop.h"
#include "session/network_map_job.h"
#include "session/session.h"

namespace {

constexpr const char* USAGE =
    "usage: korvan [--digitizer]\n"
    "       korvan --map SYSTEM_FILE OUT.SVG\n";

}  // namespace

int main(int argc, char** argv) {
  bool digitizer = false;
  std::string map_system_file, map_svg_file;
  bool map_job = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--digitizer") == 0) {
      digitizer = true;
    } else if (std::strcmp(argv[i], "--map") == 0 && i + 2 < argc) {
      map_job = true;
      map_system_file = argv[i + 1];
      map_svg_file = argv[i + 2];
      i += 2;
    } else {
      std::fputs(USAGE, stderr);
      return korvan::EXIT_FATAL;
    }
  }
  // A file-size limit then makes a write fail, which is reported, instead of killing
  // the program half-way through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  korvan::StdConsole console(std::cin, std::cout, isatty(STDIN_FILENO) != 0);
  korvan::Session session(console);
  session.digitizer_declared = digitizer;
  session.map.digitizer_attached = digitizer;
  int status = korvan::EXIT_NORMAL;
  try {
    if (map_job) {
      status = korvan::network_map_job(session, map_system_file, map_svg_file);
    } else {
      korvan::main_command_loop(session);
    }
  } catch (const korvan::ProgramExit& stop) {
    status = stop.status;
    // A batch job writes nothing else on the console: the reason goes to standard error.
    const std::string notice = korvan::batch_stop_notice(session, stop);
    if (!notice.empty()) std::cerr << notice << '\n';
  }
  status = session.term.close_outputs(status, std::cerr);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "korvan: cannot write standard output" << std::endl;
    if (status == korvan::EXIT_NORMAL) status = korvan::EXIT_FATAL;
  }
  return status;
}
