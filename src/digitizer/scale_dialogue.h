// SCALE: the calibration of the map from three digitized points.
#pragma once

#include "io/terminal.h"
#include "model/map.h"
#include "model/network.h"

namespace korvan {

// What SCALE works on: the terminal, the network (whose map axes it may reverse) and
// the map calibration it replaces.
struct ScaleContext : TerminalAccess {
  ScaleContext(Terminal& terminal, Model& model, MapState& map)
      : TerminalAccess(terminal), model(model), map(map) {}
  Model& model;
  MapState& map;
};

// The SCALE dialogue. Installs a new calibration only when its test point is accurate;
// a cancelled dialogue sets cancel_marker and leaves the calibration as it was.
void scale_dialogue(ScaleContext& context);

}  // namespace korvan
