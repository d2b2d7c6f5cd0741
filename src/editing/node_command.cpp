// The NODE dialogue in its entry sequence, and the steps it shares with REVISE NODE: the
// name step, the coordinate step, completion, cancelling and the storing of the work copy,
// which also keeps the node's fixed-pressure entry in the reservoir table.
#include "editing/node_command.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/layout.h"
#include "editing/node_revision.h"
#include "model/elements.h"
#include "model/laws.h"
#include "model/network_edit.h"
#include "model/node_names.h"

namespace korvan {

namespace {

using layout::I;
using layout::I_apart;

// Only entry mode takes X, so write_node_name_prompt adds this line there alone; in a revision X
// is looked up like other names.
constexpr const char* NAME_PROMPT_X = "  OR (3) INDICATE X (AND KORVAN WILL SELECT THE NODE NAME)";
constexpr const char* NOT_LIKE_COMMANDS = " NODE NAMES MAY NOT RESEMBLE KORVAN COMMANDS OR LABELS.";
constexpr const char* COORDINATE_PROMPT = " INDICATE HORIZONTAL AND VERTICAL COORDINATES OF NODE";
constexpr const char* COORDINATE_MAP = "  OR INDICATE NODE ON THE MAP.";
constexpr const char* COORDINATE_LABEL = "  OR INDICATE ERROR TO DISREGARD COORDINATE LABEL.";
constexpr const char* CLASS_PROMPT[] = {
    " INDICATE NODE CLASS, ELEVATION AND PRESSURE SETTING AT THIS NODE.",
    " ENTER ZERO FOR PRESSURE SETTING IF THERE IS NONE."};
constexpr const char* DEMAND_PROMPT[] = {" ENTER FOUR DEMAND VALUES.  FOUR VALUES MUST BE ENTERED,",
                                         "  EVEN IF SOME ARE ZERO."};
constexpr const char* NAME_DISREGARDED =
    " NODE NAME OR X JUST ENTERED HAS BEEN DISREGARDED.RE-ENTER A NODE NAME.";
constexpr const char* MAIN_PROMPT = " ENTER NEXT MAIN COMMAND.";

// The steps rely on a refused token staying unread: they try ERRO, then HELP or CANC, and the next
// read still gets the token when none of these matched.
bool word(EditContext& s, const char* four) { return s.read_token(WORD, four).accepted; }
bool is_number(const Token& t) { return t.token_class == INTEGER || t.token_class == REAL; }
bool verbose(const EditContext& s) { return s.term.job.verbose_mode; }

// The first three lines of the name prompt, with `a4` in the cancel line.
void name_prompt_lines(EditContext& s, const char* a4) {
  s.out.line(" EITHER");
  s.out.line("     (1) INPUT A NODE NAME (UP TO 8 CHARACTERS IN LENGTH)");
  s.out.line(std::string("  OR (2) CANCEL ") + a4 + " NODE INSTRUCTION");
}

// Four characters in both modes, so the message keeps its width: blanks when a node is entered,
// REVI when one is revised.
const char* mode_word(EditMode mode) { return mode == EditMode::ENTRY ? "    " : "REVI"; }

// Each optional line matches what node_coordinate_step accepts: a digitizer point only while the
// map is scaled, and ERROR as a way out only under the COOR label.
void write_coordinate_prompt(EditContext& s, bool coor_label) {
  s.out.line(COORDINATE_PROMPT);
  if (s.map.map_scaled) s.out.line(COORDINATE_MAP);
  if (coor_label) s.out.line(COORDINATE_LABEL);
}

void write_class_prompt(EditContext& s) {
  for (const char* line : CLASS_PROMPT) s.out.line(line);
}

void write_demand_prompt(EditContext& s) {
  for (const char* line : DEMAND_PROMPT) s.out.line(line);
}

// The pressure setting of the work copy could not be given its entry (`why`): the node
// is stored without it.
void pressure_disregarded(EditContext& s, NodeWorkCopy& work, EditResult why) {
  // The node's own values are stored by the time this runs, so only the setting is lost. Two
  // results name their cause directly; for the others the entry count tells a full table from a
  // shortage of curve slots. With a limit of 20 and room for 30, 20 entries give the table message
  // and 19 the curve slot message.
  const Model& m = s.model;
  if (why == EditResult::INVALID) {
    s.out.line(" " + s.alert2() + "THE PRESSURE SETTING GIVES A GRADE TOO LARGE TO BE HELD.");
  } else if (why == EditResult::IN_USE) {
    s.out.line(" " + s.alert2() + "A RESERVOIR EXISTS AT THIS NODE.");
  } else if (m.reservoir_count >= std::min<int>(m.limits.max_reservoirs, m.capacity.reservoirs)) {
    s.out.line(" " + s.alert2() + "THERE ARE ALREADY" + I_apart(m.limits.max_reservoirs, 3) +
               " RESERVOIRS AND/OR PRESSURE NODES.");
  } else {
    // Rows are left but no reservoir curve slot is free: a new entry never takes a
    // slot that another entry holds.
    s.out.line(" " + s.alert2() + "NO FREE PUMP CURVE SLOT IS LEFT FOR A PRESSURE NODE.");
  }
  s.out.line(" PRESSURE SETTING WILL BE DISREGARDED.");
  // The flag is cleared in the caller's work copy, so it agrees with what was stored.
  work.work_has_pressure = false;
}

void add_pressure(EditContext& s, NodeWorkCopy& work) {
  // The call takes no elevation, so the node's new elevation has to be in the model before this
  // runs.
  const EditOutcome added = add_pressure_node(s.model, work.work_node, work.work_pressure);
  if (!added.done()) pressure_disregarded(s, work, added.result);
}

// Creates, updates or removes the node's fixed-pressure entry as the work copy asks;
// `had_pressure` and `old_elevation` are the node's before this store.
void store_pressure(EditContext& s, NodeWorkCopy& work, EditMode mode, bool had_pressure,
                    float old_elevation) {
  // A node without an earlier entry can only gain one. A node that had one keeps it untouched,
  // loses it, or gets a new grade, depending on what changed in the work copy.
  Model& m = s.model;
  const int32_t k = work.work_node;
  if (mode == EditMode::ENTRY || !had_pressure) {
    if (work.work_has_pressure) add_pressure(s, work);
    return;
  }
  // The table holds a grade, which depends on elevation as well as pressure. A pressure left at 50
  // still needs an update when the elevation goes from 100 to 120; only when both are unchanged is
  // the entry left alone.
  if (work.work_pressure == work.old_pressure && work.work_elevation == old_elevation) return;
  const int32_t entry = reservoir_entry_at(m, k);
  if (!work.work_has_pressure) {
    // Entry 0 means that no row belongs to the node, so there is nothing to remove.
    if (entry != 0) remove_source(m, entry);
  } else {
    const EditResult updated = set_node_pressure(m, k, work.work_pressure);
    if (updated != EditResult::DONE) pressure_disregarded(s, work, updated);
  }
}

void name_table_full(EditContext& s, const NodeWorkCopy& work) {
  s.out.line(" " + s.alert2() + "NO ROOM IS LEFT IN THE TABLE OF NODE NAMES FOR" +
             layout::A(work.work_name, 9) + ".");
  s.out.line(" STORE THE SYSTEM AND READ IT AGAIN TO CLEAR THE TABLE.");
}

}  // namespace

void write_node_name_prompt(EditContext& s, EditMode mode) {
  name_prompt_lines(s, mode_word(mode));
  if (mode == EditMode::ENTRY) s.out.line(NAME_PROMPT_X);
}

void cancel_node_command(EditContext& s, EditMode mode) {
  s.mark_cancelled();
  s.out.line(mode == EditMode::ENTRY ? " NODE COMMAND HAS BEEN CANCELLED."
                                     : " REVISE NODE COMMAND HAS BEEN CANCELLED.");
}

// The loop serves three situations: entry mode wants an unused name or X, revise mode without a
// label wants an existing node, and revise mode under the NAME label wants an unused name. Whether
// a looked-up name is accepted or refused depends on which of these applies.
NameOutcome node_name_step(EditContext& s, NodeWorkCopy& work, EditMode mode, std::string& name) {
  const bool renaming = work.label_state == NodeLabel::NAME;
  for (;;) {
    const Token t = s.read_token(ANY);
    if (t.token_class == KEYWORD || t.token_class == DIGITIZER_POINT) {
      if (t.token_class == KEYWORD && t.is("CANC")) return NameOutcome::CANCELLED;
      s.out.line(NOT_LIKE_COMMANDS);
      name_prompt_lines(s, renaming ? "REVI" : "    ");
      if (mode == EditMode::ENTRY) s.out.line(NAME_PROMPT_X);
      if (renaming) s.out.line(" OR (3) INDICATE ERROR TO DISREGARD NAME LABEL,");
      s.discard_line();
      // The line has been dropped, so the label check in the revise dialogue starts on fresh input
      // and can take HELP, ERROR or another name.
      if (renaming) return NameOutcome::LABEL_CHECK;
      continue;
    }
    // X is tested before the lookup, so in entry mode it can never be taken as a node's name.
    if (mode == EditMode::ENTRY && trimmed(s.reader.token_text()) == "X") {
      return NameOutcome::GENERATED;
    }
    const std::string typed = s.reader.token_name_field();
    const NameResult found = find_node(s.model, typed);
    const bool choosing = mode == EditMode::REVISE && !renaming;
    // Set only while the node is being chosen. Under the NAME label the lookup must not touch
    // work_node, or store_node would write the revision to another node. The value counts only
    // when the step ends with EXISTING.
    if (choosing) work.work_node = found.node;
    if (!found.found && mode == EditMode::ENTRY) {
      name = typed;
      return NameOutcome::NEW_NAME;
    }
    if (!found.found && renaming) {
      name = typed;
      return NameOutcome::RENAMED;
    }
    if (found.found && choosing) {
      name = typed;
      return NameOutcome::EXISTING;
    }
    // What is left is a missing name while choosing a node, or a name in use while entering or
    // renaming. The node's own stored name counts as in use too, because the model keeps it until
    // store_node runs.
    if (!found.found) {
      s.out.line(" " + s.alert2() + "NODE NAMED  " + typed + " DOES NOT EXIST.");
    } else {
      s.out.line(" ");
      s.out.line(" " + s.alert2() + "NODE NAMED " + typed + " ALREADY EXISTS.");
    }
    s.out.line(" EITHER (1) ENTER ALTERNATIVE NODE NAME,");
    if (renaming) {
      s.out.line(" (2) ENTER ERROR TO DISREGARD NAME LABEL, OR");
      s.out.line("        (3) CANCEL REVISE NODE COMMAND.");
    } else {
      s.out.line(std::string("     OR (2) CANCEL ") + mode_word(mode) + " NODE COMMAND.");
    }
    // The rest of the line belonged to the refused name and must not be read as the next answer.
    s.discard_line();
  }
}

CoordinateOutcome node_coordinate_step(EditContext& s, NodeWorkCopy& work) {
  // The label state, not the edit mode, decides which prompt follows, whether ERROR is accepted as
  // first answer, and whether a refusal returns to the caller.
  const bool coor_label = work.label_state == NodeLabel::COORDINATES;
  // The prompt that follows coordinates: the attribute prompt under the COOR label,
  // the class prompt in the entry sequence.
  auto next_prompt = [&] {
    if (!verbose(s)) return;
    if (coor_label) s.out.line(NODE_ATTRIBUTE_PROMPT);
    else write_class_prompt(s);
  };
  for (;;) {
    const Token t = s.read_token(ANY);
    if (t.token_class == KEYWORD && t.is("CANC")) return CoordinateOutcome::CANCELLED;
    if (coor_label && t.token_class == KEYWORD && t.is("ERRO")) return CoordinateOutcome::DISREGARDED;
    // A point given while the map is not scaled matches no branch and ends at the refusal below.
    if (t.token_class == DIGITIZER_POINT && s.map.map_scaled) {
      const MapPoint p = map_transform(s.map, s.model.map_axes, t.token_code,
                                       static_cast<int>(t.token_value));
      // ERROR right after the point takes it back. Nothing has been copied yet, so the work copy
      // keeps its earlier coordinates and the prompt is written again.
      if (!word(s, "ERRO")) {
        next_prompt();
        work.work_x = p.x;
        work.work_y = p.y;
        work.work_digitized = true;
        // map_transform was given the map axes, so store_node must not apply them a second time.
        work.coordinates_typed = false;
        return CoordinateOutcome::TAKEN;
      }
    } else if (is_number(t) && !word(s, "ERRO")) {
      // ERROR between the two numbers drops the first one. If the second is not a number, it is
      // tried as CANCEL before the whole answer is refused.
      const Token vertical = s.read_token(REAL);
      if (!vertical.accepted && word(s, "CANC")) return CoordinateOutcome::CANCELLED;
      if (vertical.accepted) {
        // The prompt goes out before the look for ERROR, since that look may have to read the
        // user's next answer.
        next_prompt();
        if (!word(s, "ERRO")) {
          work.work_x = t.token_value;
          work.work_y = vertical.token_value;
          work.work_digitized = false;
          work.coordinates_typed = true;
          return CoordinateOutcome::TAKEN;
        }
      }
    }
    write_coordinate_prompt(s, coor_label);
    s.discard_line();
    // Under the COOR label the caller must run its label check again, because only there is HELP
    // answered. In the entry sequence the loop simply asks again.
    if (coor_label) return CoordinateOutcome::AGAIN;
  }
}

bool node_completion(EditContext& s) {
  // The prompt is written before the node is stored, so a message from store_node appears below
  // it.
  if (verbose(s)) s.out.line(MAIN_PROMPT);
  return !s.last_answer_taken_back();
}

bool store_node(EditContext& s, NodeWorkCopy& work, EditMode mode) {
  Model& m = s.model;
  const int32_t k = work.work_node;
  // The values are gathered apart from the work copy, so the sign change below does not alter the
  // copy itself.
  NodeValues values;
  values.node_class = work.work_class;
  values.elevation = work.work_elevation;
  values.demand = work.work_demand;
  values.x = work.work_x;
  values.y = work.work_y;
  // An axis of -1 mirrors that direction. With axes -1 and 1, typed coordinates 300 and 200 are
  // stored as -300 and 200. Loaded coordinates skip this, or each revision would flip them again.
  if (work.coordinates_typed) {
    if (m.map_axes[0] == -1) values.x = -values.x;
    if (m.map_axes[1] == -1) values.y = -values.y;
  }
  auto refused = [&](EditResult why) {
    if (why == EditResult::NAME_TABLE_FULL) {
      name_table_full(s, work);
    } else {
      s.out.line(" " + s.alert2() + "NODE" + layout::A(work.work_name, 9) + " COULD NOT BE STORED.");
    }
    return false;
  };
  if (mode == EditMode::ENTRY) {
    const EditOutcome added = add_node(m, k, work.work_name, values);
    if (!added.done()) return refused(added.result);
    // A new node has no earlier pressure or elevation to compare with, so store_pressure only adds
    // an entry if one is wanted.
    store_pressure(s, work, mode, false, 0.0f);
    return true;
  }
  if (!node_is_live(m, k)) return refused(EditResult::NOT_FOUND);
  // Checked before the rename, because set_node_values gives back no result to test and a new name
  // would already be stored.
  if (values.node_class < 1 || values.node_class > MAX_CLASSES) return refused(EditResult::INVALID);
  // The name first: after it nothing can fail, so a refused name stores nothing.
  if (work.work_name != m.nodes[k].node_name) {
    // Only a changed name comes here, so a full name table does not stop a revision that keeps the
    // name.
    const EditResult renamed = rename_node(m, k, work.work_name);
    if (renamed != EditResult::DONE) return refused(renamed);
  }
  // Both values must be read before set_node_values overwrites the node; store_pressure needs them
  // to see what changed.
  const bool had_pressure = m.nodes[k].node_has_pressure;
  const float old_elevation = m.nodes[k].node_elevation;
  set_node_values(m, k, values);
  store_pressure(s, work, mode, had_pressure, old_elevation);
  return true;
}

namespace {

// The entry sequence of NODE, step by step; a step names the one that follows.
class NodeEntry {
 public:
  explicit NodeEntry(EditContext& s) : s_(s) {}
  void run();

