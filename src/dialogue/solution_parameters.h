// EPSI, PERC and MULT at the main prompt, and their confirmation at the start of RUN.
#pragma once

#include "dialogue/dialogue_context.h"

namespace korvan {

// Kinds of the solution-parameter dialogue.
enum class ParameterKind { EPSI = 1, PERC = 2, MULT = 3, RUN = 4 };

// Runs the dialogue of `kind`. A cancelled dialogue sets cancel_marker and leaves the
// model's settings as they were.
void solution_parameters(DialogueContext& context, ParameterKind kind);

}  // namespace korvan
