// State of the system description file subsystem kept for the whole run: the field
// reader (its current line, item and input source) and the system description file that
// READ leaves open until STORE or the next READ replaces it.
#pragma once

#include <array>
#include <fstream>
#include <string>

#include "analysis/analysis_state.h"
#include "io/terminal.h"
#include "model/map.h"
#include "model/network.h"
#include "model/node_names.h"

namespace korvan {

// Where the field reader takes new lines from.
enum FieldSource : int { KEYBOARD_SOURCE = 0, FILE_SOURCE = 1 };

// Where the item asked for may stand.
enum LinePolicy : int {
  ANY_LINE = 0,    // next item of this line, else the first item of the next line
  THIS_LINE = 1,   // next item of this line only
  LINE_START = 2,  // the first item of a new line
  FRESH_LINE = 3   // the rest of this line is dropped; the first item of the next line
};
// Whether a dropped line is shown on the console first.
enum class LineEcho { NONE, SHOWN };

// Outcome of the last read_field call.
enum FieldStatus : int {
  FIELD_REFUSED = 0,
  FIELD_KEYWORD = 1,
  FIELD_INTEGER = 2,
  FIELD_REAL = 3,
  FIELD_TEXT = 5,
  FIELD_NONE = 6,  // item skipped, or no item where one was wanted
  FIELD_END_OF_FILE = 10
};

constexpr int FIELD_LINE_LENGTH = 120;

// A text file read line by line: only the first 120 columns of a line are kept, however
// long it is, so a damaged file cannot make a line grow without bound.
class SystemFile {
 public:
  SystemFile() { mark_block_end(); }
  // Opens the file for reading, past a UTF-8 byte-order mark at its start.
  bool open(const std::string& path);
  bool is_open() const { return file_.is_open(); }
  void close();
  // The next line, without its line end, cut to 120 columns; false at the end of the file.
  bool read_line(std::string& line);
  // The same into the 120 columns of `columns`: gives the line's length, -1 at the end.
  int read_line(char* columns);

  // The part of the current block not read yet, from its next line on. The block is
  // followed by a line end that is not part of the file, so a scan along a line stops at
  // the block's end; a line that reaches it goes on in the next block (or is the file's
  // last one) and is read with read_line.
  const char* block_next() const { return buffer_.data() + buffer_next_; }
  const char* block_end() const { return buffer_.data() + buffer_end_; }
  // Takes the lines of the block before `next`, which were read from block_next() on.
  void read_block_to(const char* next) { buffer_next_ = static_cast<std::size_t>(next - buffer_.data()); }

 private:
  static constexpr std::size_t BLOCK_SIZE = 16384;
  // Takes the next block of the file into buffer_; false at its end.
  bool refill();
  void mark_block_end() { buffer_[buffer_end_] = '\n'; }

  std::ifstream file_;
  // The file is read a block at a time and its lines found in the block.
  std::array<char, BLOCK_SIZE + 1> buffer_;
  std::size_t buffer_next_ = 0;
  std::size_t buffer_end_ = 0;
};

struct FileState {
  explicit FileState(const Capacities& capacities = Capacities{}) : name_index(capacities) {}

  // Field reader. Columns are 1-based, as in the line layouts.
  std::string field_line = std::string(FIELD_LINE_LENGTH, ' ');
  int field_line_used = 0;        // columns of field_line up to its last non-blank
  int field_line_written = 0;     // columns of field_line filled from the line; the rest blank
  int field_start = 1;
  int field_end = 1;   // column after the current item; the next search starts here
  int field_length = 0;
  bool field_pending = false;
  bool field_new_line = true;
  int field_status = FIELD_REFUSED;
  std::string field_text = std::string(20, ' ');
  // The last TEXT item whole, as it stands in the line (a file name is used whole): a
  // typed item that runs to the line's 120th column goes on to the next blank of the
  // line as typed.
  std::string field_item;
  // A keyboard line longer than the 120 columns, as typed; empty for a shorter one.
  std::string field_typed_line;
  std::string field_name = std::string(8, ' ');
  FieldSource field_source = KEYBOARD_SOURCE;
  // Set when the file source has reached its end; every later new line is end of file.
  bool field_at_end = false;
  // Node and pipe record lines in the usual form are taken in one pass along the file's
  // block (files/one_pass_records.h); cleared, every record is read item by item.
  bool records_in_one_pass = true;

  // The system description file read last.
  SystemFile system_file;
  // The index of node names the pipe and element records of a file are looked up in.
  NameIndex name_index;
};

// What start-up, READ, STORE and the file readers work on: the terminal, the network they
// fill or write, the results and map that a new network clears, and the file state.
struct FileContext : TerminalAccess {
  FileContext(Terminal& terminal, Model& model, AnalysisState& analysis, MapState& map,
              FileState& files)
      : TerminalAccess(terminal), model(model), analysis(analysis), map(map), files(files) {}
  Model& model;
  AnalysisState& analysis;
  MapState& map;
  FileState& files;
};

}  // namespace korvan
