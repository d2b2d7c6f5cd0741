// The interchange jobs of the command line: a system description file written as an INP
// file, and an INP file written as a system description file.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/inp_import.h"
#include "session/session.h"

namespace korvan {

// Reads the system description file with the normal reader (its messages as usual) and
// writes the INP file. With match_korvan the analysis runs first, as a batch job would and
// without its report, and each pipe's roughness is matched at the flow it found. An
// existing INP file is replaced only with `overwrite`. Returns EXIT_NORMAL when the file
// was written, EXIT_FATAL when it exists and may not be replaced, or a file could not be
// read or written.
int export_inp_job(Session& session, const std::string& system_file, const std::string& inp_file,
                   bool match_korvan, bool overwrite);

// Reads the INP file ("-": standard input) and writes the system description file as
// STORE writes it; an existing file is replaced only with `overwrite`. Returns EXIT_NORMAL
// when written, EXIT_FATAL when the file exists and may not be replaced, the INP file
// could not be read or holds what KORVAN cannot represent (each such element named), or
// the file could not be written. With `ids_file` the ID list (what became of every node
// and link of the INP file) is written there as CSV, or to `standard_output` for "-",
// under the same rule; it may be neither the INP file nor the system description file.
int import_inp_job(Session& session, const std::string& inp_file, const std::string& system_file,
                   bool overwrite, const std::string& ids_file = "", std::ostream* standard_output = nullptr);

// The ID list as CSV: a header and one row per node and link (kind, INP ID, KORVAN name
// or pipe number, what it became), lines ended by CR LF.
std::string id_list_csv(const std::vector<InpIdRow>& rows);

// The INP text imported into session.model, the curves of pumps given by their power, and
// the one-point and three-point head curves sampled from the engine's law, sampled about
// the flows at which their pumps work: the network is analysed (quietly, by way of the
// system file, which is written) until each pump given by its power works inside its
// curve's range and the flows of the others settle. False when the text holds what KORVAN
// cannot represent; `messages` are the import's, `ids` (when given) what became of each
// node and link.
bool import_with_power_pumps(Session& session, std::string_view text, const std::string& system_file,
                             std::vector<std::string>& messages, std::vector<InpIdRow>* ids = nullptr);

}  // namespace korvan
