// CHECK and DELETE. The tables change only through the network editing operations,
// which keep the element tables dense, free the curve slots and lower the high-water
// marks past free numbers.
#include "editing/check_delete.h"

#include <algorithm>
#include <string>

#include "base/layout.h"
#include "dialogue/identify.h"
#include "model/elements.h"
#include "model/network_edit.h"

namespace korvan {

namespace {

using layout::A;
using layout::I;
using layout::I_wide;

// Shared by both commands. CHECK prints it in VERBOSE mode alone, DELETE after every YES; in both
// it comes before the test for a taken-back answer.
const char* const NEXT_COMMAND = " ENTER NEXT MAIN COMMAND.";

// --- CHECK ------------------------------------------------------------------------

void check_cancelled(EditContext& c) {
  c.out.line(" " + c.alert() + "CHECK VALVE COMMAND CANCELLED.");
}

}  // namespace

// Puts a check valve on one pipe. The model stays untouched until the last step, so every earlier
// exit can simply return with nothing to undo.
void check_command(EditContext& c) {
  Model& m = c.model;
  // The smaller of the two bounds wins: with a limit of 50 and a capacity of 40, the 41st valve is
  // refused. The explicit int lets the two fields differ in integer type.
  const int limit = std::min<int>(m.limits.max_valves, m.capacity.valves);
  // Tested with >= so that a count already above the limit is refused too. One test before the
  // loop is enough, because the count does not change until the valve is added.
  if (m.check_count >= limit) {
    // A full list: refused before any pipe is asked for, the rest of the line dropped
    // as with the other full tables.
    c.out.line(" " + c.alert() + I_wide(limit, 2) + " CHECK VALVES ALREADY EXIST.  NO MORE CAN BE " +
               "ACCOMMODATED.");
    check_cancelled(c);
    c.discard_line();
    c.mark_cancelled();
    return;
  }
  for (;;) {
    const int32_t pipe = identify_pipe(c.term, m, true, PipeMode::BY_EITHER);
    if (pipe == 0) {
      c.mark_cancelled();
      check_cancelled(c);
      return;
    }
    // Keeps a second check valve off the same pipe; entry 0 means the lookup found none.
    if (find_elements_on_pipe(m, FIND_CHECK, pipe).check != 0) {
      c.out.line(" " + c.alert() + "CHECK VALVE ALREADY ON PIPE" + I_wide(pipe, 5) + ".");
      check_cancelled(c);
      return;
    }
    if (c.term.verbose()) {
      c.out.line(" ");
      c.out.line(NEXT_COMMAND);
    }
    // Must stay ahead of the add: a taken-back answer then only asks for the pipe again, with no
    // valve to remove.
    if (c.last_answer_taken_back()) continue;
    add_check_valve(m, pipe);
    return;
  }
}

// --- DELETE -----------------------------------------------------------------------

namespace {

// The element kinds DELETE asks for, by their main-command codes.
enum class Doomed { NODE = 1, PIPE = 2, RESERVOIR = 3, PRV = 4, BOOSTER = 5, CHECK = 6 };

// The element chosen for deletion: its kind and its row, node or pipe.
struct Target {
  // Index 0 stands for "no element", which run() relies on to recognise a command that has already
  // ended.
  Doomed kind = Doomed::NODE;
  int32_t index = 0;
};

// All three names are exactly 12 characters, the last one padded with a blank, to fill the A(kind,
// 12) fields of the messages.
const char* const PRV_NAME = "PRES RED VAL";
const char* const BOOSTER_NAME = "BOOSTER PUMP";
const char* const CHECK_NAME = "CHECK VALVE ";

// One DELETE command from start to end: choose() finds the element and checks that it may go,
// confirm() asks, carry_out() removes. Only the last step changes the model, so cancelling at any
// earlier point leaves the network as it was.
class Deletion {
 public:
  explicit Deletion(EditContext& c) : c_(c), m_(c.model) {}

  void run() {
    Target target;
    if (!choose(target)) {
      cancel();
      return;
    }
    // choose_node() has printed its refusal and marked the command cancelled by now; going through
    // cancel() would announce it a second time.
    if (target.index == 0) return;  // refused with its own ending
    if (!confirm()) {
      cancel();
      return;
    }
    carry_out(target);
  }

 private:
  EditContext& c_;
  Model& m_;

  const std::string& name(int32_t node) const { return m_.nodes[node].node_name; }
  bool verbose() const { return c_.term.verbose(); }

  void cancel() {
    c_.out.line(" " + c_.alert() + "DELETE COMMAND HAS BEEN CANCELLED.");
    c_.mark_cancelled();
  }

  void type_prompt() {
    c_.out.line(" INDICATE TYPE OF ELEMENT TO BE DELETED-- ");
    c_.out.line("  NODE, PIPE, RESERVOIR, PRV, BOOSTER OR CHECK");
  }

