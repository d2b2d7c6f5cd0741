// The PIPE dialogue in its entry sequence, and the steps it shares with REVISE PIPE: the
// pseudonode entry, completion, cancelling and the storing of the work copy, where a
// length of 0 is measured along the map and the resistance is computed.
#include "editing/pipe_command.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/layout.h"
#include "dialogue/identify.h"
#include "editing/pipe_revision.h"
#include "model/laws.h"
#include "model/map_length.h"
#include "model/map.h"
#include "model/network_edit.h"

namespace korvan {

namespace {

using layout::A;
using layout::F;
using layout::I;
using layout::I_wide;

constexpr const char* NUMBER_PROMPT[] = {
    " ENTER NUMBER FOR NEW PIPE OR ENTER X TO ALLOW      KORVAN TO ",
    "  ASSIGN THE PIPE NUMBER."};
constexpr const char* FROM_PROMPT = " ENTER THE FROM NODE FOR THE NEW PIPE.";
constexpr const char* TO_PROMPT = " ENTER THE TO NODE FOR THE NEW PIPE.";
constexpr const char* PSEUDO_QUESTION = " ARE THERE ANY PSEUDONODES FOR THIS PIPE?  (YES OR NO)";
constexpr const char* MAIN_PROMPT = " ENTER NEXT MAIN COMMAND.";
constexpr const char* ORDINALS[] = {"1ST", "2ND", "3RD"};

bool word(EditContext& s, const char* four) { return s.read_token(WORD, four).accepted; }
bool verbose(const EditContext& s) { return s.term.job.verbose_mode; }

void write_sizes_prompt(EditContext& s) {
  s.out.line(" ENTER THE PIPE DIAMETER, " + roughness_name(s.model) +
             " FACTOR AND LENGTH AS 3 CONSECUTIVE NUMBERS.");
  s.out.line(" KORVAN CALCULATES LENGTH FROM NODE AND PSEUDONODE COORDINATES IF ");
  s.out.line("  THE NUMBER ZERO IS ENTERED FOR THE LENGTH.");
}

// A roughness coefficient outside the range the formula's tables cover.
bool implausible_rc(const Model& m, float rc) {
  if (m.friction_formula == MANNING) return !(rc > 0.0f && rc < 0.3f);
  return !(rc > 10.0f && rc < 160.0f);
}

// The pipe record as storing would leave it: the pipe's own record with the work values,
// pseudonodes in their stored form, the length measured when the work length is 0.
Pipe pipe_record(const Model& m, const PipeWorkCopy& w) {
  Pipe p = w.work_pipe >= 1 && w.work_pipe <= m.capacity.pipes ? m.pipes[w.work_pipe] : Pipe{};
  p.pipe_from_node = w.work_from;
  p.pipe_to_node = w.work_to;
  p.pipe_diameter = w.work_diameter;
  p.pipe_rc = w.work_rc;
  p.pipe_has_prv = false;
  const int count = std::clamp<int>(w.work_pseudo_count, 0, MAX_PSEUDO_NODES);
  if (w.pseudo_entered) {
    for (int k = 0; k < MAX_PSEUDO_NODES; ++k) {
      float x = w.work_pseudo_x[k];
      float y = w.work_pseudo_y[k];
      // Typed points take the directions of the map's axes; digitized ones have them.
      if (!w.pseudo_digitized && k < count) {
        if (m.map_axes[0] == -1) x = -x;
        if (m.map_axes[1] == -1) y = -y;
      }
      p.pseudo_x[k] = x;
      p.pseudo_y[k] = y;
    }
  }
  p.pipe_pseudo_count = static_cast<int32_t>(count);
  p.pipe_length = w.work_length != 0.0f ? w.work_length : map_length(m, p);
  p.pipe_resistance = pipe_resistance(m, p);
  return p;
}

}  // namespace

std::string roughness_name(const Model& model) {
  return model.friction_formula == MANNING ? "MANNING" : "   C   ";
}

void cancel_pipe_command(EditContext& s, EditMode mode) {
  s.out.line(" " + s.alert() +
             (mode == EditMode::ENTRY ? "PIPE COMMAND CANCELLED." : "REVISE PIPE COMMAND CANCELLED."));
  s.mark_cancelled();
  s.discard_line();
}

bool pipe_completion(EditContext& s) {
  if (verbose(s)) s.out.line(MAIN_PROMPT);
  return !s.last_answer_taken_back();
}

PipeStored storable_pipe(const Model& model, const PipeWorkCopy& work) {
  const Pipe p = pipe_record(model, work);
  if (p.pipe_length == 0.0f) return PipeStored::ZERO_LENGTH;
  if (!std::isfinite(p.pipe_length) || !std::isfinite(p.pipe_resistance)) return PipeStored::REFUSED;
  // A negative length has no resistance the analysis could use, and the file reader
  // refuses it: STORE then READ would lose the pipe and what stands on it.
  if (p.pipe_length < 0.0f) return PipeStored::REFUSED;
  // Likewise a diameter or roughness coefficient of 0 or less, even when the user
  // confirmed it: the reader refuses such a pipe, and the analysis cannot use it.
  if (!(p.pipe_diameter > 0.0f) || !(p.pipe_rc > 0.0f)) return PipeStored::REFUSED;
  return PipeStored::STORED;
}

PipeStored store_pipe(EditContext& s, PipeWorkCopy& w, EditMode mode) {
  Model& m = s.model;
  const PipeStored storable = storable_pipe(m, w);
  if (storable != PipeStored::STORED) return storable;
  const Pipe p = pipe_record(m, w);
  // Adding counts the pipe's ends at its nodes; revising moves them from the old ends.
  const bool stored = mode == EditMode::ENTRY ? add_pipe(m, w.work_pipe, p).done()
                                              : revise_pipe(m, w.work_pipe, p) == EditResult::DONE;
  if (!stored) return PipeStored::REFUSED;
  w.work_length = p.pipe_length;
  return PipeStored::STORED;
}

PseudoOutcome pseudonode_entry(EditContext& s, PipeWorkCopy& work, EditMode mode) {
  // How the points of this entry are given: none yet, from the digitizer, or typed.
  enum class Input { NONE, DIGITIZED, TYPED };
  const bool scaled = s.map.map_scaled;
  std::array<float, MAX_PSEUDO_NODES> xs{};
  std::array<float, MAX_PSEUDO_NODES> ys{};
  int count = 0;
  Input input = Input::NONE;

  auto prompts = [&](int i) {
    const std::string ordinal = A(ORDINALS[i - 1], 4);
    if (input != Input::DIGITIZED) {
      s.out.line(" ENTER " + ordinal + "PSEUDONODE BY ITS HORIZONTAL, THEN VERTICAL COORDINATE");
      if (scaled && input == Input::NONE)
        s.out.line("  OR BY INDICATING A POINT ON THE MAP WITH THE  DIGITIZER.");
    } else {
      s.out.line(" " + s.alert() + "INDICATE THE " + ordinal + "PSEUDONODE WITH THE DIGITIZER.");
    }
    if (i == 1 && mode == EditMode::REVISE)
      s.out.line(" ENTERING X WILL ELIMINATE ALL PREVIOUS PSEUDONODES.");
    if (i >= 2) s.out.line("  OR ENTER X IF NO MORE PSEUDONODES TO BE ENTERED FOR THIS PIPE.");
  };
  auto maximum_reached = [&] {
    s.out.line(" " + s.alert() + "THE MAXIMUM OF 3 PSEUDONODES HAS BEEN ENTERED.");
  };
  auto error = [&] {
    s.out.line(" " + s.alert() + "ERROR IN ENTERING PSEUDONODES. ");
    s.out.line(mode == EditMode::REVISE
                   ? " PSEU LABEL AND WHATEVER FOLLOWED HAS BEEN DISREGARDED."
                   : " ANY PSEUDONODES ENTERED HAVE BEEN DISREGARDED.  TRY AGAIN.");
    s.discard_line();
    return PseudoOutcome::ERROR;
  };

  int i = 1;
  while (i <= MAX_PSEUDO_NODES) {
    if (verbose(s)) prompts(i);
    for (;;) {
      if (word(s, "CANC")) return PseudoOutcome::CANCELLED;
      if (!word(s, "HELP")) break;
      prompts(i);
    }
    if (scaled && input != Input::TYPED) {
      const Token t = s.read_token(DIGITIZER_POINT);
      if (t.accepted) {
        input = Input::DIGITIZED;
        const MapPoint p = map_transform(s.map, s.model.map_axes, t.token_code,
                                         static_cast<int>(t.token_value));
        xs[i - 1] = p.x;
        ys[i - 1] = p.y;
        s.out.line(" " + s.alert2() + "PSEUDONODE " + I(i, 1) + " AT   (" + F(p.x, 8, 0) + "," +
                   F(p.y, 8, 0) + ")");
        if (i == MAX_PSEUDO_NODES) maximum_reached();
        if (word(s, "ERRO")) {
          if (i == 1) {  // the whole entry again
            xs.fill(0.0f);
            ys.fill(0.0f);
            count = 0;
            input = Input::NONE;
          }
          continue;  // point i again
        }
        count = i++;
        continue;
      }
    }
    if (input != Input::DIGITIZED) {
      const Token h = s.read_token(REAL);
      if (h.accepted) {
        input = Input::TYPED;
        const Token v = s.read_token(REAL);
        if (!v.accepted) return error();
        xs[i - 1] = h.token_value;
        ys[i - 1] = v.token_value;
        if (i == MAX_PSEUDO_NODES) maximum_reached();
        count = i++;
        continue;
      }
    }
    if (word(s, "X")) break;
    return error();
  }

  if (mode == EditMode::ENTRY && count >= 1) {
    s.out.line(" " + s.alert() + "IF NECESSARY, REMEMBER TO CHANGE LENGTH OF PIPE TO REFLECT NEW ");
    s.out.line("  PSEUDONODES.  SET LENGTH TO ZERO TO HAVE KORVAN CALCULATE");
    s.out.line("  LENGTH FROM NODE AND PSEUDONODE COORDINATES.");
    s.out.line(" ");
  }
  if (verbose(s)) {
    if (mode == EditMode::REVISE) {
      s.out.line(PIPE_ATTRIBUTE_PROMPT);
    } else {
      s.out.line(" THANK YOU.");
      s.out.line(" ");
      s.out.line(MAIN_PROMPT);
    }
  }
  // In the entry sequence the pseudonodes are the pipe's last answers; in REVISE a
  // label follows.
  const bool taken_back = mode == EditMode::ENTRY ? s.last_answer_taken_back() : word(s, "ERRO");
  if (taken_back) return error();
  work.work_pseudo_x = xs;
  work.work_pseudo_y = ys;
  work.work_pseudo_count = static_cast<int32_t>(count);
  work.pseudo_entered = true;
  work.pseudo_digitized = input == Input::DIGITIZED;
  return PseudoOutcome::ENTERED;
}

namespace {

// The entry sequence of PIPE, step by step; a step names the one that follows.
class PipeEntry {
 public:
  explicit PipeEntry(EditContext& s) : s_(s) {}
  void run();

