// Analysis steps not built yet.
#include "analysis/analysis_steps.h"

#include "main/session.h"

namespace korvan {

bool build_lines(Session&) { return true; }
bool order_equations(Session&) { return true; }
void prepare_equations(Session&) {}
bool iterate_flows(Session&) { return true; }
void finish_results(Session&) {}

}  // namespace korvan
