// The pump part of a reservoir or booster: the number of parallel pumps and the head-flow
// curve of one pump, fitted to the head law as it is entered. The element dialogue owns
// the working copy; this dialogue changes it only when a value has been fully accepted.
#pragma once

#include "editing/edit_context.h"

#include <array>
#include <cstdint>

#include "model/pump_curve_fit.h"

namespace korvan {

// Points the working copy can hold; only the first max_curve_points are ever entered.
constexpr int WORKING_CURVE_POINTS = 30;

struct PumpWorkingCopy {
  int32_t pump_count = 1;
  std::array<float, WORKING_CURVE_POINTS> heads{};   // H of each point
  std::array<float, WORKING_CURVE_POINTS> flows{};   // Q of each point
  int32_t point_count = -1;                          // -1: no curve entered
  std::array<float, BOOSTER_PUMP> coefficients{};    // head law, constant first
};

// How the dialogue ended. HGLCON and FRACTION (reservoir pumps only) hand the label back
// to the reservoir dialogue, which asks for the value and calls again.
enum class PumpOutcome { CANCELLED, DONE, HGLCON, FRACTION };

// kind: RESERVOIR_PUMP or BOOSTER_PUMP. The caller has just written the menu line.
PumpOutcome pump_dialogue(EditContext& session, PumpKind kind, PumpWorkingCopy& pump);

}  // namespace korvan
