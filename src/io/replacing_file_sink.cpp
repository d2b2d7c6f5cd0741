// The temporary file beside the target, and its rename over the target when complete.
#include "io/replacing_file_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace korvan {

ReplacingFileSink::ReplacingFileSink(const std::string& target) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path(target);
  // Writing through a link replaces the file it points to, not the link.
  if (fs::is_symlink(path, ec)) {
    path = fs::weakly_canonical(path, ec);
    if (ec) return;
  }
  if (path.filename().empty() || fs::is_directory(path, ec)) return;
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return;
  // The new file gets the old one's permissions, or those of a newly created file.
  struct stat old_state {};
  if (stat(path.c_str(), &old_state) == 0) {
    fchmod(fd, old_state.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  file_ = fdopen(fd, "w");
  if (file_ == nullptr) {
    close(fd);
    unlink(pattern.c_str());
    return;
  }
  target_ = path.string();
  temporary_ = pattern;
  good_ = true;
}

ReplacingFileSink::~ReplacingFileSink() {
  if (file_ != nullptr) std::fclose(file_);
  if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
}

void ReplacingFileSink::write_record(std::string_view record) {
  if (!good_) return;
  if (std::fwrite(record.data(), 1, record.size(), file_) != record.size() ||
      std::fputc('\n', file_) == EOF)
    good_ = false;
}

bool ReplacingFileSink::flush() {
  if (good_ && std::fflush(file_) != 0) good_ = false;
  return good_;
}

bool ReplacingFileSink::commit() {
  if (file_ == nullptr) return false;
  bool ok = flush();
  ok = fsync(fileno(file_)) == 0 && ok;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (ok) ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
  good_ = ok;
  committed_ = ok;
  return ok;
}

}  // namespace korvan
