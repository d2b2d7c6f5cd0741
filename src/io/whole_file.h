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

// The two names are one file: the same name, or two names of one existing file (a file
// may not be written over the file being read).
bool same_file(const std::string& a, const std::string& b);

// The file that a replacement of `name` takes the place of, checked as every writer
// that replaces a file whole must check it:
// - only a regular file is replaced: a folder, a device, a pipe or a socket is refused;
// - a symbolic link is written through: the file it points to is replaced and the link
//   stays; a link that points nowhere is refused;
// - an existing file that the user may not open for writing is refused.
struct ReplaceTarget {
  bool usable = false;
  std::string path;  // the file itself, a link followed
  bool exists = false;
  // The existing file: its permission bits and owner, and a descriptor of it opened for
  // writing (-1 when there is none), which the caller closes.
  unsigned mode = 0;
  unsigned owner = 0;
  unsigned group = 0;
  int writable = -1;
};
ReplaceTarget find_replace_target(const std::string& name);

// Creates a new temporary file in the target's folder, named after it; gives its
// descriptor (-1 when none can be made) and sets `temporary` to its path.
int create_temporary_beside(const std::string& target_path, std::string& temporary);

// Gives the file open on fd, which replaces the target, the permission bits of the old
// file (and, where allowed, its owner), or those of a new file.
void give_target_attributes(int fd, const ReplaceTarget& target);

// Replaces (or creates) the file `name` with `text`.
// The target is checked as above, and the replacement keeps the old file's attributes.
// When no temporary file can be made in the folder, an existing writable file is
// written in place, the whole text at once, and flushed to the disk.
WholeFileResult write_whole_file(const std::string& name, const std::string& text);

}  // namespace korvan
