// The step every command-line job that wants results starts with: the system description
// file read as a batch job reads it, then RUN as a batch job runs it, nothing asked and
// RUN's lines held back.
#pragma once

#include <string>
#include <vector>

#include "analysis/run_command.h"
#include "session/session.h"

namespace korvan {

// Reads the file (the reader's messages go out as usual) and, when it is usable, runs
// the analysis; session.analysis.outcome then says how it ended, and the records RUN
// wrote are kept in `run_records` when one is given. A stop of the program inside RUN
// (no source, an internal stop) ends the RUN, not the job. False, with nothing analysed,
// when the file could not be used.
bool quiet_run(Session& session, const std::string& system_file,
               RunRecord record = RunRecord::IN_DESCRIPTION,
               std::vector<std::string>* run_records = nullptr);

}  // namespace korvan
