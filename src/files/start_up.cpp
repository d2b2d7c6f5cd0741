// Start-up and READ: the banners, the job kind, the system description file dialogue,
// the batch output file of a batch job, the four fixed-column records and the unit
// system; the record reader then reads the rest of the file.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "base/layout.h"
#include "io/whole_file.h"
#include "base/program_exit.h"
#include "files/start_up.h"
#include "dialogue/batch_file_name.h"
#include "io/reader.h"
#include "files/field_reader.h"
#include "files/record_reader.h"
#include "files/file_state.h"
#include "model/network_reset.h"
#include "model/units.h"

namespace korvan {

namespace {

using layout::A;
using layout::I;
using layout::I_apart;
using layout::I_wide;

constexpr const char* UPPER_CASE = " !!!!! SET YOUR KEYBOARD TO UPPER CASE MODE !!!!!";
constexpr const char* STORE_FIRST_1 = " DO YOU NEED TO STORE CURRENT SYSTEM DESCRIPTION, ";
constexpr const char* STORE_FIRST_2 = "  OR TO LIST OR BATCH RESULTS OF MOST RECENT ANALYSIS? (YES OR NO)";
constexpr const char* READ_CANCELLED = " READ COMMAND CANCELLED.";
constexpr const char* FILE_QUESTION_1 = " WHAT IS THE NAME OF YOUR SYSTEM DESCRIPTION FILE?";
constexpr const char* FILE_QUESTION_2 = "  (INCLUDE DRIVE AND PATH NAMES IF NEEDED)";
constexpr const char* NO_SUCH_FILE = "INDICATED FILE DOES NOT EXIST. TRY AGAIN.";
constexpr const char* CANNOT_OPEN = "INDICATED FILE EXISTS BUT CANNOT BE READ.";
constexpr const char* NOT_KORVAN_1 =
    " KORVAN SYSTEM DESCRIPTION FILE MUST HAVE KORVAN AS SOLE ENTRY ON 1ST LINE";
constexpr const char* NOT_KORVAN_2 = " ENTER A DIFFERENT FILE NAME: ";
constexpr const char* NOT_OPENED_2 = "  BE SURE NAME WAS LEGAL FILE NAME. TRY AGAIN.";
constexpr const char* BAD_FORMULA_1 =
    " THIRD RECORD OF INPUT DATA DOES NOT INDICATE MANNING OR HAZEN ";
constexpr const char* BAD_FORMULA_2 = "  STARTING IN COLUMN 1.  EXECUTION OF KORVAN TERMINATED.";
constexpr const char* BAD_UNITS_1 =
    "FIRST SEVEN COLUMNS OF FOURTH RECORD DOES NOT HAVE INTEGERS TO DENOTE";
constexpr const char* BAD_UNITS_2 = " UNITS TO BE USED.  EXECUTION TERMINATED.";
constexpr const char* UNITS_FATAL_1 = " KORVAN CONSIDERS ABOVE ERROR(S) FATAL, BUT WILL CHECK ";
constexpr const char* UNITS_FATAL_2 = "  REST OF INPUT FOR ERRORS.";
constexpr const char* SHORT_FILE_1 = " SYSTEM DESCRIPTION FILE ENDS BEFORE ITS FOURTH RECORD.";
constexpr const char* SHORT_FILE_2 = "  READ IN ANOTHER FILE BEFORE ATTEMPTING ANALYSIS.";
constexpr const char* SHORT_FILE_BATCH = "   EXECUTION TERMINATED.";
constexpr const char* QUANTITY_NAMES[QUANTITY_COUNT] = {"LENGTH  ", "DIAMETER", "FLOW    ",
                                                        "HEADLOSS", "ELEV    ", "PRESSURE",
                                                        "VELOCITY"};

// The word is blank-filled to 20 characters and must equal the whole field: "YES" stands for YES
// and 17 blanks, and a longer text that merely begins with the word does not match.
bool answer_is(const FileState& f, const char* word) {
  std::string padded(word);
  padded.resize(20, ' ');
  return f.field_text == padded;
}

// The upper-case hint when the answer just read, typed in lower case, is one of the
// `words` in upper case.
void hint_upper_case(FileContext& s, std::string_view answer, std::initializer_list<const char*> words) {
  std::string upper(answer);
  bool lower = false;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      lower = true;
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (!lower) return;
  for (const char* word : words)
    if (upper == word) return s.out.console_line(UPPER_CASE_HINT);
}

// One answer item from a new keyboard line into field_text.
void read_answer(FileContext& s) {
  int32_t unused = 0;
  float unused_value = 0.0f;
  read_field(s, unused, unused_value, TEXT, "", FRESH_LINE);
}

// With an error code the library call does not throw: a path that cannot be examined gives false
// and is treated like a missing file. An empty name never exists.
bool exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::exists(name, ec);
}

void banners(FileContext& s) {
  const NetworkLimits& limits = s.model.limits;
  for (int k = 0; k < 3; ++k) s.out.line(" ");
  std::string bells = s.alert() + s.alert() + s.alert();
  s.out.line(" " + bells + "W E L C O M E   T O   K O R V A N ");
  s.out.line(" ");
  s.out.line(UPPER_CASE);
  s.out.line(" ");
  s.out.line(" THIS VERSION OF KORVAN CAN HANDLE A MAXIMUM OF " + I_wide(limits.max_nodes, 5) +
             " NODES," + I_apart(limits.max_pipes, 5) + " PIPES,");
  s.out.line(I_apart(limits.max_reservoirs, 5) + " RESERVOIRS," + I_apart(limits.max_boosters, 5) +
             " BOOSTER STATIONS AND" + I_apart(limits.max_valves, 5) + " PRVS AND CHECK VALVES.");
  s.out.line(" ");
}

// True when the user wants to keep the current network (YES).
bool store_first(FileContext& s) {
  for (;;) {
    s.out.line(STORE_FIRST_1);
    s.out.line(STORE_FIRST_2);
    s.out.prompt(" I>");
    read_answer(s);
    if (answer_is(s.files, "YES")) return true;
    if (answer_is(s.files, "NO")) return false;
    hint_upper_case(s, trimmed(s.files.field_text), {"YES", "NO"});
  }
}

void file_question(FileContext& s) {
  s.out.line(" ");
  s.out.line(FILE_QUESTION_1);
  s.out.line(FILE_QUESTION_2);
  s.out.prompt(" I>");
}

// The batch output file's answers at start-up: each from a fresh line, CANC or ERRO
// cancelling the name question, anything but YES or Y asking for the name again.
class StartUpBatchAnswers final : public BatchFileAnswers {
 public:
  explicit StartUpBatchAnswers(FileContext& s) : s_(s) {}
  std::optional<std::string> name() override {
    s_.out.prompt(" I>");
    s_.term.job.batch_file_name = std::string(FILE_NAME_LENGTH, ' ');
    read_answer(s_);
    if (answer_is(s_.files, "CANC") || answer_is(s_.files, "ERRO")) return std::nullopt;
    return s_.files.field_item;
  }
  Overwrite overwrite() override {
    int32_t k = 2;
    float unused = 0.0f;
    if (read_field(s_, k, unused, KEYWORD, "YES Y   ", FRESH_LINE)) return Overwrite::CONFIRMED;
    hint_upper_case(s_, field_item_text(s_.files), {"YES", "Y"});
    discard_field_line(s_, LineEcho::NONE);
    return Overwrite::ASK_NAME_AGAIN;
  }

