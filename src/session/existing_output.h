// The rule every command-line job keeps for its outputs: an existing file (a report, a
// system description file, an INP file that may be someone's only copy of a network) is
// replaced only when the command line says so with --overwrite.
#pragma once

#include <string>

#include "io/whole_file.h"

namespace korvan {

// "NAME ALREADY EXISTS (GIVE --overwrite TO REPLACE IT)" when the output would replace
// an existing file and `overwrite` is not given; "" when it may be written (a new name,
// a device or a pipe, or a file that may be replaced).
inline std::string existing_output_refusal(const std::string& name, bool overwrite) {
  if (overwrite || !is_existing_file(name)) return "";
  return name + " ALREADY EXISTS (GIVE --overwrite TO REPLACE IT)";
}

}  // namespace korvan
