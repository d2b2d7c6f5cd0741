// BATCH, not built yet: only its refusal after fatal input errors.
#include "dialogue/commands.h"
#include "files/fatal_input.h"

namespace korvan {

void batch_command(Session& s) {
  if (refuse_after_fatal_input(s)) return;
}

}  // namespace korvan