 private:
  FileContext& s_;
};

// The batch output file opened for writing: a printer or serial device by its name, any
// other name as a file (a folder is none); nullptr when it cannot be opened.
std::unique_ptr<RecordSink> open_output_sink(const std::string& name) {
  std::error_code ec;
  if (is_device_name(name)) {
    auto d = std::make_unique<DeviceSink>(name);
    if (d->is_open()) return d;
  } else if (!std::filesystem::is_directory(name, ec)) {
    auto f = std::make_unique<FileSink>(name);
    if (f->is_open()) return f;
  }
  return nullptr;
}

// From here on the job's lines go to its batch output file, which starts with a new
// page, a line of stars and the program's name.
void begin_batch_output(FileContext& s, std::unique_ptr<RecordSink> sink, const std::string& name) {
  s.out.set_destination(std::move(sink));
  s.out.line(std::string(1, page_mark_for(name)));
  s.out.line(" " + std::string(120, '*'));
  s.out.line(" KORVAN");
}

// The batch output file of a batch job, opened at once. False when the user cancels.
bool open_batch_file(FileContext& s) {
  StartUpBatchAnswers answers(s);
  for (;;) {
    const std::optional<std::string> chosen = ask_batch_file_name(s, answers);
    if (!chosen) return false;
    const std::string& name = *chosen;
    std::unique_ptr<RecordSink> sink = open_output_sink(name);
    if (!sink) {
      // A longer name is shown whole.
      s.out.console_line(" COULD NOT SUCCESSFULLY OPEN FILE " +
                         A(s.term.job.batch_file_name, std::max<int>(20, name.size())));
      s.out.console_line(NOT_OPENED_2);
      continue;
    }
    begin_batch_output(s, std::move(sink), name);
    return true;
  }
}

// The file ended before the unit record: nothing of it can be used.
void short_file(FileContext& s) {
  // The flag is what tells an interactive caller that the read failed, because this function then
  // returns normally; a batch job ends with ProgramExit instead.
  s.model.input_has_fatal_errors = true;
  s.out.line(SHORT_FILE_1);
  s.out.line(SHORT_FILE_2);
  if (s.term.job.batch_job) {
    s.out.line(SHORT_FILE_BATCH);
    throw ProgramExit{EXIT_FATAL, "SYSTEM DESCRIPTION FILE ENDS BEFORE ITS FOURTH RECORD"};
  }
}

// Records 2 to 4 and the unit system, then the rest of the file.
void read_fixed_records(FileContext& s) {
  Model& m = s.model;
  SystemFile& file = s.files.system_file;
  std::string record;
  if (!file.read_line(record)) return short_file(s);
  record.resize(TITLE_LENGTH, ' ');
  m.network_title = record;
  if (record.compare(0, 4, "BINA") == 0) throw ProgramExit{EXIT_FATAL, "TITLE BEGINS WITH BINA"};
  use_field_source(s.files, FILE_SOURCE);

  if (!file.read_line(record)) return short_file(s);
  record.resize(4, ' ');
  m.friction_formula = HAZEN_WILLIAMS;
  if (record == "MANN") m.friction_formula = MANNING;
  if (record != "HAZE" && m.friction_formula == HAZEN_WILLIAMS) {
    s.out.line(BAD_FORMULA_1);
    s.out.line(BAD_FORMULA_2);
    throw ProgramExit{EXIT_FATAL, "THIRD RECORD DOES NOT INDICATE MANNING OR HAZEN"};
  }
  s.out.line(" ");
  s.out.line(" TITLE FOR THIS DATA SET IS");
  s.out.line(" " + m.network_title.substr(0, 72));
  if (s.term.job.batch_job) {
    s.out.line(" " + std::string(120, '*'));
    for (int k = 0; k < 3; ++k) s.out.line(" ");
  }
  s.out.line(" ");
  s.out.line(formula_line(m));

  if (!file.read_line(record)) return short_file(s);
  record.resize(QUANTITY_COUNT, ' ');
  for (int q = 0; q < QUANTITY_COUNT; ++q) {
    char c = record[q];
    if (c != ' ' && (c < '0' || c > '9')) {
      s.out.line(" " + s.alert() + BAD_UNITS_1);
      s.out.line(BAD_UNITS_2);
      throw ProgramExit{EXIT_FATAL, "FOURTH RECORD DOES NOT HOLD SEVEN UNIT CODES"};
    }
    m.unit_codes[q] = static_cast<int32_t>(c == ' ' ? 0 : c - '0');
  }
  for (int q = 0; q < QUANTITY_COUNT; ++q) {
    int largest = largest_unit_code(static_cast<Quantity>(q));
    if (m.unit_codes[q] < 1 || m.unit_codes[q] > largest) {
      s.out.line(" " + s.alert() + "UNITS OF " + QUANTITY_NAMES[q] + " SPECIFIED WITH THE NUMBER" +
                 I(m.unit_codes[q], 3) + " RATHER THAN");
      s.out.line("  A NUMBER BETWEEN 1 AND " + I(largest, 3));
      m.input_has_fatal_errors = true;
    }
  }
  if (m.input_has_fatal_errors) {
    s.out.line(UNITS_FATAL_1);
    s.out.line(UNITS_FATAL_2);
  } else {
    s.out.line(" ");
    s.out.line(UNIT_COLUMN_HEADING);
    s.out.line(unit_names_line(m));
    derive_unit_factors(m);
  }
  read_records(s);
}

// Outcome of opening the file a name gives.
enum class Opening { OPENED, MISSING, UNREADABLE, NOT_KORVAN };

// Opens the named system description file and checks its first record; once it is
// known to be one, empties the network for it. Every refusal writes its message.
Opening open_system_file(FileContext& s, const std::string& name) {
  FileState& f = s.files;
  if (!exists(name)) {
    s.out.line(" " + s.alert() + NO_SUCH_FILE);
    return Opening::MISSING;
  }
  // Only a regular file is read: a folder, a device or a pipe could not be read as
  // lines, or would wait for ever. Nothing is emptied before the file is known to be
  // usable, so a READ that fails keeps the network it had.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec) || !f.system_file.open(name)) {
    s.out.line(" " + s.alert() + CANNOT_OPEN);
    s.out.line(SHORT_FILE_2);
    return Opening::UNREADABLE;
  }
  std::string first;
  f.system_file.read_line(first);
  if (first.compare(0, 4, "KORV") != 0) {
    s.out.line(NOT_KORVAN_1);
    s.out.line(NOT_KORVAN_2);
    return Opening::NOT_KORVAN;
  }
  empty_network(s.model);
  s.analysis.node_pressure.fill(0.0f);
  s.analysis.forget_run();
  s.map.map_scaled = false;
  s.model.perc = 1.0f;
  return Opening::OPENED;
}

}  // namespace

