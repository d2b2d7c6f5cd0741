// CHECK puts a check valve on a pipe; DELETE removes one element of any kind after the
// user has confirmed it, refusing what would leave the tables inconsistent (a node that
// still has pipes or a reservoir, a pipe that still carries a valve or a booster).
#pragma once

#include "editing/edit_context.h"

namespace korvan {

// A cancelled command sets cancel_marker; a completed one writes " ENTER NEXT MAIN
// COMMAND." itself (CHECK only in VERBOSE mode).
void check_command(EditContext& context);
void delete_command(EditContext& context);

}  // namespace korvan
