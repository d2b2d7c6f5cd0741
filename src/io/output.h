// The two sinks every message goes to: the console, and the output destination (the
// console, or a file or device while a batch job or a report writes there).
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/console.h"

namespace korvan {

// Where records can be written besides the console.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void write_record(std::string_view record) = 0;
  // False once a write failed.
  virtual bool good() const = 0;
  // Ends the sink after its last record: what is still held in buffers is written out
  // and the sink closed. False when any record could not be written, now or before.
  virtual bool finish() { return good(); }
  // Why a write failed, in the system's words; empty while the sink is good.
  virtual std::string failure() const { return {}; }
};

// A file or device written through the C library, so that a failed write (a full disk,
// a file-size limit) is noticed with its reason. Records after a failure are dropped.
// Records are gathered and handed to the library some kilobytes at a time, not one call
// per line; finish() (or the end of the sink) hands over the rest.
class TextFileSink : public RecordSink {
 public:
  explicit TextFileSink(const std::string& path);
  ~TextFileSink() override;
  TextFileSink(const TextFileSink&) = delete;
  TextFileSink& operator=(const TextFileSink&) = delete;
  bool is_open() const { return file_ != nullptr; }
  bool good() const override { return error_ == 0; }
  bool finish() override;
  std::string failure() const override;

 protected:
  void write_text(std::string_view text);
  // The text and a line end.
  void write_line(std::string_view text);

 private:
  // Hands the gathered text to the C library; a failure is kept in error_.
  void pass_on();
  // Writes text straight through the library (a text longer than the whole buffer).
  void write_through(std::string_view text);

  static constexpr std::size_t PENDING_CAPACITY = 16384;

  std::FILE* file_ = nullptr;
  int error_ = 0;  // errno of the first failure
  // Records not yet handed to the library: pending_size_ characters of pending_.
  std::unique_ptr<char[]> pending_;
  std::size_t pending_size_ = 0;
};

// A disk file: every record is one text line, its first column kept as written.
class FileSink : public TextFileSink {
 public:
  using TextFileSink::TextFileSink;
  void write_record(std::string_view record) override;
};

// A printer or serial device ("LPT1:", "LPT2:", "COM1:", "COM2:"): served by a file of
// that name in the working directory, the first column rendered as on the console.
class DeviceSink : public TextFileSink {
 public:
  using TextFileSink::TextFileSink;
  void write_record(std::string_view record) override;
};

// Keeps every record written to it, for a caller that reads back what a command wrote.
class RecordCollector : public RecordSink {
 public:
  void write_record(std::string_view record) override { records.emplace_back(record); }
  bool good() const override { return true; }
  std::vector<std::string> records;
};

// True for the four device names, compared exactly (trailing blanks ignored).
bool is_device_name(std::string_view name);
// The record that starts a new page of output named `name`: the printer control "1" on
// a device, the form-feed character in a disk file.
inline char page_mark_for(std::string_view name) { return is_device_name(name) ? '1' : '\f'; }

class Output {
 public:
  explicit Output(Console& console) : console_(console) {}

  // A record to the output destination.
  void line(std::string_view record);
  // A record to the console whatever the destination.
  void console_line(std::string_view record);
  // A prompt on the console, cursor left on the line.
  void prompt(std::string_view text = " I>") {
    if (text != " I>") note_question(text);
    console_.write_prompt(text);
  }

  // The question last put on the console since forget_question(): its first record (one
  // blank, then the text) and the indented records that go on with it, each without its
  // leading blanks, joined by one blank. Empty when none was written.
  const std::string& question() const { return question_; }
  void forget_question() { question_.clear(); }

  // Sends all further output-destination records to sink (owned); nullptr: the console.
  void set_destination(std::unique_ptr<RecordSink> sink) { destination_ = std::move(sink); }
  bool destination_is_console() const { return destination_ == nullptr && redirect_ == nullptr; }
  RecordSink* destination() { return destination_.get(); }
  // Ends the output destination (finish) and sends further records to the console.
  // False when a record sent to it could not be written; `failure` then says why.
  bool close_destination(std::string& failure);

  // While a Redirect lives, line() writes to its sink (a report to a named file); made
  // with CONSOLE_TOO, console_line() as well (work done unseen, whose remarks to the
  // console are no one's business but the caller's).
  enum class Remarks { STAY_ON_CONSOLE, CONSOLE_TOO };
  class Redirect {
   public:
    Redirect(Output& out, RecordSink& sink, Remarks remarks = Remarks::STAY_ON_CONSOLE)
        : out_(out), previous_(out.redirect_), previous_remarks_(out.console_redirected_) {
      out.redirect_ = &sink;
      out.console_redirected_ = remarks == Remarks::CONSOLE_TOO;
    }
    ~Redirect() {
      out_.redirect_ = previous_;
      out_.console_redirected_ = previous_remarks_;
    }
    Redirect(const Redirect&) = delete;
    Redirect& operator=(const Redirect&) = delete;

   private:
    Output& out_;
    RecordSink* previous_;
    bool previous_remarks_;
  };

  // While a Hold lives, records of line() and console_line() are kept back. release()
  // writes them, in order, where they would have gone, and drop() forgets them (the work
  // that wrote them is to be done again); either ends the hold.
  class Hold {
   public:
    explicit Hold(Output& out) : out_(out), previous_(out.held_) { out.held_ = &records_; }
    ~Hold() { drop(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    void release();
    void drop();

   private:
    struct Record {
      bool console;
      std::string text;
    };
    friend class Output;
    Output& out_;
    std::vector<Record>* previous_;
    std::vector<Record> records_;
  };

  Console& console() { return console_; }

 private:
  void hold(bool console, std::string_view record);
  // Keeps track of the question a console record begins or goes on with.
  void note_question(std::string_view record);
  void to_console(std::string_view record) {
    note_question(record);
    console_.write_record(record);
  }

  static constexpr std::size_t QUESTION_LENGTH = 240;

  Console& console_;
  std::string question_;
  std::vector<Hold::Record>* held_ = nullptr;
  std::unique_ptr<RecordSink> destination_;
  RecordSink* redirect_ = nullptr;
  bool console_redirected_ = false;
};

}  // namespace korvan
