// BATCH, not built yet.
#include "reports/batch_report.h"

namespace korvan {

void batch_command(ReportContext&) {}

}  // namespace korvan
