// Whole-file writes through a new file in the target's folder, unnamed until complete.
#include "io/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace korvan {

namespace {

namespace fs = std::filesystem;

// What is written is handed to the system in pieces of this size at least.
constexpr std::size_t WRITE_PIECE = 64 * 1024;
// Tries at a free name for a temporary link or file before giving up.
constexpr int NAME_TRIES = 100;

std::string upper_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Writes all of text, resuming after partial writes and interruptions; errno on failure.
int write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The folder holds no new file for this reason, rather than the file system lacking
// unnamed files.
bool folder_refuses(int error) {
  return error != EOPNOTSUPP && error != ENOTSUP && error != EISDIR && error != EINVAL && error != ENOSYS;
}

// A name for a temporary link or file beside the target: hidden, after the target, and
// short enough for the folder whatever the target's length.
std::string temporary_name(int folder_fd, const std::string& target, unsigned serial) {
  static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  long longest = fpathconf(folder_fd, _PC_NAME_MAX);
  if (longest <= 0 || longest > 255) longest = 255;
  const std::string suffix_mark = ".";
  constexpr std::size_t SUFFIX = 6;
  const std::size_t room = static_cast<std::size_t>(longest) - 1 - suffix_mark.size() - SUFFIX;
  std::string name = "." + target.substr(0, std::min(target.size(), room)) + suffix_mark;
  unsigned long long seed = static_cast<unsigned long long>(getpid()) * 0x9E3779B97F4A7C15ull ^
                            static_cast<unsigned long long>(
                                std::chrono::steady_clock::now().time_since_epoch().count()) ^
                            (static_cast<unsigned long long>(serial) << 32);
  for (std::size_t k = 0; k < SUFFIX; ++k) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    name.push_back(DIGITS[(seed >> 33) % (sizeof DIGITS - 1)]);
  }
  return name;
}

}  // namespace

std::string system_error_text(int error) { return upper_case(std::strerror(error)); }

std::string failure_text(const WholeFileResult& result) {
  switch (result.failure) {
    case WriteFailure::NONE:
      return "";
    case WriteFailure::NOT_A_FILE:
      switch (result.error) {
        case EISDIR:
          return "IT IS A FOLDER";
        case ENOENT:
          return "A LINK THAT POINTS TO NO FILE";
        case EINVAL:
          return "NO FILE NAME";
        case ENXIO:
          return "A PIPE THAT NO PROGRAM READS";
        case 0:
          return "NOT A REGULAR FILE";
        default:
          return system_error_text(result.error);
      }
    case WriteFailure::FILE_NOT_WRITABLE:
      return "THE FILE CANNOT BE WRITTEN (" + system_error_text(result.error) + ")";
    case WriteFailure::NO_FOLDER:
      return "NO SUCH FOLDER";
    case WriteFailure::FOLDER_NOT_WRITABLE:
      return "THE FOLDER CANNOT BE WRITTEN (" + system_error_text(result.error) + ")";
    case WriteFailure::WRITE_FAILED:
      return system_error_text(result.error);
  }
  return "";
}

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a.empty() || b.empty()) return false;
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

FileReplacement::FileReplacement(const std::string& name, NewFileKind kind) { open(name, kind); }

