// Conversion of a digitizer point into map coordinates with the calibration of the
// session (MapState and the model's map_axes).
#pragma once

#include <array>
#include <cstdint>

#include "digitizer/map_state.h"

namespace korvan {

class Session;

struct MapPoint {
  float x;
  float y;
};

// The map coordinates of a digitizer point, in the stored form (axis directions applied).
MapPoint map_transform(const Session& session, int digitizer_x, int digitizer_y);
// The same for a given calibration and axis directions.
MapPoint map_transform(const MapState& map, const std::array<int16_t, 2>& axes,
                       int digitizer_x, int digitizer_y);

}  // namespace korvan
