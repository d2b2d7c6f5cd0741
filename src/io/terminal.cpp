// Console input of the terminal and the end-of-input rule.
#include "io/terminal.h"

#include <ostream>

#include "base/program_exit.h"
#include "base/text.h"

namespace korvan {

namespace {

// Thrown through the reader when the input ends after a command's last answer.
struct InputEndedAfterAnswers {};

}  // namespace

std::string Terminal::read_console_line() {
  std::optional<std::string> line = console.read_line();
  if (!line) {
    if (awaiting_main_command) throw ProgramExit{EXIT_NORMAL};
    if (answers_complete_) throw InputEndedAfterAnswers{};
    const std::string where = dialogue_.empty() ? "a dialogue" : dialogue_;
    if (out.question().empty())
      input_end_notice_ = "korvan: input ended inside " + where + ", before its answers were complete.";
    else
      input_end_notice_ = "korvan: input ended inside " + where + "; the question waiting was: " + out.question();
    throw ProgramExit{EXIT_FATAL, "INPUT ENDED BEFORE THE QUESTIONS WERE ANSWERED"};
  }
  prompt_written_ = false;
  return *line;
}

std::string Terminal::next_line_after_prompt() {
  if (!prompt_written_) out.prompt(" I>");
  return read_console_line();
}

void Terminal::discard_line() {
  if (reader.case_hint_due()) {
    out.line(UPPER_CASE_HINT);
    reader.set_case_hint(false);
  }
  reader.read(*this, DISCARD_LINE);
}

void Terminal::hint_if_lower_case(const Token& t, std::initializer_list<std::string_view> words) {
  // Token::is tells the reader of a word that matches in upper case only.
  for (std::string_view word : words)
    if (t.is(word)) return;
  if (!reader.case_hint_due()) return;
  out.line(UPPER_CASE_HINT);
  reader.set_case_hint(false);
}

bool Terminal::last_answer_taken_back() {
  answers_complete_ = true;
  bool error = false;
  try {
    error = read_token(WORD, "ERRO").accepted;
  } catch (const InputEndedAfterAnswers&) {
    // The prompt written for the next line stands for the main prompt's.
    prompt_written_ = true;
  }
  answers_complete_ = false;
  return error;
}

int Terminal::close_outputs(int status, std::ostream& errors) {
  std::string failure;
  if (out.close_destination(failure)) return status;
  errors << "korvan: cannot write batch output file " << trimmed(job.batch_file_name) << ": "
         << failure << std::endl;
  // A status that is already abnormal is kept, so the write failure does not replace the earlier
  // reason.
  return status == EXIT_NORMAL ? EXIT_FATAL : status;
}

}  // namespace korvan
