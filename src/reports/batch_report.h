// BATCH: the batch report to a file or printer, and the report that ends a batch job.
#pragma once

#include "reports/report_state.h"

namespace korvan {

// Interactive: asks for the report file (confirming an existing one, or going on without
// an analysis), writes the heading block, the node and pipe tables and the element
// sections, and says DONE. A disk file is replaced only by a complete report. Batch job:
// the tables and sections only, to the batch output file, which it then closes; a batch
// output file that could not be written in full stops the program with EXIT_FATAL and
// BATCH_OUTPUT_NOT_WRITTEN as its reason.
void batch_command(ReportContext& context);

inline constexpr char BATCH_OUTPUT_NOT_WRITTEN[] = "BATCH OUTPUT FILE COULD NOT BE WRITTEN IN FULL";

}  // namespace korvan
