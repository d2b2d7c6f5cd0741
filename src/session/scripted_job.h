// The prompt-free jobs of the command line for scripts: the batch job with its files
// named (--batch), and results for other programs (--json, --csv), with or without the
// batch report, for the file's settings or the ones the command line gives.
#pragma once

#include <ostream>
#include <string>

#include "analysis/engineering_warnings.h"
#include "session/quiet_run.h"
#include "session/session.h"

namespace korvan {

struct ScriptedJob {
  std::string system_file;
  std::string report;           // the batch report; empty: none
  bool overwrite = false;       // an existing report may be replaced
  std::string json;             // file name, "-" for standard output; empty: none
  std::string csv_prefix;       // PREFIX-nodes.csv and the others; empty: none
  SettingOverrides overrides;
  WarningLimits limits;
};

// Runs the job. The statuses: EXIT_NORMAL when the analysis converged, EXIT_NOT_ANALYSED
// when it did not (no convergence, a fragmented network, no source, a matrix overflow),
// EXIT_FATAL when the system file or an output could not be used. Standard error (`err`)
// gets one line naming the reason of every status but EXIT_NORMAL, and a line for each
// engineering warning. A stop while the report is being written (too many errors in the
// file, a report that cannot be written) leaves the job as a ProgramExit, as a batch job
// stops.
int scripted_job(Session& session, const ScriptedJob& job, std::ostream& out, std::ostream& err);

}  // namespace korvan
