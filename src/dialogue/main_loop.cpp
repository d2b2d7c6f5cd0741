// The main command loop and the commands it carries out itself.
#include "dialogue/main_loop.h"

#include "dialogue/commands.h"
#include "files/fatal_input.h"
#include "main/session.h"

namespace korvan {

namespace {

// Settles whether the job is interactive or batch, reads the first system file and then carries
// out main commands. A batch job makes one pass, RUN and then BATCH, and returns. An interactive
// job stays in command_loop, which has no exit of its own and ends only when something throws, as
// a confirmed HALT does. Handlers report a cancellation through the session's cancel marker, which
// the loop blanks before each command. The job kind must be settled before main_command_loop tests
// it.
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

// The codes run without a gap from 1 for NODE to 22 for READ. A new command needs its case in
// run_main_command and a wider range test in command_loop, which refuses anything above 22.
enum MainCode : int {
  CMD_NODE = 1, CMD_PIPE, CMD_RESERVOIR, CMD_PRV, CMD_BOOSTER, CMD_CHECK, CMD_VERBOSE,
  CMD_NOVERBOSE, CMD_STORE, CMD_RUN, CMD_SCALE, CMD_REVISE, CMD_DELETE, CMD_HALT, CMD_BATCH,
  CMD_LIST, CMD_TITLE, CMD_HELP, CMD_EPSI, CMD_PERC, CMD_MULT, CMD_READ
};

void help_command(Session& s) {
  s.out.line(" " + s.alert() + "PERMITTED MAIN COMMANDS ARE ");
  for (const char* line : HELP_TEXT) s.out.line(line);
}

// Only YES ends the program, by an exception that passes up through the command loop. NO goes back
// silently; any other answer also cancels, but with a message and the rest of the line dropped.
void halt_command(Session& s) {
  s.out.line(" HALT HAS BEEN INDICATED. TYPE YES TO CONFIRM, NO TO CANCEL.");
  if (s.read_token(WORD, "YES ").accepted) throw ProgramExit{EXIT_NORMAL};
  if (s.read_token(WORD, "NO  ").accepted) return;
  s.out.line(" HALT COMMAND HAS BEEN CANCELLED.");
  s.discard_line();
}

void title_command(Session& s) {
  s.out.line(" INPUT THE NEW TITLE.");
  s.out.prompt(" I>");
  std::string title = s.read_console_line();
  // Padding to full length lets a short or empty line go through the comparisons and the 72-column
  // display below, and gives the stored title its fixed length.
  title.resize(TITLE_LENGTH, ' ');
  const std::string cancelled = " " + s.alert() + "TITLE COMMAND CANCELLED.";
  // The test looks at the first four columns only, so a title cannot itself begin with CANC or
  // ERRO in capitals.
  if (title.compare(0, 4, "CANC") == 0 || title.compare(0, 4, "ERRO") == 0) {
    s.out.line(cancelled);
    return;
  }
  // The title was read as a whole line, apart from the tokens. Words still waiting after the TITLE
  // command are dropped here so that they cannot answer the YES or NO question.
  s.discard_line();
  for (;;) {
    s.out.line(" " + s.alert() + "NEW TITLE IS");
    s.out.line(" " + title.substr(0, 72));
    s.out.line(" INDICATE YES TO CONFIRM, NO IF AN ERROR HAS BEEN MADE.");
    if (s.read_token(WORD, "NO  ").accepted) {
      s.out.line(cancelled);
      return;
    }
    if (s.read_token(WORD, "YES ").accepted) {
      s.model.network_title = title;
      return;
    }
    // Any answer but YES or NO shows the title again; until YES the model keeps its old one.
    s.discard_line();
  }
}

void scale_command(Session& s) {
  if (!s.model.digitizer_attached) {
    s.out.line(" " + s.alert() + "WITHOUT A DIGITIZER SCALE COMMAND CAN NOT BE USED.  TRY AGAIN.");
    s.discard_line();
    return;
  }
  scale_dialogue(s);
  // A cancelled dialogue leaves map_scaled as it was. The test can be relied on because
  // command_loop blanks the marker before each command.
  if (!s.model.cancelled()) s.model.map_scaled = 1;
}

}  // namespace

void ask_job_kind(Session& s) {
  for (;;) {
    s.out.line(" ");
    s.out.line(" DO YOU WISH THIS JOB TO BE INTERACTIVE OR BATCH? ");
    s.out.prompt(" TYPE 'I' FOR INTERACTIVE OR 'B' FOR BATCH :  ");
    std::string answer = s.read_console_line();
    // Only the first column counts, in either case: "batch" is accepted, while an empty line or a
    // leading blank asks again.
    char first = answer.empty() ? ' ' : answer[0];
    if (first == 'B' || first == 'b') {
      s.model.batch_job = true;
      return;
    }
    if (first == 'I' || first == 'i') {
      s.model.batch_job = false;
      return;
    }
    s.out.line(" ");
    s.out.line(" INVALID INPUT. TRY AGAIN");
  }
}

// The result steers the prompt in command_loop: true for the commands that edit or check the
// network, after which the next command is read without a new prompt, false for the rest.
bool run_main_command(Session& s, int code) {
  switch (code) {
    case CMD_NODE: node_command(s, ENTRY_MODE); return true;
    case CMD_PIPE: pipe_command(s, ENTRY_MODE); return true;
    case CMD_RESERVOIR: element_command(s, RESERVOIR_ELEMENT); return true;
    case CMD_PRV: element_command(s, PRV_ELEMENT); return true;
    case CMD_BOOSTER: element_command(s, BOOSTER_ELEMENT); return true;
    case CMD_CHECK: check_command(s); return true;
    case CMD_VERBOSE: s.model.verbose_mode = true; return false;
    case CMD_NOVERBOSE: s.model.verbose_mode = false; return false;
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
    case CMD_EPSI: solution_parameters(s, PARAM_EPSI); return false;
    case CMD_PERC: solution_parameters(s, PARAM_PERC); return false;
    case CMD_MULT: solution_parameters(s, PARAM_MULT); return false;
    case CMD_READ: read_system_file(s); return false;
    default: return false;
  }
}

void main_command_loop(Session& s) {
  // The name is blanked for this first read only; a later READ command enters read_system_file
  // with whatever name the model then holds.
  s.model.system_file_name = std::string(FILE_NAME_LENGTH, ' ');
  read_system_file(s);
  if (s.model.batch_job) {
    // A file with fatal errors has already ended a batch job while it was read; should
    // one ever get here, the job stops before anything is analysed or reported.
    refuse_after_fatal_input(s);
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
      s.out.line(" ");
      s.out.line(MAIN_PROMPT);
    }
    // Blanking the marker here means that cancelled() below speaks of this command alone and not
    // of an earlier one.
    s.model.cancel_marker = "    ";
    // The flag is up only during this one read, which sets waiting for a main command apart from a
    // question inside a dialogue.
    s.awaiting_main_command = true;
    Token token = s.read_token(KEYWORD);
    s.awaiting_main_command = false;
    if (!token.accepted || token.token_code < 1 || token.token_code > 22) {
      s.out.line(NOT_A_MAIN_COMMAND);
      s.discard_line();
      // The refusal already asks for another try, so the prompt is left out until a command has
      // been carried out.
      show_prompt = false;
      continue;
    }
    bool editing = run_main_command(s, token.token_code);
    // After an editing command the prompt returns only if it was cancelled; after other commands
    // it is written again.
    show_prompt = !editing || s.model.cancelled();
  }
}

}  // namespace korvan
