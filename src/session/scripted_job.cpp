// The prompt-free jobs: check the files, read and run (with the report when asked),
// write the results for programs, and end with a status that tells the outcome.
#include "session/scripted_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/run_command.h"
#include "base/program_exit.h"
#include "dialogue/fatal_input.h"
#include "files/start_up.h"
#include "io/output.h"
#include "io/whole_file.h"
#include "reports/batch_report.h"
#include "reports/results_data.h"
#include "session/existing_output.h"

namespace korvan {

namespace {

bool exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(name, ec);
}

int stopped(std::ostream& err, const std::string& reason) {
  err << "KORVAN BATCH JOB STOPPED: " << reason << ".\n";
  return EXIT_FATAL;
}

// Every output the job writes, by the name it is given.
std::vector<std::string> output_names(const ScriptedJob& job) {
  std::vector<std::string> names;
  if (!job.report.empty()) names.push_back(job.report);
  if (!job.json.empty() && job.json != "-") names.push_back(job.json);
  if (!job.csv_prefix.empty())
    for (const char* table : CSV_TABLES) names.push_back(job.csv_prefix + "-" + table + ".csv");
  return names;
}

// The reason none of the outputs may be written, or "".
std::string output_refusal(const ScriptedJob& job) {
  const std::vector<std::string> names = output_names(job);
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (same_file(names[k], job.system_file))
      return "OUTPUT FILE " + names[k] + " IS THE SYSTEM DESCRIPTION FILE ITSELF";
    for (std::size_t j = 0; j < k; ++j)
      if (names[j] == names[k] || same_file(names[j], names[k]))
        return "OUTPUT FILE " + names[k] + " IS NAMED TWICE";
  }
  if (job.report.empty() || is_device_name(job.report) || is_stream_name(job.report)) return "";
  // A disk device or a socket takes no report; a character device or a pipe holds no
  // file that could be lost and needs no --overwrite.
  struct stat entry {};
  if (stat(job.report.c_str(), &entry) == 0 && (S_ISBLK(entry.st_mode) || S_ISSOCK(entry.st_mode)))
    return "COULD NOT WRITE " + job.report + ": NOT A REGULAR FILE";
  const std::string existing = existing_output_refusal(job.report, job.overwrite);
  return existing.empty() ? "" : "BATCH OUTPUT FILE " + existing;
}

// A pipe named as the report, held open for writing from before the report is opened
// until the job ends: a pipe that no program reads is refused at once rather than waited
// on, and the reader does not see the end before the report comes.
class HeldStream {
 public:
  explicit HeldStream(const std::string& name) : fd_(open_stream(name, failure_)) {}
  ~HeldStream() {
    if (fd_ >= 0) close(fd_);
  }
  HeldStream(const HeldStream&) = delete;
  HeldStream& operator=(const HeldStream&) = delete;
  // Why it could not be opened, or "".
  std::string failure() const { return failure_text(failure_); }

 private:
  WholeFileResult failure_;
  int fd_;
};

// Writes text to the named file whole, or to standard output for "-"; the reason of a
// failure, or "".
std::string write_output(const std::string& name, const std::string& text, std::ostream& out) {
  if (name == "-") {
    out << text;
    out.flush();
    return out ? "" : "CANNOT WRITE STANDARD OUTPUT";
  }
  const WholeFileResult written = write_job_output(name, text);
  return written.written() ? "" : "COULD NOT WRITE " + name + ": " + failure_text(written);
}

// The classes that --mult gives factors for and no node of the network has: their
// factors change nothing, which is most likely a class given wrongly.
std::vector<int> unused_classes(const Model& m, const SettingOverrides& overrides) {
  std::vector<int> unused;
  for (const SettingOverrides::ClassFactors& c : overrides.multipliers) {
    bool used = false;
    for (int n = 1; n <= m.node_slots && !used; ++n)
      used = node_has_name(m.nodes[n]) && m.nodes[n].node_class == c.node_class;
    if (!used && std::find(unused.begin(), unused.end(), c.node_class) == unused.end())
      unused.push_back(c.node_class);
  }
  return unused;
}

}  // namespace

