// LIST: the dialogue that chooses a form, a kind of element and a selection, and the
// node and pipe listing loops with their paging.
#pragma once

#include "reports/report_state.h"

namespace korvan {

void list_command(ReportContext& context);

}  // namespace korvan
