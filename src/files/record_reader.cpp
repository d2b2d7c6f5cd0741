// Reading of the free-field records of the system description file, one section after
// another: header records, node section, pipe section, then element records in any
// order. A bad record is reported with its line and skipped; the model only receives
// records that passed every check, and nothing is stored beyond a table's limit.
#include "files/record_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdlib>
#include <cstdint>
#include <string>

#include "base/layout.h"
#include "base/program_exit.h"
#include "io/reader.h"
#include "files/field_reader.h"
#include "files/file_state.h"
#include "files/one_pass_records.h"
#include "model/elements.h"
#include "model/laws.h"
#include "model/map_length.h"
#include "model/network_edit.h"
#include "model/pump_curve_fit.h"
#include "model/node_names.h"

namespace korvan {

namespace {

using layout::A;
using layout::I;
using layout::I_apart;
using layout::I_wide;

// Header records.
constexpr const char* NOT_A_HEADER_1 = " FOLLOWING RECORD IS NOT AN EPSI, PERC, MULFAC, AXES OR NODES RECORD";
constexpr const char* NOT_A_HEADER_2 = "  AND WILL BE DISREGARDED--";
constexpr const char* ILLEGAL_HEADER =
    " FOLLOWING RECORD HAS ILLEGAL OR MISPLACED DATA AND WILL BE DISREGARDED.";

// Node section.
constexpr const char* NAME_TRUNCATED = " FOLLOWING NODE NAME FOUND AND WILL BE TRUNCATED-- ";
constexpr const char* NODE_RECORD = " RECORD";
constexpr const char* NODE_RECORD_TAIL = " AFTER HEADER RECORD FOR NODE SUBDECK--";
constexpr const char* NODE_BAD_DATA = " CONTAINS BAD OR MISPLACED DATA.";
constexpr const char* NODE_REPEATED = " REPEATS A PREVIOUSLY USED NODE NAME.";
constexpr const char* NODE_DISREGARDED = " THE RECORD WILL BE DISREGARDED.";
constexpr const char* READ_ANOTHER_FILE = "  READ IN ANOTHER FILE BEFORE ATTEMPTING ANALYSIS.";
constexpr const char* NODE_EOF_1 = " END OF FILE FOUND BEFORE PIPE SUBDECK READ.";
constexpr const char* NODE_EOF_2 = "   EXECUTION TERMINATED.";
constexpr const char* FEWER_NODES_2 = " INDICATED ON HEADER RECORD OF NODE SUBDECK.";

// Pipe section.
constexpr const char* PIPE_RECORD_TAIL = " AFTER HEADER RECORD OF PIPE SUBDECK--";
constexpr const char* PIPE_BAD_DATA = " CONTAINS IMPROPER OR MISPLACED DATA.";
constexpr const char* PIPE_NODE_UNKNOWN = " HAS A NODE THAT WAS NOT SUCCESSFULLY READ FROM NODE SUBDECK-- ";
constexpr const char* PIPE_REPEATED = " REPEATS A PREVIOUSLY USED PIPE NUMBER.";
constexpr const char* PIPE_NEGATIVE = " CONTAINS A NEGATIVE DIAMETER OR ROUGHNESS COEFFICIE  NT";
constexpr const char* PIPE_DISREGARDED = " THIS RECORD WILL BE DISREGARDED.";
constexpr const char* PSEUDO_BAD_2 = " ZERO PSEUDONODES WILL BE ASSUMED.";
constexpr const char* PSEUDO_LENGTH = " LENGTH CALCULATION FOR THIS PIPE WILL BE INCORRECT.";
constexpr const char* TOO_MANY_ERRORS = " TOO MANY ERRORS IN INPUT. EXECUTION TERMINATED.";
constexpr const char* NO_RESERVOIRS = " WARNING--NO RESERVOIRS IN SYSTEM!! ";

// Element records.
constexpr const char* RESE_BAD_DATA = " IMPROPER OR MISPLACED DATA ON FOLLOWING RECORD--";
constexpr const char* RESE_NODE_UNKNOWN = " NODE FOR FOLLOWING RESERVOIR WAS NOT SUCCESSFULLY READ--";
constexpr const char* RESE_SHORT_2 =
    " THIS RECORD FOUND (POSSIBLY WITH MISPLACED DATA) HAS BEEN FOUND BEFORE ";
constexpr const char* RESE_SHORT_3 = " ALL POINTS FOR THIS NODE READ--";
constexpr const char* RESE_TWICE = " FOLLOWING RESERVOIR RECORD IS FOR A NODE THAT ALREADY HAS A RESERVOIR--";
constexpr const char* RESE_PRESSURE_2 = " A RESERVOIR AND PRESSURE CANNOT BOTH BE AT SAME NODE.";
constexpr const char* RESE_PRESSURE_3 = " PREVIOSLY ENTERED PRESSURE FOR THE NODE WILL BE DISREGARDED.";
constexpr const char* RESE_FULL_2 = "  ALREADY READ INTO THE SYSTEM.";
constexpr const char* ORDER_2 = "   H VALUES ENTERED NOT IN DESCENDING ORDER AND/OR";
constexpr const char* ORDER_3 = "   Q VALUES ENTERED NOT IN ASCENDING ORDER.";
constexpr const char* ORDER_4 = " CHECK THAT H VALUES PRECEDED Q VALUES IN DATA FILE";
constexpr const char* ORDER_5 = "  AND THAT VALUES IN FILE ARE CORRECT.";
constexpr const char* CURVE_DISREGARDED = " THIS PUMP CURVE WILL BE DISREGARDED.";
constexpr const char* FIT_DISREGARDED = " THE PUMP CURVE WILL BE DISREGARDED.";
constexpr const char* PRV_BAD_DATA = " FOLLOWING RECORD HAS BAD OR MISPLACED DATA--";
constexpr const char* PRV_PIPE_UNKNOWN = " FOLLOWING PRV RECORD REFERENCES A PIPE NOT SUCCESSFULLY ENTERED--";
constexpr const char* PRV_DISREGARDED = " THIS PRV WILL BE DISREGARDED.";
constexpr const char* PRV_NO_RESERVOIR = "  SINCE NO RESERVOIR EXISTS THERE.";
constexpr const char* PRV_NO_NODE = "  SINCE THE NODE DOES NOT EXIST.";
constexpr const char* PRV_FULL_2 = "  PRVS ALREADY READ FROM DATA.";
constexpr const char* BOOS_BAD_DATA = " FOLLOWING RECORD HAS BAD OR MISPLACED DATA--";
constexpr const char* BOOS_PIPE_UNKNOWN =
    " FOLLOWING BOOSTER RECORD REFERENCES A PIPE NOT SUCCESSFULLY ENTERED--";
constexpr const char* BOOS_SHORT_2 = " THIS RECORD DID NOT HAVE PUMP CURVE INFORMATION WHEN EXPECTED--";
constexpr const char* BOOS_FIT_2 = " THIS BOOSTER DISREGARDED.";
constexpr const char* BOOS_FULL_2 = "  BOOSTER STATIONS ALREADY READ FROM DATA.";
constexpr const char* CHECK_FULL_2 = "  CHECK VALVES ALREADY READ FROM DATA.";
constexpr const char* NOT_AN_ELEMENT = " RESERVOIR, BOOSTER, PRV OR CHECK EXPECTED RATHER THAN";
constexpr const char* SUMMARY_1 = " READING OF INPUT DATA COMPLETE.  THE SYSTEM CONTAINS ";
constexpr const char* FATAL_1 = " FATAL ERRORS IN INPUT DATA HAVE BEEN INDICATED.  ";
constexpr const char* FATAL_INTERACTIVE =
    " LEAVE KORVAN AND CORRECT, OR READ IN ANOTHER FILE WITH READ COMMAND";
constexpr const char* FATAL_BATCH = "  EXECUTION TERMINATED";

constexpr const char* HEADER_WORDS = "EPSIPERCMULTAXESNODE";
constexpr const char* ELEMENT_WORDS = "RESEPRV BOOSCHEC";
enum HeaderWord { EPSI_RECORD = 1, PERC_RECORD, MULT_RECORD, AXES_RECORD, NODE_HEADER };
enum ElementWord { RESE_RECORD = 1, PRV_RECORD, BOOS_RECORD, CHECK_RECORD };

constexpr int MAX_ERRORS = 20;
constexpr int CHECKS_PER_RECORD = 40;

// How a section ended.
enum SectionEnd { SECTION_DONE, END_OF_FILE, LIMIT_REACHED };

// The element record found by a skip, or none (the file ended).
constexpr int NO_RECORD = -1;
// The next element record is to be taken from a new line.
constexpr int NEXT_LINE = 0;

// Why a record is disregarded, each reason with its message.
enum class NodeFault { NONE, BAD_DATA, REPEATED_NAME };
enum class PipeFault { BAD_DATA, UNKNOWN_NODE, REPEATED_NUMBER, NOT_POSITIVE };
enum class ReservoirFault { BAD_DATA, UNKNOWN_NODE, CURVE_CUT_SHORT, SECOND_SOURCE };
enum class PrvFault { BAD_DATA, UNKNOWN_PIPE };
enum class BoosterFault { BAD_DATA, UNKNOWN_PIPE, POINT_COUNT, CURVE_CUT_SHORT };

// A name item's first eight characters right-justified in eight columns, as name_field
// gives them, without a string of their own.
class NameColumns {
 public:
  NameColumns() { columns_.fill(' '); }
  // The eight columns are built in a word, each character shifted in after the ones
  // before it, and stored at once.
  explicit NameColumns(std::string_view item) {
    static_assert(NAME_LENGTH == sizeof(uint64_t));
    uint64_t word = 0x2020202020202020ULL;  // eight blanks
    const std::size_t n = std::min<std::size_t>(item.size(), NAME_LENGTH);
    for (std::size_t k = 0; k < n; ++k) {
      const uint64_t c = static_cast<unsigned char>(item[k]);
      if constexpr (std::endian::native == std::endian::little)
        word = word >> 8 | c << 56;
      else
        word = word << 8 | c;
    }
    std::memcpy(columns_.data(), &word, sizeof word);
  }
  std::string_view view() const { return std::string_view(columns_.data(), NAME_LENGTH); }

