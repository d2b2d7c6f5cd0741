// Record sinks for files and devices, and the routing of the output destination.
#include "io/output.h"

#include <cerrno>
#include <cstring>

namespace korvan {

// Gathers text in a fixed buffer ahead of a C stream, and routes each record to a hold, a
// redirect, the destination or the console. A failed write leaves its errno in error_, after which
// new text is dropped. Released records are routed afresh, so they follow the routing in force at
// that moment. Buffered text meets the disk late, so a sink's result is settled only after
// finish().
TextFileSink::TextFileSink(const std::string& path) {
  errno = 0;
  file_ = std::fopen(path.c_str(), "w");
  // A zero error_ means good, so EIO stands in when the library leaves errno at 0.
  if (file_ == nullptr) error_ = errno != 0 ? errno : EIO;
  if (file_ != nullptr) pending_ = std::make_unique_for_overwrite<char[]>(PENDING_CAPACITY);
}

TextFileSink::~TextFileSink() {
  if (file_ == nullptr) return;
  pass_on();
  std::fclose(file_);
}

void TextFileSink::pass_on() {
  if (file_ != nullptr && error_ == 0 && pending_size_ > 0) {
    errno = 0;
    if (std::fwrite(pending_.get(), 1, pending_size_, file_) != pending_size_)
      error_ = errno != 0 ? errno : EIO;
  }
  // Emptied even after a failure, because the callers then copy into the buffer from its start.
  pending_size_ = 0;
}

void TextFileSink::write_through(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
    error_ = errno != 0 ? errno : EIO;
}

void TextFileSink::write_text(std::string_view text) {
  if (file_ == nullptr || error_ != 0) return;
  // With 16380 characters pending, a text of 10 would make 16390, over 16384, so the buffer is
  // handed on first. That also keeps earlier records ahead of a text written straight through.
  if (pending_size_ + text.size() > PENDING_CAPACITY) {
    pass_on();
    if (text.size() > PENDING_CAPACITY) return write_through(text);
  }
  std::memcpy(pending_.get() + pending_size_, text.data(), text.size());
  pending_size_ += text.size();
}

void TextFileSink::write_line(std::string_view text) {
  if (file_ == nullptr || error_ != 0) return;
  if (pending_size_ + text.size() + 1 > PENDING_CAPACITY) {
    pass_on();
    // A text of exactly 16384 characters lands here, as its line end needs one more.
    if (text.size() + 1 > PENDING_CAPACITY) {
      write_through(text);
      return write_text("\n");
    }
  }
  char* const at = pending_.get() + pending_size_;
  std::memcpy(at, text.data(), text.size());
  at[text.size()] = '\n';
  pending_size_ += text.size() + 1;
}

bool TextFileSink::finish() {
  if (file_ != nullptr) {
    pass_on();
    // The last records may still be in the buffer: the disk can refuse them only now.
    errno = 0;
    if (std::fflush(file_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    errno = 0;
    if (std::fclose(file_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    // fclose() ends the stream even when it fails; the null keeps the destructor from closing it
    // again.
    file_ = nullptr;
  }
  return good();
}

std::string TextFileSink::failure() const { return error_ == 0 ? "" : std::strerror(error_); }

void FileSink::write_record(std::string_view record) { write_line(record); }

void DeviceSink::write_record(std::string_view record) { write_text(render_record(record)); }

bool is_device_name(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name == "LPT1:" || name == "LPT2:" || name == "COM1:" || name == "COM2:";
}

// Kept back while a Hold lives; out of line, so that the common path of a record stays short.
[[gnu::noinline]] void Output::hold(bool console, std::string_view record) {
  held_->push_back({console, std::string(record)});
}

void Output::line(std::string_view record) {
  // A hold comes before a redirect, and a redirect before the destination.
  if (held_ != nullptr) {
    hold(false, record);
  } else if (redirect_ != nullptr) {
    redirect_->write_record(record);
  } else if (destination_ != nullptr) {
    destination_->write_record(record);
  } else {
    to_console(record);
  }
}

void Output::console_line(std::string_view record) {
  if (held_ != nullptr)
    hold(true, record);
  else if (console_redirected_)
    redirect_->write_record(record);
  else
    to_console(record);
}

void Output::note_question(std::string_view record) {
  if (record.size() < 2) return;
  std::string_view text = record.substr(1);  // after the control column
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return;
  // " HOW MANY" has start 0 and begins a question; "   NODES" has start 2 and extends it to "HOW
  // MANY NODES".
  const bool goes_on = start > 0 && !question_.empty();
  text.remove_prefix(start);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!goes_on) {
    question_.clear();
  } else if (question_.size() < QUESTION_LENGTH) {
    question_ += ' ';
  } else {
    return;  // indented rows of a table, not a question
  }
  // The alert character and other control characters are not part of the words.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= ' ') question_ += c;
}

void Output::Hold::release() {
  if (out_.held_ != &records_) return;
  // Restored before the loop, or line() would append to the very list being walked. Under an outer
  // hold the records move into that one.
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

bool Output::close_destination(std::string& failure) {
  if (destination_ == nullptr) return true;
  const bool written = destination_->finish();
  // Read after finish(), which may meet the first error, and before reset() destroys the sink.
  failure = destination_->failure();
  destination_.reset();
  return written;
}

}  // namespace korvan
