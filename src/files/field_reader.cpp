// The field reader and the line source of the system description file.
#include "files/field_reader.h"

#include "io/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "io/reader.h"
#include "files/file_state.h"

namespace korvan {

namespace {

constexpr const char* SEEKING_INTEGER = " KORVAN SEEKING AN INTEGER.  MUST BE LESS THAN 32000.";


// Puts a line read from the source into field_line: 120 columns, blank-padded, a tab
// counting as a blank.
void set_line(FileState& f, const std::string& line) {
  const std::size_t n = line.size() < FIELD_LINE_LENGTH ? line.size() : FIELD_LINE_LENGTH;
  f.field_line.resize(FIELD_LINE_LENGTH);
  char* column = f.field_line.data();
  std::memcpy(column, line.data(), n);
  std::memset(column + n, ' ', FIELD_LINE_LENGTH - n);
  for (char* tab = static_cast<char*>(std::memchr(column, '\t', n)); tab != nullptr;
       tab = static_cast<char*>(std::memchr(tab + 1, '\t', column + n - (tab + 1))))
    *tab = ' ';
  int used = static_cast<int>(n);
  while (used > 0 && column[used - 1] == ' ') --used;
  f.field_line_used = used;
}

// Reads the next line from the source; false at the end of the file.
bool next_line(FileContext& s) {
  FileState& f = s.files;
  std::string& line = f.field_source_line;
  if (f.field_source == KEYBOARD_SOURCE) {
    line = s.read_console_line();
  } else if (f.field_at_end || !f.system_file.read_line(line)) {
    f.field_line.assign(FIELD_LINE_LENGTH, ' ');
    f.field_line_used = 0;
    f.field_at_end = true;
    return false;
  }
  set_line(f, line);
  f.field_new_line = false;
  f.field_pending = false;
  f.field_end = 1;
  f.field_last = 0;
  return true;
}

// Finds the next item from field_end on; false when the rest of the line is blank. The
// columns after the last non-blank one are not looked at.
bool find_item(FileState& f) {
  if (f.field_end > f.field_line_used) return false;
  const char* const line = f.field_line.data();
  const char* const after_used = line + f.field_line_used;
  const char* at = line + (f.field_end - 1);
  while (at < after_used && *at == ' ') ++at;
  if (at >= after_used) return false;
  const char* end = at + 1;
  while (end < after_used && *end != ' ') ++end;
  const int column = static_cast<int>(at - line) + 1;
  const int length = static_cast<int>(end - at);
  f.field_start = column;
  f.field_end = column + length;
  f.field_last = column + length - 1;
  f.field_length = length;
  return true;
}

bool refuse(FileState& f, int status) {
  f.field_status = status;
  return false;
}

bool accept(FileState& f, int status) {
  f.field_status = status;
  f.field_pending = false;
  return true;
}

bool refuse_pending(FileState& f, int status) {
  f.field_pending = true;
  return refuse(f, status);
}

}  // namespace

bool SystemFile::open(const std::string& path) {
  close();
  file_.clear();
  file_.open(path, std::ios::in | std::ios::binary);
  if (!file_.is_open()) return false;
  // A file saved by an editor that marks UTF-8 with a byte-order mark starts with it;
  // it is not part of the first record.
  std::streambuf* buffer = file_.rdbuf();
  static constexpr unsigned char BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};
  int matched = 0;
  while (matched < 3 && buffer->sgetc() == BYTE_ORDER_MARK[matched]) {
    buffer->sbumpc();
    ++matched;
  }
  if (matched != 0 && matched != 3) {
    // Not a whole mark: read the file from its first byte.
    file_.close();
    file_.clear();
    file_.open(path, std::ios::in | std::ios::binary);
  }
  return file_.is_open();
}

void SystemFile::close() {
  if (file_.is_open()) file_.close();
  file_.clear();
  buffer_next_ = 0;
  buffer_end_ = 0;
}

bool SystemFile::refill() {
  buffer_next_ = 0;
  buffer_end_ = 0;
  if (!file_.is_open()) return false;
  const std::streamsize got = file_.rdbuf()->sgetn(buffer_.data(), buffer_.size());
  if (got <= 0) return false;
  buffer_end_ = static_cast<std::size_t>(got);
  return true;
}

