// Read, then RUN with its output held.
#include "session/quiet_run.h"

#include "base/program_exit.h"
#include "files/start_up.h"

namespace korvan {

bool quiet_run(Session& s, const std::string& system_file, RunRecord record,
               std::vector<std::string>* run_records) {
  s.term.job.batch_job = true;  // nothing is asked
  try {
    if (!read_named_system_file(s, system_file)) return false;
  } catch (const ProgramExit&) {
    return false;
  }
  RecordCollector held;
  {
    Output::Redirect to_collector(s.term.out, held);
    try {
      run_command(s, record);
    } catch (const ProgramExit&) {
      AnalysisState& a = s.analysis;
      a.analysis_status = ANALYSIS_FAILED;
      if (a.outcome.end == RunEnd::NONE) {
        if (a.outcome.reason == RunReason::NONE) a.outcome.reason = RunReason::INTERNAL_STOP;
        a.outcome.end = end_of_failure(a.outcome.reason);
      }
    }
  }
  if (run_records != nullptr) *run_records = std::move(held.records);
  return true;
}

}  // namespace korvan
