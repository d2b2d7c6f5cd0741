// Element editing commands not built yet: each returns to the main command loop.
#include "editing/editing_commands.h"

#include "editing/special_elements.h"

namespace korvan {

void node_command(EditContext&, EditMode) {}
void pipe_command(EditContext&, EditMode) {}
void element_command(EditContext& context, ElementKind kind) {
  edit_special_element(context, ElementMode::ENTER, kind);
}

}  // namespace korvan
