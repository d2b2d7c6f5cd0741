// The PIPE dialogue: a pipe is entered through its number (or X), its FROM and TO nodes,
// diameter, roughness coefficient and length, and up to three pseudonodes (map points
// along the pipe), edited in a work copy and stored only when complete. The steps that
// REVISE PIPE shares with the entry sequence (the pseudonode entry, completion, storing
// and cancelling) are declared here so that the revise dialogue calls the same code.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "editing/edit_context.h"
#include "model/network.h"

namespace korvan {

// The pipe being edited. Nothing reaches the network until store_pipe.
struct PipeWorkCopy {
  int32_t work_pipe = 0;        // pipe number being edited
  int32_t work_from = 0;
  int32_t work_to = 0;
  int32_t old_from = 0;         // revise: the end nodes when loaded
  int32_t old_to = 0;
  float work_length = 0.0f;     // 0: measured from the map when stored
  float work_diameter = 0.0f;
  float work_rc = 0.0f;         // Hazen-Williams C or Manning n
  int32_t work_pseudo_count = 0;
  std::array<float, MAX_PSEUDO_NODES> work_pseudo_x{};
  std::array<float, MAX_PSEUDO_NODES> work_pseudo_y{};
  bool pseudo_entered = false;  // pseudonodes were entered in this command
  bool pseudo_digitized = false;  // ... and came from the digitizer (already stored form)
};

// The prompt of the revise dialogue's attribute loop; the pseudonode entry writes it when
// it ends in revise mode.
inline constexpr const char* PIPE_ATTRIBUTE_PROMPT =
    " INDICATE EITHER DONE, PSEU, LENGTH, DIAM, RC OR CANCEL.";

// The PIPE main command (EditMode::ENTRY). Revise mode is the REVISE PIPE dialogue.
void pipe_command(EditContext& context, EditMode mode);

// The name of the roughness coefficient in prompts: "   C   " or "MANNING".
std::string roughness_name(const Model& model);

// How the pseudonode entry ended.
enum class PseudoOutcome {
  ENTERED,    // the points replace the work copy's pseudonodes (pseudo_entered is set)
  ERROR,      // a wrong answer: its message was written, the line dropped, nothing changed
  CANCELLED   // CANCEL; the caller cancels the command
};
// Up to three points, typed or digitized (never both in one entry), ended by X or by the
// third point.
PseudoOutcome pseudonode_entry(EditContext& context, PipeWorkCopy& work, EditMode mode);

// Completion: the main prompt in VERBOSE mode, then a look at the next token. False when
// it is ERROR (the caller goes back a step); true when the pipe is to be stored.
bool pipe_completion(EditContext& context);

// How storing a pipe ended; on a refusal nothing is stored and the caller asks again.
enum class PipeStored {
  STORED,
  ZERO_LENGTH,  // the length would be 0: the analysis divides by it
  REFUSED       // values the tables cannot hold (a resistance beyond the reals)
};
// Whether the work copy can be stored as it stands, without storing it: its length (the
// work length, or when that is 0 the length measured along the end nodes and the
// pseudonodes) is not 0 and its resistance is a real.
PipeStored storable_pipe(const Model& model, const PipeWorkCopy& work);
// Stores the work copy as pipe work.work_pipe: ends, sizes, pseudonodes, the node pipe
// counts, the length (measured when 0) and the resistance.
PipeStored store_pipe(EditContext& context, PipeWorkCopy& work, EditMode mode);

// The cancellation: writes the mode's message, sets cancel_marker, drops the line.
void cancel_pipe_command(EditContext& context, EditMode mode);

}  // namespace korvan
