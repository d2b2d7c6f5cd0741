// The rules every command-line job keeps for its outputs: an existing file (a report, a
// system description file, an INP file that may be someone's only copy of a network) is
// replaced only when the command line says so with --overwrite, and an output made from
// a system description file never takes its place.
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

// Why a job that makes `output` from the system description file `input` may not write
// it: "NAME IS THE SYSTEM DESCRIPTION FILE ITSELF" (the output would take the place of
// what it is made from), the refusal of an existing file, or "" when it may be written.
inline std::string output_from_system_file_refusal(const std::string& input, const std::string& output,
                                                    bool overwrite) {
  if (same_file(input, output)) return output + " IS THE SYSTEM DESCRIPTION FILE ITSELF";
  return existing_output_refusal(output, overwrite);
}

}  // namespace korvan
