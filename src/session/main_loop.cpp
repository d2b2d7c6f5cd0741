// The main command loop and the commands it carries out itself.
#include "session/main_loop.h"

#include <cctype>

#include "analysis/run_command.h"
#include "base/program_exit.h"
#include "dialogue/fatal_input.h"
#include "dialogue/solution_parameters.h"
#include "digitizer/scale_dialogue.h"
#include "editing/editing_commands.h"
#include "files/start_up.h"
#include "files/store_command.h"
#include "reports/batch_report.h"
#include "reports/list_command.h"
#include "session/session.h"

namespace korvan {

namespace {

// Takes the program from start-up to its end by way of one Session, whose terminal holds the
// input, output and job flags and whose model holds the network. main_command_loop reads the
// system file, then either analyses and reports a batch job and returns, or enters command_loop.
// That loop reads one keyword at a time and gives its code to run_main_command, whose result
// decides whether the main prompt is shown again. The loop is left only by a thrown ProgramExit,
// as a confirmed HALT throws; batch_stop_notice words such a stop as one line.
constexpr const char* MAIN_PROMPT = " ENTER NEXT MAIN COMMAND.";
constexpr const char* NOT_A_MAIN_COMMAND = " INPUT MUST BE A MAIN COMMAND.  TRY AGAIN OR TYPE HELP.";
constexpr const char* HELP_TEXT[] = {
    "       BATCH     BOOSTER       CHECK      DELETE        EPSI",
    "        HALT        HELP        LIST        MULT        NODE",
    "   NOVERBOSE        PERC        PIPE         PRV        READ",
    "   RESERVOIR      REVISE         RUN       SCALE       STORE",
    "       TITLE     VERBOSE",
    " USER MANUAL DETAILS EACH OF THESE.",
};

// The main commands by their codes, as the user knows them.
constexpr const char* COMMAND_NAMES[] = {
    "NODE",  "PIPE",  "RESERVOIR", "PRV",   "BOOSTER", "CHECK", "VERBOSE", "NOVERBOSE",
    "STORE", "RUN",   "SCALE",     "REVISE", "DELETE", "HALT",  "BATCH",   "LIST",
    "TITLE", "HELP",  "EPSI",      "PERC",  "MULT",    "READ"};

// The codes start at 1 and keep the order of COMMAND_NAMES, which command_loop indexes with code -
// 1. A new command needs an entry in both at the same position, and the bound 22 raised in
// is_lower_case_command and in command_loop.
enum MainCode : int {
  CMD_NODE = 1, CMD_PIPE, CMD_RESERVOIR, CMD_PRV, CMD_BOOSTER, CMD_CHECK, CMD_VERBOSE,
  CMD_NOVERBOSE, CMD_STORE, CMD_RUN, CMD_SCALE, CMD_REVISE, CMD_DELETE, CMD_HALT, CMD_BATCH,
  CMD_LIST, CMD_TITLE, CMD_HELP, CMD_EPSI, CMD_PERC, CMD_MULT, CMD_READ
};

// True when the text holds a lower-case letter and, in upper case, is a main command.
bool is_lower_case_command(std::string text) {
  bool lower = false;
  // The text is a copy, so turning it to upper case leaves the reader's token as typed: "node" is
  // looked up as "NODE".
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      lower = true;
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  // Without a lower-case letter the case is not what made the input fail, so no hint is due.
  if (!lower) return false;
  const int code = keyword_code(keyword_slot(text));
  return code >= 1 && code <= 22;
}

void help_command(Session& s) {
  s.term.out.line(" " + s.term.alert() + "PERMITTED MAIN COMMANDS ARE ");
  for (const char* line : HELP_TEXT) s.term.out.line(line);
}

// Only YES ends the program. NO returns without a word, and any other answer counts as a cancel
// whose line is dropped, so that it is not taken for the next main command.
void halt_command(Session& s) {
  s.term.out.line(" HALT HAS BEEN INDICATED. TYPE YES TO CONFIRM, NO TO CANCEL.");
  if (s.term.read_token(WORD, "YES ").accepted) throw ProgramExit{EXIT_NORMAL};
  if (s.term.read_token(WORD, "NO  ").accepted) return;
  s.term.out.line(" HALT COMMAND HAS BEEN CANCELLED.");
  s.term.discard_line();
}

void title_command(Session& s) {
  s.term.out.line(" INPUT THE NEW TITLE.");
  s.term.out.prompt(" I>");
  std::string title = s.term.read_console_line();
  // Pads a short title with blanks or cuts a long one, so the model always gets exactly
  // TITLE_LENGTH characters.
  title.resize(TITLE_LENGTH, ' ');
  const std::string cancelled = " " + s.term.alert() + "TITLE COMMAND CANCELLED.";
  // Only the first four characters are compared, so any title that begins with CANC or ERRO ends
  // the command.
  if (title.compare(0, 4, "CANC") == 0 || title.compare(0, 4, "ERRO") == 0) {
    s.term.out.line(cancelled);
    return;
  }
  s.term.discard_line();
  for (;;) {
    s.term.out.line(" " + s.term.alert() + "NEW TITLE IS");
    // At most 72 characters are shown, but the whole title is stored on YES.
    s.term.out.line(" " + title.substr(0, 72));
    s.term.out.line(" INDICATE YES TO CONFIRM, NO IF AN ERROR HAS BEEN MADE.");
    if (s.term.read_token(WORD, "NO  ").accepted) {
      s.term.out.line(cancelled);
      return;
    }
    if (s.term.read_token(WORD, "YES ").accepted) {
      // The model changes only here, so every cancelled path keeps the old title.
      s.model.network_title = title;
      return;
    }
    // Neither YES nor NO: the line is dropped and the question is put again.
    s.term.discard_line();
  }
}

void scale_command(Session& s) {
  if (!s.term.job.digitizer_attached) {
    s.term.out.line(" " + s.term.alert() + "WITHOUT A DIGITIZER SCALE COMMAND CAN NOT BE USED.  TRY AGAIN.");
    s.term.discard_line();
    return;
  }
  scale_dialogue(s);
  // A cancelled dialogue leaves map_scaled as it was, rather than clearing it.
  if (!s.term.cancelled()) s.map.map_scaled = true;
}

}  // namespace

bool run_main_command(Session& s, int code) {
  switch (code) {
    case CMD_NODE: node_command(s, EditMode::ENTRY); return true;
    case CMD_PIPE: pipe_command(s, EditMode::ENTRY); return true;
    case CMD_RESERVOIR: element_command(s, ElementKind::RESERVOIR); return true;
    case CMD_PRV: element_command(s, ElementKind::PRV); return true;
    case CMD_BOOSTER: element_command(s, ElementKind::BOOSTER); return true;
    case CMD_CHECK: check_command(s); return true;
    case CMD_VERBOSE: s.term.job.verbose_mode = true; return false;
    case CMD_NOVERBOSE: s.term.job.verbose_mode = false; return false;
    case CMD_STORE: store_command(s); return false;
    case CMD_RUN: run_command(s); return false;
    case CMD_SCALE: scale_command(s); return false;
    case CMD_REVISE: revise_command(s); return true;
    case CMD_DELETE: delete_command(s); return true;
    case CMD_HALT: halt_command(s); return false;
    case CMD_BATCH: batch_command(s); return false;
    case CMD_LIST: list_command(s); return false;
    case CMD_TITLE: title_command(s); return false;
    case CMD_HELP: help_command(s); return false;
    case CMD_EPSI: solution_parameters(s, ParameterKind::EPSI); return false;
    case CMD_PERC: solution_parameters(s, ParameterKind::PERC); return false;
    case CMD_MULT: solution_parameters(s, ParameterKind::MULT); return false;
    case CMD_READ: read_system_file(s); return false;
    default: return false;
  }
}

void main_command_loop(Session& s) {
  s.term.job.system_file_name = std::string(FILE_NAME_LENGTH, ' ');
  s.term.begin_dialogue("the start-up questions");
  read_system_file(s);
  if (s.term.job.batch_job) {
    // A file with fatal errors has already ended a batch job while it was read; should
    // one ever get here, the job stops before anything is analysed or reported.
    refuse_after_fatal_input(s.term, s.model);
    // The analysis comes first, since the batch report is made from its results.
    run_command(s);
    batch_command(s);
    return;
  }
  command_loop(s);
}

void command_loop(Session& s) {
  bool show_prompt = true;
  for (;;) {
    if (show_prompt) {
      s.term.out.line(" ");
      s.term.out.line(MAIN_PROMPT);
    }
    // Cleared before each command, so that an earlier cancel does not count against the next one
    // when cancelled() is asked below.
    s.term.job.cancel_marker = false;
    // True only around this one read, which sets waiting for a main command apart from reading
    // inside a command's dialogue.
    s.term.awaiting_main_command = true;
    Token token = s.term.read_token(KEYWORD);
    s.term.awaiting_main_command = false;
    // The range test also guards the index into COMMAND_NAMES below.
    if (!token.accepted || token.token_code < 1 || token.token_code > 22) {
      s.term.out.line(NOT_A_MAIN_COMMAND);
      // Dropping the line gives the upper-case hint.
      if (is_lower_case_command(s.term.reader.token_text())) s.term.reader.set_case_hint(true);
      s.term.discard_line();
      // The message just written already asks for another try, so the prompt is not repeated.
      show_prompt = false;
      continue;
    }
    s.term.begin_dialogue(std::string("the ") + COMMAND_NAMES[token.token_code - 1] + " command");
    bool editing = run_main_command(s, token.token_code);
    // After a completed editing command such as NODE the next command is read without a prompt; a
    // cancelled one, or a command like LIST, brings the prompt back.
    show_prompt = !editing || s.term.cancelled();
  }
}

}  // namespace korvan