bool SystemFile::read_line(std::string& line) {
  line.clear();
  if (!file_.is_open()) return false;
  // One column more than a line holds is kept, so that a CR there is still recognised.
  constexpr std::size_t KEPT = FIELD_LINE_LENGTH + 1;
  bool any = false;
  for (;;) {
    if (buffer_next_ == buffer_end_ && !refill()) break;
    any = true;
    const char* start = buffer_.data() + buffer_next_;
    const std::size_t available = buffer_end_ - buffer_next_;
    const void* found = std::memchr(start, '\n', available);
    const std::size_t length =
        found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - start) : available;
    if (line.size() < KEPT) line.append(start, std::min(length, KEPT - line.size()));
    buffer_next_ += found != nullptr ? length + 1 : length;
    if (found != nullptr) break;
  }
  // A line end written as CR LF; a last line without its line end still counts.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > FIELD_LINE_LENGTH) line.resize(FIELD_LINE_LENGTH);
  return any;
}

bool convert_field_integer(std::string_view item, int16_t& number, bool& too_large) {
  const Integer16 n = convert_integer16(item);
  too_large = n.well_formed && !n.in_range;
  if (n.in_range) number = n.value;
  return n.in_range;
}

bool convert_field_real(std::string_view item, float& value) {
  return convert_real32(item, FILE_REAL_SYNTAX, value);
}

void use_field_source(FileState& f, FieldSource source) {
  f.field_source = source;
  f.field_new_line = true;
  f.field_pending = false;
  f.field_at_end = false;
}

void restart_field_line(FileState& f) {
  f.field_end = 1;
  f.field_last = 0;
  f.field_pending = false;
  f.field_new_line = false;
}

std::string field_line_75(const FileState& f) { return f.field_line.substr(0, 75); }

void discard_field_line(FileContext& s, LineEcho echo) {
  s.files.field_new_line = true;
  if (echo == LineEcho::SHOWN) s.out.console_line(" " + field_line_75(s.files));
}

bool read_field(FileContext& s, int16_t& number, float& value, TokenClass request,
                std::string_view words, LinePolicy policy) {
  FileState& f = s.files;
  const LinePolicy asked_policy = policy;
  bool have_item = false;
  if (!f.field_new_line && policy != FRESH_LINE) {
    if (f.field_pending) {
      if (policy == LINE_START) return refuse(f, FIELD_NONE);
      have_item = true;
    } else if (f.field_last <= 99 && find_item(f)) {
      if (policy == LINE_START) return refuse_pending(f, FIELD_NONE);
      have_item = true;
    }
  }
  if (!have_item) {
    if (policy == THIS_LINE) {
      f.field_status = FIELD_NONE;
      return request == ANY;
    }
    do {
      if (!next_line(s)) return refuse(f, FIELD_END_OF_FILE);
    } while (!find_item(f));
  }

  std::string_view item(f.field_line);
  item = item.substr(f.field_start - 1, f.field_length);
  switch (request) {
    case KEYWORD: {
      std::string four(item.substr(0, 4));
      four.resize(4, ' ');
      int count = static_cast<int>(words.size() / 4);
      if (number > 0 && number < count) count = number;
      for (int k = 0; k < count; ++k) {
        if (words.substr(4 * k, 4) == four) {
          number = static_cast<int16_t>(k + 1);
          return accept(f, FIELD_KEYWORD);
        }
      }
      return refuse_pending(f, FIELD_REFUSED);
    }
    case INTEGER: {
      bool too_large = false;
      int16_t converted = 0;
      if (convert_field_integer(item, converted, too_large)) {
        number = converted;
        return accept(f, FIELD_INTEGER);
      }
      // Inside a record the item can only be this integer, so the reason is worth
      // telling; a line's first item may still be read as a name.
      if (too_large && (asked_policy == THIS_LINE || asked_policy == ANY_LINE))
        s.out.console_line(SEEKING_INTEGER);
      return refuse_pending(f, FIELD_REFUSED);
    }
    case REAL: {
      float converted = 0.0f;
      if (convert_field_real(item, converted)) {
        value = converted;
        return accept(f, FIELD_REAL);
      }
      return refuse_pending(f, FIELD_REFUSED);
    }
    case TEXT: {
      f.field_item.assign(item);
      f.field_text.assign(item.substr(0, 20));
      f.field_text.resize(20, ' ');
      std::string_view name = item.substr(0, 8);
      f.field_name.assign(8 - name.size(), ' ');
      f.field_name.append(name);
      return accept(f, FIELD_TEXT);
    }
    default:
      return accept(f, FIELD_NONE);
  }
}

}  // namespace korvan
