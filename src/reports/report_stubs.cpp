// BATCH, not built yet.
#include "dialogue/commands.h"

namespace korvan {

void batch_command(Session&) {}

}  // namespace korvan
