// Analysis steps not built yet.
#include "analysis/analysis_steps.h"

#include "main/session.h"

namespace korvan {

void build_adjacency(Session&) {}
bool build_tree_flows(Session&) { return true; }
bool find_circuits(Session&) { return true; }
bool build_lines(Session&) { return true; }
bool order_equations(Session&) { return true; }
void prepare_equations(Session&) {}
bool iterate_flows(Session&) { return true; }
void finish_results(Session&) {}

}  // namespace korvan
