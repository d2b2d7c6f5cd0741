// Start-up and READ: the banners, the job-kind question, the system description file
// dialogue, and the reading of the file into an emptied network.
#pragma once

#include "files/file_state.h"

namespace korvan {

// The job-kind question of the start-up dialogue: sets batch_job.
void ask_job_kind(FileContext& context);

// Start-up (the first call) and READ (every later one). Stops the program when the
// file cannot be used.
void read_system_file(FileContext& context);

}  // namespace korvan
