// The results of a RUN for other programs: one JSON document, and CSV tables of the
// nodes, pipes, sources, boosters, PRVs and warnings (RFC 4180). Every value is given in
// the job's units, which the document and the table headings name, at the full precision
// the program holds: the shortest decimal text that reads back as the same single
// precision value.
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/engineering_warnings.h"
#include "model/network.h"

namespace korvan {

// The JSON document (its schema is in the manual).
std::string results_json(const Model& model, const AnalysisState& analysis,
                         const std::vector<EngineeringWarning>& warnings);

// The CSV tables, each named for the file suffix it is written with (PREFIX-NAME.csv).
inline constexpr const char* CSV_TABLES[] = {"nodes", "pipes", "sources", "boosters", "prvs", "warnings"};
struct CsvTable {
  std::string name;
  std::string text;
};
std::vector<CsvTable> results_csv(const Model& model, const AnalysisState& analysis,
                                  const std::vector<EngineeringWarning>& warnings);

// The shortest text that reads back as `value` ("0.1", "1e+20"); empty for a value JSON
// cannot hold (NaN, infinity).
std::string shortest_text(float value);

// A CSV field as RFC 4180 has it: quoted when it holds a comma, a quote or a line end, its
// quotes doubled.
std::string csv_field(const std::string& s);

// The stable name of a RUN's ending ("converged", "not-converged", "fragmented"...).
const char* run_end_name(RunEnd end);

}  // namespace korvan
