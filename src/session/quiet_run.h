// The step every command-line job that wants results starts with: the system description
// file read as a batch job reads it, then RUN as a batch job runs it, nothing asked and
// RUN's lines held back. The job may override the file's solution settings.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/run_command.h"
#include "session/session.h"

namespace korvan {

// Solution settings a job gives in place of the file's: PERC, EPSI and the demand
// multipliers of node classes (a later entry for a class replaces an earlier one).
struct SettingOverrides {
  struct ClassFactors {
    int32_t node_class = 0;  // 1..MAX_CLASSES
    std::array<float, 4> factors{};
  };
  std::optional<float> perc;
  std::optional<float> epsi;
  std::vector<ClassFactors> multipliers;

  void apply_to(Model& model) const;
};

struct QuietRunOptions {
  RunRecord record = RunRecord::IN_DESCRIPTION;
  SettingOverrides overrides;
  // When given, the records RUN wrote, and the refusal of a file that could not be used
  // in a few words (refusal_text).
  std::vector<std::string>* run_records = nullptr;
  std::string* refusal = nullptr;
};

// The options of a run that records nothing in the description and changes no setting.
inline QuietRunOptions unrecorded_run() {
  QuietRunOptions options;
  options.record = RunRecord::NOWHERE;
  return options;
}

// Reads the file (the reader's messages go out as usual), applies the overrides and, when
// the file is usable, runs the analysis; session.analysis.outcome then says how it ended.
// A stop of the program inside RUN (no source, an internal stop) ends the RUN, not the
// job. False, with nothing analysed, when the file could not be used.
bool quiet_run(Session& session, const std::string& system_file, const QuietRunOptions& options = {});

}  // namespace korvan