  // Asks for the kind and the element. False: DELETE is cancelled. True with index 0:
  // the command has ended already (a node that still has pipes).
  bool choose(Target& target) {
    // False for one pass only, after an unrecognised answer, whose branch has just shown the
    // prompt itself; without it VERBOSE mode would print the prompt twice.
    bool prompt = true;
    bool help = false;  // HELP shows the prompt in NOVERBOSE mode too
    for (;;) {
      if (help || (prompt && verbose())) type_prompt();
      prompt = true;
      // HELP is tried before the general read, so it is never taken for an unknown element type.
      // When it is not accepted, the next read is expected to see the same token.
      help = c_.read_token(WORD, "HELP").accepted;
      if (help) continue;
      const Token t = c_.read_token(ANY);
      if (t.is("CANC")) return false;
      if (t.is("ERRO")) {
        c_.out.line(" RE-ENTER ELEMENT TYPE TO BE DELETED OR CANCEL DELETE COMMAND.");
        continue;
      }
      // The range test guarantees that the cast below yields one of the six enumerators; a keyword
      // with any other code falls through to the unknown-answer branch.
      if (t.token_class == KEYWORD && t.token_code >= 1 && t.token_code <= 6) {
        target.kind = static_cast<Doomed>(t.token_code);
        switch (target.kind) {
          case Doomed::NODE: return choose_node(target);
          case Doomed::PIPE: return choose_pipe(target);
          case Doomed::RESERVOIR: return choose_reservoir(target);
          default: return choose_on_pipe(target);
        }
      }
      c_.hint_if_lower_case(t, {"NODE", "PIPE", "RESE", "PRV", "BOOS", "CHEC"});
      type_prompt();
      c_.out.line("  OR INDICATE CANCEL.");
      c_.discard_line();
      prompt = false;
    }
  }

  // The prompt in VERBOSE mode, and again (in both modes) for every HELP.
  void prompt_with_help(const char* prompt) {
    if (verbose()) c_.out.line(prompt);
    while (c_.read_token(WORD, "HELP").accepted) c_.out.line(prompt);
  }

  bool choose_node(Target& target) {
    prompt_with_help(" INDICATE NODE TO BE DELETED.");
    const int32_t node = identify_node(c_.term, m_, false);
    if (node == 0) return false;
    const Node& n = m_.nodes[node];
    // FIND_RESERVOIR takes a node where the other lookups take a pipe. The reservoir is tested
    // before the pipe count, so a node with both gets the reservoir message first.
    if (!n.node_has_pressure && find_elements_on_pipe(m_, FIND_RESERVOIR, node).reservoir != 0) {
      c_.discard_line();
      c_.out.line(" THIS NODE CANNOT BE DELETED UNLESS ITS RESERVOIR IS FIRST DELETED.");
      return false;
    }
    if (n.node_pipe_count > 0) {
      c_.out.line(" ");
      c_.out.line(" DELETE INSTRUCTION HAS BEEN CANCELLED.  THE" + I_wide(n.node_pipe_count, 3) +
                  " PIPE(S) ATTACHED");
      c_.out.line("  TO NODE" + A(n.node_name, 8) +
                  " MUST BE DELETED BEFORE DELETION OF THE NODE.");
      c_.mark_cancelled();
      // Index 0 with a true result tells run() to stop without a further message.
      target.index = 0;
      return true;
    }
    c_.out.line(" " + c_.alert() + "NODE " + A(n.node_name, 8) + " TO BE DELETED.");
    target.index = node;
    return true;
  }

  void isolation_warning(int32_t node) {
    c_.out.line(" " + c_.alert() + "WARNING.  THIS DELETION WILL ISOLATE NODE " +
                A(name(node), 8) + " FROM SYSTEM.");
    c_.out.line(" REMEMBER TO DELETE THIS NODE OR REATTACH IT  TO SYSTEM  ");
    c_.out.line("  BEFORE ISSUING A RUN COMMAND.");
  }