namespace korvan {

std::string batch_stop_notice(Session& s, const ProgramExit& stop) {
  if (stop.status == EXIT_NORMAL) return "";
  // Outside a batch job there is no output file to point to, only the place where the input ended.
  if (!s.term.job.batch_job) return s.term.input_end_notice();
  const std::string file = trimmed(s.term.job.batch_file_name);
  const RecordSink* sink = s.term.out.destination();
  if (sink != nullptr && !sink->good()) {
    // An output file that failed holds no details: the one line names it and the
    // system's reason, and the file is closed here, so that nothing repeats it.
    std::string failure;
    s.term.out.close_destination(failure);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (char& c : failure) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string not_written = "BATCH OUTPUT FILE " + file + " COULD NOT BE WRITTEN IN FULL: " + failure + ".";
    // When the failed write is itself the reason for the stop it is told once; otherwise the
    // stop's own reason comes first and the failed write after it.
    if (stop.reason == BATCH_OUTPUT_NOT_WRITTEN) return "KORVAN BATCH JOB STOPPED: " + not_written;
    return "KORVAN BATCH JOB STOPPED: " +
           (stop.reason != nullptr ? std::string(stop.reason) : "EXIT STATUS " + std::to_string(stop.status)) +
           ". " + not_written;
  }
  std::string notice = "KORVAN BATCH JOB STOPPED: ";
  // A stop with status 2 and no reason, for example, reads "KORVAN BATCH JOB STOPPED: EXIT STATUS
  // 2." before the closing part is added.
  notice += stop.reason != nullptr ? stop.reason : "EXIT STATUS " + std::to_string(stop.status);
  notice += ".";
  // The output file holds the messages once it is open; before that there is none.
  if (sink != nullptr)
    notice += " DETAILS IN " + file;
  else
    notice += " NO BATCH OUTPUT FILE WAS OPENED.";
  return notice;
}

}  // namespace korvan
