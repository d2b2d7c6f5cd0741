// The handlers of the main commands and of the start-up, each owned by its subsystem's
// folder. The main command loop calls them; they report back only through
// cancel_marker and a token left pending in the reader.
#pragma once

namespace korvan {

class Session;

// Modes of the NODE and PIPE dialogues.
enum EditMode : int { ENTRY_MODE = 1, REVISE_MODE = 2 };

// Element kinds of the RESERVOIR, PRV and BOOSTER dialogue.
enum ElementKind : int { RESERVOIR_ELEMENT = 1, PRV_ELEMENT = 2, BOOSTER_ELEMENT = 3 };

// Kinds of the solution-parameter dialogue.
enum ParameterKind : int { PARAM_EPSI = 1, PARAM_PERC = 2, PARAM_MULT = 3, PARAM_RUN = 4 };

// editing/
void node_command(Session& session, EditMode mode);
void pipe_command(Session& session, EditMode mode);
void element_command(Session& session, ElementKind kind);
void check_command(Session& session);
void revise_command(Session& session);
void delete_command(Session& session);

// files/
void read_system_file(Session& session);
void store_command(Session& session);

// analysis/
void run_command(Session& session);

// reports/
void list_command(Session& session);
void batch_command(Session& session);

// dialogue/
void solution_parameters(Session& session, ParameterKind kind);

// digitizer/
void scale_dialogue(Session& session);

}  // namespace korvan
