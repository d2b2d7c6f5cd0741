// Whole-file writes through a temporary file in the same folder, or in place.
#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace korvan {

namespace {

namespace fs = std::filesystem;

// Writes all of text, resuming after partial writes and interruptions; errno on failure.
int write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Writes, flushes to the disk and closes fd; errno of the first failure, or 0.
int write_and_close(int fd, const std::string& text) {
  int error = write_all(fd, text);
  if (fsync(fd) != 0 && error == 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

// The folder entry of a renamed file reaches the disk too; a folder that cannot be
// synchronised still holds the file.
void sync_folder(const fs::path& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

WholeFileResult write_whole_file(const std::string& name, const std::string& text) {
  using enum WholeFileOutcome;
  if (name.empty()) return {REFUSED};
  fs::path target(name);
  struct stat entry {};
  bool existed = false;
  if (lstat(name.c_str(), &entry) == 0) {
    existed = true;
    if (S_ISLNK(entry.st_mode)) {
      std::error_code ec;
      fs::path resolved = fs::canonical(target, ec);
      if (ec) return {REFUSED};  // points nowhere, or round in a circle
      target = resolved;
    }
  } else if (errno != ENOENT) {
    return {REFUSED};
  }
  if (target.filename().empty()) return {REFUSED};

  // The old file: only a regular file, and only when the user may open it for writing
  // (checked by opening it, so that every rule of the system applies).
  struct stat old {};
  int existing = -1;
  if (existed) {
    if (stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return {REFUSED};
    existing = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (existing < 0) return {REFUSED};
    if (fstat(existing, &old) != 0 || !S_ISREG(old.st_mode)) {
      close(existing);
      return {REFUSED};
    }
  }

  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(temporary.data());
  if (fd < 0) {
    if (existing < 0) return {REFUSED};
    // No temporary file beside it: the old file is rewritten in place, the composed
    // text in one go, so that the time in which the file is incomplete stays short.
    if (ftruncate(existing, 0) != 0) {
      const int error = errno;
      close(existing);
      return {NOT_WRITTEN, error};
    }
    const int error = write_and_close(existing, text);
    return error == 0 ? WholeFileResult{WRITTEN} : WholeFileResult{INCOMPLETE, error};
  }
  if (existing >= 0) close(existing);

  if (existed) {
    // The owner first: changing it may clear the set-id bits that the mode then restores.
    // Only the superuser may give a file away, so a failure here changes nothing.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    }
    fchmod(fd, old.st_mode & 07777);
  } else {
    fchmod(fd, new_file_mode());
  }
  int error = write_and_close(fd, text);
  if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return {NOT_WRITTEN, error};
  }
  sync_folder(folder);
  return {WRITTEN};
}

}  // namespace korvan
