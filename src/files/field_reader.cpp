// The field reader and the line source of the system description file.
#include "files/field_reader.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "files/file_state.h"
#include "io/number_text.h"
#include "io/reader.h"

namespace korvan {

using field_reading::accept;
using field_reading::item_follows_in_line;
using field_reading::set_item;

namespace {

constexpr const char* SEEKING_INTEGER = " KORVAN SEEKING AN INTEGER.  MUST BE LESS THAN 32000.";
constexpr const char* SEEKING_LONG_INTEGER = " KORVAN SEEKING AN INTEGER.  MUST BE LESS THAN 1000000000.";


// Makes the first `n` columns of field_line a line as read: the rest blank-padded, a tab
// counting as a blank.
void finish_line(FileState& f, std::size_t n) {
  char* column = f.field_line.data();
  // Beyond the columns the line before was given, the columns are blank still.
  const std::size_t written = static_cast<std::size_t>(f.field_line_written);
  if (written > n) std::memset(column + n, ' ', written - n);
  f.field_line_written = static_cast<int>(n);
  for (char* tab = static_cast<char*>(std::memchr(column, '\t', n)); tab != nullptr;
       tab = static_cast<char*>(std::memchr(tab + 1, '\t', column + n - (tab + 1))))
    *tab = ' ';
  int used = static_cast<int>(n);
  while (used > 0 && column[used - 1] == ' ') --used;
  f.field_line_used = used;
}

// Reads the next line from the source; false at the end of the file. A file line goes
// straight into field_line, which always holds 120 columns.
bool next_line(FileContext& s) {
  FileState& f = s.files;
  if (f.field_source == KEYBOARD_SOURCE) {
    const std::string line = s.read_console_line();
    const std::size_t n = std::min<std::size_t>(line.size(), FIELD_LINE_LENGTH);
    std::memcpy(f.field_line.data(), line.data(), n);
    if (line.size() > FIELD_LINE_LENGTH) {
      f.field_typed_line = line;
      std::replace(f.field_typed_line.begin(), f.field_typed_line.end(), '\t', ' ');
    } else {
      f.field_typed_line.clear();
    }
    finish_line(f, n);
  } else {
    const int n = f.field_at_end ? -1 : f.system_file.read_line(f.field_line.data());
    if (n < 0) {
      f.field_line.assign(FIELD_LINE_LENGTH, ' ');
      f.field_line_used = 0;
      f.field_line_written = 0;
      f.field_at_end = true;
      return false;
    }
    finish_line(f, static_cast<std::size_t>(n));
  }
  f.field_new_line = false;
  f.field_pending = false;
  f.field_end = 1;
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
  set_item(f, at - line, end - at);
  return true;
}

bool refuse(FileState& f, int status) {
  f.field_status = status;
  return false;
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
  mark_block_end();
}

bool SystemFile::refill() {
  buffer_next_ = 0;
  buffer_end_ = 0;
  mark_block_end();
  if (!file_.is_open()) return false;
  const std::streamsize got = file_.rdbuf()->sgetn(buffer_.data(), BLOCK_SIZE);
  if (got <= 0) return false;
  buffer_end_ = static_cast<std::size_t>(got);
  mark_block_end();
  return true;
}

int SystemFile::read_line(char* columns) {
  if (!file_.is_open()) return -1;
  std::size_t kept = 0;   // columns copied, at most a line's width
  std::size_t whole = 0;  // the line's length
  bool any = false;
  for (;;) {
    if (buffer_next_ == buffer_end_ && !refill()) break;
    any = true;
    const char* start = buffer_.data() + buffer_next_;
    const std::size_t available = buffer_end_ - buffer_next_;
    const void* found = std::memchr(start, '\n', available);
    const std::size_t length =
        found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - start) : available;
    const std::size_t room = FIELD_LINE_LENGTH - kept;
    const std::size_t taken = length < room ? length : room;
    std::memcpy(columns + kept, start, taken);
    kept += taken;
    whole += length;
    buffer_next_ += found != nullptr ? length + 1 : length;
    if (found != nullptr) break;
  }
  if (!any) return -1;
  // A line end written as CR LF; a last line without its line end still counts. A CR
  // beyond the kept columns is cut off with them.
  // The CR's column is made blank: the columns after a line's length are blank.
  if (whole == kept && kept > 0 && columns[kept - 1] == '\r') columns[--kept] = ' ';
  return static_cast<int>(kept);
}

bool SystemFile::read_line(std::string& line) {
  char columns[FIELD_LINE_LENGTH];
  const int n = read_line(columns);
  if (n < 0) {
    line.clear();
    return false;
  }
  line.assign(columns, static_cast<std::size_t>(n));
  return true;
}

bool convert_field_integer(std::string_view item, int32_t& number, bool& too_large, long largest) {
  const IntegerText n = convert_integer(item, largest);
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
  f.field_pending = false;
  f.field_new_line = false;
}

std::string field_line_75(const FileState& f) { return f.field_line.substr(0, 75); }

void discard_field_line(FileContext& s, LineEcho echo) {
  s.files.field_new_line = true;
  if (echo != LineEcho::SHOWN) return;
  // The record is shown where its message went as well: a batch job's output file holds
  // the message, and the record it names belongs under it.
  const std::string record = " " + field_line_75(s.files);
  s.out.console_line(record);
  if (!s.out.destination_is_console()) s.out.line(record);
}

namespace {

// Where the call finds its item.
enum class Located {
  ITEM,          // the item is at field_start, field_length columns long
  NONE_ON_LINE,  // THIS_LINE and the line has no more items: status FIELD_NONE
  REFUSED        // no item where the policy allows one (status set)
};

// Whether the search for an item may go on in the current line: not after an item that
// ends in column 100 or later, which ends the line.
bool line_goes_on(const FileState& f) { return f.field_end <= 100; }

// Finds the item the policy allows, taking new lines where it may.
Located locate_item_anywhere(FileContext& s, LinePolicy policy) {
  FileState& f = s.files;
  if (!f.field_new_line && policy != FRESH_LINE) {
    if (f.field_pending) {
      if (policy == LINE_START) {
        refuse(f, FIELD_NONE);
        return Located::REFUSED;
      }
      return Located::ITEM;
    }
    if (line_goes_on(f) && find_item(f)) {
      if (policy == LINE_START) {
        refuse_pending(f, FIELD_NONE);
        return Located::REFUSED;
      }
      return Located::ITEM;
    }
  }
  if (policy == THIS_LINE) {
    f.field_status = FIELD_NONE;
    return Located::NONE_ON_LINE;
  }
  do {
    if (!next_line(s)) {
      refuse(f, FIELD_END_OF_FILE);
      return Located::REFUSED;
    }
  } while (!find_item(f));
  return Located::ITEM;
}

// The same, with the common case first. When that finds nothing, the general search
// finds nothing there either.
inline Located locate_item(FileContext& s, LinePolicy policy) {
  FileState& f = s.files;
  if (policy == THIS_LINE && item_follows_in_line(f) && find_item(f)) return Located::ITEM;
  return locate_item_anywhere(s, policy);
}

std::string_view current_item(const FileState& f) {
  return std::string_view(f.field_line.data() + (f.field_start - 1),
                          static_cast<std::size_t>(f.field_length));
}

}  // namespace

std::string_view field_item_text(const FileState& f) { return current_item(f); }

bool read_field_keyword(FileContext& s, std::string_view words, int32_t& number, LinePolicy policy) {
  FileState& f = s.files;
  if (locate_item(s, policy) != Located::ITEM) return false;
  // The item's first four columns, blank-padded, against each four-character word.
  char four[4] = {' ', ' ', ' ', ' '};
  current_item(f).substr(0, 4).copy(four, 4);
  const std::string_view item_word(four, 4);
  int count = static_cast<int>(words.size() / 4);
  if (number > 0 && number < count) count = number;
  for (int k = 0; k < count; ++k) {
    if (words.substr(4 * k, 4) == item_word) {
      number = static_cast<int32_t>(k + 1);
      return accept(f, FIELD_KEYWORD);
    }
  }
  return refuse_pending(f, FIELD_REFUSED);
}

bool read_field_integer(FileContext& s, LinePolicy policy, int32_t& number) {
  FileState& f = s.files;
  if (policy == THIS_LINE && !f.field_new_line && !f.field_pending && !item_follows_in_line(f))
    return field_reading::no_more_items(f);
  if (locate_item(s, policy) != Located::ITEM) return false;
  // The usual item, up to four digits, is taken here; it is always in range.
  const std::string_view item = current_item(f);
  if (item.size() <= 4) {
    int small = 0;
    std::size_t k = 0;
    for (; k < item.size() && is_digit(item[k]); ++k) small = small * 10 + (item[k] - '0');
    if (k == item.size()) {
      number = static_cast<int32_t>(small);
      return accept(f, FIELD_INTEGER);
    }
  }
  bool too_large = false;
  int32_t converted = 0;
  const long largest = s.model.capacity.largest_integer();
  if (convert_field_integer(current_item(f), converted, too_large, largest)) {
    number = converted;
    return accept(f, FIELD_INTEGER);
  }
  // Inside a record the item can only be this integer, so the reason is worth
  // telling; a line's first item may still be read as a name.
  if (too_large && (policy == THIS_LINE || policy == ANY_LINE))
    s.out.console_line(largest > LARGEST_SHORT_INTEGER ? SEEKING_LONG_INTEGER : SEEKING_INTEGER);
  return refuse_pending(f, FIELD_REFUSED);
}

namespace field_reading {

bool convert_current_real(FileContext& s, float& value) {
  FileState& f = s.files;
  float converted = 0.0f;
  if (convert_field_real(current_item(f), converted)) {
    value = converted;
    return accept(f, FIELD_REAL);
  }
  return refuse_pending(f, FIELD_REFUSED);
}

bool read_real_in_general(FileContext& s, LinePolicy policy, float& value) {
  if (locate_item(s, policy) != Located::ITEM) return false;
  return convert_current_real(s, value);
}

bool read_text_in_general(FileContext& s, LinePolicy policy) {
  if (locate_item(s, policy) != Located::ITEM) return false;
  return accept(s.files, FIELD_TEXT);
}

}  // namespace field_reading

bool read_field(FileContext& s, int32_t& number, float& value, TokenClass request,
                std::string_view words, LinePolicy policy) {
  FileState& f = s.files;
  switch (request) {
    case KEYWORD:
      return read_field_keyword(s, words, number, policy);
    case INTEGER:
      return read_field_integer(s, policy, number);
    case REAL:
      return read_field_real(s, policy, value);
    case TEXT: {
      if (!read_field_text(s, policy)) return false;
      const std::string_view item = current_item(f);
      f.field_item.assign(item);
      if (f.field_end > FIELD_LINE_LENGTH && !f.field_typed_line.empty()) {
        const std::size_t start = static_cast<std::size_t>(f.field_start - 1);
        const std::size_t end = f.field_typed_line.find(' ', start);
        f.field_item = f.field_typed_line.substr(start, end == std::string::npos ? std::string::npos : end - start);
      }
      f.field_text.assign(item.substr(0, 20));
      f.field_text.resize(20, ' ');
      f.field_name = name_field(item);
      return true;
    }
    default: {
      const Located found = locate_item(s, policy);
      if (found == Located::NONE_ON_LINE) return request == ANY;
      if (found == Located::REFUSED) return false;
      return accept(f, FIELD_NONE);
    }
  }
}

}  // namespace korvan
