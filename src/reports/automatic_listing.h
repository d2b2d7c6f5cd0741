// The automatic listing of the element sections, which a report written to a file or a
// batch job prints without questions.
#pragma once

#include "reports/report_state.h"

namespace korvan {

// The reservoir, booster, PRV and check-valve sections, in input form when no analysis
// has run since the network was read and in report form (input and results, page marks
// and star lines) otherwise. Writes with out.line(), so the caller routes it (an
// Output::Redirect to a report file, or the batch output file of a batch job).
// page_mark is the record written before each section in report form.
void print_automatic_listing(ReportContext& context, char page_mark);

}  // namespace korvan
