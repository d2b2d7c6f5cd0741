// The shared dialogues that point at an existing node by its name, or at an existing
// pipe by its number or by the two nodes it joins.
#pragma once

#include <cstdint>

namespace korvan {

class Session;

// Which answers identify_pipe takes.
enum PipeMode : int { PIPE_BY_NUMBER = 1, PIPE_BY_NODES = 2, PIPE_BY_EITHER = 3 };

// The node number of an existing node named by the user, or 0 when the user cancelled
// (cancel_marker is then "CANC"). show_prompt writes the prompt first in VERBOSE mode.
int16_t identify_node(Session& session, bool show_prompt);
// The number of an existing pipe, or 0 when the user cancelled (cancel_marker is left
// to the caller). pipe_mode is a PipeMode; show_prompt as for identify_node.
int16_t identify_pipe(Session& session, bool show_prompt, int pipe_mode);

}  // namespace korvan
