// REVISE PIPE: an existing pipe is changed through labels (FROM, TO, LENGTH, DIAM, RC,
// PSEU) in a work copy that DONE stores through the PIPE command's storing step.
#pragma once

#include "editing/edit_context.h"

namespace korvan {

// The PIPE dialogue in its revise mode. A cancelled revision sets cancel_marker and
// stores nothing.
void revise_pipe_command(EditContext& context);

}  // namespace korvan
