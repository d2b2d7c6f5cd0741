// LIST and BATCH, not built yet.
#include "dialogue/commands.h"

namespace korvan {

void list_command(Session&) {}
void batch_command(Session&) {}

}  // namespace korvan