// Takes a plain console line instead of read_answer, because at start-up no field source has been
// chosen yet. Only the first character counts, in either case: "batch" is accepted, but an empty
// line or a leading blank asks again.
void ask_job_kind(FileContext& s) {
  for (;;) {
    s.out.line(" ");
    s.out.line(" DO YOU WISH THIS JOB TO BE INTERACTIVE OR BATCH? ");
    s.out.prompt(" TYPE 'I' FOR INTERACTIVE OR 'B' FOR BATCH :  ");
    std::string answer = s.read_console_line();
    char first = answer.empty() ? ' ' : answer[0];
    if (first == 'B' || first == 'b') {
      s.term.job.batch_job = true;
      return;
    }
    if (first == 'I' || first == 'i') {
      s.term.job.batch_job = false;
      return;
    }
    s.out.line(" ");
    s.out.line(" INVALID INPUT. TRY AGAIN");
  }
}

void read_system_file(FileContext& s) {
  Model& m = s.model;
  FileState& f = s.files;
  const bool first_call = is_blank(s.term.job.system_file_name);
  s.map.map_scaled = false;
  s.analysis.forget_run();
  ++m.name_revision;
  if (first_call) s.term.job.verbose_mode = true;
  m.limits = limits_of(m.capacity);
  s.term.job.alert_char = '\a';
  if (first_call) banners(s);

  enum Step { JOB_KIND, STORE_FIRST, FILE_QUESTION, FILE_NAME, OPENED };
  Step step = first_call ? JOB_KIND : STORE_FIRST;
  for (;;) {
    switch (step) {
      case JOB_KIND:
        ask_job_kind(s);
        use_field_source(f, KEYBOARD_SOURCE);
        step = FILE_QUESTION;
        break;
      case STORE_FIRST:
        use_field_source(f, KEYBOARD_SOURCE);
        if (store_first(s)) {
          s.out.line(READ_CANCELLED);
          return;
        }
        step = FILE_QUESTION;
        break;
      case FILE_QUESTION:
        if (s.term.job.verbose_mode || is_blank(s.term.job.system_file_name)) {
          file_question(s);
        } else {
          s.out.prompt(" I>");
        }
        step = FILE_NAME;
        break;
      case FILE_NAME: {
        read_answer(s);
        if (answer_is(f, "HELP")) {
          file_question(s);
          break;
        }
        if (answer_is(f, "CANC") || answer_is(f, "ERRO")) {
          if (is_blank(s.term.job.system_file_name)) {
            step = JOB_KIND;
            break;
          }
          return;
        }
        s.term.job.system_file_name = file_name_field(f.field_item);
        const Opening opening = open_system_file(s, trimmed(s.term.job.system_file_name));
        if (opening == Opening::MISSING) {
          step = FILE_QUESTION;
          break;
        }
        if (opening == Opening::UNREADABLE) {
          if (s.term.job.batch_job) {
            s.out.line(SHORT_FILE_BATCH);
            throw ProgramExit{EXIT_FATAL, "SYSTEM DESCRIPTION FILE CANNOT BE READ"};
          }
          return;
        }
        if (opening == Opening::NOT_KORVAN) break;
        step = OPENED;
        break;
      }
      case OPENED:
        if (s.term.job.batch_job && !open_batch_file(s)) {
          step = FILE_QUESTION;
          break;
        }
              read_fixed_records(s);
        return;
    }
  }
}

