// The SCALE calibration dialogue, not built yet.
#include "dialogue/commands.h"

namespace korvan {

void scale_dialogue(Session&) {}

}  // namespace korvan
