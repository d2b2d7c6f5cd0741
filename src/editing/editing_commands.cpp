// The RESERVOIR, PRV and BOOSTER commands, and the editing commands not built yet (each of
// those returns to the main command loop).
#include "editing/editing_commands.h"

#include "editing/special_elements.h"

namespace korvan {

void element_command(EditContext& context, ElementKind kind) {
  edit_special_element(context, ElementMode::ENTER, kind);
}
void check_command(EditContext&) {}
void revise_command(EditContext&) {}
void delete_command(EditContext&) {}

}  // namespace korvan
