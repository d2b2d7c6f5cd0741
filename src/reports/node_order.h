// The alphabetical order of the nodes that node listings follow, and the search of a
// sort key in it.
#pragma once

#include "reports/report_state.h"

#include <cstdint>
#include <string_view>

namespace korvan {

// Rebuilds the order (a Shell sort of the nodes' sort keys over 1..node_slots, free
// slots included) when node_order_valid is clear, then sets it.
void ensure_node_order(ReportContext& session);

// Binary search of a nine-character key in the current order: its position, or that of
// the last key below it, or 1 when it is below every key.
int32_t locate_sort_key(const ReportContext& session, std::string_view key);

}  // namespace korvan
