// BATCH: the complete report of the network (heading block, node table, pipe table and
// the element sections) to a file or printer, and the report that ends a batch job.
#include "reports/batch_report.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/layout.h"
#include "model/elements.h"
#include "io/whole_file.h"
#include "base/program_exit.h"
#include "base/text.h"
#include "dialogue/batch_file_name.h"
#include "dialogue/fatal_input.h"
#include "io/replacing_file_sink.h"
#include "model/units.h"
#include "reports/automatic_listing.h"
#include "reports/listing_lines.h"
#include "reports/node_order.h"

namespace korvan {

namespace {

using layout::A;
using layout::F;
using layout::G;
using layout::I;
using layout::I_wide;
using layout::X;

constexpr const char* NO_ANALYSIS = " NO ANALYSIS HAS BEEN COMPLETED.  ONLY INPUT DATA WILL BE PRINTED.";
constexpr const char* CONTINUE_OR_CANCEL = "  TYPE YES TO CONTINUE, NO TO CANCEL.";
constexpr const char* CANCELLED = " BATCH COMMAND CANCELLED.";
constexpr const char* BAD_NAME = " BAD OR ILLEGAL FILE NAME.  BATCH COMMAND CANCELLED.";
constexpr const char* NOT_MADE = "THE REPORT COULD NOT BE MADE: ";
constexpr const char* WRITE_FAILED = "THE REPORT COULD NOT BE WRITTEN IN FULL.  BATCH COMMAND CANCELLED.";
constexpr const char* OLD_FILE_KEPT = "  ANY EARLIER FILE OF THAT NAME IS UNCHANGED.";
constexpr const char* JOB_WRITE_FAILED =
    "THE BATCH OUTPUT FILE COULD NOT BE WRITTEN IN FULL.  EXECUTION TERMINATED.";
constexpr const char* DONE = " DONE.";

constexpr const char* INTERACTIVE_ORIGIN =
    " BATCH OUTPUT FROM AN ANALYSIS PERFORMED DURING AN INTERACTIVE SESSION";
constexpr const char* NODE_HEADING[] = {
    "                                                            TOTAL"
    "                                      COORDINATES",
    "     NODE CLASS  DEMAND A  DEMAND B  DEMAND C  DEMAND D     FLOW   ELEVATION      HGL"
    "    PRESS         HORIZ     VERTICAL",
};
constexpr const char* PIPE_HEADING[] = {
    "          FROM       TO                ROUGHNESS               TOTAL       HEADLOSS/",
    " PIPE     NODE     NODE  LENGTH  DIAM    COEFF        FLOW    HEADLOSS   UNIT LENGTH  VELOCITY",
};
// Lines of a table between two repetitions of its heading.
constexpr int LINES_PER_PAGE = 50;

const std::string STAR_LINE = " " + std::string(120, '*');

// The answer just read, as typed (the reader keeps it in 20 columns).
std::string answer_text(const ReportContext& s) { return trimmed(s.reader.token_text()); }

void write_heading_block(ReportContext& s) {
  const Model& m = s.model;
  auto& out = s.out;
  out.line(STAR_LINE);
  out.line(" KORVAN");
  out.line(" ");
  out.line(" ");
  out.line(INTERACTIVE_ORIGIN);
  if (!s.analysis.has_results()) {
    out.line(NO_ANALYSIS);
    out.console_line(NO_ANALYSIS);
  }
  out.line(" ");
  out.line(" TITLE FOR THIS DATA SET IS");
  std::string title = m.network_title;
  title.resize(TITLE_LENGTH, ' ');
  out.line(" " + title);
  out.line(STAR_LINE);
  for (int k = 0; k < 3; ++k) out.line(" ");
  out.line(formula_line(m));
  if (m.friction_formula == MANNING)
    for (int k = 0; k < 3; ++k) out.line(" ");
  out.line(" ");
  out.line(UNIT_COLUMN_HEADING);
  out.line(unit_names_line(m, 7));
  out.line(" ");
  out.line(" THERE ARE " + I_wide(m.pipe_count, 3) + " PIPES, " + I_wide(m.node_count, 3) + " NODES, " +
           I_wide(m.booster_count, 2) + " BOOSTER PUMP(S),");
  out.line("  " + I_wide(m.prv_count, 2) + " PRESSURE REDUCING VALVE(S), AND " + I_wide(m.check_count, 2) +
           " CHECK VALVES.");
  out.line(" ");
  out.line(" OF THE NODES, " + I_wide(m.reservoir_count, 3) +
           " EITHER HAVE RESERVOIRS, OR ARE PRESSURE NODES.");
  out.line(" ");
  for (int k = 0; k < 3; ++k) out.line(" ");
  out.line(" EPS=" + G(m.epsi, 12, 3) + X(12) + "PERC=" + F(m.perc, 8, 4));
  out.line(" ");
  out.line(" MULTIPLICATIVE FACTORS FOR SYSTEM ARE");
  out.line("             A      B      C      D");
  for (int c = 1; c <= MAX_CLASSES; ++c) {
    std::string row = "  " + I(c, 2) + "   ";
    for (int d = 1; d <= 4; ++d) row += F(m.demand_multiplier[c][d], 7, 2);
    out.line(row);
  }
  out.line(STAR_LINE);
}

void write_table_heading(ReportContext& s, char page_mark, const char* title,
                         const char* const (&heading)[2]) {
  s.out.line(std::string(1, page_mark) + title);
  s.out.line(STAR_LINE);
  s.out.line(heading[0]);
  s.out.line(heading[1]);
  s.out.line(STAR_LINE);
}

// The name of a pipe's end node as the table prints it; blank outside the table.
std::string_view end_name(const Model& m, int node) {
  static constexpr std::string_view BLANK = "        ";
  static_assert(BLANK.size() == NAME_LENGTH);
  return node >= 1 && node <= m.capacity.nodes ? std::string_view(m.nodes[node].node_name) : BLANK;
}

// Every named node in alphabetical order, the heading before the 1st, 51st, ... line.
void write_node_table(ReportContext& s, char page_mark) {
  const Model& m = s.model;
  const AnalysisState& a = s.analysis;
  ensure_node_order(s);
  const bool results = s.analysis.has_results();
  const int flow_decimals = flow_field_decimals(m);
  int printed = 0;
  layout::Line line;
  for (int p = 1; p <= m.node_slots && p <= m.capacity.nodes; ++p) {
    const int32_t i = s.reports.sorted_nodes[p];
    if (i < 1 || i > m.capacity.nodes) continue;
    const Node& n = m.nodes[i];
    if (is_blank(n.node_name)) continue;
    if (printed % LINES_PER_PAGE == 0) write_table_heading(s, page_mark, "OUTPUT OF NODES", NODE_HEADING);
    ++printed;
    line.clear();
    line.blanks(1).A(n.node_name, 8).I(n.node_class, 6);
    for (int d = 0; d < 4; ++d) line.blanks(1).F_column(n.node_demand[d], layout::FLOW_FIELD_WIDTH, flow_decimals);
    if (results) {
      line.blanks(1).F_column(a.node_net_demand[i], layout::FLOW_FIELD_WIDTH, flow_decimals);
      line.F_column(n.node_elevation, 11, 2)
          .F_column(a.node_hgl[i], layout::GRADE_FIELD.width, layout::GRADE_FIELD.decimals)
          .F_column(a.node_pressure[i], layout::PRESSURE_FIELD.width, layout::PRESSURE_FIELD.decimals);
    } else {
      line.blanks(9).F_column(n.node_elevation, 11, 2).blanks(19);
    }
    line.F_column(n.node_x, 13, 2).F_column(n.node_y, 13, 2);
    s.out.line(line.view());
  }
}

// Every pipe in use by number, the heading before the 1st, 51st, ... line.
void write_pipe_table(ReportContext& s, char page_mark) {
  const Model& m = s.model;
  const AnalysisState& a = s.analysis;
  const bool results = s.analysis.has_results();
  const int flow_decimals = flow_field_decimals(m);
  int printed = 0;
  layout::Line line;
  for (int j = 1; j <= m.pipe_slots && j <= m.capacity.pipes; ++j) {
    const Pipe& p = m.pipes[j];
    if (p.pipe_from_node == 0) continue;
    if (printed % LINES_PER_PAGE == 0) write_table_heading(s, page_mark, "OUTPUT OF PIPES", PIPE_HEADING);
    ++printed;
    line.clear();
    line.blanks(1).I_wide(j, 4).blanks(1).A(end_name(m, p.pipe_from_node), 8);
    line.blanks(1).A(end_name(m, p.pipe_to_node), 8);
    line.F_column(p.pipe_length, 8, 1).F_column(p.pipe_diameter, 6, 0).F_column(p.pipe_rc, 9, 0);
    if (results) {
      line.blanks(3).F_column(a.pipe_flow[j], layout::FLOW_FIELD_WIDTH, flow_decimals);
      line.G(a.pipe_headloss[j], 13, 5).G(a.pipe_gradient[j], 13, 5);
      line.F_column(a.pipe_velocity[j], layout::VELOCITY_FIELD.width, layout::VELOCITY_FIELD.decimals);
    }
    s.out.line(line.view());
  }
}

// The node table, the pipe table and the element sections.
void write_tables(ReportContext& s, char page_mark) {
  write_node_table(s, page_mark);
  write_pipe_table(s, page_mark);
  print_automatic_listing(s, page_mark);
}

// The batch output file's answers of BATCH: each the next item of the command line;
// the overwrite question is asked until the answer is YES or Y, or NO, N, CANC or ERRO,
// which cancel the command.
class BatchCommandAnswers final : public BatchFileAnswers {
 public:
  explicit BatchCommandAnswers(ReportContext& s) : s_(s) {}
  std::optional<std::string> name() override {
    s_.read_token(ANY);
    return s_.reader.token_whole();
  }
  Overwrite overwrite() override {
    const Token t = s_.read_token(ANY);
    const std::string answer = answer_text(s_);
    s_.hint_if_lower_case(t, {"YES", "Y", "NO", "N", "CANC", "ERRO"});
    if (answer == "YES" || answer == "Y") return Overwrite::CONFIRMED;
    if (answer == "NO" || answer == "N" || answer == "CANC" || answer == "ERRO")
      return Overwrite::CANCELLED;
    return Overwrite::ASK_AGAIN;
  }

