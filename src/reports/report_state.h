// State of the listings kept between commands: the alphabetical order of the nodes.
#pragma once

namespace korvan {

struct ReportState {};

}  // namespace korvan
