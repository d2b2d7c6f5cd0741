// The record reader: everything of the system description file after its four fixed
// records (header records, nodes, pipes, reservoirs, PRVs, boosters, check valves),
// validated record by record into the network model, bad records reported and skipped.
#pragma once

#include "files/file_state.h"

namespace korvan {

// Reads the rest of the open system description file through the field reader and
// ends with the summary. Too many bad node and pipe records stop the program, and so
// do fatal errors of the fixed records in a batch job.
void read_records(FileContext& session);

}  // namespace korvan
