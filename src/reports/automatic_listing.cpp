// The automatic listing of the element sections, for a report file or a batch job.
#include "main/session.h"
#include "reports/list_command.h"
#include "reports/listing_lines.h"

namespace korvan {

void print_automatic_listing(Session& session, char page_mark) {
  const ListingForm form =
      session.analysis.analysis_status == ANALYSIS_NONE ? ListingForm::INPUT : ListingForm::REPORT;
  print_sections(session, SectionKind::RESERVOIRS, form, SectionChain::THROUGH_CHECK_VALVES,
                 page_mark);
}

}  // namespace korvan
