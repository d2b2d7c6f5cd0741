// STORE: writes the network to a system description file that READ reads back.
#pragma once

#include "files/file_state.h"

namespace korvan {

void store_command(FileContext& context);

}  // namespace korvan
