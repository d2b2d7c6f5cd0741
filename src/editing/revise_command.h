// REVISE: asks for the kind of element to change and hands over to the dialogue that
// revises elements of that kind.
#pragma once

#include "editing/edit_context.h"

namespace korvan {

// CANCEL ends REVISE silently, without setting cancel_marker; check valves are refused
// (they can only be deleted) and the kind is asked again.
void revise_command(EditContext& context);

}  // namespace korvan
