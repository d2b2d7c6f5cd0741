// What the element editing commands and the pump dialogue work on: the terminal, the
// network they change, and the map that digitized points are converted with.
#pragma once

#include "dialogue/dialogue_context.h"
#include "model/map.h"

namespace korvan {

// Modes of the NODE and PIPE dialogues: entering a new element, or revising one.
enum class EditMode { ENTRY = 1, REVISE = 2 };

struct EditContext : DialogueContext {
  EditContext(Terminal& terminal, Model& model, const MapState& map)
      : DialogueContext(terminal, model), map(map) {}
  const MapState& map;
};

}  // namespace korvan