void FileReplacement::open(const std::string& name, NewFileKind kind) {
  if (name.empty()) return fail(WriteFailure::NOT_A_FILE, EINVAL);
  fs::path path(name);
  struct stat entry {};
  if (lstat(name.c_str(), &entry) == 0) {
    target_exists_ = true;
    if (S_ISLNK(entry.st_mode)) {
      std::error_code ec;
      fs::path resolved = fs::canonical(path, ec);
      if (ec) return fail(WriteFailure::NOT_A_FILE, ec.value() == ELOOP ? ELOOP : ENOENT);
      path = resolved;
    }
  } else if (errno == ENOTDIR) {
    return fail(WriteFailure::NO_FOLDER, ENOTDIR);
  } else if (errno == EACCES) {
    return fail(WriteFailure::FOLDER_NOT_WRITABLE, EACCES);
  } else if (errno != ENOENT) {
    return fail(WriteFailure::NOT_A_FILE, errno);
  }
  if (path.filename().empty()) return fail(WriteFailure::NOT_A_FILE, target_exists_ ? EISDIR : EINVAL);
  target_ = path.filename().string();
  folder_ = path.parent_path().empty() ? "." : path.parent_path().string();

  struct stat old {};
  if (target_exists_) {
    // Opening it for writing is the test of permission, so that every rule of the system
    // applies; only a regular file is opened at all.
    if (stat(path.c_str(), &old) != 0) return fail(WriteFailure::NOT_A_FILE, ENOENT);
    if (S_ISDIR(old.st_mode)) return fail(WriteFailure::NOT_A_FILE, EISDIR);
    if (!S_ISREG(old.st_mode)) return fail(WriteFailure::NOT_A_FILE, 0);
    const int probe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return fail(WriteFailure::FILE_NOT_WRITABLE, errno);
    const bool regular = fstat(probe, &old) == 0 && S_ISREG(old.st_mode);
    close(probe);
    if (!regular) return fail(WriteFailure::NOT_A_FILE, 0);
  }

  folder_fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be searched and written but not listed is still a folder to write in.
  if (folder_fd_ < 0 && errno == EACCES) folder_fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) {
    const int error = errno;
    return fail(error == ENOENT || error == ENOTDIR ? WriteFailure::NO_FOLDER : WriteFailure::FOLDER_NOT_WRITABLE,
                error);
  }
  const bool unnamed = kind == NewFileKind::UNNAMED_WHERE_POSSIBLE && make_unnamed();
  if (!unnamed && result_.written()) make_named();
  if (fd_ < 0) return;

  if (target_exists_) {
    // The owner first: changing it may clear the set-id bits that the mode then restores.
    // Only the superuser may give a file away, so a failure here changes nothing.
    if (fchown(fd_, old.st_uid, old.st_gid) != 0) {
    }
    fchmod(fd_, old.st_mode & 07777);
  } else {
    fchmod(fd_, new_file_mode());
  }
}

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::fail(WriteFailure failure, int error) {
  if (result_.written()) result_ = {failure, error};
  discard();
}

