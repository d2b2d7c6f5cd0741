// Every main command's handler, for tests that drive them with a session.
#pragma once

#include "analysis/run_command.h"
#include "dialogue/identify.h"
#include "dialogue/solution_parameters.h"
#include "digitizer/scale_dialogue.h"
#include "editing/editing_commands.h"
#include "files/start_up.h"
#include "files/store_command.h"
#include "reports/automatic_listing.h"
#include "reports/batch_report.h"
#include "reports/list_command.h"
#include "session/main_loop.h"
#include "session/session.h"
