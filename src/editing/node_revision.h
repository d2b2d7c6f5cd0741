// REVISE NODE: an existing node is changed through labels (NAME, COOR, CLASS, ELEVATION,
// DEMAND, PRESSURE) followed by new values, in a work copy that DONE stores through the
// NODE command's storing step.
#pragma once

#include "editing/edit_context.h"

namespace korvan {

// The NODE dialogue in its revise mode. A cancelled revision sets cancel_marker and
// stores nothing.
void revise_node(EditContext& context);

}  // namespace korvan
