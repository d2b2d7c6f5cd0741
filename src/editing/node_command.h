// The NODE dialogue: a node is entered through its name (or X), map coordinates, class,
// elevation, pressure setting and four demands, edited in a work copy and stored only
// when complete. The steps that REVISE NODE shares with the entry sequence (the name
// step, the coordinate step, completion, storing and cancelling) are declared here so
// that the revise dialogue calls the same code.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/text.h"
#include "editing/edit_context.h"

namespace korvan {

// Which labelled value the revise dialogue is answering; NO_LABEL in the entry sequence
// and while the revise dialogue asks for the node to revise.
enum class NodeLabel : int32_t {
  NO_LABEL = 0, CLASS = 1, ELEVATION = 2, PRESSURE = 3, DEMAND = 4, NAME = 5, COORDINATES = 6
};

// The node being edited. Nothing reaches the network until store_node.
struct NodeWorkCopy {
  int32_t work_node = 0;                  // node number being edited
  std::string work_name = blank_name();   // right-justified, as the reader gives it
  int32_t work_class = 1;
  float work_elevation = 0.0f;
  float work_pressure = 0.0f;             // 0 or less: no fixed pressure
  std::array<float, 4> work_demand{};     // demands A..D
  float work_x = 0.0f;
  float work_y = 0.0f;
  bool work_has_pressure = false;
  bool work_digitized = false;            // the coordinates came from the digitizer
  // Coordinates were typed in this command: storing applies the map axes to them. Loaded
  // or digitized coordinates are already in their stored form.
  bool coordinates_typed = false;
  NodeLabel label_state = NodeLabel::NO_LABEL;
  float old_pressure = 0.0f;              // revise: the pressure when the node was loaded
};

// The prompt of the revise dialogue's attribute loop; the coordinate step writes it after
// coordinates given under the COOR label.
inline constexpr const char* NODE_ATTRIBUTE_PROMPT =
    " ENTER NAME, COOR, CLASS, ELEVATION, DEMAND, PRESSURE, DONE OR CANCEL.";

// The NODE main command (EditMode::ENTRY). Revise mode is the REVISE NODE dialogue.
void node_command(EditContext& context, EditMode mode);

// The name prompt of the opening (in revise mode with REVI in the cancel line).
void write_node_name_prompt(EditContext& context, EditMode mode);

// How the name step ended.
enum class NameOutcome {
  NEW_NAME,     // entry mode: a name not in use
  GENERATED,    // entry mode: X, the program chooses the name with the node number
  EXISTING,     // revise mode, no label: the node to revise (work_node is set)
  RENAMED,      // revise mode, NAME label: a new name not in use
  LABEL_CHECK,  // NAME label: a word or digitizer point was refused; back to the label check
  CANCELLED     // CANCEL; the caller cancels the command
};
// Reads names until one fits the mode; the accepted name (eight columns) goes to `name`.
// Refused names are answered with their messages and the line dropped.
NameOutcome node_name_step(EditContext& context, NodeWorkCopy& work, EditMode mode,
                           std::string& name);

// The coordinate step: typed coordinates, or a digitizer point when the map is scaled.
enum class CoordinateOutcome {
  TAKEN,        // the coordinates are in the work copy
  AGAIN,        // COOR label only: the answer was refused; run the label check, then again
  DISREGARDED,  // COOR label only: ERROR disregards the label
  CANCELLED
};
// With work.label_state COORDINATES the step answers the COOR label: the attribute prompt
// follows the coordinates and a refusal hands back AGAIN. Otherwise (entry mode) refused
// answers are asked again here and the class prompt follows the coordinates.
CoordinateOutcome node_coordinate_step(EditContext& context, NodeWorkCopy& work);

// Completion: the main prompt in VERBOSE mode, then a look at the next token. False when
// it is ERROR (the caller goes back a step); true when the node is to be stored.
bool node_completion(EditContext& context);

// Stores the work copy as node work.work_node: name, attributes and the fixed-pressure
// entry (added, updated or removed; a pressure that finds no room is dropped with its
// message and the node stored without it). False, with a message and nothing stored,
// when the node cannot be stored: no room in the name table for a new name, a class
// outside 1..10. The caller then ends the command as cancelled.
bool store_node(EditContext& context, NodeWorkCopy& work, EditMode mode);

// The cancellation: sets cancel_marker and writes the mode's message.
void cancel_node_command(EditContext& context, EditMode mode);

}  // namespace korvan
