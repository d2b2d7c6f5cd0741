// Analysis steps not built yet.
#include "analysis/analysis_steps.h"

#include "main/session.h"

namespace korvan {

bool iterate_flows(Session&) { return true; }
void finish_results(Session&) {}

}  // namespace korvan
