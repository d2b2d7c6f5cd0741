// The element editing commands: NODE, PIPE, RESERVOIR, PRV, BOOSTER, CHECK, REVISE and
// DELETE. Each edits a working copy and stores it only when it is complete.
#pragma once

#include "editing/check_delete.h"
#include "editing/edit_context.h"
#include "editing/node_command.h"
#include "editing/pipe_command.h"
#include "editing/revise_command.h"

namespace korvan {

// Element kinds of the RESERVOIR, PRV and BOOSTER dialogue.
enum class ElementKind { RESERVOIR = 1, PRV = 2, BOOSTER = 3 };

void element_command(EditContext& context, ElementKind kind);

}  // namespace korvan
