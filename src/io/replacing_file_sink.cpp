// The temporary file beside the target, and its rename over the target when complete.
#include "io/replacing_file_sink.h"

#include <unistd.h>

#include <cstdlib>

#include "io/whole_file.h"

namespace korvan {

ReplacingFileSink::ReplacingFileSink(const std::string& target) {
  // Only a regular file the user may write is replaced, a link written through.
  const ReplaceTarget checked = find_replace_target(target);
  if (checked.writable >= 0) close(checked.writable);
  if (!checked.usable) return;
  std::string pattern;
  const int fd = create_temporary_beside(checked.path, pattern);
  if (fd < 0) return;
  // The new file gets the old one's permissions, or those of a newly created file.
  give_target_attributes(fd, checked);
  file_ = fdopen(fd, "w");
  if (file_ == nullptr) {
    close(fd);
    unlink(pattern.c_str());
    return;
  }
  target_ = checked.path;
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
