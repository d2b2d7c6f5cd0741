// LIST: the dialogue that chooses a form, a kind of element and a selection, the node
// and pipe listing loops with their paging, and the automatic listing of the element
// sections that a report written to a file or a batch job prints without questions.
#pragma once

namespace korvan {

class Session;

// The automatic listing: the reservoir, booster, PRV and check-valve sections, in input
// form when no analysis has run since the network was read and in report form (input
// and results, page marks and star lines) otherwise. Writes with session.out.line(), so
// the caller routes it (an Output::Redirect to a report file, or the batch output file
// of a batch job). page_mark is the record written before each section in report form.
void print_automatic_listing(Session& session, char page_mark);

}  // namespace korvan
