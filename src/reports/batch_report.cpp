// BATCH, not built yet: only its refusal after fatal input errors.
#include "reports/batch_report.h"

#include "dialogue/fatal_input.h"

namespace korvan {

void batch_command(ReportContext& s) {
  if (refuse_after_fatal_input(s.term, s.model)) return;
}

}  // namespace korvan
