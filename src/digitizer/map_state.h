// The map calibration that SCALE computes and map_transform applies: the digitizer
// position and map coordinates of the calibration's first point, the rotation between
// the digitizer's axes and the map's, and the map units per digitizer unit. The
// directions of the map's axes are the model's map_axes.
#pragma once

namespace korvan {

struct MapState {
  float digitizer_x0 = 0.0f;
  float digitizer_y0 = 0.0f;
  float rotation_cos = 1.0f;
  float rotation_sin = 0.0f;
  float map_x0 = 0.0f;
  float map_y0 = 0.0f;
  float map_scale_factor = 1.0f;
};

}  // namespace korvan