// Opens a system file named on the command line. The dialogue's messages about the file
// name ("TRY AGAIN") answer a question not asked here: the caller names the refusal instead.
static FileRefusal open_unasked(FileContext& s, const std::string& name) {
  Opening opening;
  {
    RecordCollector unasked;
    Output::Redirect quiet(s.out, unasked);
    opening = open_system_file(s, name);
  }
  switch (opening) {
    case Opening::OPENED: return FileRefusal::NONE;
    case Opening::MISSING: return FileRefusal::MISSING;
    case Opening::UNREADABLE: return FileRefusal::UNREADABLE;
    case Opening::NOT_KORVAN: return FileRefusal::NOT_KORVAN;
  }
  return FileRefusal::UNREADABLE;
}

FileRefusal read_system_file_named(FileContext& s, const std::string& name) {
  s.term.job.system_file_name = file_name_field(name);
  s.analysis.forget_run();
  s.model.limits = limits_of(s.model.capacity);
  use_field_source(s.files, KEYBOARD_SOURCE);
  if (const FileRefusal refusal = open_unasked(s, name); refusal != FileRefusal::NONE) return refusal;
  read_fixed_records(s);
  return s.model.input_has_fatal_errors ? FileRefusal::FATAL_ERRORS : FileRefusal::NONE;
}

