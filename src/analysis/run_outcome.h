// How a RUN ended, as data: what the map's caption, the command-line jobs and the tests
// read instead of RUN's lines. The analysis steps note the reason where they stop; RUN
// settles the kind when it ends.
#pragma once

#include <cstdint>
#include <string>

namespace korvan {

struct Model;

// The kind of ending: the first two leave results to list, the others none.
enum class RunEnd : int8_t {
  NONE,             // no RUN has ended since the file was read
  CONVERGED,
  NOT_CONVERGED,
  FRAGMENTED,       // some part of the network cannot be supplied
  NO_SOURCE,        // no reservoir or pressure node
  MATRIX_OVERFLOW,  // the band of the equations does not fit the matrix
  FAILED,           // another failure, cited by its reason
  UNUSABLE_INPUT,   // the file read had errors that leave nothing to analyse
  CANCELLED,        // ended at one of RUN's questions
  STOPPED,          // an internal consistency stop ended the analysis
};

// Why the analysis ended as it did (beyond convergence). `detail` below names the pipe,
// node, PRV or loop concerned where the reason has one.
enum class RunReason : int8_t {
  NONE,
  // No convergence.
  ITERATION_LIMIT,         // detail: -
  CORRECTIONS_OVERFLOWED,  // flows ran away
  SOURCE_PUMP_DIVERGED,    // a source's pump curve gave no usable grade
  CONTINUITY_LOST,         // the converged flows no longer kept continuity
  VALVES_NOT_SETTLED,      // check valves kept reopening
  // Failures.
  UNSUPPLIED_PARTS,     // detail: first pipe that cannot be connected, or 0
  NODE_WITHOUT_PIPES,   // detail: the node
  VALVE_SPLITS_NETWORK, // detail: the valve's pipe, which is on no loop
  PATHS_INCOMPLETE,     // a path search from a source did not reach every node
  BAND_TOO_WIDE,        // detail: the bandwidth
  PRV_LINES_TOO_LONG,   // detail: the PRV's pipe
  PRV_NOT_FOUND,        // detail: the pipe marked as holding a PRV
  PIPE_NOT_AVAILABLE,   // detail: the pipe a correction could not use
  VALVE_PASSES_EXHAUSTED,
  NO_SOURCE,
  UNUSABLE_INPUT,
  CANCELLED,
  INTERNAL_STOP,
  IMPLAUSIBLE_INPUT,   // detail: the node or pipe of the first input named by `implausible`
  RESULTS_NOT_FINITE,  // no input is implausible on its own
};

// An input no water network has, whose results no field can show.
enum class ImplausibleInput : int8_t {
  NONE,
  SOURCE_GRADE,  // of the source at a node, with its pump's shut-off head
  ELEVATION,     // of a node
  DEMAND,        // of a node
  BOOSTER_HEAD,  // the shut-off head of the booster on a pipe
  PRV_SETTING,   // of the PRV on a pipe
  DIAMETER,      // of a pipe
};

// The largest unbalanced head of the loops or of the pseudo-loops of a finished
// analysis, and where: the loop number, or the node of the pseudo-loop's source.
struct Imbalance {
  bool present = false;  // the analysis had such equations
  float head = 0.0f;
  int32_t where = 0;
};

struct RunOutcome {
  RunEnd end = RunEnd::NONE;
  RunReason reason = RunReason::NONE;
  int32_t detail = 0;
  // Iterations of the last pass of the iteration; 0 when none ran.
  int32_t iterations = 0;
  // The analysis as written did not converge and was repeated with damped corrections.
  bool damped = false;
  // A network with PRVs that did not converge with damped corrections either was repeated
  // once more, its active PRVs at the exact slope of their held loss.
  bool exact_prv_slopes = false;
  // With IMPLAUSIBLE_INPUT: the kind of the first implausible input.
  ImplausibleInput implausible = ImplausibleInput::NONE;
  Imbalance loop;
  Imbalance pseudo_loop;

  bool converged() const { return end == RunEnd::CONVERGED; }
  // Results exist to list and draw.
  bool has_results() const { return end == RunEnd::CONVERGED || end == RunEnd::NOT_CONVERGED; }
};

// The kind of ending a failure reason makes.
RunEnd end_of_failure(RunReason reason);

// One line that says how the RUN ended, in the program's words: "ANALYSIS CONVERGED IN
// 7 ITERATIONS", "NO CONVERGENCE AFTER 40 ITERATIONS", "NETWORK FRAGMENTED: PIPE 12
// CANNOT BE CONNECTED TO THE NETWORK"... Names come from the model.
std::string outcome_line(const Model& model, const RunOutcome& outcome);

// The reason alone, without the iteration count: empty for a converged RUN.
std::string reason_text(const Model& model, const RunOutcome& outcome);

}  // namespace korvan
