// RUN, not built yet.
#include "dialogue/commands.h"

namespace korvan {

void run_command(Session&) {}

}  // namespace korvan
