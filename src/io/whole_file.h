// Writing a whole file so that a failure never passes unnoticed and never costs the old
// file: the new content goes to a new file in the target's folder, which takes the old
// one's place only once it is complete and on the disk. Where the file system allows it
// the new file has no name until then, so a process killed half-way leaves nothing
// behind; elsewhere it has a short hidden name beside the target. A file whose folder
// cannot take a new file is never rewritten in place: it is refused, as it was.
#pragma once

#include <string>
#include <string_view>

namespace korvan {

// Why a file could not be written.
enum class WriteFailure {
  NONE,
  NOT_A_FILE,           // an empty name, a folder, a device, a pipe (one no program reads, for
                        // a job's output), a socket, a link to nothing
  FILE_NOT_WRITABLE,    // the existing file may not be written
  NO_FOLDER,            // the folder it would stand in does not exist
  FOLDER_NOT_WRITABLE,  // no new file can be made in the folder (`error` says why)
  WRITE_FAILED          // writing, syncing or putting the new file in place failed (`error`)
};

struct WholeFileResult {
  WriteFailure failure = WriteFailure::NONE;
  int error = 0;  // the system's error number, where one says more
  bool written() const { return failure == WriteFailure::NONE; }
  // Nothing was written at all: the name or the folder does not admit the file.
  bool refused() const { return failure != WriteFailure::NONE && failure != WriteFailure::WRITE_FAILED; }
};

// The system's reason for an error number in upper case ("PERMISSION DENIED").
std::string system_error_text(int error);

// The reason in upper case, as the messages show it ("THE FOLDER CANNOT BE WRITTEN
// (PERMISSION DENIED)", "NO SUCH FOLDER", ...).
std::string failure_text(const WholeFileResult& result);

// The two names are one file: the same name, or two names (through ./, a symbolic link,
// a hard link) of one existing file, told by its device and inode. A file may not be
// written over the file being read.
bool same_file(const std::string& a, const std::string& b);

// How the new file is made: unnamed where the system allows it, or always with a name
// beside the target (the way of file systems without unnamed files).
enum class NewFileKind { UNNAMED_WHERE_POSSIBLE, NAMED };

// One replacement of a file, from the check of its name to the new file in its place:
// - only a regular file is replaced: a folder, a device, a pipe or a socket is refused;
// - a symbolic link is written through: the file it points to is replaced and the link
//   stays; a link that points nowhere is refused;
// - an existing file that the user may not open for writing is refused;
// - the new file gets the old file's permission bits (and, where allowed, its owner),
//   or those of a newly created file.
// Without a successful commit() the new file is discarded and the old one stays.
class FileReplacement {
 public:
  explicit FileReplacement(const std::string& name, NewFileKind kind = NewFileKind::UNNAMED_WHERE_POSSIBLE);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The new file was made; when not, result() says why.
  bool is_open() const { return fd_ >= 0; }
  // Appends to the new file; false once anything has failed.
  bool write(std::string_view text);
  // Hands what is buffered to the system; false once anything has failed.
  bool flush();
  // Flushes, syncs and closes the new file and puts it in the target's place.
  bool commit();
  const WholeFileResult& result() const { return result_; }

 private:
  void open(const std::string& name, NewFileKind kind);
  void fail(WriteFailure failure, int error);
  bool make_unnamed();
  bool make_named();
  bool put_in_place();
  void discard();

  std::string folder_;      // the target's folder
  std::string target_;      // the target's name in its folder
  std::string temporary_;   // the named new file's name in the folder, if it has one
  int folder_fd_ = -1;
  int fd_ = -1;
  bool target_exists_ = false;
  std::string buffer_;
  WholeFileResult result_;
};

// Replaces (or creates) the file `name` with `text`, as FileReplacement does.
WholeFileResult write_whole_file(const std::string& name, std::string_view text);

// The name is an existing character device or pipe (through any links): /dev/null, a
// terminal, a named pipe. Such an output holds no file that could be lost, so it is
// written directly rather than replaced.
bool is_stream_name(const std::string& name);

// The name is an existing regular file (through any links): what an output written
// under the name would replace, and so what a command-line job replaces only when told
// to. A device or a pipe holds no file to lose; a folder and a link that points to no
// file hold none either, and the writer refuses each with its reason.
bool is_existing_file(const std::string& name);

// Opens a character device or pipe for writing without waiting for a reader of a pipe;
// -1 when it cannot, `failure` then saying why (a pipe that no program reads fails at
// once, as NOT_A_FILE with ENXIO).
int open_stream(const std::string& name, WholeFileResult& failure);

// An output of a command-line job: a character device or pipe is written directly, and
// its refusal (/dev/full) is a failure with the system's reason; anything else is
// replaced whole as write_whole_file does.
WholeFileResult write_job_output(const std::string& name, std::string_view text);

}  // namespace korvan
