// A disk file written in full or not at all: the records go to a new file beside the
// target, which takes the target's place only when the whole content is written (see
// whole_file.h).
#pragma once

#include <string>
#include <string_view>

#include "io/output.h"
#include "io/whole_file.h"

namespace korvan {

class ReplacingFileSink : public RecordSink {
 public:
  // Makes the new file; is_open() is false when that is not possible (a name that is a
  // folder, a folder that cannot be written, ...), and result() says why.
  explicit ReplacingFileSink(const std::string& target) : file_(target), good_(file_.is_open()) {}

  bool is_open() const { return file_.is_open(); }
  // Every record is one text line, its first column kept as written. Once a write has
  // failed, further records are dropped.
  void write_record(std::string_view record) override;
  bool good() const override { return good_; }
  std::string failure() const override { return failure_text(file_.result()); }
  // Hands the records written so far to the system; false when that fails.
  bool flush();
  // Writes, syncs and closes the new file and puts it in the target's place; false when
  // any of it fails (the target is then as it was).
  bool commit();
  // Why the file could not be made or written.
  const WholeFileResult& result() const { return file_.result(); }

 private:
  FileReplacement file_;
  bool good_ = false;
};

}  // namespace korvan
