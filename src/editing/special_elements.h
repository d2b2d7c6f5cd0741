// The one dialogue that enters and revises the elements on top of the node and pipe
// network: reservoirs at nodes, PRVs and booster pump stations on pipes. It collects the
// values in a working copy and writes the element's row into the model only when the
// user has finished; a cancelled dialogue leaves the tables and the curve store alone.
#pragma once

#include "editing/edit_context.h"
#include "editing/editing_commands.h"

namespace korvan {

// ENTER adds a new element (the RESERVOIR, PRV and BOOSTER main commands); REVISE changes
// an existing one (the REVISE command).
enum class ElementMode { ENTER, REVISE };

// Runs the dialogue of one element kind. A cancelled dialogue sets cancel_marker; a
// completed one leaves it as it was and writes " ENTER NEXT MAIN COMMAND." itself in
// VERBOSE mode.
void edit_special_element(EditContext& context, ElementMode mode, ElementKind kind);

}  // namespace korvan
