// STORE: asks for a file name, confirms it, and writes the network as a system
// description file. The new content goes to a temporary file in the same folder that
// replaces the old file only once it is complete, so a write that fails half-way leaves
// the old file as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/layout.h"
#include "io/reader.h"
#include "files/record_writer.h"
#include "files/file_state.h"

namespace korvan {

namespace {

constexpr const char* NAME_QUESTION = " INDICATE DISK AREA NAME ON WHICH TO STORE.";
constexpr const char* TO_BE_WRITTEN = " UPDATED VERSION OF DATA TO BE WRITTEN ON FILE NAMED ";
constexpr const char* WILL_BE_LOST = " THE EXISTING VERSION OF THIS FILE WILL BE LOST.";
constexpr const char* CONFIRM = " INDICATE YES TO CONFIRM, NO TO CANCEL STORE COMMAND.";
constexpr const char* CANCELLED = " STORE COMMAND CANCELLED.";
constexpr const char* BAD_NAME = " BAD OR ILLEGAL FILE NAME.  STORE COMMAND CANCELLED.";

// Writes the lines to a temporary file beside `name` and renames it over `name`.
// False when anything fails; the temporary file is then removed and `name` untouched.
bool replace_file(const std::string& name, const std::vector<std::string>& lines) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(name);
  // Writing through a link replaces the file it points to, not the link.
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::weakly_canonical(target, ec);
    if (ec) return false;
    target = resolved;
  }
  if (target.filename().empty() || fs::is_directory(target, ec)) return false;
  fs::path folder = target.parent_path();
  std::string pattern =
      (folder.empty() ? fs::path(".") : folder) / ("." + target.filename().string() + ".XXXXXX");
  int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  struct stat old_state {};
  if (stat(target.c_str(), &old_state) == 0) {
    fchmod(fd, old_state.st_mode & 07777);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  std::FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    close(fd);
    unlink(pattern.c_str());
    return false;
  }
  bool good = true;
  for (const std::string& line : lines) {
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fputc('\n', file) == EOF) {
      good = false;
      break;
    }
  }
  good = std::fflush(file) == 0 && good;
  good = fsync(fileno(file)) == 0 && good;
  good = std::fclose(file) == 0 && good;
  if (good) good = std::rename(pattern.c_str(), target.c_str()) == 0;
  if (!good) unlink(pattern.c_str());
  return good;
}

void cancel(FileContext& s) {
  s.out.line(" " + s.alert() + CANCELLED);
  s.mark_cancelled();
}

}  // namespace

void store_command(FileContext& s) {
  s.out.line(NAME_QUESTION);
  s.read_token(ANY);
  // The name is used and shown whole, however long (an absolute path, say).
  const std::string name = s.reader.token_whole();
  if (name.compare(0, 4, "CANC") == 0 || name.compare(0, 4, "ERRO") == 0) return cancel(s);
  for (;;) {
    s.out.line(" ");
    s.out.line(TO_BE_WRITTEN);
    std::string shown = name;
    if (shown.size() < 40) shown.resize(40, ' ');
    s.out.line("   " + layout::A(shown, static_cast<int>(shown.size())));
    std::error_code ec;
    if (std::filesystem::exists(name, ec)) s.out.line(WILL_BE_LOST);
    s.out.line(CONFIRM);
    Token answer = s.read_token(ANY);
    if (answer.is("YES")) break;
    if (answer.is("NO") || answer.is("CANC") || answer.is("ERRO")) return cancel(s);
    s.discard_line();
  }
  if (trimmed(s.term.job.system_file_name) == name) s.files.system_file.close();
  if (!replace_file(name, system_description_lines(s.model))) s.out.line(BAD_NAME);
}

}  // namespace korvan