 private:
  std::array<char, NAME_LENGTH> columns_;
};

struct Curve {
  std::array<float, CURVE_CAPACITY> head{};
  std::array<float, CURVE_CAPACITY> flow{};
};

class RecordReader {
 public:
  explicit RecordReader(FileContext& s) : s_(s), m_(s.model), f_(s.files) {}

  void run() {
    if (!header_section()) return early_end(true);
    SectionEnd nodes = node_section();
    if (nodes != SECTION_DONE) return early_end(nodes == END_OF_FILE);
    // The names no longer change: the pipe and element records look them up in an index.
    names_indexed_ = f_.name_index.build(m_);
    int first_element = NO_RECORD;
    SectionEnd pipes = pipe_section(first_element);
    if (pipes == LIMIT_REACHED) return early_end(false);
    if (pipes == END_OF_FILE) {
      line(NO_RESERVOIRS);
    } else {
      element_records(first_element);
    }
    summary();
    fatal_error_ending();
  }

 private:
  // --- field reader calls -------------------------------------------------------
  bool keyword(const char* words, LinePolicy policy, int32_t& k) {
    k = static_cast<int32_t>(std::string_view(words).size() / 4);
    return read_field_keyword(s_, words, k, policy);
  }
  bool integer(LinePolicy policy, int32_t& v) { return read_field_integer(s_, policy, v); }
  bool real(LinePolicy policy, float& v) { return read_field_real(s_, policy, v); }
  // A text item; it stays in the line (item()) until the next line is read.
  bool text(LinePolicy policy) { return read_field_text(s_, policy); }
  std::string_view item() const { return field_item_text(f_); }
  void drop_line(LineEcho echo = LineEcho::NONE) { discard_field_line(s_, echo); }
  int status() const { return f_.field_status; }
  // An optional item that is absent ends its record normally; a malformed one does not.
  bool missing() const { return status() == FIELD_NONE; }
  bool end_of_file() const { return status() == FIELD_END_OF_FILE; }

