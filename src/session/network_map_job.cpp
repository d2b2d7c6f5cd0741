// The map job: read, RUN without questions, draw.
#include "session/network_map_job.h"

#include "analysis/run_command.h"
#include "base/program_exit.h"
#include "drawing/network_map.h"
#include "files/start_up.h"
#include "io/whole_file.h"

namespace korvan {

int network_map_job(Session& s, const std::string& system_file, const std::string& svg_file) {
  s.term.job.batch_job = true;  // nothing is asked
  // The picture would take the place of the file it is drawn from.
  if (same_file(system_file, svg_file)) {
    s.term.out.line(" THE NETWORK MAP WAS NOT MADE: " + svg_file + " IS THE SYSTEM DESCRIPTION FILE ITSELF.");
    return EXIT_FATAL;
  }
  try {
    if (!read_named_system_file(s, system_file)) {
      s.term.out.line(" THE NETWORK MAP WAS NOT MADE: " + system_file + " COULD NOT BE USED.");
      return EXIT_FATAL;
    }
  } catch (const ProgramExit&) {
    s.term.out.line(" THE NETWORK MAP WAS NOT MADE: " + system_file + " COULD NOT BE USED.");
    return EXIT_FATAL;
  }
  // RUN's lines are kept for the caption, not shown; a network that cannot be analysed
  // (no source, an internal stop) is drawn without results.
  RecordCollector run_records;
  {
    Output::Redirect to_collector(s.term.out, run_records);
    try {
      run_command(s);
    } catch (const ProgramExit&) {
      s.analysis.analysis_status = ANALYSIS_FAILED;
    }
  }
  const std::string svg = network_map_svg(s, outcome_of_run(run_records.records, s.analysis.analysis_status));
  // Written whole, as STORE writes: an old map is replaced only by a complete one.
  const WholeFileResult written = write_whole_file(svg_file, svg);
  if (!written.written()) {
    s.term.out.line(" THE NETWORK MAP COULD NOT BE WRITTEN TO " + svg_file + ": " + failure_text(written));
    return EXIT_FATAL;
  }
  s.term.out.line(" NETWORK MAP WRITTEN TO " + svg_file);
  return EXIT_NORMAL;
}

}  // namespace korvan
