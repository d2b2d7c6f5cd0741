// The program's top level: start-up, the batch path, and the loop that reads main
// commands and hands each to its handler. VERBOSE, NOVERBOSE, HALT, TITLE, HELP and the
// refusal of SCALE without a digitizer are carried out here.
#pragma once

#include <string>

#include "base/program_exit.h"

namespace korvan {

class Session;

// Runs the program from start-up; returns normally only at the end of a batch job.
// Every other end is a ProgramExit.
void main_command_loop(Session& session);

// The loop of main commands, from the main prompt on; ends only by a ProgramExit.
void command_loop(Session& session);

// Runs one main command given its code (1-22). Returns true when the command is an
// element-editing command (NODE, PIPE, RESERVOIR, PRV, BOOSTER, CHECK, REVISE, DELETE).
bool run_main_command(Session& session, int code);

// The one line a batch job writes on standard error when it stops on a fatal condition:
// the reason and the output file that holds the details. For an interactive job, the
// line that tells where the input ended inside a dialogue, when it did. Empty for a
// normal end.
std::string batch_stop_notice(Session& session, const ProgramExit& stop);

}  // namespace korvan
