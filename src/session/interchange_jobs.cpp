// The INP export and import jobs.
#include "session/interchange_jobs.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "base/program_exit.h"
#include "files/record_writer.h"
#include "files/start_up.h"
#include "interchange/inp_export.h"
#include "interchange/inp_import.h"
#include "io/bounded_read.h"
#include "io/whole_file.h"
#include "reports/results_data.h"
#include "session/existing_output.h"
#include "session/quiet_run.h"

namespace korvan {

namespace {

// The largest INP file read: far beyond any network the tables hold, and a bound for a
// name that is no file (/dev/zero never ends).
constexpr std::size_t INP_FILE_LIMIT = std::size_t{256} << 20;

// Writes the lines to the file in full or not at all (to a device or a pipe directly);
// the reason of a failure, or "".
std::string write_lines(const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text.append(line).push_back('\n');
  return failure_text(write_job_output(name, text));
}

// Rounds of analysis that place the curves of pumps given by their power.
constexpr int POWER_PUMP_ROUNDS = 8;
// An operating flow this far inside the sampled range (as a ratio) is taken as placed.
constexpr double POWER_PUMP_MARGIN = 1.02;

// The flow per pump at which a pump given by its power works in the analysis just run,
// in the file's unit; 0 when it delivers nothing.
double power_pump_flow(const Session& s, const PowerPumpPlace& p) {
  double q = 0.0;
  if (p.pipe > 0 && p.pipe <= s.model.pipe_slots) q = s.analysis.pipe_flow[p.pipe];
  if (p.node > 0 && p.node <= s.model.node_slots) q = -s.analysis.node_net_demand[p.node];
  return q * p.flow_factor / std::max(p.pumps, 1.0);
}

}  // namespace

bool import_with_power_pumps(Session& s, std::string_view text, const std::string& system_file,
                             std::vector<std::string>& messages, std::vector<InpIdRow>* ids) {
  // A pump given by its power holds its law only over the flows its curve was sampled
  // over. The network is analysed with the curve sampled about an estimated flow, then
  // about the flow each such pump worked at, until each works inside its range.
  InpImportOptions options;
  std::vector<PowerPumpPlace> places;
  std::vector<std::string> outside;
  bool analysed = false;
  bool lifts_found = false;
  InpImportOptions converged_with;
  const auto analyse = [&]() {
    const std::string failure = write_lines(system_file, system_description_lines(s.model));
    RecordCollector held;
    Output::Redirect quiet(s.term.out, held);
    return failure.empty() && quiet_run(s, system_file, unrecorded_run()) && s.analysis.outcome.converged();
  };
  for (int round = 0; round < POWER_PUMP_ROUNDS; ++round) {
    messages.clear();
    if (!import_inp(text, s.model, messages, options, &places, ids)) return false;
    if (places.empty()) return true;
    const bool ran = analyse();
    const bool power_pumps = std::any_of(places.begin(), places.end(), [](const PowerPumpPlace& p) { return !p.law; });
    if (!ran && round == 0 && !lifts_found && power_pumps) {
      // The span of the network's grades may be far from what a pump lifts (one beside
      // pumps with head curves lifts no more than their shut-off heads), and sampled about
      // a flow far from its own the curve may keep the network from converging. Analysed
      // without these pumps, the network gives the head each must lift, and the first
      // range is taken about the flow at which it lifts that head.
      lifts_found = true;
      InpImportOptions without = options;
      without.leave_out_power_pumps = true;
      std::vector<std::string> unused;
      std::vector<PowerPumpPlace> left_out;
      if (import_inp(text, s.model, unused, without, &left_out) && analyse()) {
        for (const auto& p : left_out) {
          if (p.from_node < 1 || p.to_node < 1) continue;
          const double lift = (s.analysis.node_hgl[p.to_node] - s.analysis.node_hgl[p.from_node]) * p.head_factor;
          if (lift > 0.0) options.power_pump_lifts[p.id] = lift;
        }
        if (!options.power_pump_lifts.empty()) {
          round = -1;
          continue;
        }
      }
    }
    if (!ran) {
      // Sampled again, a head curve may keep the network from converging where it did:
      // the import stands as the last analysis that converged had it.
      if (analysed) options = converged_with;
      break;
    }
    analysed = true;
    converged_with = options;
    std::map<std::string, double> flows = options.power_pump_flows;
    std::map<std::string, double> law_flows = options.law_pump_flows;
    bool placed = true;
    outside.clear();
    for (const auto& p : places) {
      const double q = power_pump_flow(s, p);
      if (!(q > 0.0)) continue;
      if (p.law) {
        // A head curve sampled from the law is sampled again about the flow its pump
        // works at, and again while that flow moves by more than the margin.
        const auto at = law_flows.find(p.id);
        if (at == law_flows.end() || q < at->second / POWER_PUMP_MARGIN || q > at->second * POWER_PUMP_MARGIN) {
          placed = false;
          law_flows[p.id] = q;
        }
        continue;
      }
      const bool inside = q >= p.low_flow * POWER_PUMP_MARGIN && q <= p.high_flow / POWER_PUMP_MARGIN;
      // The first range is wide: every pump that delivers is sampled again about its flow.
      if (!inside || round == 0) {
        placed = false;
        flows[p.id] = q;
      }
      if (!inside) outside.push_back(p.id);
    }
    if (placed || round + 1 == POWER_PUMP_ROUNDS) break;
    options.power_pump_flows = flows;
    options.law_pump_flows = law_flows;
  }
  // The model as the last import built it (the analysis read it back from the file).
  messages.clear();
  const bool built = import_inp(text, s.model, messages, options, &places, ids);
  for (const auto& id : outside)
    messages.push_back(" WARNING--PUMP " + id + " WORKS OUTSIDE THE FLOWS ITS CURVE WAS SAMPLED OVER.");
  // Without a converged analysis the ranges rest on the estimate alone.
  if (built && !analysed && std::any_of(places.begin(), places.end(), [](const PowerPumpPlace& p) { return !p.law; }))
    messages.push_back(" WARNING--THE NETWORK COULD NOT BE ANALYSED: THE CURVES OF PUMPS GIVEN BY THEIR POWER ARE"
                       " SAMPLED ABOUT ESTIMATED FLOWS.");
  return built;
}

int export_inp_job(Session& s, const std::string& system_file, const std::string& inp_file,
                   bool match_korvan, bool overwrite) {
  s.term.job.batch_job = true;  // nothing is asked
  const std::string not_made = " THE INP FILE WAS NOT MADE: " + system_file + " COULD NOT BE USED.";
  // The INP file may not take the place of the file it is made from; and as it may be
  // the only copy of a network, and a slip of the hand may name a system description
  // file, neither is replaced unless asked, and before any reading.
  const std::string refused = output_from_system_file_refusal(system_file, inp_file, overwrite);
  if (!refused.empty()) {
    s.term.out.line(" THE INP FILE WAS NOT MADE: " + refused + ".");
    return EXIT_FATAL;
  }
  // The analysis of the network as it was read, for the matched roughness and for what
  // the engine will not follow: RUN's lines are not shown, and what RUN would record in
  // the model (a reset of the supply fractions, the PRVs' sources and states) is left
  // out, so that the file read is what is exported.
  std::string refusal;
  QuietRunOptions run = unrecorded_run();
  run.refusal = &refusal;
  if (!quiet_run(s, system_file, run)) {
    s.term.out.line(refusal.empty() ? not_made
                                    : " THE INP FILE WAS NOT MADE: " + system_file + " COULD NOT BE USED: " +
                                          refusal + ".");
    return EXIT_FATAL;
  }
  InpExportOptions options;
  options.match_korvan = match_korvan;
  const bool converged = s.analysis.outcome.converged();
  if (match_korvan && converged) {
    options.reference_flows = &s.analysis.pipe_flow;
  } else if (match_korvan) {
    s.term.out.line(" THE ANALYSIS DID NOT SUCCEED: ROUGHNESS IS MATCHED AT 1 FT/SEC IN EVERY PIPE.");
  }
  // A pump that would run backwards the engine closes.
  if (converged)
    for (int node : sources_pumped_backwards(s.model, s.analysis.node_net_demand))
      s.term.out.line(" WARNING--THE PUMPED SOURCE AT NODE " + s.model.nodes[node].node_name +
                      " RECEIVED WATER IN KORVAN'S ANALYSIS: THE ENGINE WILL CLOSE ITS PUMP.");
  const std::vector<std::string> refusals = inp_export_refusals(s.model);
  if (!refusals.empty()) {
    for (const auto& line : refusals) s.term.out.line(line);
    s.term.out.line(" THE INP FILE WAS NOT MADE: NEITHER THE ENGINE NOR THE IMPORT WOULD READ IT.");
    return EXIT_FATAL;
  }
  const std::string failure = write_lines(inp_file, inp_file_lines(s.model, options));
  if (!failure.empty()) {
    s.term.out.line(" THE INP FILE COULD NOT BE WRITTEN TO " + inp_file + ": " + failure);
    return EXIT_FATAL;
  }
  s.term.out.line(" INP FILE WRITTEN TO " + inp_file);
  return EXIT_NORMAL;
}

namespace {

// A file of the job's own in the temporary folder, removed at the end: the analyses that
// place the curves of pumps given by their power read the network from it, so that the
// output is written once, when the import is complete, or not at all. Its name is empty
// when no such file could be made.
class ScratchFile {
 public:
  ScratchFile() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::string pattern = (folder / "korvan-import-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    close(fd);
    name_ = pattern;
  }
  ~ScratchFile() {
    if (!name_.empty()) unlink(name_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace

std::string id_list_csv(const std::vector<InpIdRow>& rows) {
  std::string text = "kind,inp_id,korvan,becomes\r\n";
  for (const InpIdRow& r : rows)
    text += std::string(r.node ? "NODE" : "LINK") + "," + csv_field(r.id) + "," + csv_field(r.korvan) + "," +
            csv_field(r.becomes) + "\r\n";
  return text;
}

int import_inp_job(Session& s, const std::string& inp_file, const std::string& system_file, bool overwrite,
                   const std::string& ids_file, std::ostream* standard_output) {
  // "-" is standard input, read as a file or a pipe is.
  const bool standard_input = inp_file == "-";
  const std::string source = standard_input ? "/dev/stdin" : inp_file;
  const std::string not_written = " NO SYSTEM DESCRIPTION FILE WAS WRITTEN: ";
  if (same_file(source, system_file)) {
    s.term.out.line(not_written + system_file + " IS THE INP FILE ITSELF.");
    return EXIT_FATAL;
  }
  // The ID list to standard output ("-") replaces no file.
  const bool ids_out = ids_file == "-" && standard_output != nullptr;
  if (!ids_file.empty() && !ids_out) {
    if (same_file(source, ids_file)) {
      s.term.out.line(not_written + "THE ID LIST " + ids_file + " IS THE INP FILE ITSELF.");
      return EXIT_FATAL;
    }
    if (same_file(system_file, ids_file)) {
      s.term.out.line(not_written + "THE ID LIST AND THE SYSTEM DESCRIPTION FILE ARE BOTH " + ids_file + ".");
      return EXIT_FATAL;
    }
  }
  // A system description file is the user's own work: it is replaced only when asked, and
  // so is a file named for the ID list.
  for (const std::string& output : {system_file, ids_out ? std::string() : ids_file}) {
    if (output.empty()) continue;
    const std::string existing = existing_output_refusal(output, overwrite);
    if (!existing.empty()) {
      s.term.out.line(not_written + existing + ".");
      return EXIT_FATAL;
    }
  }
  std::string text;
  const std::string failure = read_bounded_file(source, INP_FILE_LIMIT, text);
  if (!failure.empty()) {
    s.term.out.line(" THE INP FILE " + (standard_input ? "ON STANDARD INPUT" : inp_file) + " COULD NOT BE READ: " +
                    failure);
    return EXIT_FATAL;
  }
  std::vector<std::string> messages;
  std::vector<InpIdRow> ids;
  const ScratchFile scratch;
  const bool built = import_with_power_pumps(s, text, scratch.name().empty() ? system_file : scratch.name(), messages,
                                             ids_file.empty() ? nullptr : &ids);
  for (const auto& line : messages) s.term.out.line(line);
  if (!built) {
    s.term.out.line(" NO SYSTEM DESCRIPTION FILE WAS WRITTEN.");
    return EXIT_FATAL;
  }
  const std::string failure_to_write = write_lines(system_file, system_description_lines(s.model));
  if (!failure_to_write.empty()) {
    s.term.out.line(" THE SYSTEM DESCRIPTION FILE COULD NOT BE WRITTEN TO " + system_file + ": " + failure_to_write);
    return EXIT_FATAL;
  }
  s.term.out.line(" SYSTEM DESCRIPTION FILE WRITTEN TO " + system_file);
  if (ids_file.empty()) return EXIT_NORMAL;
  const std::string csv = id_list_csv(ids);
  std::string ids_failure;
  if (ids_out) {
    *standard_output << csv;
    standard_output->flush();
    if (!*standard_output) ids_failure = "CANNOT WRITE STANDARD OUTPUT";
  } else {
    ids_failure = failure_text(write_job_output(ids_file, csv));
  }
  if (!ids_failure.empty()) {
    s.term.out.line(" THE ID LIST COULD NOT BE WRITTEN TO " + ids_file + ": " + ids_failure);
    return EXIT_FATAL;
  }
  if (!ids_out) s.term.out.line(" ID LIST WRITTEN TO " + ids_file);
  return EXIT_NORMAL;
}

}  // namespace korvan
