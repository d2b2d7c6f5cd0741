// The prompt-free jobs of the command line for scripts: the batch job with its files
// named (--batch), and results for other programs (--json, --csv), with or without the
// batch report, for the file's settings or the ones the command line gives.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "analysis/engineering_warnings.h"
#include "io/console.h"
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

// The console of a prompt-free job, which asks nothing. The remarks that reading and
// running make on the console are routed so that standard output carries only what the
// job is asked to write there: a warning record (" WARNING--CURVE FIT HAS R**2 ...")
// becomes a line "KORVAN WARNING: ..." on standard error, like the job's other warnings,
// and any other record goes to `others` (standard output, or nowhere when the job's
// report or document goes to standard output).
class JobConsole : public Console {
 public:
  JobConsole(std::istream& in, std::ostream& others, std::ostream& errors)
      : others_(in, others, false), errors_(errors) {}
  std::optional<std::string> read_line() override { return others_.read_line(); }
  void write_record(std::string_view record) override;
  void write_prompt(std::string_view prompt) override { others_.write_prompt(prompt); }

 private:
  StdConsole others_;
  std::ostream& errors_;
};

}  // namespace korvan
