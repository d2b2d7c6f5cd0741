// Program entry: sets up the console and the session and runs the main command loop, or
// the command-line job named by the options (see USAGE).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "base/program_exit.h"
#include "session/interchange_jobs.h"
#include "session/main_loop.h"
#include "session/network_map_job.h"
#include "session/session.h"

#ifndef KORVAN_VERSION
#define KORVAN_VERSION "unknown"
#endif

namespace {

constexpr const char* USAGE =
    "usage: korvan [--digitizer]\n"
    "       korvan --map SYSTEM_FILE OUT.SVG\n"
    "       korvan --export-inp SYSTEM_FILE OUT.INP [--match-korvan]\n"
    "       korvan --import-inp IN.INP OUT_FILE\n"
    "       korvan --help | --version\n";

constexpr const char* OPTIONS =
    "options:\n"
    "  --digitizer       declare a digitizer attached, which makes SCALE available\n"
    "  --map             analyse SYSTEM_FILE as a batch job would and draw it as SVG\n"
    "  --export-inp      write SYSTEM_FILE as an EPANET INP file\n"
    "  --match-korvan    with --export-inp: roughness that reproduces KORVAN's friction law\n"
    "  --import-inp      write an EPANET INP file as a system description file\n"
    "  --help            show this text\n"
    "  --version         show the version of the program\n";

// A command-line status for wrong options, apart from the program's own statuses.
constexpr int EXIT_USAGE = 2;

enum class Job { SESSION, MAP, EXPORT, IMPORT };

int usage_error() {
  std::fputs(USAGE, stderr);
  return EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
  bool digitizer = false;
  bool match_korvan = false;
  Job job = Job::SESSION;
  std::string first_file, second_file;
  for (int i = 1; i < argc; ++i) {
    const char* option = argv[i];
    Job files_job = Job::SESSION;
    if (std::strcmp(option, "--help") == 0) {
      std::fputs(USAGE, stdout);
      std::fputs(OPTIONS, stdout);
      return korvan::EXIT_NORMAL;
    } else if (std::strcmp(option, "--version") == 0) {
      std::printf("korvan %s\n", KORVAN_VERSION);
      return korvan::EXIT_NORMAL;
    } else if (std::strcmp(option, "--digitizer") == 0) {
      digitizer = true;
    } else if (std::strcmp(option, "--match-korvan") == 0) {
      match_korvan = true;
    } else if (std::strcmp(option, "--map") == 0) {
      files_job = Job::MAP;
    } else if (std::strcmp(option, "--export-inp") == 0) {
      files_job = Job::EXPORT;
    } else if (std::strcmp(option, "--import-inp") == 0) {
      files_job = Job::IMPORT;
    } else {
      return usage_error();
    }
    if (files_job != Job::SESSION) {
      // One job, with its two file names.
      if (job != Job::SESSION || i + 2 >= argc) return usage_error();
      job = files_job;
      first_file = argv[i + 1];
      second_file = argv[i + 2];
      i += 2;
    }
  }
  if (match_korvan && job != Job::EXPORT) return usage_error();
  // A file-size limit then makes a write fail, which is reported, instead of killing
  // the program half-way through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  // From here on standard input and output are used only through the console's streams,
  // which then keep buffers of their own instead of passing every write to the C library.
  // The console flushes its output before every read, and main at the end.
  std::ios_base::sync_with_stdio(false);
  korvan::StdConsole console(std::cin, std::cout, isatty(STDIN_FILENO) != 0);
  // The session is large (every table of the network, the analysis and the listings):
  // it lives on the heap, not on main's stack.
  const auto session_owner = std::make_unique<korvan::Session>(console);
  korvan::Session& session = *session_owner;
  session.digitizer_declared = digitizer;
  session.map.digitizer_attached = digitizer;
  int status = korvan::EXIT_NORMAL;
  try {
    switch (job) {
      case Job::MAP:
        status = korvan::network_map_job(session, first_file, second_file);
        break;
      case Job::EXPORT:
        status = korvan::export_inp_job(session, first_file, second_file, match_korvan);
        break;
      case Job::IMPORT:
        status = korvan::import_inp_job(session, first_file, second_file);
        break;
      case Job::SESSION:
        korvan::main_command_loop(session);
        break;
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
