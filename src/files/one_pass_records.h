// The one-pass reading of node and pipe record lines: a speed path beside the item reads,
// never a second meaning of the file.
//
// Which lines it takes. A node or pipe record that starts a line read from the system
// description file while the line still stands whole in the file's block, in the usual
// form and nothing else:
//   node: class (one to four digits, at most MAX_CLASSES), name, then an elevation and
//         up to four demands and the two coordinates as plain decimals (an elevation
//         alone, or with some demands, or all six values after it);
//   pipe: number (one to four digits, or nine where the readers take integers of nine
//         digits), two names, diameter, roughness and an optional
//         length as plain decimals, without a pseudo-node count;
// separated by blanks, the line ending (LF or CR LF) before column 100 and within the
// block. A tab, a control character, a sign, an exponent, any other item, a longer line
// or one that runs past the block is not taken: nothing is read, and the record is read
// item by item as if no look had been made.
//
// What it must agree with. A line taken leaves the field reader (its 120-column line,
// item, status, pending and new-line marks) and gives the record's values exactly as
// the item reads would have after reading those items and looking for one more that is
// not there; the record reader then checks and stores the record as it does any other.
// The differential test beside this file (tests/files/one_pass_records_test.cpp) reads
// random valid, nearly valid and damaged files both ways and compares every table,
// message and the field reader's state. With FileState::records_in_one_pass cleared no
// line is taken.
#pragma once

#include <cstdint>
#include <string_view>

#include "files/file_state.h"
#include "model/network_edit.h"

namespace korvan {

// The items of a pipe record line after the pipe number, in the usual form. The names
// stand in the line until the next line is read.
struct PipeItems {
  std::string_view from, to;
  float diameter = 0.0f;
  float rc = 0.0f;
  float length = 0.0f;
};

// Takes the next file line as a whole node record when it is one the one-pass reading
// takes: its class, its name (standing in the field line until the next line is read)
// and its values, the values it does not give left as they were. False, with nothing
// read, for any other line.
bool take_node_record_in_one_pass(FileState& files, int32_t& node_class, std::string_view& name,
                                  NodeValues& values);

// The same for a pipe record: its number and the items after it. largest_number is the
// largest integer the item reads take.
bool take_pipe_record_in_one_pass(FileState& files, int32_t& number, PipeItems& items,
                                  long largest_number);

}  // namespace korvan
