// Start-up and READ: the banners, the job-kind question, the system description file
// dialogue, and the reading of the file into an emptied network.
#pragma once

#include <string>

#include "files/file_state.h"

namespace korvan {

// The job-kind question of the start-up dialogue: sets batch_job.
void ask_job_kind(FileContext& context);

// Start-up (the first call) and READ (every later one). Stops the program when the
// file cannot be used.
void read_system_file(FileContext& context);

// Reads the named system description file without the start-up dialogue, writing the
// reader's messages as usual (for tools run from the command line). False when the
// file could not be used or had fatal errors. In a batch job a file with too many
// errors stops the program, as at start-up.
bool read_named_system_file(FileContext& context, const std::string& name);

}  // namespace korvan
