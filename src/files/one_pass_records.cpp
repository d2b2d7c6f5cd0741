// The one-pass reading of node and pipe record lines (the contract is in the header).
#include "files/one_pass_records.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "base/text.h"
#include "files/field_reader.h"
#include "io/number_text.h"
#include "model/network.h"

namespace korvan {

namespace {

// A look at the next line of the system description file while it is still in the file's
// block, where a LINE_START read would take a new line from the file. Each look takes the
// next item of a kind, or fails; take() then leaves the field reader as reading the line
// and then its items would. A tab, a control character, a line of 100 columns or more, or
// one that goes on past the block, makes a look fail.
class NextFileLine {
 public:
  enum Real { NO_ITEM, PLAIN, OTHER };

  // Where a LINE_START read would not take a new line from the file, the look is at a
  // line that no look takes.
  explicit NextFileLine(const FileState& f)
      : line_(takes_new_line(f) ? f.system_file.block_next() : NO_LINE),
        block_end_(f.system_file.block_end()), at_(line_) {}

  // The line's first item as an unsigned integer of one to `digits` digits (at most
  // nine), which read_field_integer takes as it stands.
  bool small_integer(int32_t& number, int digits = 4) {
    const char* const at = skip_blanks(at_);
    int value = 0;
    const char* end = at;
    for (; end != at + digits && is_digit(*end); ++end) value = value * 10 + (*end - '0');
    if (end == at || !ends_item(end)) return false;
    look_at(at, end);
    number = static_cast<int32_t>(value);
    return true;
  }

  // The next item as a text; false where there is none or it is not one the look takes.
  bool text(std::string_view& item) {
    const char* const at = skip_blanks(at_);
    const char* end = at;
    // A blank, a tab, a control character or the line end stops the item.
    while (static_cast<unsigned char>(*end) > ' ') ++end;
    if (end == at || !ends_item(end)) return false;
    look_at(at, end);
    item = std::string_view(at, static_cast<std::size_t>(end - at));
    return true;
  }

  // The next item as a real: PLAIN when it is a plain decimal (read_field_real would give
  // `value`), NO_ITEM at the line end, OTHER for any other item (not looked at).
  Real plain_real(float& value) {
    const char* const at = skip_blanks(at_);
    // The line end, or a tab or control character left to the item reads.
    if (static_cast<unsigned char>(*at) < ' ') return is_line_end(at) ? NO_ITEM : OTHER;
    // The line end that follows the line stops the scan.
    const PlainDecimalScan scan = scan_plain_decimal_to_stop(at);
    if (!scan.converted || !ends_item(scan.stop)) return OTHER;
    look_at(at, scan.stop);
    value = scan.value;
    return PLAIN;
  }

  // Whether the line has no more items.
  bool line_ends() const { return is_line_end(skip_blanks(at_)); }

  // Whether the line ends after the items looked at, blanks aside, within the block and
  // before column 100: then it can be taken.
  bool ends() {
    const char* const at = skip_blanks(at_);
    if (!is_line_end(at)) return false;
    line_end_ = at;
    next_line_ = (*at == '\r' ? at + 1 : at) + 1;
    return next_line_ - 1 < block_end_ && at - line_ < 100;
  }

  // Reads the line (ends() was true) and leaves the field reader as the reads of the
  // items looked at would: the last of them current and accepted, and `status` that of
  // the last read made.
  void take(FileState& f, int status) const {
    // As a line read would: the line's columns, the rest blank up to what the line
    // before filled.
    const std::size_t n = static_cast<std::size_t>(line_end_ - line_);
    char* const column = f.field_line.data();
    std::memcpy(column, line_, n);
    const std::size_t written = static_cast<std::size_t>(f.field_line_written);
    if (written > n) std::memset(column + n, ' ', written - n);
    f.field_line_written = static_cast<int>(n);
    f.field_line_used = static_cast<int>(at_ - line_);
    f.system_file.read_block_to(next_line_);
    f.field_new_line = false;
    field_reading::set_item(f, item_ - line_, at_ - item_);
    field_reading::accept(f, status);
  }

 private:
  // A line whose first character is a control character: every look at it fails.
  static constexpr const char* NO_LINE = "\x01";
  static bool takes_new_line(const FileState& f) {
    return f.records_in_one_pass && f.field_source == FILE_SOURCE && !f.field_at_end &&
           (f.field_new_line ||
            (!f.field_pending && (f.field_end > 100 || f.field_end > f.field_line_used)));
  }
  static const char* skip_blanks(const char* at) {
    while (*at == ' ') ++at;
    return at;
  }
  // A line ends at LF or at CR LF; a CR elsewhere is part of an item.
  static bool is_line_end(const char* at) { return *at == '\n' || (*at == '\r' && at[1] == '\n'); }
  static bool ends_item(const char* at) { return *at == ' ' || is_line_end(at); }
  void look_at(const char* at, const char* end) {
    item_ = at;
    at_ = end;
  }

  const char* const line_;
  const char* const block_end_;
  const char* at_;              // after the last item looked at
  const char* item_ = nullptr;  // the last item looked at
  const char* line_end_ = nullptr;   // the line's CR LF or LF
  const char* next_line_ = nullptr;  // after its LF
};

}  // namespace

bool take_node_record_in_one_pass(FileState& files, int32_t& node_class, std::string_view& name,
                                  NodeValues& v) {
  NextFileLine next(files);
  int32_t read_class = 0;
  if (!next.small_integer(read_class) || read_class > MAX_CLASSES || !next.text(name)) return false;
  // As many plain decimals as the item reads would read and accept: no elevation, or x
  // without y, is bad data, told by the item reads.
  std::array<float, 7> values;
  int n = 0;
  NextFileLine::Real got = NextFileLine::NO_ITEM;
  while (n < 7 && (got = next.plain_real(values[n])) == NextFileLine::PLAIN) ++n;
  if (got == NextFileLine::OTHER || n == 0 || n == 6 || !next.ends()) return false;
  // The reads of the record end with the look for more items on the line, which finds
  // none: the record reader makes no such look after this.
  next.take(files, FIELD_NONE);
  node_class = read_class;
  v.elevation = values[0];
  for (int d = 0; d < 4 && d + 1 < n; ++d) v.demand[d] = values[d + 1];
  if (n == 7) {
    v.x = values[5];
    v.y = values[6];
  }
  return true;
}

bool take_pipe_record_in_one_pass(FileState& files, int32_t& number, PipeItems& items,
                                  long largest_number) {
  NextFileLine next(files);
  int32_t read_number = 0;
  // Every number of nine digits is in range where nine-digit numbers are taken at all.
  const int digits = largest_number >= LARGEST_LONG_INTEGER ? 9 : 4;
  if (!next.small_integer(read_number, digits) || !next.text(items.from) || !next.text(items.to) ||
      next.plain_real(items.diameter) != NextFileLine::PLAIN ||
      next.plain_real(items.rc) != NextFileLine::PLAIN)
    return false;
  // A length, or none; a pseudo-node count after it is left to the item reads.
  float length = 0.0f;
  const NextFileLine::Real got = next.plain_real(length);
  if (got == NextFileLine::OTHER || (got == NextFileLine::PLAIN && !next.line_ends()) ||
      !next.ends())
    return false;
  next.take(files, FIELD_NONE);
  number = read_number;
  items.length = length;
  return true;
}

}  // namespace korvan
