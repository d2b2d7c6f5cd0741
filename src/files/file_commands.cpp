// Start-up, READ and STORE, not built yet.
#include "dialogue/commands.h"

namespace korvan {

void read_system_file(Session&) {}
void store_command(Session&) {}

}  // namespace korvan
