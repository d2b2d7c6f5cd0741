// Record sinks for files and devices, and the routing of the output destination.
#include "io/output.h"

namespace korvan {

FileSink::FileSink(const std::string& path) : file_(path, std::ios::out | std::ios::trunc) {}

void FileSink::write_record(std::string_view record) {
  file_ << record << '\n';
}

DeviceSink::DeviceSink(const std::string& device_name)
    : file_(device_name, std::ios::out | std::ios::trunc) {}

void DeviceSink::write_record(std::string_view record) {
  file_ << render_record(record);
}

bool is_device_name(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name == "LPT1:" || name == "LPT2:" || name == "COM1:" || name == "COM2:";
}

void Output::line(std::string_view record) {
  if (held_ != nullptr) {
    held_->push_back({false, std::string(record)});
  } else if (redirect_ != nullptr) {
    redirect_->write_record(record);
  } else if (destination_ != nullptr) {
    destination_->write_record(record);
  } else {
    console_.write_record(record);
  }
}

void Output::console_line(std::string_view record) {
  if (held_ != nullptr)
    held_->push_back({true, std::string(record)});
  else
    console_.write_record(record);
}

void Output::Hold::release() {
  if (out_.held_ != &records_) return;
  out_.held_ = previous_;
  for (const Record& r : records_) {
    if (r.console)
      out_.console_line(r.text);
    else
      out_.line(r.text);
  }
  records_.clear();
}

void Output::Hold::drop() {
  if (out_.held_ != &records_) return;
  out_.held_ = previous_;
  records_.clear();
}

}  // namespace korvan
