// Engineering warnings over the results of a converged RUN: what a result may hold that
// the analysis accepts but a network cannot do, or that the user asked to hear of. They
// are data for the command-line jobs' results and summaries and for the map's caption;
// the report and the console of the dialogue do not show them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "model/network.h"

namespace korvan {

// The thresholds a job sets, in the job's units; none by default.
struct WarningLimits {
  std::optional<float> min_pressure;  // pressure units
  std::optional<float> max_velocity;  // velocity units, of either direction
};

enum class WarningKind : int8_t {
  NEGATIVE_PRESSURE,   // node: pressure below zero
  LOW_PRESSURE,        // node: pressure below min_pressure (and not below zero)
  PUMP_BEYOND_CURVE,   // source or booster: flow per pump beyond the last entered point
  PUMP_NEGATIVE_HEAD,  // source or booster: its curve gives a head below zero at its flow
  PRV_CANNOT_HOLD,     // PRV: the grade upstream is below the grade of its setting
  HIGH_VELOCITY,       // pipe: speed above max_velocity
};

// Where a warning stands: the kind of element and its number (node number for a node or
// a source, pipe number for a pipe, a booster or a PRV).
enum class WarnedElement : int8_t { NODE, SOURCE, BOOSTER, PRV, PIPE };

struct EngineeringWarning {
  WarningKind kind;
  WarnedElement element;
  int32_t index;
  float value;  // pressure, flow per pump, head, upstream grade, velocity
  float limit;  // the threshold it passes: 0, min_pressure, last entered flow, setting grade, max_velocity
};

// The warnings of the last RUN, nodes first, then sources, boosters, PRVs and pipes, each
// by number; none unless the RUN converged.
std::vector<EngineeringWarning> engineering_warnings(const Model& model, const AnalysisState& analysis,
                                                     const WarningLimits& limits);

// One line for a warning, in the program's words and the job's units:
// "NODE J7 PRESSURE -16394.0 PSI IS BELOW ZERO".
std::string warning_text(const Model& model, const EngineeringWarning& warning);

// The stable name of a kind, as results for programs give it ("negative-pressure").
const char* warning_kind_name(WarningKind kind);
const char* warned_element_name(WarnedElement element);

}  // namespace korvan
