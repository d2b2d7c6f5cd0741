// EPSI, PERC and MULT, not built yet.
#include "dialogue/commands.h"

namespace korvan {

void solution_parameters(Session&, ParameterKind) {}

}  // namespace korvan
