// The refusal of RUN and BATCH after fatal input errors.
#include "files/fatal_input.h"

#include "main/session.h"

namespace korvan {

namespace {

constexpr const char* REFUSED_1 = "FATAL ERRORS IN INPUT DATA HAVE BEEN INDICATED.  COMMAND CANCELLED.";
constexpr const char* REFUSED_2 = "  CORRECT THE FILE, OR READ IN ANOTHER FILE WITH READ COMMAND.";
constexpr const char* HALTED = " EXECUTION OF KORVAN HALTED.";

}  // namespace

bool refuse_after_fatal_input(Session& s) {
  if (!s.model.input_has_fatal_errors) return false;
  s.out.line(" ");
  s.out.line(" " + s.alert() + REFUSED_1);
  s.out.line(REFUSED_2);
  if (s.model.batch_job) {
    s.out.line(HALTED);
    throw ProgramExit{EXIT_FATAL};
  }
  s.discard_line();
  return true;
}

}  // namespace korvan
