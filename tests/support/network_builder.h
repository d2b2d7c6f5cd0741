// Networks for tests and benches, built through the model's editing operations so that
// counts, pipe ends, the name table and the element tables always agree. An operation
// the model refuses throws with the reason, so a fixture that breaks a rule fails at once.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "base/text.h"
#include "model/network.h"
#include "model/network_edit.h"

namespace korvan::testing {

class ModelBuilder {
 public:
  explicit ModelBuilder(Model& model) : m_(model) {}

  Model& model() { return m_; }

  // A node named `name` (right-justified) in the next free slot, or in `slot`.
  int32_t node(std::string_view name, const NodeValues& values, int32_t slot = 0) {
    if (slot == 0) slot = free_node_slot(m_);
    return made(add_node(m_, slot, name_field(name), values), "node", name);
  }
  int32_t node(std::string_view name, float elevation = 0.0f, float x = 0.0f, float y = 0.0f) {
    NodeValues values;
    values.elevation = elevation;
    values.x = x;
    values.y = y;
    return node(name, values);
  }

  // A pipe numbered `number` (the next number above pipe_slots when 0); its resistance
  // is computed from its sizes for the model's formula and units.
  int32_t pipe(int32_t from, int32_t to, float length = 100.0f, float diameter = 6.0f,
               float rc = 100.0f, int32_t number = 0) {
    Pipe values;
    values.pipe_from_node = from;
    values.pipe_to_node = to;
    values.pipe_length = length;
    values.pipe_diameter = diameter;
    values.pipe_rc = rc;
    return pipe(number, values);
  }
  int32_t pipe(int32_t number, const Pipe& values) {
    if (number == 0) number = static_cast<int32_t>(m_.pipe_slots + 1);
    return made(add_pipe(m_, number, values), "pipe", std::to_string(number));
  }

  // A reservoir at a node with grade `hgl` and no pump curve, or with all its values.
  int32_t reservoir(int32_t node, float hgl, float fraction = 0.0f) {
    SourceValues values;
    values.hgl = hgl;
    values.fraction = fraction;
    return reservoir(node, values);
  }
  int32_t reservoir(int32_t node, const SourceValues& values) {
    return made(add_reservoir(m_, node, values), "reservoir at node", std::to_string(node));
  }
  // A fixed-pressure node: its entry's grade follows from the pressure and elevation.
  int32_t pressure_node(int32_t node, float pressure) {
    return made(add_pressure_node(m_, node, pressure), "pressure at node", std::to_string(node));
  }
  int32_t booster(int32_t pipe, const BoosterValues& values) {
    return made(add_booster(m_, pipe, values), "booster on pipe", std::to_string(pipe));
  }
  int32_t prv(int32_t pipe, float setting, float loss_coef = 0.0f, int32_t source_node = 0) {
    return made(add_prv(m_, pipe, PrvValues{setting, loss_coef, source_node}), "PRV on pipe",
                std::to_string(pipe));
  }
  int32_t check_valve(int32_t pipe) {
    return made(add_check_valve(m_, pipe), "check valve on pipe", std::to_string(pipe));
  }

 private:
  static int32_t made(const EditOutcome& outcome, const char* what, std::string_view which) {
    if (!outcome.done())
      throw std::logic_error(std::string("the model refused ") + what + " " + std::string(which) +
                             " (result " + std::to_string(static_cast<int>(outcome.result)) + ")");
    return outcome.index;
  }

  Model& m_;
};

}  // namespace korvan::testing
