// The lines every element listing prints: node and pipe lines with their headings in
// input and output form, and the sections for reservoirs and pressure nodes, booster
// pump stations, PRVs and check valves. Everything is written with session.out.line(),
// so the records go to the console, the batch output file or an active Redirect.
// Reads the model and the results only.
#pragma once

#include "model/units.h"
#include "reports/report_state.h"

#include <cstdint>
#include <string>

namespace korvan {

struct Model;

// INPUT: input data. OUTPUT: results. REPORT: both, with page marks and star lines
// (the automatic listing only).
enum class ListingForm { INPUT, OUTPUT, REPORT };

// The four kinds listed whole, in the order a chain follows them.
enum class SectionKind { RESERVOIRS = 1, BOOSTERS = 2, PRVS = 3, CHECK_VALVES = 4 };

// SINGLE: one kind alone; an empty kind says so. THROUGH_PRVS: the dialogue's ALL,
// reservoirs to PRVs. THROUGH_CHECK_VALVES: the automatic listing, every kind after the
// first, check valves included whatever the form.
enum class SectionChain { SINGLE, THROUGH_PRVS, THROUGH_CHECK_VALVES };

// The set pressure of a node with a fixed pressure, from its reservoir entry; false
// when the node has no entry.
bool set_pressure(const Model& model, int32_t node, float& pressure);

// Node heading and node line in INPUT or OUTPUT form (REPORT is taken as OUTPUT).
void node_heading(ReportContext& session, ListingForm form);
void node_line(ReportContext& session, ListingForm form, int32_t node);
// Pipe heading and pipe line in INPUT or OUTPUT form.
void pipe_heading(ReportContext& session, ListingForm form);
void pipe_line(ReportContext& session, ListingForm form, int32_t pipe);

// The section of `first` and, in a chain, those after it. page_mark is the record
// written by itself before each section's title in REPORT form.
void print_sections(ReportContext& session, SectionKind first, ListingForm form, SectionChain chain,
                    char page_mark);

}  // namespace korvan
