// Reading a whole input file into memory: up to a bound on its size, refusing what is no
// file to read (a folder, a device), and never waiting on a pipe that nobody writes.
#pragma once

#include <cstddef>
#include <string>

namespace korvan {

// Reads the file `name` into `text`. Gives the reason in upper case when it cannot
// ("NO SUCH FILE OR DIRECTORY", "IT IS A FOLDER", ...), or "" when `text` holds the file.
// A pipe is read until its writers close it, one without a writer as an empty file.
std::string read_bounded_file(const std::string& name, std::size_t limit, std::string& text);

}  // namespace korvan
