// The pieces of RUN: the demands the analysis works with, the PRV data held as grades
// and Q-squared coefficients while it runs, and what the run records in the
// description when it ends.
#pragma once

#include "analysis/analysis_state.h"

#include "model/network.h"

namespace korvan {

// Whether RUN records in the description what it decided (see record_run_in_description):
// RUN as a command does; a job that only wants the results of the description as it
// was read (the INP export) does not.
enum class RunRecord : int8_t { IN_DESCRIPTION, NOWHERE };

// RUN: checks that there is a source, writes the heading, confirms the solution
// parameters, analyses the network and reports the outcome through analysis_status and,
// as data, analysis.outcome.
void run_command(RunContext& context, RunRecord record = RunRecord::IN_DESCRIPTION);

// Marks a source's node while the demands are summed.
constexpr float SOURCE_DEMAND_MARKER = 1.0e-10f;

// Fills node_net_demand: fixed-demand nodes get their demands scaled by the class
// multipliers and PERC (inflows unscaled), sources share the total by the supply
// fractions of the working network, reset there to equal shares when they do not add
// up to one. Returns the total demand of the fixed-demand nodes.
float set_net_demands(AnalysisContext& context);

// Converts every PRV setting of the working network to a grade at the valve's
// downstream node and its loss coefficient to the coefficient of Q squared in head units.
void convert_prv_data(AnalysisContext& context);

// What RUN changes in the description, all of it here, once the analysis has ended:
// supply fractions that did not add up become the equal shares the run used, every PRV
// keeps the associated source the run gave it (the reference source for one without a
// source or with a stored source that is none), the pipes of PRVs are marked as such,
// and every PRV keeps the state the analysis left it in. (The reference source chosen
// and the solution parameters confirmed are changed by RUN's dialogues as they go.)
void record_run_in_description(Model& model, const WorkingNetwork& network);

}  // namespace korvan
