// RESERVOIR, PRV and BOOSTER: the element dialogue in its entry mode.
#include "editing/editing_commands.h"

#include "editing/special_elements.h"

namespace korvan {

void element_command(EditContext& context, ElementKind kind) {
  edit_special_element(context, ElementMode::ENTER, kind);
}

}  // namespace korvan