bool FileReplacement::make_unnamed() {
  const int fd = openat(folder_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    if (folder_refuses(error)) fail(WriteFailure::FOLDER_NOT_WRITABLE, error);
    return false;
  }
  // Only the superuser may link an open file without the process's descriptor folder;
  // without either, the file could never get its name.
  const std::string own = "/proc/self/fd/" + std::to_string(fd);
  if (geteuid() != 0 && access(own.c_str(), F_OK) != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool FileReplacement::make_named() {
  for (int k = 0; k < NAME_TRIES; ++k) {
    const std::string name = temporary_name(folder_fd_, target_, static_cast<unsigned>(k));
    const int fd = openat(folder_fd_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      fd_ = fd;
      temporary_ = name;
      return true;
    }
    if (errno != EEXIST) {
      fail(WriteFailure::FOLDER_NOT_WRITABLE, errno);
      return false;
    }
  }
  fail(WriteFailure::FOLDER_NOT_WRITABLE, EEXIST);
  return false;
}

bool FileReplacement::write(std::string_view text) {
  if (fd_ < 0) return false;
  buffer_.append(text);
  return buffer_.size() < WRITE_PIECE || flush();
}

bool FileReplacement::flush() {
  if (fd_ < 0) return false;
  const int error = write_all(fd_, buffer_);
  buffer_.clear();
  if (error != 0) fail(WriteFailure::WRITE_FAILED, error);
  return error == 0;
}

bool FileReplacement::commit() {
  if (!flush()) return false;
  if (fsync(fd_) != 0) {
    fail(WriteFailure::WRITE_FAILED, errno);
    return false;
  }
  if (!put_in_place()) return false;
  // The content is on the disk already, so closing cannot lose it.
  close(fd_);
  fd_ = -1;
  temporary_.clear();
  // The folder entry reaches the disk too; a folder that cannot be synchronised (one
  // that may not be listed) still holds the file.
  fsync(folder_fd_);
  discard();
  return true;
}

bool FileReplacement::put_in_place() {
  if (!temporary_.empty()) {
    if (renameat(folder_fd_, temporary_.c_str(), folder_fd_, target_.c_str()) != 0) {
      fail(WriteFailure::WRITE_FAILED, errno);
      return false;
    }
    temporary_.clear();
    return true;
  }
  // The unnamed file gets a name only now that it is complete: the target's own when
  // there is no old file, else a temporary one that it is renamed from at once.
  const std::string own = "/proc/self/fd/" + std::to_string(fd_);
  auto link_as = [&](const std::string& name) {
    if (linkat(fd_, "", folder_fd_, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (linkat(AT_FDCWD, own.c_str(), folder_fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno;
  };
  int error = EEXIST;
  if (!target_exists_) {
    error = link_as(target_);
    if (error == 0) return true;
  }
  for (int k = 0; k < NAME_TRIES && error == EEXIST; ++k) {
    const std::string name = temporary_name(folder_fd_, target_, static_cast<unsigned>(k));
    error = link_as(name);
    if (error == 0) {
      if (renameat(folder_fd_, name.c_str(), folder_fd_, target_.c_str()) == 0) return true;
      error = errno;
      unlinkat(folder_fd_, name.c_str(), 0);
      break;
    }
  }
  fail(WriteFailure::WRITE_FAILED, error);
  return false;
}

void FileReplacement::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty() && folder_fd_ >= 0) unlinkat(folder_fd_, temporary_.c_str(), 0);
  temporary_.clear();
  if (folder_fd_ >= 0) close(folder_fd_);
  folder_fd_ = -1;
  buffer_.clear();
}

WholeFileResult write_whole_file(const std::string& name, std::string_view text) {
  FileReplacement file(name);
  if (file.is_open() && file.write(text)) file.commit();
  return file.result();
}

bool is_stream_name(const std::string& name) {
  struct stat entry {};
  return !name.empty() && stat(name.c_str(), &entry) == 0 && (S_ISCHR(entry.st_mode) || S_ISFIFO(entry.st_mode));
}

bool is_existing_file(const std::string& name) {
  struct stat entry {};
  return !name.empty() && stat(name.c_str(), &entry) == 0 && S_ISREG(entry.st_mode);
}

int open_stream(const std::string& name, WholeFileResult& failure) {
  failure = {};
  const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat entry {};
  if (fd < 0) {
    const int error = errno;
    if (error == ENXIO && stat(name.c_str(), &entry) == 0 && S_ISFIFO(entry.st_mode))
      failure = {WriteFailure::NOT_A_FILE, ENXIO};
    else
      failure = {error == EACCES || error == EPERM ? WriteFailure::FILE_NOT_WRITABLE : WriteFailure::WRITE_FAILED, error};
    return -1;
  }
  if (fstat(fd, &entry) != 0 || !(S_ISCHR(entry.st_mode) || S_ISFIFO(entry.st_mode))) {
    close(fd);
    failure = {WriteFailure::NOT_A_FILE, 0};
    return -1;
  }
  // Once open, writes wait for a slow reader as they would on any output.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

WholeFileResult write_job_output(const std::string& name, std::string_view text) {
  if (!is_stream_name(name)) return write_whole_file(name, text);
  WholeFileResult failure;
  const int fd = open_stream(name, failure);
  if (fd < 0) return failure;
  int error = write_all(fd, text);
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) return {WriteFailure::WRITE_FAILED, error};
  return {};
}

}  // namespace korvan
