// Pipe resistance, pressure-node grades and map lengths.
#include "model/hydraulics.h"

#include <algorithm>
#include <cmath>

namespace korvan {

// Works out a pipe's friction resistance, turns pressure into grade and back at a node, and sums a
// pipe's drawn length. The functions are independent, keep nothing between calls and only read the
// model; the two pressure functions invert each other.
float pipe_resistance(const Model& model, const Pipe& pipe) {
  const double length = pipe.pipe_length;
  const double diameter = pipe.pipe_diameter;
  const double rc = pipe.pipe_rc;
  // Written as negated tests so that NaN is rejected too; a plain "<= 0" test would let it
  // through.
  if (!(length > 0.0) || !(diameter > 0.0) || !(rc > 0.0)) return 0.0f;
  double r;
  if (model.friction_formula == 2) {
    r = static_cast<double>(model.manning_constant) * model.friction_unit_factor * rc * rc *
        length / std::pow(diameter, 5.3333);
  } else {
    // With a unit factor of 1, length 1000, diameter 1 and rc 100, r is 10500000 / 100^1.8518,
    // about 2078.
    r = model.friction_unit_factor * 10500.0 * length /
        std::pow(rc * std::pow(diameter, 2.63), 1.8518);
  }
  return std::isfinite(r) ? static_cast<float>(r) : 0.0f;
}

float pressure_node_hgl(const Model& model, float elevation, float pressure) {
  return elevation * model.elev_to_feet / model.head_to_feet +
         pressure / (model.psi_per_foot * model.pressure_factor * model.head_to_feet);
}

float pressure_from_hgl(const Model& model, float elevation, float hgl) {
  return (hgl - elevation * model.elev_to_feet / model.head_to_feet) * model.psi_per_foot *
         model.pressure_factor * model.head_to_feet;
}

float map_length(const Model& model, const Pipe& pipe) {
  auto valid = [](int node) { return node >= 1 && node <= NODE_CAPACITY; };
  if (!valid(pipe.pipe_from_node) || !valid(pipe.pipe_to_node)) return 0.0f;
  const Node& from = model.nodes[pipe.pipe_from_node];
  const Node& to = model.nodes[pipe.pipe_to_node];
  // An out-of-range count is clamped so the loop stays inside the pseudo-node arrays.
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
