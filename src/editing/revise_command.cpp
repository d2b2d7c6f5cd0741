// REVISE and its hand-over to the revise dialogues of nodes, pipes, reservoirs, PRVs
// and booster stations.
#include "editing/revise_command.h"

#include "editing/editing_commands.h"
#include "editing/special_elements.h"

namespace korvan {

namespace {

// Takes the answer after REVISE and passes control to the node, pipe or special-element dialogue
// in its revise mode; the command returns when that dialogue does, whether the dialogue stored
// something or was cancelled.
const char* const KIND_PROMPT =
    " INDICATE AN ELEMENT TYPE TO BE REVISED OR CANCEL        REVISE COMMAND.";

// The element kinds by the codes of their main commands.
enum KindCode : int { NODE = 1, PIPE = 2, RESERVOIR = 3, PRV = 4, BOOSTER = 5, CHECK = 6 };

}  // namespace

void revise_command(EditContext& c) {
  if (c.term.verbose()) c.out.line(KIND_PROMPT);
  for (;;) {
    if (c.read_token(WORD, "HELP").accepted) c.out.line(KIND_PROMPT);
    const Token t = c.read_token(ANY);
    if (t.is("CANC")) return;
    // Only a keyword's code can pick a kind. A token of another class gives 0, which no kind has,
    // so it ends in the default branch, where the prompt is written again.
    const int code = t.token_class == KEYWORD ? t.token_code : 0;
    switch (code) {
      case NODE: node_command(c, EditMode::REVISE); return;
      case PIPE: pipe_command(c, EditMode::REVISE); return;
      case RESERVOIR: edit_special_element(c, ElementMode::REVISE, ElementKind::RESERVOIR); return;
      case PRV: edit_special_element(c, ElementMode::REVISE, ElementKind::PRV); return;
      case BOOSTER: edit_special_element(c, ElementMode::REVISE, ElementKind::BOOSTER); return;
      // The break leaves only the switch, so the loop goes on to read another answer.
      case CHECK:
        c.out.line(" " + c.alert() +
                   "CHECK VALVES CAN ONLY BE DELETED, NOT REVISED.EITHER ENTER ALTERNATE");
        c.out.line("  ELEMENT TYPE OR CANCEL REVISE COMMAND.");
        break;
      default:
        c.hint_if_lower_case(t, {"NODE", "PIPE", "RESE", "PRV", "BOOS", "CHEC"});
        c.out.line(KIND_PROMPT);
        break;
    }
  }
}

}  // namespace korvan