  // Items left on the line of a record that is complete: dropped with the line.
  bool extra_items() {
    if (!text(THIS_LINE)) return false;
    drop_line();
    return true;
  }

  void line(const std::string& record) { s_.out.line(record); }
  void blank() { line(" "); }
  std::string echo() const { return " " + A(field_line_75(f_), 75); }

  // --- header records -----------------------------------------------------------
  // False when the file ends before its NODE record.
  bool header_section() {
    for (;;) {
      int32_t k = 0;
      if (!keyword(HEADER_WORDS, LINE_START, k)) {
        if (end_of_file()) return false;
        line(NOT_A_HEADER_1);
        line(NOT_A_HEADER_2);
        drop_line(LineEcho::SHOWN);
        continue;
      }
      bool good = true;
      switch (k) {
        case EPSI_RECORD:
          good = real(THIS_LINE, m_.epsi);
          break;
        case PERC_RECORD:
          good = real(THIS_LINE, m_.perc);
          break;
        case MULT_RECORD: {
          int32_t c = 0;
          std::array<float, 4> values{};
          good = integer(THIS_LINE, c) && c >= 1 && c <= MAX_CLASSES;
          for (int d = 0; good && d < 4; ++d) good = real(THIS_LINE, values[d]);
          if (good)
            for (int d = 0; d < 4; ++d) m_.demand_multiplier[c][d + 1] = values[d];
          break;
        }
        case AXES_RECORD: {
          int32_t a = 0, b = 0;
          good = integer(THIS_LINE, a) && integer(THIS_LINE, b) && std::abs(a) <= 1 &&
                 std::abs(b) <= 1;
          if (good) m_.map_axes = {a, b};
          break;
        }
        default: {
          int32_t announced = 0;
          if (integer(THIS_LINE, announced)) announced_nodes_ = announced;
          drop_line();
          return true;
        }
      }
      if (!good) {
        line(ILLEGAL_HEADER);
        drop_line(LineEcho::SHOWN);
      }
    }
  }

  // --- node section -------------------------------------------------------------
  // Elevation, up to four demands and the coordinates from the current line.
  bool node_values(NodeValues& v) {
    if (!real(THIS_LINE, v.elevation)) return false;
    for (float& demand : v.demand)
      if (!real(THIS_LINE, demand)) return missing();
    if (!real(THIS_LINE, v.x)) return missing();
    return real(THIS_LINE, v.y);
  }

  SectionEnd node_section() {
    record_number_ = 0;
    int32_t previous_record_node = 0;  // node stored by the record just before, for PRES
    NameColumns name;
    std::string name_text;  // kept across records to reuse its storage
    int name_length = 0;
    // The text item just read as the record's name: its first eight characters
    // right-justified, and its first 20 columns when it is longer than a name.
    auto take_name = [&](std::string_view written) {
      name = NameColumns(written);
      name_length = static_cast<int>(written.size());
      if (name_length > NAME_LENGTH) {
        name_text.assign(written.substr(0, 20));
        name_text.resize(20, ' ');
      }
    };
    for (;;) {
      ++record_number_;
      NodeValues v;
      int32_t node_class = 0;
      NodeFault fault = NodeFault::NONE;
      bool read = false;
      name = NameColumns();
      name_length = 0;
      std::string_view written;
      // A line taken in one pass has no more items.
      const bool line_taken = take_node_record_in_one_pass(f_, node_class, written, v);
      if (line_taken) {
        take_name(written);
        read = true;
      } else if (integer(LINE_START, node_class)) {
        if (node_class < 0) {
          fault = NodeFault::BAD_DATA;
        } else if (node_class <= MAX_CLASSES && text(THIS_LINE)) {
          take_name(item());
          read = node_values(v);
        }
      } else if (end_of_file()) {
        return END_OF_FILE;
      }
      if (!read && fault == NodeFault::NONE) {
        // The same line once more, as a record without class.
        restart_field_line(f_);
        node_class = 0;
        v = NodeValues{};
        // The line has an item: the class was looked for in it.
        text(THIS_LINE);
        take_name(item());
        const std::string_view four = item().substr(0, 4);
        if (four == "PRES") {
          pressure_record(previous_record_node);
          previous_record_node = 0;
          continue;
        }
        if (four == "PIPE") {
          end_of_node_section();
          return SECTION_DONE;
        }
        if (!node_values(v)) fault = NodeFault::BAD_DATA;
      }
      // The name is looked up once: a new name is entered where the search ended.
      NameLookup name_slot;
      if (fault == NodeFault::NONE) {
        if (name_length > NAME_LENGTH) line(NAME_TRUNCATED + name_text);
        if (node_class == 0) node_class = m_.node_count > 0 ? m_.nodes[m_.node_count].node_class : 1;
        name_slot = look_up_name(m_, name.view());
        if (name_slot.found) fault = NodeFault::REPEATED_NAME;
      }
      if (fault != NodeFault::NONE) {
        reject_node(fault);
        previous_record_node = 0;
        continue;
      }
      if (m_.node_count >= m_.limits.max_nodes) {
        node_limit();
        return LIMIT_REACHED;
      }
      v.node_class = node_class;
      // Nodes fill the slots in file order; a name table without room ends the reading
      // as the node limit does.
      const EditOutcome stored = add_node(m_, static_cast<int32_t>(m_.node_count + 1), name_slot, v);
      if (!stored.done()) {
        node_limit();
        return LIMIT_REACHED;
      }
      previous_record_node = stored.index;
      if (!line_taken && extra_items())
        line(" WARNING -- EXTRA DATA ITEMS ON LINE FOR NODE " + A(name.view(), 8));
    }
  }

