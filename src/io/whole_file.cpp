// Whole-file writes through a temporary file in the same folder, or in place.
#include "io/whole_file.h"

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

// The folder a file stands in ("." for a bare name).
fs::path folder_of(const std::string& file) {
  const fs::path folder = fs::path(file).parent_path();
  return folder.empty() ? fs::path(".") : folder;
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

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec) && !ec;
}

ReplaceTarget find_replace_target(const std::string& name) {
  ReplaceTarget target;
  if (name.empty()) return target;
  fs::path path(name);
  struct stat entry {};
  if (lstat(name.c_str(), &entry) == 0) {
    target.exists = true;
    if (S_ISLNK(entry.st_mode)) {
      std::error_code ec;
      fs::path resolved = fs::canonical(path, ec);
      if (ec) return target;  // points nowhere, or round in a circle
      path = resolved;
    }
  } else if (errno != ENOENT) {
    return target;
  }
  if (path.filename().empty()) return target;
  target.path = path.string();
  if (target.exists) {
    // Opening it for writing is the test of permission, so that every rule of the
    // system applies; only a regular file is opened at all.
    struct stat old {};
    if (stat(target.path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return target;
    const int fd = open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return target;
    if (fstat(fd, &old) != 0 || !S_ISREG(old.st_mode)) {
      close(fd);
      return target;
    }
    target.writable = fd;
    target.mode = old.st_mode & 07777;
    target.owner = old.st_uid;
    target.group = old.st_gid;
  }
  target.usable = true;
  return target;
}

void give_target_attributes(int fd, const ReplaceTarget& target) {
  if (target.exists) {
    // The owner first: changing it may clear the set-id bits that the mode then restores.
    // Only the superuser may give a file away, so a failure here changes nothing.
    if (fchown(fd, target.owner, target.group) != 0) {
    }
    fchmod(fd, target.mode);
  } else {
    fchmod(fd, new_file_mode());
  }
}

int create_temporary_beside(const std::string& target_path, std::string& temporary) {
  const std::string name = "." + fs::path(target_path).filename().string() + ".XXXXXX";
  temporary = (folder_of(target_path) / name).string();
  return mkstemp(temporary.data());
}

WholeFileResult write_whole_file(const std::string& name, const std::string& text) {
  using enum WholeFileOutcome;
  const ReplaceTarget target = find_replace_target(name);
  if (!target.usable) return {REFUSED};
  const int existing = target.writable;

  std::string temporary;
  const int fd = create_temporary_beside(target.path, temporary);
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
  give_target_attributes(fd, target);
  int error = write_and_close(fd, text);
  if (error == 0 && std::rename(temporary.c_str(), target.path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return {NOT_WRITTEN, error};
  }
  sync_folder(folder_of(target.path));
  return {WRITTEN};
}

}  // namespace korvan
