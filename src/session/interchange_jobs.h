// The interchange jobs of the command line: a system description file written as an INP
// file, and an INP file written as a system description file.
#pragma once

#include <string>

#include "session/session.h"

namespace korvan {

// Reads the system description file with the normal reader (its messages as usual) and
// writes the INP file. With match_korvan the analysis runs first, as a batch job would and
// without its report, and each pipe's roughness is matched at the flow it found. Returns
// EXIT_NORMAL when the file was written, EXIT_FATAL when a file could not be read or written.
int export_inp_job(Session& session, const std::string& system_file, const std::string& inp_file,
                   bool match_korvan);

// Reads the INP file and writes the system description file as STORE writes it. Returns
// EXIT_NORMAL when written, EXIT_FATAL when the INP file could not be read or holds what
// KORVAN cannot represent (each such element named), or the file could not be written.
int import_inp_job(Session& session, const std::string& inp_file, const std::string& system_file);

}  // namespace korvan