  void pressure_record(int32_t node) {
    float pressure = 0.0f;
    // A pressure belongs to the node of the record just before; a node has one source.
    if (!real(THIS_LINE, pressure)) return reject_node(NodeFault::BAD_DATA);
    // No node just before, a node with a source already, or a grade out of range.
    const EditResult made = add_pressure_node(m_, node, pressure).result;
    if (made == EditResult::TABLE_FULL) {
      line(" RESERVOIR AT NODE " + A(m_.nodes[node].node_name, 8) + " WILL BE DISREGARDED SINCE " +
           I_wide(m_.limits.max_reservoirs, 2) + " RESERVOIRS");
      line(RESE_FULL_2);
      drop_line();
      return;
    }
    if (made != EditResult::DONE) return reject_node(NodeFault::BAD_DATA);
    const std::string& name = m_.nodes[node].node_name;
    if (extra_items()) line(" WARNING -- EXTRA DATA ITEMS ON LINE FOR NODE " + A(name, 8));
  }

  void reject_node(NodeFault fault) {
    blank();
    line(NODE_RECORD + I_wide(record_number_, 4) + NODE_RECORD_TAIL);
    line(echo());
    line(fault == NodeFault::REPEATED_NAME ? NODE_REPEATED : NODE_BAD_DATA);
    line(NODE_DISREGARDED);
    blank();
    ++node_errors_;
    if (node_errors_ > MAX_ERRORS) too_many_errors();
    drop_line();
  }

  void node_limit() {
    line(" ATTEMPT TO READ MORE THAN" + I_apart(m_.limits.max_nodes, 4) + " NODES OR" +
         I_apart(m_.limits.max_pipes, 4) + " PIPES.");
    line(READ_ANOTHER_FILE);
  }

  void end_of_node_section() {
    m_.node_slots = m_.node_count;
    if (announced_nodes_ > 0 && announced_nodes_ != m_.node_count) {
      line(" WARNING.  ONLY " + I_wide(m_.node_count, 3) + " NODES SUCCESSFULLY READ, BUT " +
           I_wide(announced_nodes_, 3));
      line(FEWER_NODES_2);
    }
    int32_t announced = 0;
    if (integer(THIS_LINE, announced)) announced_pipes_ = announced;
    drop_line();
  }

  // --- pipe section -------------------------------------------------------------
  SectionEnd pipe_section(int& first_element) {
    record_number_ = 0;
    for (;;) {
      ++record_number_;
      int32_t number = 0;
      // A line handed back by a pseudo-node record is read again from its first item.
      const LinePolicy policy = reread_line_ ? THIS_LINE : LINE_START;
      reread_line_ = false;
      PipeItems items;
      if (policy == LINE_START && take_pipe_record_in_one_pass(f_, number, items, s_.model.capacity.largest_integer())) {
        if (pipe_record(number, &items) == LIMIT_REACHED) return LIMIT_REACHED;
        continue;
      }
      if (!integer(policy, number)) {
        if (end_of_file()) return END_OF_FILE;
        int32_t k = 0;
        if (keyword(ELEMENT_WORDS, THIS_LINE, k)) {
          first_element = k;
          return SECTION_DONE;
        }
        reject_pipe(PipeFault::BAD_DATA);
        continue;
      }
      if (pipe_record(number) == LIMIT_REACHED) return LIMIT_REACHED;
    }
  }

