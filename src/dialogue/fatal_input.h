// The guard of the commands that need a usable network: after a system description file
// whose errors were fatal (unit codes out of range, a file too short to hold its unit
// record) the unit factors were never derived, so nothing may be analysed or reported
// until READ brings in a usable file.
#pragma once

#include "io/terminal.h"
#include "model/network.h"

namespace korvan {

// When input_has_fatal_errors is set: writes the refusal, which points to READ, and
// returns true; nothing else changes. An interactive job drops the rest of the typed
// line (answers meant for the refused command); a batch job cannot go on and stops
// with EXIT_FATAL. Returns false, having done nothing, when the input is usable.
bool refuse_after_fatal_input(Terminal& term, const Model& model);

}  // namespace korvan