  bool choose_pipe(Target& target) {
    const int32_t pipe = identify_pipe(c_.term, m_, true, PipeMode::BY_EITHER);
    if (pipe == 0) return false;
    const PipeElements on = find_elements_on_pipe(m_, FIND_PIPE_ELEMENTS, pipe);
    // Absent elements become null and are skipped below. The loop does not stop at the first hit,
    // so a pipe with a PRV and a check valve gets both messages in one go.
    const char* present[] = {on.prv ? PRV_NAME : nullptr, on.booster ? BOOSTER_NAME : nullptr,
                             on.check ? CHECK_NAME : nullptr};
    bool blocked = false;
    for (const char* kind : present) {
      if (kind == nullptr) continue;
      c_.out.line(" ");
      c_.out.line(" PIPE CANNOT BE DELETED UNTIL ITS " + A(kind, 12) + " IS DELETED.");
      blocked = true;
    }
    if (blocked) return false;
    const Pipe& p = m_.pipes[pipe];
    if (p.pipe_from_node == p.pipe_to_node) {
      // Both ends at one node: its last pipe counts two ends there.
      if (m_.nodes[p.pipe_from_node].node_pipe_count <= 2) isolation_warning(p.pipe_from_node);
    } else {
      // Each end counts this pipe once, so a count of 1 means it is the node's last. With counts 1
      // and 3 only the first node is warned about. The warning does not block the deletion.
      for (const int32_t end : {p.pipe_from_node, p.pipe_to_node})
        if (m_.nodes[end].node_pipe_count == 1) isolation_warning(end);
    }
    c_.out.line(" " + c_.alert() + "PIPE " + I_wide(pipe, 4) + ", CONNECTING NODES " +
                A(name(p.pipe_from_node), 8) + " AND " + A(name(p.pipe_to_node), 8) +
                ", TO BE DELETED.");
    target.index = pipe;
    return true;
  }

  // The user names a node, but the target becomes the reservoir's own table entry, which is what
  // remove_source() is given.
  bool choose_reservoir(Target& target) {
    prompt_with_help(" INDICATE NODE WHERE RESERVOIR TO BE DELETED IS LOCATED.");
    const int32_t node = identify_node(c_.term, m_, false);
    if (node == 0) return false;
    const int32_t entry = find_elements_on_pipe(m_, FIND_RESERVOIR, node).reservoir;
    // The mirror of the test in choose_node(): a reservoir counts only where the node has no
    // pressure flag.
    if (entry == 0 || m_.nodes[node].node_has_pressure) {
      c_.out.line(" ");
      c_.out.line(" " + c_.alert() + "NO RESERVOIR ON NODE" + A(name(node), 8));
      return false;
    }
    c_.out.line(" " + c_.alert() + "RESERVOIR AT NODE " + A(name(node), 8) + " TO BE DELETED.");
    target.index = entry;
    return true;
  }

  // Serves PRV, booster and check valve alike: the user names the pipe, and the index returned is
  // the entry in that kind's table, not the pipe number.
  bool choose_on_pipe(Target& target) {
    const int32_t pipe = identify_pipe(c_.term, m_, true, PipeMode::BY_EITHER);
    if (pipe == 0) return false;
    int32_t entry = 0;
    const char* kind = CHECK_NAME;
    if (target.kind == Doomed::PRV) {
      entry = find_elements_on_pipe(m_, FIND_PRV, pipe).prv;
      kind = PRV_NAME;
    } else if (target.kind == Doomed::BOOSTER) {
      entry = find_elements_on_pipe(m_, FIND_BOOSTER, pipe).booster;
      kind = BOOSTER_NAME;
    } else {
      entry = find_elements_on_pipe(m_, FIND_CHECK, pipe).check;
    }
    if (entry == 0) {
      const Pipe& p = m_.pipes[pipe];
      c_.out.line(" ");
      c_.out.line(" NO ELEMENT OF THIS TYPE ON PIPE" + I_wide(pipe, 5) + ", CONNECTING NODES " +
                  A(name(p.pipe_from_node), 8) + " AND " + A(name(p.pipe_to_node), 8));
      c_.discard_line();
      return false;
    }
    c_.out.line(" " + c_.alert() + A(kind, 12) + " ON PIPE " + I_wide(pipe, 3) + " TO BE DELETED.");
    target.index = entry;
    return true;
  }

  // YES (not taken back by ERROR) confirms; NO refuses; anything else asks again.
  bool confirm() {
    for (;;) {
      c_.out.line(" INDICATE YES TO CONFIRM, NO TO CANCEL THE DELETION.");
      const Token t = c_.read_token(ANY);
      if (t.is("YES")) {
        c_.out.line(" ");
        c_.out.line(NEXT_COMMAND);
        // A YES that is taken back returns to the question instead of cancelling; nothing has been
        // removed yet.
        if (c_.last_answer_taken_back()) continue;
        return true;
      }
      if (t.is("NO")) return false;
      c_.discard_line();
    }
  }

  // The kind decides what the index means: a node row, a pipe row or an element's table entry. It
  // was looked up before the removal and should not be reused afterwards, since removals keep the
  // tables dense.
  void carry_out(const Target& target) {
    switch (target.kind) {
      case Doomed::NODE: remove_node(m_, target.index); break;
      case Doomed::PIPE: remove_pipe(m_, target.index); break;
      case Doomed::RESERVOIR: remove_source(m_, target.index); break;
      case Doomed::PRV: remove_prv(m_, target.index); break;
      case Doomed::BOOSTER: remove_booster(m_, target.index); break;
      case Doomed::CHECK: remove_check_valve(m_, target.index); break;
    }
  }
};

}  // namespace

void delete_command(EditContext& context) { Deletion(context).run(); }

}  // namespace korvan
