// Node and pipe identification: name lookup with its retry messages, the pipe number,
// and the FROM ... TO form with the list of candidates when several pipes join the two
// nodes.
#include "dialogue/identify.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/layout.h"
#include "io/terminal.h"
#include "model/node_names.h"

namespace korvan {

namespace {

// The terminal and the network a question about a node or pipe refers to.
struct Asking : TerminalAccess {
  Asking(Terminal& terminal, Model& model) : TerminalAccess(terminal), model(model) {}
  Model& model;
};

using layout::A;
using layout::F;
using layout::I;
using layout::I_wide;

const char* const NODE_PROMPT = " INPUT A NODE NAME, OR CANCEL MAIN COMMAND.";
const char* const PIPE_PROMPT = " IDENTIFY A PIPE. TYPE HELP IF MORE INSTRUCTIONS NEEDED.";
const char* const PIPE_RETRY = " AGAIN TRY TO IDENTIFY PIPE OR INDICATE CANCEL.";
const char* const PIPE_LIST_HEADING = "     NUMBER     LENGTH     DIAMETER";
const char* const PIPE_SELECT = " SELECT ONE OF PIPES JUST LISTED OR CANCEL MAIN COMMAND.";

// Both the class and the word must match, so a token classed as TEXT is never taken for a keyword
// here.
bool is_keyword(const Token& token, const char* four) {
  return token.token_class == KEYWORD && token.is(four);
}

// Numbers count as names too, so a node called 12 or 3.5 can be looked up.
bool is_name_class(const Token& token) {
  return token.token_class == INTEGER || token.token_class == REAL ||
         token.token_class == TEXT;
}

// Drops the rest of the typed line before explaining the forms this mode accepts. Callers go
// straight back to reading a token, so they need neither the retry message nor a discard of their
// own.
void pipe_help(Asking& s, PipeMode pipe_mode) {
  s.discard_line();
  const int slots = s.model.pipe_slots;
  if (pipe_mode == PipeMode::BY_EITHER) {
    s.out.line(" EITHER (1)ENTER INTEGRAL PIPE NUMBER LESS THAN OR EQUAL TO " + I_wide(slots, 5) +
               ", OR");
    s.out.line("        (2)ENTER \"FROM\", A NODE NAME, \"   TO\", ANOTHER NODE NAME.");
  } else if (pipe_mode == PipeMode::BY_NUMBER) {
    s.out.line(" ENTER A PIPE NUMBER BETWEEN 1 AND " + I_wide(slots, 3) + " OR CANCEL ");
    s.out.line("  THE MAIN COMMAND.");
  } else {
    s.out.line(" ENTER \"FROM\" FOLLOWED BY A NODE NAME, THEN \"TO\" FOLLOWED BY ANOTHER");
    s.out.line("  NODE NAME; OR CANCEL MAIN COMMAND.");
  }
}

// Outcome of reading one node of the FROM ... TO form.
enum class NodeAnswer { NODE, CANCEL, HELP };

// Sets node only when it returns NODE. An unknown name gives HELP, just as an ERRO keyword does,
// so the caller starts the whole FROM ... TO form afresh instead of asking for this one node
// again.
NodeAnswer read_end_node(Asking& s, bool second, int32_t& node) {
  Token t = s.read_token(ANY);
  // The word TO is optional: after the first node, "TO B" and plain "B" both name the second.
  if (second && is_keyword(t, "TO")) t = s.read_token(ANY);
  if (is_keyword(t, "CANC")) return NodeAnswer::CANCEL;
  if (is_keyword(t, "ERRO")) return NodeAnswer::HELP;
  // Fetched before the class is tested, because the message below quotes the answer even when it
  // is not of a name class.
  const std::string name = s.reader.token_name_field();
  if (is_name_class(t)) {
    const NameResult r = find_node(s.model, name);
    if (r.found) {
      node = r.node;
      return NodeAnswer::NODE;
    }
  }
  s.out.line(" " + s.alert() + "NO NODE NAMED" + A(name, 8) + " EXISTS.");
  return NodeAnswer::HELP;
}

// Pipes joining the two nodes, in ascending order: from first to second (forward) and
// from second to first (reverse).
struct Candidates {
  std::vector<int32_t> forward;
  std::vector<int32_t> reverse;
};

// Scans the pipe slots once, which gives the ascending order. The bound is the smaller of the
// slots in use and the table's capacity, so the index stays inside the table. A pipe that joins a
// node to itself is listed once, as forward.
Candidates pipes_between(const Model& m, int32_t first, int32_t second) {
  Candidates c;
  const int last = std::min<int>(m.pipe_slots, m.capacity.pipes);
  for (int32_t j = 1; j <= last; ++j) {
    const Pipe& p = m.pipes[j];
    // A from node of 0 marks a slot that holds no pipe.
    if (p.pipe_from_node == 0) continue;
    if (p.pipe_from_node == first && p.pipe_to_node == second) {
      c.forward.push_back(j);
    } else if (p.pipe_from_node == second && p.pipe_to_node == first) {
      c.reverse.push_back(j);
    }
  }
  return c;
}

// Lists the candidates and reads the user's choice: a listed pipe, or 0 on CANCEL.
int32_t select_pipe(Asking& s, int32_t first, int32_t second, const Candidates& c) {
  // Forward pipes come first, so the whole list need not ascend: forward 4 and 9 with reverse 2
  // are shown as 4, 9, 2.
  std::vector<int32_t> listed = c.forward;
  listed.insert(listed.end(), c.reverse.begin(), c.reverse.end());
  s.out.line(" ");
  s.out.line(" " + s.alert() + "THE FOLLOWING PIPES CONNECT NODES" +
             A(s.model.nodes[first].node_name, 8) + " AND" +
             A(s.model.nodes[second].node_name, 8) + "--");
  s.out.line(PIPE_LIST_HEADING);
  for (int32_t j : listed) {
    const Pipe& p = s.model.pipes[j];
    s.out.line(" " + I(j, 13) + F(p.pipe_length, 11, 0) + F(p.pipe_diameter, 10, 0));
  }
  s.out.line(PIPE_SELECT);
  for (;;) {
    // CANCEL is tried before the number; this relies on a token refused here staying pending for
    // the INTEGER read that follows.
    if (s.read_token(WORD, "CANC").accepted) return 0;
    const Token t = s.read_token(INTEGER);
    // Only a number from the list is taken; another existing pipe is refused like any wrong
    // answer.
    if (t.accepted && std::find(listed.begin(), listed.end(), t.token_code) != listed.end()) {
      return t.token_code;
    }
    s.out.line(" " + s.alert() +
               "INPUT ONE OF ABOVE PIPE NUMBERS OR CANCEL CURRENT MAIN COMMAND.");
    s.discard_line();
  }
}

}  // namespace

// Loops until a name is found or the user cancels. Cancelling returns 0 and also marks the command
// as cancelled, whereas identify_pipe returns 0 without setting that mark itself.
int32_t identify_node(Terminal& terminal, Model& model, bool show_prompt) {
  Asking s(terminal, model);
  if (show_prompt && s.term.job.verbose_mode) s.out.line(NODE_PROMPT);
  for (;;) {
    Token t = s.read_token(ANY);
    // One leading FROM is skipped; a second one in a row is no name and brings the prompt again.
    if (is_keyword(t, "FROM")) t = s.read_token(ANY);
    if (is_name_class(t)) {
      const std::string name = s.reader.token_name_field();
      const NameResult r = find_node(s.model, name);
      if (r.found) return r.node;
      s.out.line(" " + s.alert() + "NODE " + A(name, 8) +
                 " DOES NOT EXIST.  INPUT ANOTHER NODE NAME");
      s.out.line("   OR CANCEL MAIN COMMAND.");
    } else if (is_keyword(t, "CANC")) {
      s.mark_cancelled();
      return 0;
    } else {
      s.out.line(" " + s.alert2());
      s.out.line(NODE_PROMPT);
    }
    // Both failed branches come here, so leftover items of the line are not read as the next
    // answer.
    s.discard_line();
  }
}

// Returns the pipe's number, or 0 on CANCEL. Each pass of the loop reads one answer, either a
// number or the FROM ... TO form as far as pipe_mode allows them, and ends in a pipe, a cancel,
// the help text or the retry message.
int32_t identify_pipe(Terminal& terminal, Model& model, bool show_prompt,
                      PipeMode pipe_mode) {
  Asking s(terminal, model);
  const Model& m = s.model;
  if (show_prompt && s.term.job.verbose_mode) s.out.line(PIPE_PROMPT);
  for (;;) {
    const Token t = s.read_token(ANY);
    if (is_keyword(t, "CANC")) return 0;
    const bool from_form = is_keyword(t, "FROM") && pipe_mode != PipeMode::BY_NUMBER;
    const bool by_number = t.token_class == INTEGER && pipe_mode != PipeMode::BY_NODES;

    if (by_number) {
      const int n = t.token_code;
      // The range tests must come before the table access: they keep n within 1 and the capacity,
      // and the last test then refuses an empty slot.
      if (n >= 1 && n <= m.limits.max_pipes && n <= m.capacity.pipes &&
          m.pipes[n].pipe_from_node != 0) {
        return static_cast<int32_t>(n);
      }
      s.out.line(" " + s.alert() + "PIPE NUMBERED" + I_wide(n, 5) + " DOES NOT EXIST. ");
    } else if (!from_form) {
      pipe_help(s, pipe_mode);
      continue;
    } else {
      int32_t first = 0;
      int32_t second = 0;
      NodeAnswer answer = read_end_node(s, false, first);
      // The second node is read only when the first was found, so a CANCEL or HELP from the first
      // reaches the tests below unchanged.
      if (answer == NodeAnswer::NODE) answer = read_end_node(s, true, second);
      if (answer == NodeAnswer::CANCEL) return 0;
      if (answer == NodeAnswer::HELP) {
        pipe_help(s, pipe_mode);
        continue;
      }
      const Candidates c = pipes_between(m, first, second);
      const std::size_t forward = c.forward.size();
      const std::size_t reverse = c.reverse.size();
      // A single forward pipe wins even when reverse ones exist: forward 7 with reverse 3 and 5
      // gives 7 without a list. A single reverse pipe is taken only when there is no forward one,
      // and the user is told of the swapped order.
      if (forward == 1 || (forward == 0 && reverse == 1)) {
        const int32_t pipe = forward == 1 ? c.forward[0] : c.reverse[0];
        s.out.line(" " + s.alert() + "PIPE " + I_wide(pipe, 4) + " HAS BEEN IDENTIFIED.");
        if (forward == 0) {
          s.out.line(" " + s.alert() + "FROM AND TO NODES WERE ENTERED IN REVERSED ORDER.");
          s.out.line(" ");
        }
        return pipe;
      }
      // Left over are two or more forward pipes, or none forward and several reverse; these need
      // the user's choice. Its 0 on CANCEL is passed on as this function's own.
      if (forward + reverse > 0) return select_pipe(s, first, second, c);
      s.out.line(" " + s.alert() + "NO PIPE CONNECTS NODES " +
                 A(m.nodes[first].node_name, 8) + " AND " + A(m.nodes[second].node_name, 8));
    }
    // Reached after a number without a pipe or two nodes that no pipe joins.
    s.out.line(PIPE_RETRY);
    s.discard_line();
  }
}

}  // namespace korvan
