// Element editing commands not built yet: each returns to the main command loop.
#include "dialogue/commands.h"

namespace korvan {

void node_command(Session&, EditMode) {}
void pipe_command(Session&, EditMode) {}
void element_command(Session&, ElementKind) {}
void check_command(Session&) {}
void revise_command(Session&) {}
void delete_command(Session&) {}

}  // namespace korvan
