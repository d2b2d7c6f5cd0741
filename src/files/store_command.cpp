// STORE: asks for a file name, confirms it, and writes the network as a system
// description file. The whole file is composed first and written so that a write that
// fails half-way, or a folder that takes no new file, leaves the old file as it was (see
// whole_file.h); every failure is reported.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/layout.h"
#include "io/reader.h"
#include "files/record_writer.h"
#include "files/file_state.h"
#include "io/whole_file.h"

namespace korvan {

namespace {

constexpr const char* NAME_QUESTION = " INDICATE DISK AREA NAME ON WHICH TO STORE.";
constexpr const char* TO_BE_WRITTEN = " UPDATED VERSION OF DATA TO BE WRITTEN ON FILE NAMED ";
constexpr const char* WILL_BE_LOST = " THE EXISTING VERSION OF THIS FILE WILL BE LOST.";
constexpr const char* CONFIRM = " INDICATE YES TO CONFIRM, NO TO CANCEL STORE COMMAND.";
constexpr const char* CANCELLED = " STORE COMMAND CANCELLED.";
constexpr const char* BAD_NAME = " BAD OR ILLEGAL FILE NAME.  STORE COMMAND CANCELLED.";
constexpr const char* NOT_WRITTEN = "FILE COULD NOT BE WRITTEN: ";

// Writes the network to the file and reports what went wrong.
void write_network(FileContext& s, const std::string& name) {
  std::string text;
  for (const std::string& line : system_description_lines(s.model)) text += line + '\n';
  const WholeFileResult result = write_whole_file(name, text);
  switch (result.failure) {
    case WriteFailure::NONE:
      return;
    case WriteFailure::NOT_A_FILE:
    case WriteFailure::FILE_NOT_WRITABLE:
    case WriteFailure::NO_FOLDER:
      s.out.line(BAD_NAME);
      return;
    case WriteFailure::FOLDER_NOT_WRITABLE:
    case WriteFailure::WRITE_FAILED:
      // The old file is as it was: a file is never rewritten where it stands.
      s.out.line(" " + s.alert() + NOT_WRITTEN + failure_text(result) + ".");
      s.out.line(CANCELLED);
      return;
  }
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
  write_network(s, name);
}

}  // namespace korvan
