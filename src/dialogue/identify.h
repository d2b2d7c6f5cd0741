// The shared dialogues that point at an existing node by its name, or at an existing
// pipe by its number or by the two nodes it joins.
#pragma once

#include <cstdint>

#include "io/terminal.h"
#include "model/network.h"

namespace korvan {

// Which answers identify_pipe takes.
enum class PipeMode { BY_NUMBER = 1, BY_NODES = 2, BY_EITHER = 3 };

// The node number of an existing node named by the user, or 0 when the user cancelled
// (cancel_marker is then set). show_prompt writes the prompt first in VERBOSE mode.
int32_t identify_node(Terminal& terminal, Model& model, bool show_prompt);
// The number of an existing pipe, or 0 when the user cancelled (cancel_marker is left
// to the caller). show_prompt as for identify_node.
int32_t identify_pipe(Terminal& terminal, Model& model, bool show_prompt,
                      PipeMode pipe_mode);

}  // namespace korvan
