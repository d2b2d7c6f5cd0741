// Writing a whole text file so that a failure never passes unnoticed and, wherever the
// file system allows it, never costs the old file: the new text goes to a temporary file
// beside the old one, which it replaces only once it is complete and on the disk.
#pragma once

#include <string>

namespace korvan {

enum class WholeFileOutcome {
  WRITTEN,      // the file holds the text
  REFUSED,      // no file of that name can be written: nothing was touched
  NOT_WRITTEN,  // a write failed; the temporary file is gone, the old file as it was
  INCOMPLETE    // a write in place failed: the old file is lost, the new one incomplete
};

struct WholeFileResult {
  WholeFileOutcome outcome = WholeFileOutcome::REFUSED;
  int error = 0;  // errno of a failed write
};

// Replaces (or creates) the file `name` with `text`.
// - Only a regular file is replaced: a folder, a device, a pipe or a socket is refused.
// - A symbolic link is written through: the file it points to is replaced and the link
//   stays; a link that points nowhere is refused.
// - An existing file that the user may not open for writing is refused; a replacement
//   keeps the old file's permission bits (and, where allowed, its owner).
// - When no temporary file can be made in the folder, an existing writable file is
//   written in place, the whole text at once, and flushed to the disk.
WholeFileResult write_whole_file(const std::string& name, const std::string& text);

}  // namespace korvan
