// The one way the program ends before main() returns: a stop carries the exit status
// up through every dialogue to main(), which closes the files and exits with it.
#pragma once

namespace korvan {

// Exit statuses of the whole program.
enum ExitStatus : int {
  EXIT_NORMAL = 0,         // confirmed HALT, end of a batch job, end of input at the main prompt
  EXIT_FATAL = 1,          // unusable file, too many errors, batch job without a source,
                           // end of input inside a dialogue
  EXIT_NOT_ANALYSED = 3,   // a prompt-free command-line job whose analysis did not succeed
  EXIT_PASS_FAILURE = 100  // internal stop of the analysis passes
};

struct ProgramExit {
  int status;
  // Why the program stops, in a few words; a batch job names it on standard error,
  // since it writes nothing else on the console. Null for a normal end.
  const char* reason = nullptr;
};

}  // namespace korvan