 private:
  enum class Step { NAME, COORDINATES, COORDINATES_AGAIN, CLASS, CLASS_AGAIN, DEMANDS,
                    COMPLETION, DONE, CANCELLED };

  Step name();
  Step coordinates();
  Step node_class();
  Step demands();
  // The node number of a new node, and its name when the program chooses it; false when
  // the node table is full (the command is then cancelled).
  bool new_node_number(bool generate, std::string& name);
  // A class, elevation or pressure that is not a number: the alert line, or CANCEL.
  Step not_a_number();

  EditContext& s_;
  NodeWorkCopy work_;
};

void NodeEntry::run() {
  if (verbose(s_)) write_node_name_prompt(s_, EditMode::ENTRY);
  while (word(s_, "HELP")) write_node_name_prompt(s_, EditMode::ENTRY);
  Step step = Step::NAME;
  for (;;) {
    switch (step) {
      case Step::NAME: step = name(); break;
      // Reached when ERROR is given in place of the class. The rest of that line is dropped, so
      // coordinates start on new input.
      case Step::COORDINATES_AGAIN:
        write_coordinate_prompt(s_, false);
        s_.discard_line();
        [[fallthrough]];
      case Step::COORDINATES: step = coordinates(); break;
      // No line is dropped here: the class step has already done so for refused input, and after
      // ERROR at the demands the rest of the line may hold the new class, elevation and pressure.
      case Step::CLASS_AGAIN:
        write_class_prompt(s_);
        [[fallthrough]];
      case Step::CLASS: step = node_class(); break;
      case Step::DEMANDS: step = demands(); break;
      case Step::COMPLETION:
        // ERROR at completion returns to the demands. The class, elevation and pressure already in
        // the work copy stay as they are.
        if (!node_completion(s_)) {
          step = Step::DEMANDS;
        } else {
          // A refused store has written its own message; the command then also ends with the
          // cancel marker set.
          step = store_node(s_, work_, EditMode::ENTRY) ? Step::DONE : Step::CANCELLED;
        }
        break;
      case Step::CANCELLED:
        cancel_node_command(s_, EditMode::ENTRY);
        return;
      case Step::DONE:
        return;
    }
  }
}

NodeEntry::Step NodeEntry::name() {
  std::string chosen;
  const NameOutcome outcome = node_name_step(s_, work_, EditMode::ENTRY, chosen);
  if (outcome == NameOutcome::CANCELLED) return Step::CANCELLED;
  if (!new_node_number(outcome == NameOutcome::GENERATED, chosen)) return Step::CANCELLED;
  // Kept aside because the work copy is reset below.
  const int32_t k = work_.work_node;
  // After the name: HELP shows the coordinate prompt again, ERROR drops the name.
  auto prompt = [&] {
    write_coordinate_prompt(s_, false);
  };
  if (verbose(s_)) prompt();
  for (;;) {
    if (word(s_, "HELP")) {
      prompt();
      continue;
    }
    // ERROR drops the name without anything to undo: the slot number was only looked up, and the
    // model has not been changed.
    if (word(s_, "ERRO")) {
      s_.out.line(NAME_DISREGARDED);
      return Step::NAME;
    }
    break;
  }
  // The new node starts from the defaults, with only its number and name carried over.
  work_ = NodeWorkCopy{};
  work_.work_node = k;
  work_.work_name = chosen;
  return Step::COORDINATES;
}

bool NodeEntry::new_node_number(bool generate, std::string& name) {
  const Model& m = s_.model;
  const int max_nodes = std::min<int>(m.limits.max_nodes, m.capacity.nodes);
  // Slots and live nodes are compared separately because deletions leave gaps. With a limit of
  // 100, 100 slots holding 97 nodes still have room, while 100 slots holding 100 nodes do not.
  if (m.node_slots >= max_nodes && m.node_count >= max_nodes) {
    s_.out.line(" " + s_.alert2() +
                "MAXIMUM NUMBER NODES ALREADY IN SYSTEM.  NODE COMMAND CANCELLED.");
    s_.discard_line();
    return false;
  }
  // node_slots + 1, or at the limit the lowest free slot.
  const int32_t k = free_node_slot(m);
  if (k == 0) {
    s_.out.line(" ");
    s_.out.line(" MAXIMUM ALLOWABLE NUMBER OF NODES," + I_apart(m.limits.max_nodes, 5) +
                ", ALREADY EXIST.");
    s_.out.line(" NO MORE MAY BE ENTERED WITHOUT PRIOR DELETIONS.");
    return false;
  }
  work_.work_node = k;
  if (generate) {
    // The name starts from the node number and counts up past names in use. For slot 12 with names
    // 12 and 13 taken, the node is called 14 but keeps number 12.
    long number = k;
    name = I(number, NAME_LENGTH);
    while (find_node(s_.model, name).found) name = I(++number, NAME_LENGTH);
    s_.out.line(" NODE HAS BEEN NAMED " + name);
  }
  return true;
}

NodeEntry::Step NodeEntry::coordinates() {
  switch (node_coordinate_step(s_, work_)) {
    case CoordinateOutcome::TAKEN: return Step::CLASS;
    case CoordinateOutcome::CANCELLED: return Step::CANCELLED;
    default: return Step::COORDINATES;  // not given in the entry sequence
  }
}

// The refused token is still unread, so CANCEL can be recognised first. Otherwise all three values
// are asked for again, beginning with the class.
NodeEntry::Step NodeEntry::not_a_number() {
  if (word(s_, "CANC")) return Step::CANCELLED;
  s_.out.line(" " + s_.alert2());
  s_.discard_line();
  return Step::CLASS_AGAIN;
}

NodeEntry::Step NodeEntry::node_class() {
  const Token t = s_.read_token(ANY);
  if (t.token_class == KEYWORD && t.is("ERRO")) return Step::COORDINATES_AGAIN;
  if (t.token_class == INTEGER && (t.token_code < 1 || t.token_code > MAX_CLASSES)) {
    s_.out.line(" ");
    s_.out.line(" " + s_.alert() + "NODE CLASS MUST BE BETWEEN 1 AND 10.  TRY AGAIN.");
    s_.out.line(" ");
    s_.discard_line();
    return Step::CLASS_AGAIN;
  }
  // A number with a fraction, such as 2.5, is refused as well, since the class must be read as an
  // integer.
  if (t.token_class != INTEGER) {
    if (t.token_class == KEYWORD && t.is("CANC")) return Step::CANCELLED;
    s_.out.line(" " + s_.alert2());
    s_.discard_line();
    return Step::CLASS_AGAIN;
  }
  const Token elevation = s_.read_token(REAL);
  if (!elevation.accepted) return not_a_number();
  const Token pressure = s_.read_token(REAL);
  if (!pressure.accepted) return not_a_number();
  // A setting whose grade is beyond the reals could not be stored or analysed.
  if (pressure.token_value > 0.0f &&
      !std::isfinite(grade_from_pressure(s_.model, elevation.token_value, pressure.token_value))) {
    s_.out.line(" " + s_.alert2());
    s_.discard_line();
    return Step::CLASS_AGAIN;
  }
  // Copied only after all three values have passed, so a refused answer never leaves a mixture of
  // old and new ones.
  work_.work_class = t.token_code;
  work_.work_elevation = elevation.token_value;
  work_.work_pressure = pressure.token_value;
  // Zero and negative settings both mean that the node gets no fixed pressure.
  work_.work_has_pressure = pressure.token_value > 0.0f;
  return Step::DEMANDS;
}

NodeEntry::Step NodeEntry::demands() {
  if (verbose(s_)) write_demand_prompt(s_);
  for (;;) {
    // ERROR goes back to the class only before the first value. Between values it is not a number
    // and makes the whole set refused.
    if (word(s_, "ERRO")) return Step::CLASS_AGAIN;
    if (word(s_, "HELP")) {
      write_demand_prompt(s_);
      continue;
    }
    // Each attempt starts with an empty set. If the third of four values is refused, the first two
    // are dropped with it and all four must be entered again.
    std::array<float, 4> values{};
    bool complete = true;
    for (int d = 0; d < 4 && complete; ++d) {
      const Token t = s_.read_token(REAL);
      complete = t.accepted;
      values[d] = t.token_value;
    }
    if (complete) {
      work_.work_demand = values;
      s_.out.line(" THANK YOU.");
      s_.out.line(" ");
      return Step::COMPLETION;
    }
    // The token that ended the set is still unread, so it can be tried as CANCEL before the line
    // is dropped.
    if (word(s_, "CANC")) return Step::CANCELLED;
    s_.discard_line();
    write_demand_prompt(s_);
  }
}

}  // namespace

void node_command(EditContext& context, EditMode mode) {
  if (mode == EditMode::ENTRY) {
    // A fresh object for each command, so no work copy is carried over from one NODE command to
    // the next.
    NodeEntry(context).run();
  } else {
    revise_node(context);
  }
}

}  // namespace korvan
