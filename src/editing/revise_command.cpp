// REVISE and its hand-over to the revise dialogues of nodes, pipes, reservoirs, PRVs
// and booster stations.
#include "editing/revise_command.h"

#include "editing/editing_commands.h"
#include "editing/special_elements.h"

namespace korvan {

namespace {

const char* const KIND_PROMPT =
    " INDICATE AN ELEMENT TYPE TO BE REVISED OR CANCEL        REVISE COMMAND.";

void revise_special_element(EditContext& c, ElementKind kind) {
  edit_special_element(c, ElementMode::REVISE, kind);
}

}  // namespace

void revise_command(EditContext& c) {
  if (c.term.verbose()) c.out.line(KIND_PROMPT);
  for (;;) {
    if (c.read_token(WORD, "HELP").accepted) c.out.line(KIND_PROMPT);
    const Token t = c.read_token(ANY);
    if (t.is("CANC")) return;
    const int code = t.token_class == KEYWORD ? t.token_code : 0;
    switch (code) {
      case 1: node_command(c, EditMode::REVISE); return;
      case 2: pipe_command(c, EditMode::REVISE); return;
      case 3: revise_special_element(c, ElementKind::RESERVOIR); return;
      case 4: revise_special_element(c, ElementKind::PRV); return;
      case 5: revise_special_element(c, ElementKind::BOOSTER); return;
      case 6:
        c.out.line(" " + c.alert() +
                   "CHECK VALVES CAN ONLY BE DELETED, NOT REVISED.EITHER ENTER ALTERNATE");
        c.out.line("  ELEMENT TYPE OR CANCEL REVISE COMMAND.");
        break;
      default: c.out.line(KIND_PROMPT); break;
    }
  }
}

}  // namespace korvan
