// Quantities several commands compute the same way: the friction resistance of a
// pipe, the grade and pressure of a fixed-pressure node, and a pipe's length on the map.
#pragma once

#include "model/network.h"

namespace korvan {

// R of the head-loss law for the job's friction formula and unit factors. A pipe with
// a diameter, length or roughness coefficient that is not positive gives 0.0.
float pipe_resistance(const Model& model, const Pipe& pipe);
// The HGL (head units) of a node at `elevation` (elevation units) held at `pressure`.
float pressure_node_hgl(const Model& model, float elevation, float pressure);
// The pressure (pressure units) of a node at `elevation` whose HGL is `hgl`.
float pressure_from_hgl(const Model& model, float elevation, float hgl);
// The length of the pipe's line on the map: FROM node, pseudo-nodes in order, TO node.
// A pipe whose ends are not node numbers gives 0.0.
float map_length(const Model& model, const Pipe& pipe);

}  // namespace korvan
