// The user's side of a job: the console, the output destination, the token reader, and
// the settings of the dialogue that hold for the whole job (VERBOSE mode, batch job, the
// alert character, whether the last command was cancelled, the job's file names).
// Every dialogue reads its answers and writes its messages through a Terminal.
#pragma once

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

#include "io/console.h"
#include "io/output.h"
#include "io/reader.h"

namespace korvan {

constexpr int FILE_NAME_LENGTH = 20;

// The hint for an answer or command typed in lower case that would be taken in upper case.
constexpr const char* UPPER_CASE_HINT = " COMMANDS MUST BE TYPED IN UPPER CASE.";

struct JobSettings {
  bool verbose_mode = true;
  bool batch_job = false;
  // A digitizer is attached to the workstation (declared on the command line with
  // --digitizer); SCALE and digitized points need it.
  bool digitizer_attached = false;
  char alert_char = '\a';
  // Set by a dialogue that the user cancelled; the main loop clears it before each command.
  bool cancel_marker = false;
  // The system description file read last, and the batch output file of a batch job,
  // each blank-padded to at least 20 columns; a longer name is kept whole.
  std::string system_file_name = std::string(FILE_NAME_LENGTH, ' ');
  std::string batch_file_name = std::string(FILE_NAME_LENGTH, ' ');
};

// A file name as kept in JobSettings: whole, blank-padded to at least 20 columns.
inline std::string file_name_field(std::string_view name) {
  std::string field(name);
  if (field.size() < FILE_NAME_LENGTH) field.resize(FILE_NAME_LENGTH, ' ');
  return field;
}

class Terminal : public LineSource {
 public:
  explicit Terminal(Console& console) : console(console), out(console) {}
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Console& console;
  Output out;
  Reader reader;
  JobSettings job;
  // Set while the main command loop waits for a main command: end of input then ends
  // the program normally; anywhere else it ends it with EXIT_FATAL, except after the
  // last answer of a command (see last_answer_taken_back).
  bool awaiting_main_command = false;

  // The dialogue now under way, in the words of the line that tells where the input
  // ended ("the NODE command"); the question written before it is forgotten.
  void begin_dialogue(std::string_view name) {
    dialogue_ = name;
    out.forget_question();
  }
  // The line for standard error when the input ended inside a dialogue: the dialogue
  // and the question that waited for its answer. Empty when the input has not ended so.
  const std::string& input_end_notice() const { return input_end_notice_; }

  // For an answer that a dialogue compares with its words by itself: the upper-case hint,
  // at once, when `t` was typed in lower case and would be one of `words` in upper case.
  void hint_if_lower_case(const Token& t, std::initializer_list<std::string_view> words);

  // The look at the answer after a command's last one: true when it is ERROR, which
  // takes the last answer back; anything else is left for the main command loop. The
  // answers are complete here, so an input that ends now is an end at the main prompt:
  // false is returned, the command is carried out, and the program then ends normally
  // when the main loop reads its next command.
  bool last_answer_taken_back();

  // read_token of the console reader.
  Token read_token(TokenClass expected, std::string_view expected_word = "") {
    return reader.read(*this, expected, expected_word);
  }
  // Drops the rest of the current input line (and a pending token). A token it drops
  // that was refused only for being in lower case gets the one-line upper-case hint.
  void discard_line();
  // A line read straight from the console, not through the tokens; ends the program
  // when the input is closed.
  std::string read_console_line();
  // LineSource: " I>" and the next line.
  std::string next_line_after_prompt() override;

  // The end of the program: ends the batch output file, if one is open. A record that
  // could not be written there is reported by one line on `errors`, naming the file and
  // the reason, and a normal end becomes EXIT_FATAL. Returns the exit status.
  int close_outputs(int status, std::ostream& errors);

  // The alert character once («A1») or twice («A2»).
  std::string alert() const { return std::string(1, job.alert_char); }
  std::string alert2() const { return std::string(2, job.alert_char); }
  void mark_cancelled() { job.cancel_marker = true; }
  bool cancelled() const { return job.cancel_marker; }
  bool verbose() const { return job.verbose_mode; }

 private:
  // Set while last_answer_taken_back reads.
  bool answers_complete_ = false;
  // The input ended after the prompt for a line was written; the next read does not
  // write it again.
  bool prompt_written_ = false;
  std::string dialogue_;
  std::string input_end_notice_;
};

// What a subsystem's dialogues reach the terminal by: the terminal itself and the same
// calls, so that a handler written against a subsystem context reads like one written
// against the terminal.
struct TerminalAccess {
  explicit TerminalAccess(Terminal& terminal)
      : term(terminal), out(terminal.out), reader(terminal.reader) {}
  Terminal& term;
  Output& out;
  Reader& reader;

  Token read_token(TokenClass expected, std::string_view expected_word = "") {
    return term.read_token(expected, expected_word);
  }
  void discard_line() { term.discard_line(); }
  void hint_if_lower_case(const Token& t, std::initializer_list<std::string_view> words) {
    term.hint_if_lower_case(t, words);
  }
  bool last_answer_taken_back() { return term.last_answer_taken_back(); }
  std::string read_console_line() { return term.read_console_line(); }
  std::string alert() const { return term.alert(); }
  std::string alert2() const { return term.alert2(); }
  void mark_cancelled() { term.mark_cancelled(); }
};

}  // namespace korvan
