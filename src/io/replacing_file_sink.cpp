// The records of a whole file, handed to its replacement.
#include "io/replacing_file_sink.h"

namespace korvan {

void ReplacingFileSink::write_record(std::string_view record) {
  if (!good_) return;
  good_ = file_.write(record) && file_.write("\n");
}

bool ReplacingFileSink::flush() {
  if (good_) good_ = file_.flush();
  return good_;
}

bool ReplacingFileSink::commit() {
  good_ = good_ && file_.commit();
  return good_;
}

}  // namespace korvan
