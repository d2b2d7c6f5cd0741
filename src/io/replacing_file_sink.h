// A disk file written in full or not at all: the records go to a temporary file beside
// the target, which takes the target's place only when the whole content is written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "io/output.h"

namespace korvan {

class ReplacingFileSink : public RecordSink {
 public:
  // Creates the temporary file; is_open() is false when that is not possible (a name
  // that is a folder, a folder that cannot be written, ...).
  explicit ReplacingFileSink(const std::string& target);
  // Without a successful commit() the temporary file is removed and the target kept.
  ~ReplacingFileSink() override;
  ReplacingFileSink(const ReplacingFileSink&) = delete;
  ReplacingFileSink& operator=(const ReplacingFileSink&) = delete;

  bool is_open() const { return file_ != nullptr; }
  // Every record is one text line, its first column kept as written. Once a write has
  // failed, further records are dropped.
  void write_record(std::string_view record) override;
  bool good() const override { return good_; }
  // Hands the records written so far to the system; false when that fails.
  bool flush();
  // Flushes, syncs and closes the temporary file and renames it over the target; false
  // when any of it fails (the target is then as it was).
  bool commit();

 private:
  std::string target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool good_ = false;
  bool committed_ = false;
};

}  // namespace korvan
