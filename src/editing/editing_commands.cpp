// Element editing commands not built yet: each returns to the main command loop.
#include "editing/editing_commands.h"

namespace korvan {

void element_command(EditContext&, ElementKind) {}
void check_command(EditContext&) {}
void revise_command(EditContext&) {}
void delete_command(EditContext&) {}

}  // namespace korvan
