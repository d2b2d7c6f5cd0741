// The similarity transform from digitizer units to map coordinates.
#include "model/map.h"

namespace korvan {

// Shifts the point so that the calibration's first point is the origin, turns it by the stored
// cosine and sine, then scales it, applies each axis's direction factor and adds the map origin.
MapPoint map_transform(const MapState& map, const std::array<int32_t, 2>& axes,
                       int digitizer_x, int digitizer_y) {
  const float dx = static_cast<float>(digitizer_x) - map.digitizer_x0;
  const float dy = static_cast<float>(digitizer_y) - map.digitizer_y0;
  const float u = map.rotation_cos * dx + map.rotation_sin * dy;
  const float v = map.rotation_cos * dy - map.rotation_sin * dx;
  return MapPoint{axes[0] * map.map_scale_factor * u + map.map_x0,
                  axes[1] * map.map_scale_factor * v + map.map_y0};
}

}  // namespace korvan
