// REVISE NODE: the node to revise, the attribute loop of labels and their values, and
// the hand-over to completion and storing shared with the NODE command.
#include "editing/node_revision.h"

#include <cmath>
#include <string>

#include "editing/node_command.h"
#include "model/elements.h"
#include "model/laws.h"
#include "model/network_edit.h"

namespace korvan {

namespace {

constexpr const char* NEW_VALUE = " ENTER THE NEW VALUE.";
constexpr const char* NAME_DISREGARDED =
    " NODE NAME OR X JUST ENTERED HAS BEEN DISREGARDED.RE-ENTER A NODE NAME.";

// Where the attribute loop goes after a label has been answered.
enum class After {
  NEXT,     // read the next attribute; its prompt, when due, is written already
  LOOP,     // back to the attribute loop, the prompt written in VERBOSE mode
  CHECK,    // the label check again (HELP, ERROR, or the value once more)
  RELABEL,  // the label's prompt in VERBOSE mode, then the label check
  CANCEL
};

class NodeRevision {
 public:
  explicit NodeRevision(EditContext& s) : s_(s), m_(s.model) {}
  void run();

 private:
  bool verbose() const { return s_.term.job.verbose_mode; }
  bool word(const char* four) { return s_.read_token(WORD, four).accepted; }
  void attribute_prompt() { s_.out.line(NODE_ATTRIBUTE_PROMPT); }
  void attribute_prompt_if_verbose() {
    if (verbose()) attribute_prompt();
  }

  bool name_disregarded();
  bool choose_node();
  void load();
  After answer_label(NodeLabel label);
  void label_prompt(NodeLabel label);
  After value(NodeLabel label);
  After node_class();
  After elevation();
  After pressure();
  After demand();
  After demand_error();
  After rename();
  After coordinates();
  After improper(const char* label8);
  After improper_message(const char* label8);
  // The grade of a fixed pressure at an elevation can be held.
  bool grade_fits(float elevation, float pressure) const {
    return pressure <= 0.0f || std::isfinite(grade_from_pressure(m_, elevation, pressure));
  }