  // A pipe record whose items after the number are all read (taken), or the rest of whose
  // line is read item by item.
  SectionEnd pipe_record(int32_t number, const PipeItems* taken = nullptr) {
    NameColumns from_name, to_name;
    float diameter = 0.0f, rc = 0.0f, length = 0.0f;
    int32_t pseudo_count = 0;
    bool good = taken != nullptr;
    // A line read in one pass has no more items.
    const bool line_taken = good;
    if (good) {
      from_name = NameColumns(taken->from);
      to_name = NameColumns(taken->to);
      diameter = taken->diameter;
      rc = taken->rc;
      length = taken->length;
    } else {
      good = text(THIS_LINE);
      if (good) from_name = NameColumns(item());
      good = good && text(THIS_LINE);
      if (good) to_name = NameColumns(item());
      good = good && real(THIS_LINE, diameter) && real(THIS_LINE, rc);
      if (good) {
        // A length that is missing or not a number is taken from the map.
        if (!real(THIS_LINE, length)) length = 0.0f;
        if (!integer(THIS_LINE, pseudo_count)) pseudo_count = 0;
      }
    }
    // A pipe must join two different nodes.
    if (!good || number < 1 || number > m_.limits.max_pipes || pseudo_count < 0 ||
        pseudo_count > MAX_PSEUDO_NODES || length < 0.0f || from_name.view() == to_name.view()) {
      reject_pipe(PipeFault::BAD_DATA);
      return SECTION_DONE;
    }
    if (m_.pipe_count >= m_.limits.max_pipes) {
      line(" ATTEMPT TO INPUT MORE THAN" + I_apart(m_.limits.max_pipes, 4) + " PIPES.");
      line(READ_ANOTHER_FILE);
      return LIMIT_REACHED;
    }
    if (pipe_is_live(m_, number)) {
      reject_pipe(PipeFault::REPEATED_NUMBER);
      return SECTION_DONE;
    }
    NameResult from = node_named(from_name.view());
    NameResult to = node_named(to_name.view());
    if (!from.found || !to.found) {
      reject_pipe(PipeFault::UNKNOWN_NODE, from.found ? to_name.view() : from_name.view());
      return SECTION_DONE;
    }
    if (diameter > 2000.0f)
      line(" WARNING.  DIAMETER OF PIPE" + I_wide(number, 4) + " MAY BE ERRONEOUSLY HIGH.");
    if (!(diameter > 0.0f)) {
      reject_pipe(PipeFault::NOT_POSITIVE);
      return SECTION_DONE;
    }
    bool unusual = m_.friction_formula == MANNING ? rc > 1.0f : (rc > 200.0f || rc < 5.0f);
    if (rc > 0.0f && unusual)
      line(" PIPE" + I_wide(number, 5) + " HAS ROUGHNESS COEFFICIENT OF " + layout::F(rc, 10, 4));
    if (!(rc > 0.0f)) {
      reject_pipe(PipeFault::NOT_POSITIVE);
      return SECTION_DONE;
    }
    auto extra_warning = [&] { return " WARNING -- EXTRA DATA ITEMS ON LINE FOR PIPE " + I_wide(number, 4); };
    if (!line_taken && extra_items()) line(extra_warning());

    Pipe pipe;
    pipe.pipe_from_node = from.node;
    pipe.pipe_to_node = to.node;
    pipe.pipe_diameter = diameter;
    pipe.pipe_rc = rc;
    pipe.pipe_pseudo_count = pseudo_count;
    bool pseudo_good = true;
    if (pseudo_count > 0) {
      ++record_number_;
      for (int k = 0; pseudo_good && k < pseudo_count; ++k) {
        pseudo_good = real(k == 0 ? LINE_START : THIS_LINE, pipe.pseudo_x[k]) &&
                      real(THIS_LINE, pipe.pseudo_y[k]);
      }
      if (!pseudo_good) {
        line(" PSEUDONODE RECORD FOR PIPE " + I_wide(number, 4) + " CONTAINS BAD DATA.");
        line(PSEUDO_BAD_2);
        if (length == 0.0f) line(PSEUDO_LENGTH);
        // The item that failed is not a coordinate: its line is most likely the next
        // record (a pseudo-node line left out), so it is read again as that record and
        // counted once.
        if (f_.field_pending) {
          restart_field_line(f_);
          reread_line_ = true;
          --record_number_;
        }
      } else if (extra_items()) {
        line(extra_warning());
      }
    }
    // The length runs through the announced pseudo-nodes even when they were not all
    // read (those count as 0, and the user is told the length is wrong).
    if (length == 0.0f) length = map_length(m_, pipe);
    if (!pseudo_good) {
      pipe.pipe_pseudo_count = 0;
      pipe.pseudo_x.fill(0.0f);
      pipe.pseudo_y.fill(0.0f);
    }
    pipe.pipe_length = length;
    // Every other check is made above; what add_pipe can still refuse is coordinates or
    // sizes so extreme that the length or resistance overflow.
    if (!add_pipe(m_, number, pipe).done()) reject_pipe(PipeFault::BAD_DATA);
    return SECTION_DONE;
  }

  void reject_pipe(PipeFault fault, std::string_view name = "") {
    reread_line_ = false;  // the line is dropped with the record
    blank();
    line(NODE_RECORD + I_wide(record_number_, 4) + PIPE_RECORD_TAIL);
    line(echo());
    switch (fault) {
      case PipeFault::UNKNOWN_NODE: line(PIPE_NODE_UNKNOWN + A(name, 8)); break;
      case PipeFault::REPEATED_NUMBER: line(PIPE_REPEATED); break;
      case PipeFault::NOT_POSITIVE: line(PIPE_NEGATIVE); break;
      case PipeFault::BAD_DATA: line(PIPE_BAD_DATA); break;
    }
    line(PIPE_DISREGARDED);
    blank();
    ++pipe_errors_;
    if (node_errors_ + pipe_errors_ > MAX_ERRORS) too_many_errors();
    drop_line();
  }

  // --- element records ----------------------------------------------------------
  void element_records(int next) {
    if (announced_pipes_ > 0 && announced_pipes_ != m_.pipe_count) {
      blank();
      line(" WARNING. " + I_wide(announced_pipes_, 4) + " PIPES INDICATED ON PIPES SUBDECK HEADER RECORD");
      line(" BUT ONLY " + I_wide(m_.pipe_count, 3) + " PIPES SUCCESSFULLY PROCESSED.");
      blank();
    }
    for (;;) {
      if (next == NEXT_LINE) {
        int32_t k = 0;
        if (keyword(ELEMENT_WORDS, LINE_START, k)) {
          next = k;
        } else if (end_of_file()) {
          return;
        } else {
          blank();
          line(NOT_AN_ELEMENT);
          line(echo());
          next = skip(false);
        }
        if (next == NO_RECORD) return;
        continue;
      }
      switch (next) {
        case RESE_RECORD: next = reservoir_record(); break;
        case PRV_RECORD: next = prv_record(); break;
        case BOOS_RECORD: next = booster_record(); break;
        default: next = check_record(); break;
      }
      if (next == NO_RECORD) return;
    }
  }