bool read_named_system_file(FileContext& s, const std::string& name) {
  return read_system_file_named(s, name) == FileRefusal::NONE;
}

FileRefusal start_named_batch_job(FileContext& s, const std::string& system_file, const std::string& output) {
  Model& m = s.model;
  s.map.map_scaled = false;
  s.analysis.forget_run();
  ++m.name_revision;
  s.term.job.verbose_mode = true;
  m.limits = limits_of(m.capacity);
  s.term.job.alert_char = '\a';
  s.term.job.batch_job = true;
  use_field_source(s.files, KEYBOARD_SOURCE);
  s.term.job.system_file_name = file_name_field(system_file);
  if (const FileRefusal refusal = open_unasked(s, system_file); refusal != FileRefusal::NONE) return refusal;
  std::unique_ptr<RecordSink> sink = open_output_sink(output);
  if (!sink) return FileRefusal::OUTPUT_NOT_OPENED;
  s.term.job.batch_file_name = file_name_field(output);
  begin_batch_output(s, std::move(sink), output);
  read_fixed_records(s);
  return s.model.input_has_fatal_errors ? FileRefusal::FATAL_ERRORS : FileRefusal::NONE;
}

std::string refusal_text(FileRefusal refusal, const std::string& system_file, const std::string& output) {
  switch (refusal) {
    case FileRefusal::NONE: return "";
    case FileRefusal::MISSING: return "SYSTEM DESCRIPTION FILE " + system_file + " DOES NOT EXIST";
    case FileRefusal::UNREADABLE: return "SYSTEM DESCRIPTION FILE " + system_file + " EXISTS BUT CANNOT BE READ";
    case FileRefusal::NOT_KORVAN:
      return "SYSTEM DESCRIPTION FILE " + system_file + " DOES NOT HAVE KORVAN AS SOLE ENTRY ON ITS FIRST LINE";
    case FileRefusal::FATAL_ERRORS: return "SYSTEM DESCRIPTION FILE " + system_file + " HAS FATAL ERRORS";
    case FileRefusal::OUTPUT_NOT_OPENED: return "COULD NOT OPEN " + output + " FOR WRITING";
  }
  return "";
}

}  // namespace korvan
