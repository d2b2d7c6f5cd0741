// Map lengths of pipes.
#include "model/map_length.h"

#include <algorithm>
#include <cmath>

namespace korvan {

// Adds up the straight segments from point to point, so a line through (0,0), (3,4) and (3,10)
// measures 5 + 6 = 11.
float map_length(const Model& model, const Pipe& pipe) {
  auto valid = [&model](int node) { return node >= 1 && node <= model.capacity.nodes; };
  if (!valid(pipe.pipe_from_node) || !valid(pipe.pipe_to_node)) return 0.0f;
  const Node& from = model.nodes[pipe.pipe_from_node];
  const Node& to = model.nodes[pipe.pipe_to_node];
  // The count is clamped to 0..3 because it bounds the loop that reads the pseudo-node arrays.
  const int pseudo = std::clamp<int>(pipe.pipe_pseudo_count, 0, MAX_PSEUDO_NODES);
  float x = from.node_x;
  float y = from.node_y;
  float length = 0.0f;
  auto go_to = [&](float nx, float ny) {
    length += std::hypot(nx - x, ny - y);
    x = nx;
    y = ny;
  };
  for (int k = 0; k < pseudo; ++k) go_to(pipe.pseudo_x[k], pipe.pseudo_y[k]);
  go_to(to.node_x, to.node_y);
  return length;
}

}  // namespace korvan