  EditContext& s_;
  Model& m_;
  NodeWorkCopy work_;
};

void NodeRevision::run() {
  if (verbose()) write_node_name_prompt(s_, EditMode::REVISE);
  while (word("HELP")) write_node_name_prompt(s_, EditMode::REVISE);
  if (!choose_node()) {
    cancel_node_command(s_, EditMode::REVISE);
    return;
  }
  bool prompt = false;  // written once the node was named
  for (;;) {
    if (prompt) attribute_prompt_if_verbose();
    prompt = false;
    const Token t = s_.read_token(ANY);
    NodeLabel label = NodeLabel::NO_LABEL;
    if (t.is("HELP")) {
      attribute_prompt();
      continue;
    }
    if (t.is("DONE")) {
      if (!node_completion(s_)) {
        prompt = true;
        continue;
      }
      if (!store_node(s_, work_, EditMode::REVISE)) cancel_node_command(s_, EditMode::REVISE);
      return;
    }
    if (t.is("CANC")) {
      cancel_node_command(s_, EditMode::REVISE);
      return;
    }
    if (t.is("CLAS")) label = NodeLabel::CLASS;
    else if (t.is("ELEV")) label = NodeLabel::ELEVATION;
    else if (t.is("PRES")) label = NodeLabel::PRESSURE;
    else if (t.is("DEMA")) label = NodeLabel::DEMAND;
    else if (t.is("NAME")) label = NodeLabel::NAME;
    else if (t.is("COOR")) label = NodeLabel::COORDINATES;
    if (label == NodeLabel::NO_LABEL) {
      s_.discard_line();
      s_.out.line(" " + s_.alert2() + s_.alert2() + "BAD INPUT.  TRY AGAIN --");
      attribute_prompt();
      continue;
    }
    const After after = answer_label(label);
    work_.label_state = NodeLabel::NO_LABEL;
    if (after == After::CANCEL) {
      cancel_node_command(s_, EditMode::REVISE);
      return;
    }
    prompt = after == After::LOOP;
  }
}

// After a name: the attribute prompt in VERBOSE mode, HELP answered with it again, and
// true when ERROR follows, which disregards the name.
bool NodeRevision::name_disregarded() {
  attribute_prompt_if_verbose();
  while (word("HELP")) attribute_prompt();
  if (!word("ERRO")) return false;
  s_.out.line(NAME_DISREGARDED);
  return true;
}

// The node to revise, named by the user; ERROR after the name asks for another.
bool NodeRevision::choose_node() {
  for (;;) {
    std::string name;
    if (node_name_step(s_, work_, EditMode::REVISE, name) == NameOutcome::CANCELLED) return false;
    if (name_disregarded()) continue;
    load();
    return true;
  }
}

// The work copy from the node as it stands. Its coordinates are in their stored form:
// storing applies the map axes only to coordinates typed in this command.
void NodeRevision::load() {
  const int32_t k = work_.work_node;
  const Node& n = m_.nodes[k];
  work_.work_name = n.node_name;
  work_.work_demand = n.node_demand;
  work_.work_elevation = n.node_elevation;
  work_.work_class = n.node_class;
  work_.work_x = n.node_x;
  work_.work_y = n.node_y;
  work_.coordinates_typed = false;
  work_.work_digitized = false;
  work_.work_has_pressure = n.node_has_pressure;
  work_.work_pressure = 0.0f;
  work_.old_pressure = 0.0f;
  if (n.node_has_pressure) {
    const int32_t entry = find_elements_on_pipe(m_, FIND_RESERVOIR, k).reservoir;
    if (entry != 0) {
      work_.work_pressure =
          pressure_from_grade(m_, n.node_elevation, m_.reservoirs[entry].reservoir_hgl);
      work_.old_pressure = work_.work_pressure;
    }
  }
}

void NodeRevision::label_prompt(NodeLabel label) {
  switch (label) {
    case NodeLabel::DEMAND:
      s_.out.line(" ENTER EITHER (1) FOUR NUMBERS TO CHANGE ALL FOUR DEMAND VALUES, OR");
      s_.out.line("  (2) A, B, C OR D FOLLOWED BY A NEW DEMAND VALUE.");
      break;
    case NodeLabel::NAME: s_.out.line(" ENTER THE NEW NAME FOR THE NODE."); break;
    case NodeLabel::COORDINATES:
      s_.out.line(" INDICATE HORIZONTAL AND VERTICAL COORDINATES OF NODE");
      if (s_.map.map_scaled) s_.out.line("  OR INDICATE NODE ON THE MAP.");
      break;
    default: s_.out.line(NEW_VALUE); break;
  }
}

// The label's prompt, then the label check: HELP shows the prompt again, ERROR
// disregards the label, anything else is the value.
After NodeRevision::answer_label(NodeLabel label) {
  work_.label_state = label;
  if (verbose()) label_prompt(label);
  for (;;) {
    if (word("HELP")) {
      label_prompt(label);
      continue;
    }
    if (word("ERRO")) return After::LOOP;
    const After after = value(label);
    if (after == After::CHECK) continue;
    if (after == After::RELABEL) {
      if (verbose()) label_prompt(label);
      continue;
    }
    return after;
  }
}

After NodeRevision::value(NodeLabel label) {
  switch (label) {
    case NodeLabel::CLASS: return node_class();
    case NodeLabel::ELEVATION: return elevation();
    case NodeLabel::PRESSURE: return pressure();
    case NodeLabel::DEMAND: return demand();
    case NodeLabel::NAME: return rename();
    case NodeLabel::COORDINATES: return coordinates();
    default: return After::LOOP;
  }
}

// A CLASS, ELEVATION or PRESSURE value that is not a number.
After NodeRevision::improper(const char* label8) {
  if (word("CANC")) return After::CANCEL;
  return improper_message(label8);
}

After NodeRevision::improper_message(const char* label8) {
  s_.out.line(" " + s_.alert2() + "IMPROPER INPUT.  ON NEXT LINE ENTER THE VALUE  OF " + label8);
  s_.out.line("  OR INDICATE ERROR TO DISREGARD " + std::string(label8) + " LABEL.");
  s_.discard_line();
  return After::CHECK;
}

After NodeRevision::node_class() {
  for (;;) {
    const Token t = s_.read_token(INTEGER);
    if (!t.accepted) return improper(" CLASS  ");
    // Classes select rows 1..10 of the multipliers; 0 would select none, and a file
    // would read it back as the class of the node before.
    if (t.token_code < 1 || t.token_code > MAX_CLASSES) {
      s_.out.line(" " + s_.alert2() + "NODE CLASS OF NODE LESS THAN ZERO OR GREATER.THAN 10.");
      s_.out.line(" CLASS LABEL HAS BEEN DISREGARDED.");
      attribute_prompt();
      return After::NEXT;
    }
    attribute_prompt_if_verbose();
    if (word("ERRO")) continue;
    work_.work_class = t.token_code;
    return After::NEXT;
  }
}

After NodeRevision::elevation() {
  for (;;) {
    const Token t = s_.read_token(REAL);
    if (!t.accepted) return improper("  ELEV  ");
    // An elevation whose fixed-pressure grade is beyond the reals cannot be stored.
    if (work_.work_has_pressure && !grade_fits(t.token_value, work_.work_pressure))
      return improper_message("  ELEV  ");
    attribute_prompt_if_verbose();
    if (word("ERRO")) continue;
    work_.work_elevation = t.token_value;
    return After::NEXT;
  }
}

After NodeRevision::pressure() {
  for (;;) {
    // A real reservoir at the node holds its grade; the node's own fixed pressure (set
    // before this command, or removed in it by PRESSURE 0) may be changed.
    const bool reservoir = !m_.nodes[work_.work_node].node_has_pressure &&
                           find_elements_on_pipe(m_, FIND_RESERVOIR, work_.work_node).reservoir != 0;
    if (reservoir) {
      s_.out.line(" " + s_.alert2() +
                  "A RESERVOIR EXISTS AT THIS NODE.  THE PRESSURE CANNOT BE SET UNTIL");
      s_.out.line("  THE RESERVOIR IS DELETED.  THE PRESSURE LABEL AND ANY INPUTS");
      s_.out.line(" WHICH FOLLOWED HAVE BEEN DISREGARDED.");
      s_.discard_line();
      return After::LOOP;
    }
    const Token t = s_.read_token(REAL);
    if (!t.accepted) return improper("PRESSURE");
    if (!grade_fits(work_.work_elevation, t.token_value)) return improper_message("PRESSURE");
    attribute_prompt_if_verbose();
    if (word("ERRO")) continue;
    work_.work_pressure = t.token_value;
    work_.work_has_pressure = t.token_value > 0.0f;
    return After::NEXT;
  }
}

After NodeRevision::demand_error() {
  if (word("CANC")) return After::CANCEL;
  s_.out.line(" " + s_.alert2() +
              "PRECEDING INPUTS STARTING WITH DEMAND WILL BE DISREGARDED SINCE");
  s_.out.line("  NEITHER (1) FOUR DEMAND VALUES, NOR (2) A LETTER (A,B,C, OR D)");
  s_.out.line("  FOLLOWED BY THE CORRESPONDING DEMAND VALUE  FOLLOWED THE WORD DEMAND.");
  s_.discard_line();
  return After::LOOP;
}

After NodeRevision::demand() {
  for (;;) {
    if (s_.read_token(TEXT).accepted) {
      const std::string letter = trimmed(s_.reader.token_text());
      if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'D') return demand_error();
      if (word("ERRO")) continue;  // the letter again
      const Token t = s_.read_token(REAL);
      if (!t.accepted) return demand_error();
      attribute_prompt_if_verbose();
      if (word("ERRO")) return After::RELABEL;
      work_.work_demand[letter[0] - 'A'] = t.token_value;
      return After::NEXT;
    }
    std::array<float, 4> values{};
    for (int d = 0; d < 4; ++d) {
      const Token t = s_.read_token(REAL);
      if (!t.accepted) return demand_error();
      values[d] = t.token_value;
      if (d == 3) attribute_prompt();
      if (word("ERRO")) return After::RELABEL;
    }
    work_.work_demand = values;
    return After::NEXT;
  }
}

After NodeRevision::rename() {
  for (;;) {
    std::string name;
    switch (node_name_step(s_, work_, EditMode::REVISE, name)) {
      case NameOutcome::CANCELLED: return After::CANCEL;
      case NameOutcome::LABEL_CHECK: return After::CHECK;
      default: break;
    }
    if (name_disregarded()) continue;
    work_.work_name = name;
    return After::NEXT;
  }
}

After NodeRevision::coordinates() {
  switch (node_coordinate_step(s_, work_)) {
    case CoordinateOutcome::TAKEN: return After::NEXT;
    case CoordinateOutcome::AGAIN: return After::CHECK;
    case CoordinateOutcome::DISREGARDED: return After::LOOP;
    case CoordinateOutcome::CANCELLED: return After::CANCEL;
  }
  return After::LOOP;
}

}  // namespace

void revise_node(EditContext& context) { NodeRevision(context).run(); }

}  // namespace korvan