 private:
  enum class Step {
    NUMBER, NUMBER_AGAIN, FROM, FROM_AGAIN, TO, TO_AGAIN, SIZES, SIZES_AGAIN,
    PSEUDO_QUESTION, COMPLETION, STORE, DONE, CANCELLED
  };

  Step number(bool prompt);
  Step from_node(bool always);
  Step to_node(bool always);
  Step sizes(bool always);
  Step pseudo_question();
  Step store();
  // Storing was refused: the message, and the three numbers again.
  Step refused(PipeStored why);
  // A YES or NO question; true on YES. Other answers drop the line and ask again.
  bool confirmed(const std::string& question);

  EditContext& s_;
  PipeWorkCopy work_;
};

void PipeEntry::run() {
  Step step = Step::NUMBER;
  for (;;) {
    switch (step) {
      case Step::NUMBER: step = number(true); break;
      case Step::NUMBER_AGAIN: step = number(false); break;
      case Step::FROM: step = from_node(false); break;
      case Step::FROM_AGAIN: step = from_node(true); break;
      case Step::TO: step = to_node(false); break;
      case Step::TO_AGAIN: step = to_node(true); break;
      case Step::SIZES: step = sizes(false); break;
      case Step::SIZES_AGAIN:
        s_.discard_line();
        step = sizes(true);
        break;
      case Step::PSEUDO_QUESTION: step = pseudo_question(); break;
      case Step::COMPLETION: step = pipe_completion(s_) ? Step::STORE : Step::SIZES; break;
      case Step::STORE: step = store(); break;
      case Step::CANCELLED:
        cancel_pipe_command(s_, EditMode::ENTRY);
        return;
      case Step::DONE:
        return;
    }
  }
}

PipeEntry::Step PipeEntry::number(bool prompt) {
  work_ = PipeWorkCopy{};
  const Model& m = s_.model;
  auto write_prompt = [&] {
    for (const char* line : NUMBER_PROMPT) s_.out.line(line);
  };
  if (prompt && verbose(s_)) write_prompt();
  if (word(s_, "HELP")) write_prompt();
  if (word(s_, "X")) {
    const int32_t free_number = free_pipe_number(m);
    if (free_number == 0) {
      s_.out.line(" " + s_.alert() + I_wide(m.limits.max_pipes, 3) +
                  " PIPES ALREADY IN SYSTEM.  PIPE INSTRUCTION CANCELLED.");
      return Step::CANCELLED;
    }
    s_.out.line(" KORVAN WILL ASSIGN NUMBER " + I_wide(free_number, 3) + " TO PIPE BEING ENTERED.");
    work_.work_pipe = free_number;
    return Step::FROM;
  }
  const Token t = s_.read_token(INTEGER);
  if (!t.accepted) {
    s_.out.line(" " + s_.alert() + "A PIPE NUMBER OR AN X DID NOT FOLLOW PIPE COMMAND.");
    return Step::CANCELLED;
  }
  if (t.token_code <= 0 || t.token_code > std::min<int>(m.limits.max_pipes, m.capacity.pipes)) {
    s_.out.line(" " + s_.alert() + "ENTERED PIPE NUMBER READ AS BEING NEGATIVE OR GREATER THAN");
    s_.out.line("  MAXIMUM ALLOWED (" + I_wide(m.limits.max_pipes, 4) + ").");
    return Step::CANCELLED;
  }
  if (pipe_is_live(m, t.token_code)) {
    s_.out.line(" " + s_.alert() + "PIPE BY THIS NUMBER ALREADY EXISTS.");
    return Step::CANCELLED;
  }
  work_.work_pipe = t.token_code;
  return Step::FROM;
}

PipeEntry::Step PipeEntry::from_node(bool always) {
  if (always || verbose(s_)) s_.out.line(FROM_PROMPT);
  if (word(s_, "HELP")) s_.out.line(FROM_PROMPT);
  if (word(s_, "ERRO")) {
    s_.out.line(" " + s_.alert() + "RE-ENTER A PIPE NUMBER OR AN X.");
    return Step::NUMBER_AGAIN;
  }
  word(s_, "FROM");
  work_.work_from = identify_node(s_.term, s_.model, false);
  return work_.work_from == 0 ? Step::CANCELLED : Step::TO;
}

PipeEntry::Step PipeEntry::to_node(bool always) {
  if (always || verbose(s_)) s_.out.line(TO_PROMPT);
  if (word(s_, "HELP")) s_.out.line(TO_PROMPT);
  if (word(s_, "ERRO")) return Step::FROM_AGAIN;
  word(s_, "TO");
  work_.work_to = identify_node(s_.term, s_.model, false);
  if (work_.work_to == 0) return Step::CANCELLED;
  if (work_.work_to == work_.work_from) {
    // A pipe from a node to itself carries nothing and the analysis cannot use it.
    s_.out.line(" " + s_.alert() + "A PIPE MAY NOT JOIN NODE " +
                s_.model.nodes[work_.work_to].node_name + " TO ITSELF.  ENTER ANOTHER TO NODE.");
    s_.discard_line();
    work_.work_to = 0;
    return Step::TO;
  }
  return Step::SIZES;
}

bool PipeEntry::confirmed(const std::string& question) {
  for (;;) {
    s_.out.line(question);
    if (word(s_, "NO")) return false;
    if (word(s_, "YES")) return true;
    s_.discard_line();
  }
}

PipeEntry::Step PipeEntry::sizes(bool always) {
  if (always || verbose(s_)) write_sizes_prompt(s_);
  if (word(s_, "HELP")) write_sizes_prompt(s_);
  if (word(s_, "ERRO")) return Step::TO_AGAIN;
  std::array<float, 3> values{};
  for (int k = 0; k < 3; ++k) {
    if (k > 0 && word(s_, "ERRO")) return Step::SIZES_AGAIN;
    const Token t = s_.read_token(REAL);
    if (!t.accepted) {
      if (word(s_, "CANC")) return Step::CANCELLED;
      s_.out.line(" " + s_.alert() + "BAD INPUT ENTERED.  TRY AGAIN.");
      return Step::SIZES_AGAIN;
    }
    values[k] = t.token_value;
  }
  const auto [diameter, rc, length] = values;
  if (!(diameter > 0.0f) &&
      !confirmed(" " + s_.alert() + "DID YOU REALLY MEAN " + F(diameter, 10, 5) +
                 " FOR THE DIAMETER? (YES OR NO)")) {
    return Step::SIZES_AGAIN;
  }
  if (implausible_rc(s_.model, rc) &&
      !confirmed(" DID YOU REALLY MEAN " + F(rc, 10, 5) + " FOR " + roughness_name(s_.model) +
                 " FACTOR? (YES OR NO)")) {
    return Step::SIZES_AGAIN;
  }
  work_.work_diameter = diameter;
  work_.work_rc = rc;
  work_.work_length = length;
  return Step::PSEUDO_QUESTION;
}

PipeEntry::Step PipeEntry::pseudo_question() {
  for (;;) {
    s_.out.line(PSEUDO_QUESTION);
    const Token t = s_.read_token(ANY);
    if (t.is("ERRO")) return Step::SIZES_AGAIN;
    if (t.is("CANC")) return Step::CANCELLED;
    if (t.is("NO")) {
      // Told before the main prompt of completion when the pipe could not be stored.
      const PipeStored storable = storable_pipe(s_.model, work_);
      return storable == PipeStored::STORED ? Step::COMPLETION : refused(storable);
    }
    if (t.is("YES")) {
      switch (pseudonode_entry(s_, work_, EditMode::ENTRY)) {
        case PseudoOutcome::ENTERED: return Step::STORE;
        case PseudoOutcome::CANCELLED: return Step::CANCELLED;
        case PseudoOutcome::ERROR: continue;
      }
    }
    s_.discard_line();
  }
}

PipeEntry::Step PipeEntry::store() {
  const PipeStored stored = store_pipe(s_, work_, EditMode::ENTRY);
  return stored == PipeStored::STORED ? Step::DONE : refused(stored);
}

PipeEntry::Step PipeEntry::refused(PipeStored why) {
  if (why == PipeStored::ZERO_LENGTH) {
    // Every point of the pipe lies on one spot of the map (or none was placed): the
    // measured length is 0, and the analysis divides by the length.
    s_.out.line(" " + s_.alert() +
                "THE LENGTH MEASURED FROM NODE AND PSEUDONODE COORDINATES IS ZERO.");
    s_.out.line("  ENTER THE THREE NUMBERS AGAIN, WITH A LENGTH OTHER THAN ZERO.");
  } else {
    // Values whose resistance is beyond the reals.
    s_.out.line(" " + s_.alert() + "THE PIPE CANNOT BE STORED WITH THESE VALUES.");
    s_.out.line("  ENTER THE THREE NUMBERS AGAIN.");
  }
  // The pseudonode question follows the numbers again.
  work_.pseudo_entered = false;
  work_.pseudo_digitized = false;
  work_.work_pseudo_count = 0;
  work_.work_pseudo_x.fill(0.0f);
  work_.work_pseudo_y.fill(0.0f);
  return Step::SIZES_AGAIN;
}

}  // namespace

void pipe_command(EditContext& context, EditMode mode) {
  if (mode == EditMode::ENTRY) {
    PipeEntry(context).run();
  } else {
    revise_pipe_command(context);
  }
}

}  // namespace korvan
