// The writer of the system description file: every record of the model in the file's
// record order and line layouts, ready to be written one line per record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/network.h"

namespace korvan {

// The lines of the system description file that describes the model.
std::vector<std::string> system_description_lines(const Model& model);

// Compaction of a record: leading blanks dropped and every run of blanks made one
// blank, the record taken as blank-filled to 120 columns first.
std::string squeeze_record(std::string_view record);

}  // namespace korvan
