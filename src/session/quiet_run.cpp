// Read, then RUN with its output held.
#include "session/quiet_run.h"

#include "base/program_exit.h"
#include "files/start_up.h"

namespace korvan {

void SettingOverrides::apply_to(Model& m) const {
  if (perc) m.perc = *perc;
  if (epsi) m.epsi = *epsi;
  for (const ClassFactors& c : multipliers)
    if (c.node_class >= 1 && c.node_class <= MAX_CLASSES)
      for (int d = 0; d < 4; ++d) m.demand_multiplier[c.node_class][d + 1] = c.factors[d];
}

bool quiet_run(Session& s, const std::string& system_file, const QuietRunOptions& options) {
  s.term.job.batch_job = true;  // nothing is asked
  FileRefusal refusal = FileRefusal::NONE;
  std::string reason;
  try {
    refusal = read_system_file_named(s, system_file);
    reason = refusal_text(refusal, system_file, "");
  } catch (const ProgramExit& stop) {
    refusal = FileRefusal::FATAL_ERRORS;
    reason = stop.reason != nullptr ? "SYSTEM DESCRIPTION FILE " + system_file + ": " + stop.reason
                                    : refusal_text(refusal, system_file, "");
  }
  if (refusal != FileRefusal::NONE) {
    if (options.refusal != nullptr) *options.refusal = reason;
    return false;
  }
  options.overrides.apply_to(s.model);
  RecordCollector held;
  {
    // The analysis is unseen: its remarks to the console (a row of the band that could
    // not be factored) are kept with its other records, its outcome says how it ended.
    Output::Redirect to_collector(s.term.out, held, Output::Remarks::CONSOLE_TOO);
    try {
      run_command(s, options.record);
    } catch (const ProgramExit&) {
      AnalysisState& a = s.analysis;
      a.analysis_status = ANALYSIS_FAILED;
      if (a.outcome.end == RunEnd::NONE) {
        if (a.outcome.reason == RunReason::NONE) a.outcome.reason = RunReason::INTERNAL_STOP;
        a.outcome.end = end_of_failure(a.outcome.reason);
      }
    }
  }
  if (options.run_records != nullptr) *options.run_records = std::move(held.records);
  return true;
}

}  // namespace korvan