  // Drops lines up to the next element record. With from_current the current line is
  // examined first (it holds the item that failed); otherwise it is dropped.
  int skip(bool from_current) {
    int found = NO_RECORD;
    int32_t k = 0;
    if (from_current) {
      restart_field_line(f_);
      if (keyword(ELEMENT_WORDS, THIS_LINE, k)) found = k;
    }
    int dropped = 0;
    if (found == NO_RECORD) {
      drop_line();
      for (;;) {
        if (keyword(ELEMENT_WORDS, LINE_START, k)) {
          found = k;
          break;
        }
        if (end_of_file()) break;
        ++dropped;
        drop_line();
      }
    }
    if (dropped > 0) {
      line(" " + I_wide(dropped, 1) + " RECORD(S) AFTER THIS RECORD HAVE ALSO BEEN DISREGARDED.");
      blank();
    }
    return found;
  }

  // Reads n heads then n flows, each list from the start of a new line.
  bool curve_values(int n, Curve& curve) {
    for (int k = 0; k < n; ++k)
      if (!real(k == 0 ? LINE_START : ANY_LINE, curve.head[k])) return false;
    for (int k = 0; k < n; ++k)
      if (!real(k == 0 ? LINE_START : ANY_LINE, curve.flow[k])) return false;
    return !text(THIS_LINE);
  }

  static bool out_of_order(const Curve& curve, int n) {
    for (int k = 1; k < n; ++k)
      if (curve.head[k - 1] <= curve.head[k] || curve.flow[k - 1] >= curve.flow[k]) return true;
    return false;
  }

  void order_warning(const std::string& first) {
    line(first);
    line(ORDER_2);
    line(ORDER_3);
    line(ORDER_4);
    line(ORDER_5);
  }

  static PumpCurve stored_curve(const Curve& curve, int n) {
    PumpCurve points;
    points.curve_point_count = static_cast<int32_t>(n);
    points.curve_head = curve.head;
    points.curve_flow = curve.flow;
    return points;
  }

  int reject_reservoir(ReservoirFault fault, const std::string& name, int points) {
    blank();
    switch (fault) {
      case ReservoirFault::UNKNOWN_NODE: line(RESE_NODE_UNKNOWN); break;
      case ReservoirFault::CURVE_CUT_SHORT:
        line(" NUMBER OF POINTS INDICATED FOR RESERVOIR AT NODE " + A(name, 8) + " IS" + I_wide(points, 10));
        line(RESE_SHORT_2);
        line(RESE_SHORT_3);
        break;
      case ReservoirFault::SECOND_SOURCE: line(RESE_TWICE); break;
      case ReservoirFault::BAD_DATA: line(RESE_BAD_DATA); break;
    }
    line(echo());
    line(" RESERVOIR AT NODE " + A(name, 8) + " WILL BE DISREGARDED.");
    // A curve cut short by the next record: that record is read from its line.
    return skip(fault == ReservoirFault::CURVE_CUT_SHORT);
  }

  int reservoir_record() {
    std::string name = blank_name();
    float hgl = 0.0f, fraction = 0.0f;
    int32_t points = 0, pumps = 1;
    if (!text(THIS_LINE)) return reject_reservoir(ReservoirFault::BAD_DATA, name, 0);
    name = name_field(item());
    if (!real(THIS_LINE, hgl)) return reject_reservoir(ReservoirFault::BAD_DATA, name, 0);
    if (real(THIS_LINE, fraction)) {
      if (integer(THIS_LINE, points)) {
        if (integer(THIS_LINE, pumps)) {
          if (extra_items())
            line(" WARNING -- EXTRA DATA ITEMS ON LINE FOR RESERVOIR AT NODE " + A(name, 8));
        } else if (!missing()) {
          return reject_reservoir(ReservoirFault::BAD_DATA, name, 0);
        }
      } else if (!missing()) {
        return reject_reservoir(ReservoirFault::BAD_DATA, name, 0);
      }
    } else if (!missing()) {
      return reject_reservoir(ReservoirFault::BAD_DATA, name, 0);
    }
    NameResult node = node_named(name);
    if (!node.found) return reject_reservoir(ReservoirFault::UNKNOWN_NODE, name, 0);
    if (points < 0 || points > CURVE_CAPACITY) return reject_reservoir(ReservoirFault::BAD_DATA, name, points);
    int32_t entry = find_elements_on_pipe(m_, FIND_RESERVOIR, node.node).reservoir;
    bool pressure_node = m_.nodes[node.node].node_has_pressure && entry != 0;
    if (entry != 0 && !pressure_node) return reject_reservoir(ReservoirFault::SECOND_SOURCE, name, points);

    Curve curve;
    std::array<float, 4> coefficients{};
    if (points != 0) {
      if (!curve_values(points, curve)) return reject_reservoir(ReservoirFault::CURVE_CUT_SHORT, name, points);
      if (out_of_order(curve, points))
        order_warning(" " + s_.alert() + "WARNING -- FOR RESERVOIR AT NODE " + A(name, 8));
      if (points < 2) {
        line(" LESS THAN TWO POINTS INDICATED FOR RESERVOIR AT NODE " + A(name, 8));
        line(CURVE_DISREGARDED);
      } else {
        const CurveFit fit =
            fit_pump_curve(RESERVOIR_PUMP, curve.head.data(), curve.flow.data(), points);
        if (fit.poor()) s_.out.console_line(poor_fit_warning(fit));
        if (fit.computed) {
          std::copy_n(fit.coefficients.begin(), RESERVOIR_PUMP, coefficients.begin());
        } else {
          line(" ERROR WHILE COMPUTING PUMP CURVE FOR RESERVOIR AT NODE " + A(name, 8));
          line(FIT_DISREGARDED);
          points = 0;
        }
      }
    }
    SourceValues values;
    values.hgl = hgl;
    values.pump_count = pumps;
    values.coefficients = coefficients;
    values.curve = stored_curve(curve, points);
    values.fraction = fraction;
    if (pressure_node) {
      line(" RESERVOIR INDICATED FOR NODE " + A(name, 8) + " WHERE PRESSURE ALREADY SET.");
      line(RESE_PRESSURE_2);
      line(RESE_PRESSURE_3);
      // The node becomes a reservoir: its pressure is gone, so it is no longer a
      // pressure node for listings and for the file written by STORE.
      store_reservoir(m_, entry, values);
    } else if (add_reservoir(m_, node.node, values).result == EditResult::TABLE_FULL) {
      line(" RESERVOIR AT NODE " + A(name, 8) + " WILL BE DISREGARDED SINCE " +
           I_wide(m_.limits.max_reservoirs, 2) + " RESERVOIRS");
      line(RESE_FULL_2);
    }
    return NEXT_LINE;
  }