 private:
  ReportContext& s_;
};

// The end of a batch job: the tables after the analysis, in the batch output file.
void batch_job_report(ReportContext& s) {
  write_tables(s, page_mark_for(s.term.job.batch_file_name));
  // The end of the file: the records still in buffers are written out and the file
  // closed; the program's end names the file and the reason on standard error.
  RecordSink* sink = s.out.destination();
  if (sink == nullptr) return;
  if (!sink->finish()) {
    s.out.console_line(" " + s.alert() + JOB_WRITE_FAILED);
    throw ProgramExit{EXIT_FATAL, BATCH_OUTPUT_NOT_WRITTEN};
  }
}

}  // namespace

void batch_command(ReportContext& s) {
  // Without the unit factors of a usable file there is nothing to report.
  if (refuse_after_fatal_input(s.term, s.model)) return;
  if (s.term.job.batch_job) return batch_job_report(s);
  const std::string cancelled = " " + s.alert() + CANCELLED;
  auto& out = s.out;

  if (!s.analysis.has_results()) {
    out.console_line(NO_ANALYSIS);
    out.console_line(CONTINUE_OR_CANCEL);
    const Token t = s.read_token(ANY);
    const std::string answer = answer_text(s);
    s.hint_if_lower_case(t, {"YES", "Y", "NO", "N"});
    if (answer != "YES" && answer != "Y") return out.console_line(cancelled);
  }

  BatchCommandAnswers answers(s);
  const std::optional<std::string> chosen = ask_batch_file_name(s, answers);
  if (!chosen) return out.console_line(cancelled);
  const std::string& name = *chosen;

  // A printer or serial device is written to directly; a disk file is replaced only
  // once the whole report is written.
  const bool device = is_device_name(name);
  std::unique_ptr<DeviceSink> printer;
  std::unique_ptr<ReplacingFileSink> file;
  RecordSink* sink = nullptr;
  if (device) {
    printer = std::make_unique<DeviceSink>(name);
    if (printer->is_open()) sink = printer.get();
  } else {
    file = std::make_unique<ReplacingFileSink>(name);
    if (file->is_open()) sink = file.get();
  }
  if (sink == nullptr && file && file->result().failure == WriteFailure::FOLDER_NOT_WRITABLE) {
    // The name is sound; the folder takes no new file, and an old report is never
    // rewritten where it stands.
    out.console_line(" " + s.alert() + NOT_MADE + failure_text(file->result()) + ".");
    return out.console_line(CANCELLED);
  }
  if (sink == nullptr) return out.console_line(BAD_NAME);

  const char page_mark = page_mark_for(name);
  {
    Output::Redirect to_report(out, *sink);
    out.line(std::string(1, page_mark) + " ");
    if (!sink->good() || (file && !file->flush())) return out.console_line(BAD_NAME);
    write_heading_block(s);
    write_tables(s, page_mark);
  }
  const bool written = file ? file->commit() : sink->good();
  if (!written) {
    out.console_line(" " + s.alert() + WRITE_FAILED);
    if (file) out.console_line(OLD_FILE_KEPT);
    return;
  }
  out.console_line(DONE);
}

}  // namespace korvan
