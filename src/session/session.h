// The session: everything one run of the program works on. The terminal (console, output
// destination, token reader and job settings), the network model, the analysis state and
// results, the map, the file state and the listings' state. Each subsystem works on a
// context that holds just the parts it may touch; the session holds one context of each
// kind and hands it over wherever a subsystem's handler is called with the session.
#pragma once

#include "dialogue/dialogue_context.h"

#include "analysis/analysis_state.h"
#include "digitizer/scale_dialogue.h"
#include "editing/edit_context.h"
#include "files/file_state.h"
#include "io/console.h"
#include "io/terminal.h"
#include "model/map.h"
#include "model/network.h"
#include "reports/report_state.h"

namespace korvan {

class Session {
 public:
  explicit Session(Console& console, const Capacities& capacities = Capacities{})
      : console(console), term(console), model(capacities), analysis(capacities), files(capacities), reports(capacities) {
    term.reader.set_largest_integer(capacities.largest_integer());
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Console& console;
  Terminal term;
  Model model;
  AnalysisState analysis;
  FileState files;
  MapState map;
  ReportState reports;

  operator Terminal&() { return term; }
  operator DialogueContext&() { return dialogue_; }
  operator RunContext&() { return run_; }
  operator AnalysisContext&() { return analysis_context_; }
  operator FileContext&() { return files_; }
  operator ReportContext&() { return reports_; }
  operator EditContext&() { return edit_; }
  operator ScaleContext&() { return scale_; }

 private:
  DialogueContext dialogue_{term, model};
  RunContext run_{term, model, analysis};
  AnalysisContext analysis_context_{term, model, analysis};
  FileContext files_{term, model, analysis, map, files};
  ReportContext reports_{term, model, analysis, map, reports};
  EditContext edit_{term, model, map};
  ScaleContext scale_{term, model, map};
};

}  // namespace korvan
