// The automatic listing of the element sections, for a report file or a batch job.
#include "reports/automatic_listing.h"

#include "reports/listing_lines.h"

namespace korvan {

void print_automatic_listing(ReportContext& context, char page_mark) {
  const ListingForm form =
      context.analysis.analysis_status == ANALYSIS_NONE ? ListingForm::INPUT : ListingForm::REPORT;
  print_sections(context, SectionKind::RESERVOIRS, form, SectionChain::THROUGH_CHECK_VALVES,
                 page_mark);
}

}  // namespace korvan
