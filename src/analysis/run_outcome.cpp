// The words for how a RUN ended.
#include "analysis/run_outcome.h"

#include <algorithm>

#include "base/text.h"
#include "model/elements.h"
#include "model/network.h"

namespace korvan {

namespace {

// Turns the recorded end of a RUN into words. RUN first gets the broad end from a reason through
// end_of_failure; later outcome_line picks the sentence by that end and leaves the particulars to
// reason_text, which in turn uses the small helpers for nodes, pipes and implausible inputs.
// Nothing here changes the model or the outcome. The one number in detail is a node, a pipe, a
// bandwidth or a count of passes depending on the reason, so reason and detail have to be set
// together.
std::string pipe_text(int32_t pipe) { return "PIPE " + std::to_string(pipe); }

// A node by its name as typed (held right-justified).
std::string node_text(const Model& m, int32_t node) {
  // The range test comes before the name lookup, so a detail of 0 gives "A NODE".
  if (node < 1 || node > m.capacity.nodes) return "A NODE";
  const std::string name = trimmed(node_name_of(m, node));
  // For a blank name find_first_not_of returns npos, which substr would answer with an exception;
  // the min turns it into the length, leaving "NODE " with nothing after it. A held "     J12"
  // gives "NODE J12".
  return "NODE " + name.substr(std::min(name.find_first_not_of(' '), name.size()));
}

std::string iterations_text(int32_t iterations) {
  return std::to_string(iterations) + (iterations == 1 ? " ITERATION" : " ITERATIONS");
}

// The implausible input of an outcome, with its node or pipe.
std::string implausible_text(const Model& m, const RunOutcome& o) {
  // detail is read as a node for grades, elevations and demands, and as a pipe for boosters, PRVs
  // and diameters.
  switch (o.implausible) {
    case ImplausibleInput::SOURCE_GRADE:
      return "GRADE OF THE SOURCE AT " + node_text(m, o.detail);
    case ImplausibleInput::ELEVATION:
      return "ELEVATION OF " + node_text(m, o.detail);
    case ImplausibleInput::DEMAND:
      return "DEMAND OF " + node_text(m, o.detail);
    case ImplausibleInput::BOOSTER_HEAD:
      return "SHUT-OFF HEAD OF THE BOOSTER ON " + pipe_text(o.detail);
    case ImplausibleInput::PRV_SETTING:
      return "SETTING OF THE PRV ON " + pipe_text(o.detail);
    case ImplausibleInput::DIAMETER:
      return "DIAMETER OF " + pipe_text(o.detail);
    case ImplausibleInput::NONE:
      break;
  }
  // Completes the caller's sentence as "IMPLAUSIBLE INPUT" when no kind was recorded.
  return "INPUT";
}

}  // namespace

RunEnd end_of_failure(RunReason reason) {
  switch (reason) {
    case RunReason::UNSUPPLIED_PARTS:
    case RunReason::NODE_WITHOUT_PIPES:
    case RunReason::VALVE_SPLITS_NETWORK:
    case RunReason::PATHS_INCOMPLETE:
      return RunEnd::FRAGMENTED;
    case RunReason::BAND_TOO_WIDE:
      return RunEnd::MATRIX_OVERFLOW;
    case RunReason::NO_SOURCE:
      return RunEnd::NO_SOURCE;
    case RunReason::UNUSABLE_INPUT:
      return RunEnd::UNUSABLE_INPUT;
    case RunReason::CANCELLED:
      return RunEnd::CANCELLED;
    case RunReason::INTERNAL_STOP:
      return RunEnd::STOPPED;
    // Takes in RunReason::NONE as well as the reasons without a group of their own, so a reason
    // added later counts as FAILED until it gets a case.
    default:
      return RunEnd::FAILED;
  }
}

std::string reason_text(const Model& m, const RunOutcome& o) {
  switch (o.reason) {
    case RunReason::NONE:
      // A failure recorded without a reason still needs words, because outcome_line prints this
      // text alone for it.
      return o.end == RunEnd::FAILED ? "THE ANALYSIS FAILED" : "";
    case RunReason::ITERATION_LIMIT:
      return "THE ITERATION LIMIT WAS REACHED";
    case RunReason::CORRECTIONS_OVERFLOWED:
      return "THE FLOW CORRECTIONS OVERFLOWED";
    case RunReason::SOURCE_PUMP_DIVERGED:
      return "A SOURCE PUMP GAVE NO USABLE GRADE";
    case RunReason::CONTINUITY_LOST:
      return "THE FLOWS NO LONGER KEPT CONTINUITY";
    case RunReason::VALVES_NOT_SETTLED:
      return "CHECK VALVES DID NOT SETTLE";
    case RunReason::UNSUPPLIED_PARTS:
      // Without a positive pipe number the sentence stops at "NETWORK FRAGMENTED".
      return o.detail > 0 ? "NETWORK FRAGMENTED: " + pipe_text(o.detail) +
                                " CANNOT BE CONNECTED TO THE NETWORK"
                          : "NETWORK FRAGMENTED";
    case RunReason::NODE_WITHOUT_PIPES:
      return "NETWORK FRAGMENTED: " + node_text(m, o.detail) + " HAS NO PIPES";
    case RunReason::VALVE_SPLITS_NETWORK:
      return "NETWORK FRAGMENTED: THE VALVE ON " + pipe_text(o.detail) +
             " CLOSES A PIPE THAT IS IN NO LOOP";
    case RunReason::PATHS_INCOMPLETE:
      return "NETWORK FRAGMENTED: A SOURCE DOES NOT REACH EVERY NODE";
    case RunReason::BAND_TOO_WIDE:
      return "A-MATRIX OVERFLOW: BANDWIDTH " + std::to_string(o.detail) + " TOO LARGE";
    case RunReason::PRV_LINES_TOO_LONG:
      return "THE PRV LINES ARE TOO LONG AT THE PRV ON " + pipe_text(o.detail);
    case RunReason::PRV_NOT_FOUND:
      return "THE PRV MARKED ON " + pipe_text(o.detail) + " CANNOT BE FOUND";
    case RunReason::PIPE_NOT_AVAILABLE:
      return "A CORRECTION NEEDED " + pipe_text(o.detail) + ", WHICH IS NOT AVAILABLE";
    case RunReason::VALVE_PASSES_EXHAUSTED:
      return "CHECK VALVE ACTION NOT RESOLVED AFTER " + std::to_string(o.detail) + " PASSES";
    case RunReason::NO_SOURCE:
      // RUN prints the same sentence from its own constant in run_command.cpp; changing one leaves
      // the other as it was.
      return "THERE ARE NO RESERVOIRS OR OTHER NODES AT WHICH DEMANDS ARE NOT FIXED.";
    case RunReason::UNUSABLE_INPUT:
      return "THE SYSTEM DESCRIPTION HAS FATAL ERRORS";
    case RunReason::CANCELLED:
      return "RUN COMMAND CANCELLED";
    case RunReason::INTERNAL_STOP:
      return "INTERNAL CONSISTENCY STOP OF THE ANALYSIS PASSES";
    case RunReason::IMPLAUSIBLE_INPUT:
      return "RESULTS CANNOT BE SHOWN: IMPLAUSIBLE " + implausible_text(m, o);
    case RunReason::RESULTS_NOT_FINITE:
      return "RESULTS ARE NOT FINITE";
  }
  return "";
}

std::string outcome_line(const Model& m, const RunOutcome& o) {
  switch (o.end) {
    case RunEnd::NONE:
      return "NO ANALYSIS";
    case RunEnd::CONVERGED:
      return "ANALYSIS CONVERGED IN " + iterations_text(o.iterations);
    case RunEnd::NOT_CONVERGED: {
      std::string line = "NO CONVERGENCE AFTER " + iterations_text(o.iterations);
      // The iteration limit is left out because the count already tells it; a loss of continuity
      // after 40 gives "NO CONVERGENCE AFTER 40 ITERATIONS: THE FLOWS NO LONGER KEPT CONTINUITY".
      if (o.reason != RunReason::NONE && o.reason != RunReason::ITERATION_LIMIT)
        line += ": " + reason_text(m, o);
      return line;
    }
    // Failed, cancelled and similar ends show their reason alone, without an iteration count.
    default:
      return reason_text(m, o);
  }
}

}  // namespace korvan