int scripted_job(Session& s, const ScriptedJob& given, std::ostream& out, std::ostream& err) {
  s.term.job.batch_job = true;  // nothing is asked
  // A report to "-" goes to standard output, which holds no file to keep.
  ScriptedJob job = given;
  if (job.report == "-") {
    job.report = "/dev/stdout";
    job.overwrite = true;
  }
  const std::string refused = output_refusal(job);
  if (!refused.empty()) return stopped(err, refused);
  std::optional<HeldStream> stream;
  if (!job.report.empty() && is_stream_name(job.report)) {
    stream.emplace(job.report);
    if (!stream->failure().empty()) return stopped(err, "COULD NOT WRITE " + job.report + ": " + stream->failure());
  }
  if (!job.report.empty()) {
    // The file's faults found before the report is opened are named here; those found
    // while it is read stop the job with the reason, as a batch job stops.
    if (!exists(job.system_file) || !std::filesystem::is_regular_file(job.system_file))
      return stopped(err, refusal_text(exists(job.system_file) ? FileRefusal::UNREADABLE : FileRefusal::MISSING,
                                       job.system_file, job.report));
    const FileRefusal refusal = start_named_batch_job(s, job.system_file, job.report);
    if (refusal != FileRefusal::NONE && refusal != FileRefusal::FATAL_ERRORS)
      return stopped(err, refusal_text(refusal, job.system_file, job.report));
    job.overrides.apply_to(s.model);
    refuse_after_fatal_input(s.term, s.model);
    try {
      run_command(s);
    } catch (const ProgramExit& stop) {
      if (s.analysis.outcome.end == RunEnd::NO_SOURCE) throw ProgramExit{EXIT_NOT_ANALYSED, stop.reason};
      throw;
    }
    batch_command(s);
  } else {
    // Without a report the program's lines are not wanted: standard output may carry the
    // results.
    std::string reason;
    RecordCollector unshown;
    bool used = false;
    {
      Output::Redirect quiet(s.term.out, unshown);
      QuietRunOptions options;
      options.overrides = job.overrides;
      options.refusal = &reason;
      used = quiet_run(s, job.system_file, options);
    }
    if (!used) return stopped(err, reason);
    // Without a report the reader's messages are not shown; that it left something out
    // is said all the same (every such message of the reader says DISREGARDED), so that
    // a skipped record never passes without a word.
    const auto disregarded = std::count_if(unshown.records.begin(), unshown.records.end(), [](const std::string& r) {
      return r.find("DISREGARDED") != std::string::npos;
    });
    if (disregarded > 0)
      err << "KORVAN WARNING: PARTS OF " << job.system_file << " WERE DISREGARDED (" << disregarded
          << (disregarded == 1 ? " MESSAGE" : " MESSAGES") << "): A REPORT OF --batch SAYS WHICH AND WHY\n";
  }
  const std::vector<EngineeringWarning> warnings = engineering_warnings(s.model, s.analysis, job.limits);
  if (!job.json.empty()) {
    const std::string failure = write_output(job.json, results_json(s.model, s.analysis, warnings), out);
    if (!failure.empty()) return stopped(err, failure);
  }
  if (!job.csv_prefix.empty()) {
    for (const CsvTable& table : results_csv(s.model, s.analysis, warnings)) {
      const std::string failure = write_output(job.csv_prefix + "-" + table.name + ".csv", table.text, out);
      if (!failure.empty()) return stopped(err, failure);
    }
  }
  for (const int c : unused_classes(s.model, job.overrides))
    err << "KORVAN WARNING: NO NODE IS OF CLASS " << c << ": THE MULTIPLIERS --mult GIVES IT CHANGE NOTHING\n";
  // The warnings reach the stream in one write: standard error writes every piece
  // given to it at once, and a large network may have thousands of warnings.
  std::string warning_lines;
  for (const EngineeringWarning& w : warnings) {
    warning_lines += "KORVAN WARNING: ";
    warning_lines += warning_text(s.model, w);
    warning_lines += '\n';
  }
  err << warning_lines;
  if (s.analysis.outcome.converged()) return EXIT_NORMAL;
  std::string line = "KORVAN BATCH JOB: ANALYSIS NOT SUCCESSFUL: " + outcome_line(s.model, s.analysis.outcome);
  if (!job.report.empty()) line += ". DETAILS IN " + job.report;
  err << line << "\n";
  return EXIT_NOT_ANALYSED;
}

void JobConsole::write_record(std::string_view record) {
  constexpr std::string_view WARNING = "WARNING--";
  std::string_view text = record.empty() ? record : record.substr(1);
  const std::size_t start = text.find_first_not_of(' ');
  text.remove_prefix(start == std::string_view::npos ? text.size() : start);
  if (text.starts_with(WARNING)) {
    errors_ << "KORVAN WARNING: " << text.substr(WARNING.size()) << '\n';
    return;
  }
  others_.write_record(record);
}

}  // namespace korvan
