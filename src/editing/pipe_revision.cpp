// REVISE PIPE: the pipe to revise, the attribute loop with its values and end nodes,
// the pseudonode entry shared with PIPE, and the checks before the pipe is stored.
#include "editing/pipe_revision.h"

#include <string>

#include "base/layout.h"
#include "dialogue/identify.h"
#include "editing/pipe_command.h"

namespace korvan {

namespace {

using layout::A;

// The labels of the value entry, in the 16 columns of its prompt.
constexpr const char* LENGTH_LABEL = "LENGTH          ";
constexpr const char* DIAMETER_LABEL = "DIAMETER        ";
constexpr const char* RC_LABEL = "ROUGNESS COEF   ";

enum class Value { LENGTH, DIAMETER, RC };

// Where the attribute loop goes after a label.
enum class After {
  NEXT,    // read the next attribute (its prompt, when due, is written already)
  LOOP,    // the attribute prompt in VERBOSE mode, then the next attribute
  CANCEL
};

class PipeRevision {
 public:
  explicit PipeRevision(EditContext& s) : s_(s), m_(s.model) {}
  void run();

 private:
  bool verbose() const { return s_.term.job.verbose_mode; }
  bool word(const char* four) { return s_.read_token(WORD, four).accepted; }
  void attribute_prompt() { s_.out.line(PIPE_ATTRIBUTE_PROMPT); }
  void attribute_prompt_if_verbose() {
    if (verbose()) attribute_prompt();
  }
  const std::string& name(int32_t node) const { return m_.nodes[node].node_name; }

  bool choose_pipe();
  void load(int32_t pipe);
  After value(Value which);
  // A refusal of the value just typed, or an empty text when it may be taken.
  std::string refusal(Value which, float v) const;
  After end_node(bool from);
  // The checks before completion; false, with the message written, when the pipe as it
  // stands cannot be stored.
  bool storable();

