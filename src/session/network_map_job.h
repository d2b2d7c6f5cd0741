// The map job of the command line: reads a system description file, runs the analysis
// as a batch job would, without the report, and writes the network map as SVG.
#pragma once

#include <string>

#include "drawing/network_map.h"
#include "session/session.h"

namespace korvan {

// An existing map is replaced only with `overwrite`. Returns the exit status:
// EXIT_NORMAL when the map was written (whatever the outcome of the analysis, which the
// map states), EXIT_FATAL when the map exists and may not be replaced, the file could
// not be read or the map could not be written. Messages go to the console.
int network_map_job(Session& session, const std::string& system_file, const std::string& svg_file,
                    const MapOptions& options = {}, bool overwrite = false);

}  // namespace korvan
