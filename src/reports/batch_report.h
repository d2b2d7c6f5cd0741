// BATCH: the batch report to a file or printer, and the report that ends a batch job.
#pragma once

#include "reports/report_state.h"

namespace korvan {

void batch_command(ReportContext& context);

}  // namespace korvan
