// The session: everything one run of the program works on. The console and output
// interfaces, the token reader, the network model, the analysis state and results, and
// the state of files, map and listings. Every handler receives the session by reference.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "analysis/analysis_state.h"
#include "dialogue/console.h"
#include "dialogue/output.h"
#include "dialogue/reader.h"
#include "digitizer/map_state.h"
#include "files/file_state.h"
#include "main/program_exit.h"
#include "model/network.h"
#include "reports/report_state.h"

namespace korvan {

class Session : public LineSource {
 public:
  explicit Session(Console& console) : console(console), out(console) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Console& console;
  Output out;
  Reader reader;
  Model model;
  AnalysisState analysis;
  FileState files;
  MapState map;
  ReportState reports;

  // Set while the main command loop waits for a main command: end of input then ends
  // the program normally; anywhere else it ends it with EXIT_FATAL.
  bool awaiting_main_command = false;
  // A digitizer was declared attached on the command line (--digitizer); start-up and
  // READ set digitizer_attached from it.
  bool digitizer_declared = false;

  // read_token of the console reader.
  Token read_token(int expected, std::string_view expected_word = "") {
    return reader.read(*this, expected, expected_word);
  }
  // Drops the rest of the current input line (and a pending token).
  void discard_line() { reader.read(*this, DISCARD_LINE); }
  // A line read straight from the console, not through the tokens; ends the program
  // when the input is closed.
  std::string read_console_line();
  // LineSource: " I>" and the next line.
  std::string next_line_after_prompt() override;

  // The end of the program: ends the batch output file, if one is open. A record that
  // could not be written there is reported by one line on `errors`, naming the file and
  // the reason, and a normal end becomes EXIT_FATAL. Returns the exit status.
  int close_outputs(int status, std::ostream& errors);

  // The alert character once («A1») or twice («A2»).
  std::string alert() const { return std::string(1, model.alert_char); }
  std::string alert2() const { return std::string(2, model.alert_char); }
  // Sets cancel_marker to "CANC".
  void mark_cancelled() { model.cancel_marker = "CANC"; }
};

}  // namespace korvan