  int reject_prv(PrvFault fault) {
    blank();
    line(fault == PrvFault::UNKNOWN_PIPE ? PRV_PIPE_UNKNOWN : PRV_BAD_DATA);
    line(echo());
    line(PRV_DISREGARDED);
    return skip(false);
  }

  int prv_record() {
    int32_t pipe = 0;
    float setting = 0.0f, loss = 0.0f;
    if (!integer(THIS_LINE, pipe) || !real(THIS_LINE, setting) || !real(THIS_LINE, loss))
      return reject_prv(PrvFault::BAD_DATA);
    const bool named = text(THIS_LINE);
    const std::string name = named ? name_field(item()) : blank_name();
    if (!pipe_is_live(m_, pipe)) return reject_prv(PrvFault::UNKNOWN_PIPE);
    if (m_.prv_count >= m_.limits.max_valves) {
      line(" PRV ON PIPE" + I_wide(pipe, 4) + " DISREGARDED SINCE" + I_apart(m_.limits.max_valves, 3));
      line(PRV_FULL_2);
      drop_line();
      return NEXT_LINE;
    }
    if (named && extra_items())
      line(" WARNING -- EXTRA DATA ITEMS ON LINE FOR PRV ON PIPE " + I_wide(pipe, 4));
    PrvValues values;
    values.setting = setting;
    values.loss_coef = loss;
    // The default is the source entered last; with none yet, the reference source.
    const int32_t default_node =
        m_.reservoir_count > 0 ? m_.reservoirs[m_.reservoir_count].reservoir_node : 0;
    values.reservoir_node = default_node;
    bool bad_name = false, name_is_node = false;
    if (named) {
      // Any source will do, a pressure node too, as in the PRV command: STORE names the
      // source of every PRV, and a file written by it must keep each PRV on its source.
      NameResult node = node_named(name);
      name_is_node = node.found;
      if (node.found && find_elements_on_pipe(m_, FIND_RESERVOIR, node.node).reservoir != 0)
        values.reservoir_node = node.node;
      else
        bad_name = true;
    }
    add_prv(m_, pipe, values);
    if (bad_name) {
      line(" BAD NODE NAME " + A(name, 8) + " FOR ASSOCIATED RESERVOIR OF   PRV AT PIPE " +
           I_wide(pipe, 3) + ",");
      line(name_is_node ? PRV_NO_RESERVOIR : PRV_NO_NODE);
      std::string default_name = default_node > 0 ? m_.nodes[default_node].node_name : blank_name();
      line(" RESERVOIR AT NODE " + A(default_name, 8) + " WILL BE TAKEN AS THE ASSOCIATED RESERVOIR.");
    }
    return NEXT_LINE;
  }

  int reject_booster(BoosterFault fault, int pipe, int points) {
    blank();
    switch (fault) {
      case BoosterFault::UNKNOWN_PIPE: line(BOOS_PIPE_UNKNOWN); break;
      case BoosterFault::POINT_COUNT:
        line(" NUMBER OF POINTS INDICATED ON FOLLOWING RECORD IS " + I_wide(points, 3));
        break;
      case BoosterFault::CURVE_CUT_SHORT:
        line(" NUMBER OF POINTS INDICATED FOR BOOSTER AT PIPE " + I_wide(pipe, 3) + " IS " + I_wide(points, 7));
        line(BOOS_SHORT_2);
        break;
      case BoosterFault::BAD_DATA: line(BOOS_BAD_DATA); break;
    }
    line(echo());
    line(" BOOSTER AT PIPE" + I_wide(pipe, 4) + " WILL BE DISREGARDED.");
    return skip(fault == BoosterFault::CURVE_CUT_SHORT);
  }

