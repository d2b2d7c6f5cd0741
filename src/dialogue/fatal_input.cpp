// The refusal of RUN and BATCH after fatal input errors.
#include "dialogue/fatal_input.h"

#include "base/program_exit.h"

namespace korvan {

namespace {

// Blocks a command while the model is marked as having fatal input errors. The refusal is written
// first; then a batch job leaves by exception, while an interactive job drops its typed line and
// the caller gets true, its sign to give up.
constexpr const char* REFUSED_1 = "FATAL ERRORS IN INPUT DATA HAVE BEEN INDICATED.  COMMAND CANCELLED.";
constexpr const char* REFUSED_2 = "  CORRECT THE FILE, OR READ IN ANOTHER FILE WITH READ COMMAND.";
constexpr const char* HALTED = " EXECUTION OF KORVAN HALTED.";

}  // namespace

bool refuse_after_fatal_input(Terminal& term, const Model& model) {
  if (!model.input_has_fatal_errors) return false;
  term.out.line(" ");
  term.out.line(" " + term.alert() + REFUSED_1);
  term.out.line(REFUSED_2);
  if (term.job.batch_job) {
    term.out.line(HALTED);
    throw ProgramExit{EXIT_FATAL};
  }
  term.discard_line();
  return true;
}

}  // namespace korvan
