// State of the system description file subsystem kept for the whole run: the field
// reader and the system description file left open after READ.
#pragma once

namespace korvan {

struct FileState {};

}  // namespace korvan