  int booster_record() {
    int32_t pipe = 0, points = 0, pumps = 1;
    if (!integer(THIS_LINE, pipe)) return reject_booster(BoosterFault::BAD_DATA, 0, 0);
    if (!integer(THIS_LINE, points)) return reject_booster(BoosterFault::BAD_DATA, pipe, 0);
    if (!integer(THIS_LINE, pumps) && !missing()) return reject_booster(BoosterFault::BAD_DATA, pipe, points);
    // Nothing more is read from the booster line.
    drop_line();
    if (!pipe_is_live(m_, pipe)) return reject_booster(BoosterFault::UNKNOWN_PIPE, pipe, points);
    if (points < 2 || points > CURVE_CAPACITY) return reject_booster(BoosterFault::POINT_COUNT, pipe, points);
    Curve curve;
    if (!curve_values(points, curve)) return reject_booster(BoosterFault::CURVE_CUT_SHORT, pipe, points);
    if (out_of_order(curve, points))
      order_warning(" " + s_.alert() + "WARNING -- FOR BOOSTER ON PIPE " + I_wide(pipe, 4));
    const CurveFit fit = fit_pump_curve(BOOSTER_PUMP, curve.head.data(), curve.flow.data(), points);
    if (fit.poor()) s_.out.console_line(poor_fit_warning(fit));
    if (!fit.computed) {
      line(" ERROR WHILE CALCULATING PUMP CURVE FOR BOOSTER   STATION ON PIPE " + I_wide(pipe, 3));
      line(BOOS_FIT_2);
      return NEXT_LINE;
    }
    BoosterValues values;
    values.pump_count = pumps;
    values.coefficients = fit.coefficients;
    values.curve = stored_curve(curve, points);
    if (add_booster(m_, pipe, values).result == EditResult::TABLE_FULL) {
      line(" BOOSTER STATION ON PIPE" + I_wide(pipe, 4) + " DISREGARDED SINCE" + I_apart(m_.limits.max_boosters, 3));
      line(BOOS_FULL_2);
    }
    return NEXT_LINE;
  }

  void illegal_check(int pipe, int good) {
    blank();
    line(" ON FOLLOWING CHECK VALVE RECORD " + I_wide(pipe, 4) + " IS ILLEGAL PIPE NUMBER ");
    line(echo());
    line(" ONLY FIRST " + I_wide(good, 3) + " CHECK VALVES PROCESSED FROM THIS RECORD.");
  }

  int check_record() {
    std::array<int32_t, CHECKS_PER_RECORD> numbers{};
    int n = 0;
    bool ended_by_zero = false;
    while (n < CHECKS_PER_RECORD) {
      int32_t v = 0;
      if (!integer(THIS_LINE, v)) {
        if (!missing()) {
          illegal_check(numbers[0], 0);
          drop_line();
          return NEXT_LINE;
        }
        break;
      }
      if (v == 0) {
        ended_by_zero = true;
        break;
      }
      numbers[n++] = v;
    }
    bool extra = !ended_by_zero && n == CHECKS_PER_RECORD && text(THIS_LINE);
    int good = 0;
    for (int i = 0; i < n; ++i) {
      const EditResult added = add_check_valve(m_, numbers[i]).result;
      if (added == EditResult::NOT_FOUND) {
        illegal_check(numbers[i], good);
        break;
      }
      if (added == EditResult::TABLE_FULL) {
        line(" CHECK VALVE ON PIPE" + I_wide(numbers[i], 4) + " DISREGARDED SINCE" +
             I_apart(m_.limits.max_valves, 3));
        line(CHECK_FULL_2);
        break;
      }
      ++good;
    }
    if (extra) line(" WARNING -- EXTRA DATA ITEMS ON CHECK VALVE RECORD");
    drop_line();
    return NEXT_LINE;
  }

  // --- endings ------------------------------------------------------------------
  [[noreturn]] void too_many_errors() {
    line(TOO_MANY_ERRORS);
    line(READ_ANOTHER_FILE);
    throw ProgramExit{EXIT_FATAL, "TOO MANY ERRORS IN INPUT"};
  }

  // The reading ended before the element records. A batch job cannot read another
  // file, so it stops rather than analyse part of a network.
  void early_end(bool file_ended) {
    if (file_ended) {
      line(NODE_EOF_1);
      line(NODE_EOF_2);
      line(READ_ANOTHER_FILE);
    }
    m_.node_slots = m_.node_count;
    fatal_error_ending();
    if (s_.term.job.batch_job) throw ProgramExit{EXIT_FATAL, "FATAL ERRORS IN INPUT DATA"};
  }

  void summary() {
    blank();
    line(SUMMARY_1);
    line("  " + I_wide(m_.node_count, 3) + " NODES, " + I_wide(m_.pipe_count, 3) + " PIPES, " +
         I_wide(m_.prv_count, 3) + " PRESSURE REDUCING VALVE(S),");
    line("  " + I_wide(m_.booster_count, 3) + " BOOSTER PUMP STATION(S), " + I_wide(m_.check_count, 3) +
         " CHECK VALVE(S).");
    line(" OF THE NODES," + I_wide(m_.reservoir_count, 3) +
         " EITHER HAVE RESERVOIRS OR HAVE FIXED PRESSURES.");
  }

  void fatal_error_ending() {
    if (!m_.input_has_fatal_errors) return;
    blank();
    blank();
    line(FATAL_1);
    if (!s_.term.job.batch_job) {
      line(FATAL_INTERACTIVE);
      return;
    }
    line(FATAL_BATCH);
    throw ProgramExit{EXIT_FATAL, "FATAL ERRORS IN INPUT DATA"};
  }

  // The node of a name in the pipe and element records.
  NameResult node_named(std::string_view name) {
    if (!names_indexed_) return find_node(m_, name);
    const int32_t node = f_.name_index.find(name);
    return NameResult{node != 0, node};
  }

  FileContext& s_;
  Model& m_;
  FileState& f_;
  bool names_indexed_ = false;
  int record_number_ = 0;
  bool reread_line_ = false;
  int node_errors_ = 0;
  int pipe_errors_ = 0;
  int announced_nodes_ = 0;
  int announced_pipes_ = 0;
};

}  // namespace

void read_records(FileContext& session) {
  ++session.model.name_revision;
  RecordReader(session).run();
}

}  // namespace korvan