  EditContext& s_;
  Model& m_;
  PipeWorkCopy work_;
};

void PipeRevision::run() {
  if (!choose_pipe()) {
    cancel_pipe_command(s_, EditMode::REVISE);
    return;
  }
  bool prompt = false;  // written once the pipe was identified
  for (;;) {
    if (prompt) attribute_prompt_if_verbose();
    prompt = false;
    while (word("HELP")) attribute_prompt();
    const Token t = s_.read_token(ANY);
    After after = After::NEXT;
    if (t.token_class != KEYWORD) {
      s_.out.line(" " + s_.alert() + "IMPROPER INPUT.  TRY AGAIN.");
      s_.discard_line();
      attribute_prompt();
      continue;
    }
    if (t.is("CANC")) {
      after = After::CANCEL;
    } else if (t.is("PSEU")) {
      const PseudoOutcome entered = pseudonode_entry(s_, work_, EditMode::REVISE);
      if (entered == PseudoOutcome::CANCELLED) after = After::CANCEL;
      if (entered == PseudoOutcome::ERROR) after = After::LOOP;
    } else if (t.is("ERRO")) {
      after = After::LOOP;
    } else if (t.is("DONE")) {
      if (!storable()) {
        after = After::LOOP;
      } else if (!pipe_completion(s_)) {
        after = After::LOOP;
      } else {
        if (store_pipe(s_, work_, EditMode::REVISE) == PipeStored::STORED) return;
        s_.out.line(" " + s_.alert() + "THE PIPE CANNOT BE STORED WITH THESE VALUES.");
        after = After::LOOP;
      }
    } else if (t.is("LENG")) {
      after = value(Value::LENGTH);
    } else if (t.is("DIAM")) {
      after = value(Value::DIAMETER);
    } else if (t.is("RC")) {
      after = value(Value::RC);
    } else if (t.is("FROM") || t.is("TO")) {
      after = end_node(t.is("FROM"));
    } else {
      attribute_prompt();
      continue;
    }
    if (after == After::CANCEL) {
      cancel_pipe_command(s_, EditMode::REVISE);
      return;
    }
    prompt = after == After::LOOP;
  }
}

bool PipeRevision::choose_pipe() {
  for (;;) {
    const int32_t pipe = identify_pipe(s_.term, m_, true, PipeMode::BY_EITHER);
    if (pipe == 0) return false;
    attribute_prompt_if_verbose();
    if (word("ERRO")) {
      s_.out.line(" " + s_.alert() + "RE-ENTER NUMBER OF PIPE TO BE REVISED.");
      continue;
    }
    load(pipe);
    return true;
  }
}

void PipeRevision::load(int32_t pipe) {
  const Pipe& p = m_.pipes[pipe];
  work_ = PipeWorkCopy{};
  work_.work_pipe = pipe;
  work_.work_from = work_.old_from = p.pipe_from_node;
  work_.work_to = work_.old_to = p.pipe_to_node;
  work_.work_length = p.pipe_length;
  work_.work_diameter = p.pipe_diameter;
  work_.work_rc = p.pipe_rc;
  work_.work_pseudo_count = p.pipe_pseudo_count;
  work_.work_pseudo_x = p.pseudo_x;
  work_.work_pseudo_y = p.pseudo_y;
}

std::string PipeRevision::refusal(Value which, float v) const {
  // Values without a plausibility question: those that STORE would write and READ
  // refuse, losing the pipe and what stands on it, are refused here.
  switch (which) {
    case Value::DIAMETER:
      if (!(v > 0.0f)) return "THE DIAMETER MUST BE GREATER THAN ZERO.";
      break;
    case Value::RC:
      if (!(v > 0.0f)) return "THE ROUGHNESS COEFFICIENT MUST BE GREATER THAN ZERO.";
      break;
    case Value::LENGTH: {
      if (v < 0.0f) return "THE LENGTH MAY NOT BE NEGATIVE.";
      PipeWorkCopy measured = work_;
      measured.work_length = 0.0f;
      if (v == 0.0f && storable_pipe(m_, measured) == PipeStored::ZERO_LENGTH)
        return "THE LENGTH MEASURED FROM NODE AND PSEUDONODE COORDINATES IS ZERO.";
      break;
    }
  }
  return "";
}

After PipeRevision::value(Value which) {
  const char* label = which == Value::LENGTH ? LENGTH_LABEL
                      : which == Value::DIAMETER ? DIAMETER_LABEL
                                                 : RC_LABEL;
  bool help = false;
  for (;;) {
    if (verbose() || help) s_.out.line(" ENTER THE NEW VALUE OF " + layout::A4x4(label));
    help = false;
    const Token t = s_.read_token(ANY);
    if (t.token_class != INTEGER && t.token_class != REAL) {
      if (t.is("CANC")) return After::CANCEL;
      if (t.is("ERRO")) return After::LOOP;
      help = t.is("HELP");
      if (!help) s_.discard_line();
      continue;
    }
    const std::string refused = refusal(which, t.token_value);
    if (!refused.empty()) {
      s_.out.line(" " + s_.alert() + refused + "  ENTER ANOTHER VALUE.");
      s_.discard_line();
      continue;
    }
    attribute_prompt_if_verbose();
    if (word("ERRO")) continue;
    if (which == Value::LENGTH) work_.work_length = t.token_value;
    if (which == Value::DIAMETER) work_.work_diameter = t.token_value;
    if (which == Value::RC) work_.work_rc = t.token_value;
    return After::NEXT;
  }
}

After PipeRevision::end_node(bool from) {
  const std::string prompt = " " + s_.alert2() + "ENTER THE NAME OF AN EXISTING NODE.";
  if (verbose()) s_.out.line(prompt);
  if (word("HELP")) s_.out.line(prompt);
  for (;;) {
    const int32_t node = identify_node(s_.term, m_, false);
    if (node == 0) return After::CANCEL;
    s_.out.line(" " + s_.alert() + "FROM OR TO NODE OF PIPE HAS BEEN REVISED.");
    s_.out.line(" REMEMBER TO REVISE LENGTH IF NECESSARY.  SET LENGTH TO ZERO TO");
    s_.out.line("  HAVE KORVAN CALCULATE LENGTH USING NODE AND PSEUDONODE COORDINATES.");
    s_.out.line(" ");
    attribute_prompt_if_verbose();
    if (word("ERRO")) {
      s_.out.line(" " + s_.alert() + (from ? "RE-DESIGNATE NAME OF \"FROM\" NODE."
                                           : "RE-DESIGNATE NAME OF \"TO\" NODE."));
      continue;
    }
    (from ? work_.work_from : work_.work_to) = node;
    return After::NEXT;
  }
}

bool PipeRevision::storable() {
  if (work_.work_from == work_.work_to) {
    // A pipe from a node to itself carries nothing and the analysis cannot use it.
    s_.out.line(" " + s_.alert() + "THE FROM AND TO NODES OF THE PIPE ARE BOTH " +
                A(name(work_.work_from), 8) + ".");
    s_.out.line("  REVISE FROM OR TO, OR CANCEL REVISE PIPE COMMAND.");
    return false;
  }
  switch (storable_pipe(m_, work_)) {
    case PipeStored::ZERO_LENGTH:
      s_.out.line(" " + s_.alert() +
                  "THE LENGTH MEASURED FROM NODE AND PSEUDONODE COORDINATES IS ZERO.");
      s_.out.line("  GIVE THE PIPE A LENGTH WITH LENG, OR CANCEL REVISE PIPE COMMAND.");
      return false;
    case PipeStored::REFUSED:
      // Values whose length or resistance is beyond the reals.
      s_.out.line(" " + s_.alert() + "THE PIPE CANNOT BE STORED WITH THESE VALUES.");
      return false;
    default: return true;
  }
}

}  // namespace

void revise_pipe_command(EditContext& context) { PipeRevision(context).run(); }

}  // namespace korvan
