// The map job: read, RUN without questions, draw.
#include "session/network_map_job.h"

#include "base/program_exit.h"
#include "drawing/network_map.h"
#include "files/start_up.h"
#include "io/whole_file.h"
#include "session/existing_output.h"
#include "session/quiet_run.h"

namespace korvan {

int network_map_job(Session& s, const std::string& system_file, const std::string& svg_file,
                    const MapOptions& options, bool overwrite) {
  s.term.job.batch_job = true;  // nothing is asked
  // The picture may not take the place of the file it is drawn from, and the name may be
  // a file of the user's own (a slip of the hand may name a system description file):
  // it is replaced only when asked, and before any reading.
  const std::string refused = output_from_system_file_refusal(system_file, svg_file, overwrite);
  if (!refused.empty()) {
    s.term.out.line(" THE NETWORK MAP WAS NOT MADE: " + refused + ".");
    return EXIT_FATAL;
  }
  // A network that cannot be analysed (no source, an internal stop) is drawn without
  // results, its caption saying why.
  std::string refusal;
  QuietRunOptions run;
  run.refusal = &refusal;
  if (!quiet_run(s, system_file, run)) {
    s.term.out.line(" THE NETWORK MAP WAS NOT MADE: " + system_file + " COULD NOT BE USED" +
                    (refusal.empty() ? "." : ": " + refusal + "."));
    return EXIT_FATAL;
  }
  // The caption's warnings are those of the map's own minimum pressure.
  WarningLimits limits;
  if (options.marks_low_pressure) limits.min_pressure = options.min_pressure;
  const std::string svg = network_map_svg(
      s, outcome_of_run(s.model, s.analysis.outcome, engineering_warnings(s.model, s.analysis, limits)), options);
  // Written whole, as STORE writes: an old map is replaced only by a complete one (a
  // device or a pipe is written directly).
  const WholeFileResult written = write_job_output(svg_file, svg);
  if (!written.written()) {
    s.term.out.line(" THE NETWORK MAP COULD NOT BE WRITTEN TO " + svg_file + ": " + failure_text(written));
    return EXIT_FATAL;
  }
  s.term.out.line(" NETWORK MAP WRITTEN TO " + svg_file);
  return EXIT_NORMAL;
}

}  // namespace korvan
