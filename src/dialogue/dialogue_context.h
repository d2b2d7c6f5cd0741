// What the shared dialogues work on: the terminal they talk through and the network
// whose settings (EPSI, PERC, MULT) they may change.
#pragma once

#include "io/terminal.h"
#include "model/network.h"

namespace korvan {

struct DialogueContext : TerminalAccess {
  DialogueContext(Terminal& terminal, Model& model) : TerminalAccess(terminal), model(model) {}
  Model& model;
};

}  // namespace korvan
