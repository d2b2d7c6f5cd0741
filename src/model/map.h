// The map of the network: the calibration that SCALE computes from the digitizer, whether
// the map is scaled, and map_transform, which turns a digitizer point into map
// coordinates. The directions of the map's axes are the model's map_axes.
#pragma once

#include <array>
#include <cstdint>

namespace korvan {

struct MapState {
  // A SCALE command has completed since the network was read.
  bool map_scaled = false;
  // The digitizer position and map coordinates of the calibration's first point, the
  // rotation between the digitizer's axes and the map's, and map units per digitizer unit.
  float digitizer_x0 = 0.0f;
  float digitizer_y0 = 0.0f;
  float rotation_cos = 1.0f;
  float rotation_sin = 0.0f;
  float map_x0 = 0.0f;
  float map_y0 = 0.0f;
  float map_scale_factor = 1.0f;
};

struct MapPoint {
  float x;
  float y;
};

// The map coordinates of a digitizer point, in the stored form (axis directions applied).
MapPoint map_transform(const MapState& map, const std::array<int32_t, 2>& axes,
                       int digitizer_x, int digitizer_y);

}  // namespace korvan
