// A whole input file read with a bound.
#include "io/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io/whole_file.h"

namespace korvan {

namespace {

constexpr std::size_t READ_PIECE = 64 * 1024;

// Closes the descriptor whatever the way out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

std::string read_bounded_file(const std::string& name, std::size_t limit, std::string& text) {
  text.clear();
  if (name.empty()) return "NO FILE NAME";
  // Opened without waiting: a pipe opens at once, with or without a writer.
  const Descriptor file{open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) return system_error_text(errno);
  struct stat st {};
  if (fstat(file.fd, &st) != 0) return system_error_text(errno);
  if (S_ISDIR(st.st_mode)) return "IT IS A FOLDER";
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return "IT IS A DEVICE, NOT A FILE";
  // Reading waits for a writer's data, and a pipe that nobody writes ends at once.
  const int flags = fcntl(file.fd, F_GETFL);
  if (flags < 0 || fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return system_error_text(errno);
  for (;;) {
    const std::size_t at = text.size();
    text.resize(at + READ_PIECE);
    const ssize_t n = read(file.fd, text.data() + at, READ_PIECE);
    if (n < 0) {
      const int error = errno;
      text.resize(at);
      if (error == EINTR) continue;
      text.clear();
      return system_error_text(error);
    }
    text.resize(at + static_cast<std::size_t>(n));
    if (n == 0) return "";
    if (text.size() > limit) {
      text.clear();
      return "IT IS LONGER THAN " + std::to_string(limit) + " BYTES";
    }
  }
}

}  // namespace korvan
