// The map calibration that SCALE computes and map_transform applies.
#pragma once

namespace korvan {

struct MapState {};

}  // namespace korvan
