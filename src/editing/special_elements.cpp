// RESERVOIR, PRV and BOOSTER, and their REVISE forms. Each kind has its own dialogue of
// steps over one working copy: the element's row (found, or the next free one), its
// curve slot and values. Only the last step, after the user's last answer, writes the
// row into the model; until then a CANCEL leaves every table and the curve store as
// they were, because a new element's curve slot counts as taken only once it is stored.
#include "editing/special_elements.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/layout.h"
#include "dialogue/identify.h"
#include "editing/pump_dialogue.h"
#include "model/elements.h"
#include "model/network_edit.h"
#include "model/units.h"

namespace korvan {

namespace {

using layout::A;
using layout::I;
using layout::I_apart;
using layout::I_wide;

// Lets the user add or change a booster pump, a PRV or a reservoir. The entry function builds one
// dialogue object per command and calls the method for the kind; each method loops over its own
// set of steps, and a step either names the next one or ends the method. Boosters and reservoirs
// lend the pump part of their copy to the shared pump dialogue and get it back changed. At the end
// the copy is turned into a values record for the network editing operations, and if they refuse
// it the command ends like a cancelled one.
constexpr const char* EMPTY_LINE = " ";
constexpr const char* NEXT_MAIN_COMMAND = " ENTER NEXT MAIN COMMAND.";
constexpr const char* BOOSTER_MENU = " INDICATE EITHER PP, CURVE, OR DONE.";
constexpr const char* RESERVOIR_MENU = " INDICATE EITHER HGLCON, FRACTION, PP, CURVE, OR DONE.";

// Boosters.
constexpr const char* BOOSTER_CANCELLED = " BOOSTER COMMAND HAS BEEN CANCELLED.";
constexpr const char* REVISE_BOOSTER_CANCELLED = " REVISE BOOSTER COMMAND HAS BEEN CANCELLED.";
constexpr const char* BOOSTER_PIPE_AGAIN = " RE-ENTER PIPE FOR THIS BOOSTER PUMP.";
constexpr const char* BOOSTERS_FULL = " BOOSTER PUMP STATIONS ALREADY EXIST. ";
constexpr const char* NO_BOOSTER_CURVE[] = {"YOU HAVE ENTERED NO PUMP CURVE FOR THIS BOOSTER COMMAND.",
                                            " DONE HAS BEEN DISREGARDED SO YOU MAY ENTER A PUMP CURVE",
                                            "  OR CANCEL BOOSTER COMMAND."};

// PRVs.
constexpr const char* PRV_CANCELLED = "PRV COMMAND CANCELLED.";
constexpr const char* REVISE_PRV_CANCELLED = "REVISE PRV COMMAND CANCELLED.";
constexpr const char* PRVS_FULL[] = {"20 PRVS ALREADY EXIST.  NO MORE CAN BE ACCOMODATED.",
                                     " PRV COMMAND CANCELLED."};
constexpr const char* PRV_VALUES_PROMPT[] = {
    " ENTER DOWNSTREAM PRESSURE AND VALVE COEFFICIENT AS TWO ",
    "  CONSECUTIVE NUMBERS OR CANCEL PRV COMMAND."};
constexpr const char* PRV_PIPE_AGAIN = " RE-ENTER PIPE FOR THIS PRV.";
constexpr const char* SOURCE_QUESTION = " INDICATE THE NODE OF THE ASSOCIATED RESERVOIR FOR THIS PRV.";
constexpr const char* SOURCE_CHOICE = " ENTER X IF KORVAN SHOULD MAKE THE CHOICE.";
// X when there is no source at all for the program to choose.
constexpr const char* NO_SOURCE_AT_ALL = "NO RESERVOIR EXISTS IN THE SYSTEM.";
constexpr const char* TRY_AGAIN = " TRY AGAIN.";
constexpr const char* THANK_YOU = " THANK YOU.";
constexpr const char* PRV_MENU = " ENTER EITHER DONE, PRESSURE, K OR RESERVOIR";
constexpr const char* PRV_MENU_ERROR = "  OR CANCEL REVISE PRV COMMAND.";
constexpr const char* VALUE_AGAIN = "RE-ENTER NUMERIC VALUE JUST ENTERED.";
constexpr const char* NEW_VALUE = " ENTER THE NEW VALUE.";

// Reservoirs.
constexpr const char* RESERVOIR_CANCELLED = "RESERVOIR COMMAND CANCELLED.";
constexpr const char* REVISE_RESERVOIR_CANCELLED = "REVISE RESERVOIR COMMAND CANCELLED.";
constexpr const char* RESERVOIR_EXISTS = " THIS RESERVOIR CAN ONLY BE DELETED OR REVISED.";
constexpr const char* PRESSURE_SET = "  PRESSURE SETTING IS REMOVED VIA A REVISE NODE COMMAND.";
constexpr const char* RESERVOIRS_FULL =
    " MAXIMUM NUMBER OF RESERVOIRS AND PRESSURE NODES MAY NOT EXCEED THE";
constexpr const char* HGL_PROMPT[] = {" ENTER THE HGL CONSTANT--",
                                      "     THE WATER LEVEL (IF A TYPE 1 RESERVOIR)",
                                      "  OR THE PUMP ELEVATION (IF A TYPE 2 RESERVOIR)."};
constexpr const char* HGL_AGAIN = " ENTER VALUE OF PUMP OR WATER ELEVATION.";
constexpr const char* NUMERIC_VALUE = " ENTER THE NUMERIC VALUE.";
constexpr const char* NUMERIC_REFUSED[] = {
    "EITHER  (1) ENTER NUMERIC VALUE , OR",
    "         (2) INDICATE ERROR TO DISREGARD LABEL JUST ENTERED."};

// The working copies. `entry` is the element's row: an existing one under REVISE, the
// row after the last under ENTER.
struct BoosterCopy {
  int32_t entry = 0;
  int32_t pipe = 0;
  // The slot the stored points were loaded from, or the free slot found for a new booster. The
  // store functions do not take it: they hand over only the pipe or row and the values.
  int32_t curve_slot = 0;
  PumpWorkingCopy pump;
};

struct PrvCopy {
  int32_t entry = 0;
  int32_t pipe = 0;
  float pressure = 0.0f;
  float coefficient = 0.0f;
  int32_t source_node = 0;       // 0: the reference source
};

struct ReservoirCopy {
  int32_t entry = 0;
  int32_t node = 0;
  int32_t curve_slot = 0;
  PumpWorkingCopy pump;
  float hgl = 0.0f;
  float fraction = 0.0f;
};

// --- The store: the only place that writes an element into the model --------------------
// Through the network editing operations, which add the row (with the first free curve
// slot the dialogue found free) or rewrite an existing one. False when they refuse.

PumpCurve stored_curve(const PumpWorkingCopy& pump) {
  PumpCurve curve;
  // A copy without a curve has a point count of -1, which is stored as 0 points. The upper bound
  // keeps both copies below inside the arrays of a stored curve.
  const int n = std::clamp<int>(pump.point_count, 0, CURVE_CAPACITY);
  curve.curve_point_count = static_cast<int32_t>(n);
  std::copy_n(pump.heads.begin(), n, curve.curve_head.begin());
  std::copy_n(pump.flows.begin(), n, curve.curve_flow.begin());
  return curve;
}

// At least one pump is stored: a typed count of 0 or -2, which the pump dialogue accepts as an
// integer, becomes 1.0 here.
float stored_pump_count(int32_t count) { return static_cast<float>(std::max<int32_t>(count, 1)); }

bool write_booster(Model& m, bool new_entry, const BoosterCopy& w) {
  BoosterValues values;
  values.pump_count = stored_pump_count(w.pump.pump_count);
  std::copy_n(w.pump.coefficients.begin(), BOOSTER_PUMP, values.coefficients.begin());
  values.curve = stored_curve(w.pump);
  // A new booster is addressed by its pipe, an existing one by its row, so w.entry plays no part
  // when a row is added.
  if (new_entry) return add_booster(m, w.pipe, values).done();
  return store_booster(m, w.entry, values) == EditResult::DONE;
}

bool write_prv(Model& m, bool new_entry, const PrvCopy& w) {
  PrvValues values;
  values.setting = w.pressure;
  values.loss_coef = w.coefficient;
  values.reservoir_node = w.source_node;
  if (new_entry) return add_prv(m, w.pipe, values).done();
  return store_prv(m, w.entry, values) == EditResult::DONE;
}

bool write_reservoir(Model& m, bool new_entry, const ReservoirCopy& w) {
  SourceValues values;
  values.hgl = w.hgl;
  values.pump_count = stored_pump_count(w.pump.pump_count);
  // The pump kind doubles as the number of coefficients: four of the five places in the working
  // copy are stored for a reservoir, and the fifth is left behind.
  std::copy_n(w.pump.coefficients.begin(), RESERVOIR_PUMP, values.coefficients.begin());
  values.curve = stored_curve(w.pump);
  // A share of the demand beyond the whole of it is taken as no share given.
  values.fraction = std::fabs(w.fraction) <= 1.0f ? w.fraction : 0.0f;
  if (new_entry) return add_reservoir(m, w.node, values).done();
  return store_reservoir(m, w.entry, values) == EditResult::DONE;
}

// --- Reading the model into a working copy -------------------------------------------

// A stored pump count as the dialogue holds it: truncated, within 16 bits.
int32_t working_pump_count(float count) {
  // The test is negated so that a NaN count also gives 1. A count of 2.7 becomes 2, and 40000 is
  // cut to 32767 before the cast.
  if (!(count >= 1.0f)) return 1;
  return static_cast<int32_t>(std::min(count, 32767.0f));
}

void load_points(const PumpCurve& slot, PumpWorkingCopy& pump) {
  // The lower bound is -1 and not 0, so the mark for no curve survives loading. The upper bound is
  // the smaller of the two array sizes, because the points are read from one kind of array and
  // written to the other.
  const int n = std::clamp<int>(slot.curve_point_count, -1,
                                std::min(CURVE_CAPACITY, WORKING_CURVE_POINTS));
  pump.point_count = static_cast<int32_t>(n);
  if (n > 0) {
    std::copy_n(slot.curve_head.begin(), n, pump.heads.begin());
    std::copy_n(slot.curve_flow.begin(), n, pump.flows.begin());
  }
}

// Slots are numbered from 1, so 0 is refused too. The dialogues then fall back on the slot that
// has the row's own number.
bool is_curve_slot(const Model& m, int slot) { return slot >= 1 && slot <= m.capacity.curve_slots(); }

// Holds the context, the model and the mode for one command. The working copies are locals of the
// three dialogue methods, so leaving a method drops what was typed but not stored.
class ElementDialogue {
 public:
  ElementDialogue(EditContext& s, ElementMode mode)
      : s_(s), m_(s.model), revise_(mode == ElementMode::REVISE) {}

  void booster();
  void prv();
  void reservoir();

 private:
  bool verbose() const { return s_.term.job.verbose_mode; }
  // Labels are given as four characters, padded with blanks. The chains of these tests, and the
  // number reads after them, rely on a word that does not match staying unread for the next test.
  bool word(const char* four) { return s_.read_token(WORD, four).accepted; }
  void line(const std::string& text) { s_.out.line(text); }
  void alert_line(const std::string& text) { line(" " + s_.alert() + text); }
  void alert_only() { line(" " + s_.alert()); }
  // The completed dialogue's own main prompt, in VERBOSE mode.
  void next_main_command() {
    if (!verbose()) return;
    line(EMPTY_LINE);
    line(NEXT_MAIN_COMMAND);
  }
  const std::string& name_of(int node) const { return m_.nodes[node].node_name; }
  std::string pipe_ends(int pipe, const char* between) const {
    return A(name_of(m_.pipes[pipe].pipe_from_node), 8) + between +
           A(name_of(m_.pipes[pipe].pipe_to_node), 8);
  }

  // Returns nothing, so a dialogue can write the message, set the mark and leave in a single
  // return statement. The same path serves a store that was refused.
  void booster_cancel() {
    line(revise_ ? REVISE_BOOSTER_CANCELLED : BOOSTER_CANCELLED);
    s_.mark_cancelled();
  }
  void prv_cancel() {
    alert_line(revise_ ? REVISE_PRV_CANCELLED : PRV_CANCELLED);
    s_.mark_cancelled();
  }
  void reservoir_cancel() {
    alert_line(revise_ ? REVISE_RESERVOIR_CANCELLED : RESERVOIR_CANCELLED);
    s_.mark_cancelled();
  }

  bool is_source(int node) const {
    // With FIND_RESERVOIR the search takes a node number, although the function speaks of a pipe.
    // Row 0 means that no source is at the node.
    return find_elements_on_pipe(m_, FIND_RESERVOIR, node).reservoir != 0;
  }
  int32_t default_source() const;

  EditContext& s_;
  Model& m_;
  const bool revise_;
};

// --- Booster -------------------------------------------------------------------------

void ElementDialogue::booster() {
  // The steps run in the order listed. ERROR leads back from MENU to the pipe, and an answer taken
  // back in CONFIRM leads to the pump dialogue.
  enum class Step { IDENTIFY, MENU, PUMPS, CURVE_CHECK, CONFIRM };
  BoosterCopy w;
  Step step = Step::IDENTIFY;
  for (;;) {
    switch (step) {
      case Step::IDENTIFY: {
        // Each pass starts from a blank copy, because ERROR at the menu returns here and the
        // values of the pipe given up must not pass to the next one.
        w = BoosterCopy{};
        w.pipe = identify_pipe(s_.term, m_, true, PipeMode::BY_EITHER);
        if (w.pipe == 0) return booster_cancel();
        const int32_t j = find_elements_on_pipe(m_, FIND_BOOSTER, w.pipe).booster;
        // One test serves both modes: REVISE needs a booster on the pipe and ENTER needs none.
        // With j = 3, ENTER refuses the pipe, while REVISE goes on and uses 3 as the row.
        if (revise_ ? j == 0 : j != 0) {
          alert_only();
          if (revise_) {
            line(" THERE IS NO BOOSTER PUMP ON PIPE" + I_wide(w.pipe, 5) + ", CONNECTING NODES" +
                 pipe_ends(w.pipe, " AND"));
          } else {
            line(EMPTY_LINE);
            line(" BOOSTER PUMP ALREADY ON PIPE" + I_wide(w.pipe, 4) + ", CONNECTING PIPES" +
                 pipe_ends(w.pipe, " AND"));
          }
          return booster_cancel();
        }
        if (revise_) {
          const BoosterStation& row = m_.boosters[j];
          w.entry = j;
          // A row whose slot number is out of range is read from the slot with the row's number:
          // row 3 with slot 0 loads slot 3.
          w.curve_slot = is_curve_slot(m_, row.booster_curve_slot) ? row.booster_curve_slot : j;
          w.pump.pump_count = working_pump_count(row.booster_pump_count);
          std::copy_n(row.booster_curve.begin(), BOOSTER_PUMP, w.pump.coefficients.begin());
          load_points(m_.curves[BOOSTER_CURVE][w.curve_slot], w.pump);
        } else {
          const int limit = m_.limits.max_boosters;
          w.entry = static_cast<int32_t>(m_.booster_count + 1);
          w.curve_slot = free_curve_slot(m_, BOOSTER_CURVE, limit);
          // A new booster needs a free curve slot as well as a row within both the job's limit and
          // the model's capacity. With a limit of 10 and ten boosters stored, entry is 11 and the
          // command ends here, before any value has been asked for.
          if (w.curve_slot == 0 || w.entry > std::min(limit, m_.capacity.boosters)) {
            alert_line(I_apart(limit, 3) + BOOSTERS_FULL);
            return booster_cancel();
          }
        }
        step = Step::MENU;
        break;
      }
      case Step::MENU:
        // The menu is written here because the pump dialogue leaves it out on its first pass.
        if (verbose()) line(BOOSTER_MENU);
        if (word("ERRO")) {
          line(BOOSTER_PIPE_AGAIN);
          step = Step::IDENTIFY;
        } else {
          step = Step::PUMPS;
        }
        break;
      case Step::PUMPS:
        // Any other outcome is DONE, since HGLCON and FRACTION are returned for reservoir pumps
        // only.
        if (pump_dialogue(s_, BOOSTER_PUMP, w.pump) == PumpOutcome::CANCELLED)
          return booster_cancel();
        step = Step::CURVE_CHECK;
        break;
      case Step::CURVE_CHECK:
        // A new booster is stored only with a curve; DONE without one is not taken.
        if (!revise_ && (w.pump.point_count <= 0 || w.pump.coefficients[0] == 0.0f)) {
          alert_line(NO_BOOSTER_CURVE[0]);
          line(NO_BOOSTER_CURVE[1]);
          line(NO_BOOSTER_CURVE[2]);
          // The rest of the input line is dropped but the copy is kept, so a pump count typed
          // before the refused DONE still holds when the pump dialogue starts again.
          s_.discard_line();
          step = Step::PUMPS;
        } else {
          step = Step::CONFIRM;
        }
        break;
      case Step::CONFIRM:
        next_main_command();
        // This test must come before the store, because no step here takes a stored row back. The
        // copy is unchanged at this point, so the pump dialogue resumes with the curve and count
        // already accepted.
        if (s_.last_answer_taken_back()) {
          step = Step::PUMPS;
          break;
        }
        if (!write_booster(m_, !revise_, w)) booster_cancel();
        return;
    }
  }
}

// --- PRV -----------------------------------------------------------------------------

// The source a new PRV belongs to unless the user names another: the first reservoir
// that is not a pressure node, else the first source; 0 when there is no source.
int32_t ElementDialogue::default_source() const {
  // The stored count is cut to the capacity, so the loop stays inside the rows. With sources at
  // node 7, a pressure node, and node 12, a plain reservoir, the result is 12; if both are
  // pressure nodes it is 7, the node of row 1.
  const int count = std::clamp<int>(m_.reservoir_count, 0, m_.capacity.reservoirs);
  for (int j = 1; j <= count; ++j) {
    const int32_t node = m_.reservoirs[j].reservoir_node;
    // The node number is checked against the table before it is used as an index; a row with a
    // number out of range is passed over.
    if (node >= 1 && node <= m_.capacity.nodes && !m_.nodes[node].node_has_pressure) return node;
  }
  return count > 0 ? m_.reservoirs[1].reservoir_node : 0;
}

void ElementDialogue::prv() {
  // ENTER goes through IDENTIFY, VALUES and SOURCE, and then CONFIRM in verbose mode. REVISE goes
  // from IDENTIFY to the three menu steps, which lead to VALUE or SOURCE and back until DONE leads
  // to CONFIRM.
  enum class Step { IDENTIFY, VALUES, SOURCE, MENU, MENU_ANSWER, MENU_READ, VALUE, CONFIRM };
  // What the revise menu was last asked for: ERROR on the menu goes back to it.
  enum class Item { NONE, PRESSURE, COEFFICIENT, SOURCE };
  PrvCopy w;
  Step step = Step::IDENTIFY;
  // The revise menu in its first-time state: ERROR there goes back to the pipe.
  bool first_time = false;
  // VALUE also uses this to decide whether the number typed goes into the pressure or the
  // coefficient.
  Item last = Item::NONE;
  for (;;) {
    switch (step) {
      case Step::IDENTIFY: {
        w = PrvCopy{};
        w.pipe = identify_pipe(s_.term, m_, true, PipeMode::BY_EITHER);
        if (w.pipe == 0) return prv_cancel();
        const int32_t j = find_elements_on_pipe(m_, FIND_PRV, w.pipe).prv;
        if (!revise_ && j != 0) {
          alert_line("PRV ALREADY ON PIPE" + I_wide(w.pipe, 4) + " CONNECTING NODES " +
                     pipe_ends(w.pipe, " AND "));
          return prv_cancel();
        }
        if (revise_ && j == 0) {
          alert_only();
          line(" NO PRESSURE REDUCING VALVE ON PIPE" + I_wide(w.pipe, 4) + ", CONNECTING NODES " +
               pipe_ends(w.pipe, " AND "));
          return prv_cancel();
        }
        if (revise_) {
          const Prv& row = m_.prvs[j];
          w.entry = j;
          w.pressure = row.prv_setting;
          w.coefficient = row.prv_loss_coef;
          w.source_node = row.prv_reservoir_node;
          // Both are reset along with the copy. Otherwise ERROR as the first answer for this pipe
          // could ask again for a value that belonged to a pipe given up earlier.
          first_time = true;
          last = Item::NONE;
          step = Step::MENU;
          break;
        }
        w.entry = static_cast<int32_t>(m_.prv_count + 1);
        if (w.entry > std::min<int>(m_.limits.max_valves, m_.capacity.valves)) {
          alert_line(PRVS_FULL[0]);
          line(PRVS_FULL[1]);
          // The text above already says that the command is cancelled, so the mark is set
          // directly; prv_cancel would add a second message.
          s_.mark_cancelled();
          return;
        }
        step = Step::VALUES;
        break;
      }
      case Step::VALUES: {
        if (verbose()) {
          line(PRV_VALUES_PROMPT[0]);
          line(PRV_VALUES_PROMPT[1]);
        }
        if (word("HELP")) {
          line(PRV_VALUES_PROMPT[0]);
          line(PRV_VALUES_PROMPT[1]);
        }
        if (word("ERRO")) {
          line(PRV_PIPE_AGAIN);
          step = Step::IDENTIFY;
          break;
        }
        // Neither number is kept until both have been read. After 45 and a word that is no number,
        // the 45 is lost and both are asked for again; if that word is CANCEL, the command ends
        // instead.
        for (;;) {
          const Token pressure = s_.read_token(REAL);
          if (pressure.accepted) {
            const Token coefficient = s_.read_token(REAL);
            if (coefficient.accepted) {
              w.pressure = pressure.token_value;
              w.coefficient = coefficient.token_value;
              break;
            }
          }
          if (word("CANC")) return prv_cancel();
          line(PRV_VALUES_PROMPT[0]);
          line(PRV_VALUES_PROMPT[1]);
          s_.discard_line();
        }
        w.source_node = default_source();
        step = Step::SOURCE;
        break;
      }
      case Step::SOURCE: {
        if (verbose()) {
          line(SOURCE_QUESTION);
          if (!revise_) line(SOURCE_CHOICE);
        }
        if (word("ERRO")) {
          step = revise_ ? Step::MENU : Step::VALUES;
          break;
        }
        if (word("CANC")) return prv_cancel();
        int32_t node = 0;
        if (word("X   ")) {
          node = default_source();
          if (node == 0) {
            alert_line(NO_SOURCE_AT_ALL);
            line(TRY_AGAIN);
            // The step is still SOURCE, so the break below leads back to the question once the
            // rest of the line is gone.
            s_.discard_line();
            break;
          }
        } else {
          node = identify_node(s_.term, m_, false);
          if (node == 0) return prv_cancel();
          // Any source will do, a pressure node too, as the file reader takes it.
          if (!is_source(node)) {
            alert_line("NO RESERVOIR EXISTS AT NODE " + A(name_of(node), 8));
            line(TRY_AGAIN);
            s_.discard_line();
            break;
          }
        }
        // In verbose mode a new PRV is not stored here. CONFIRM first writes the prompt for the
        // next main command and comes back to this step if the answer is taken back.
        if (!revise_ && verbose()) {
          line(THANK_YOU);
          w.source_node = node;
          step = Step::CONFIRM;
          break;
        }
        if (revise_ && verbose()) line(PRV_MENU);
        // The node is held in a local up to this point, so ERROR after it asks for the source
        // again and leaves the one in the copy as it was.
        if (word("ERRO")) break;
        w.source_node = node;
        if (!revise_) {
          // Without verbose mode a new PRV is stored at once: the ERROR test just above has
          // already given the user the chance to take the node back.
          if (!write_prv(m_, true, w)) prv_cancel();
          return;
        }
        // The menu has been written and ERROR tested by now, so MENU and MENU_ANSWER are skipped
        // and the next label is read directly.
        step = Step::MENU_READ;
        break;
      }
      case Step::MENU:
        if (verbose()) line(PRV_MENU);
        step = Step::MENU_ANSWER;
        break;
      case Step::MENU_ANSWER:
        // ERROR goes back by one answer. PRESSURE, 60, ERROR leads to VALUE again, and the 60
        // stays in the copy until another number is accepted. If the pipe was the last answer, the
        // pipe is asked for; after a change of source the menu is shown again.
        if (word("ERRO")) {
          if (first_time) {
            line(PRV_PIPE_AGAIN);
            step = Step::IDENTIFY;
          } else if (last == Item::PRESSURE || last == Item::COEFFICIENT) {
            alert_line(VALUE_AGAIN);
            step = Step::VALUE;
          } else {
            step = Step::MENU;
          }
          break;
        }
        if (word("HELP")) line(PRV_MENU);
        step = Step::MENU_READ;
        break;
      case Step::MENU_READ: {
        const Token answer = s_.read_token(ANY);
        // An answer refused below ends the first-time state too. From then on ERROR no longer
        // leads back to the pipe, until CONFIRM sets the flag again.
        first_time = false;
        const bool keyword = answer.token_class == KEYWORD;
        if (keyword && answer.is("CANC")) return prv_cancel();
        if (keyword && answer.is("ERRO")) {
          step = Step::MENU;
        } else if (keyword && answer.is("PRES")) {
          last = Item::PRESSURE;
          step = Step::VALUE;
        } else if (keyword && answer.is("K")) {
          last = Item::COEFFICIENT;
          step = Step::VALUE;
        } else if (keyword && answer.is("DONE")) {
          step = Step::CONFIRM;
        } else if (keyword && answer.is("RESE")) {
          last = Item::SOURCE;
          step = Step::SOURCE;
        } else {
          alert_only();
          line(PRV_MENU);
          line(PRV_MENU_ERROR);
          s_.discard_line();
          // Goes to MENU_ANSWER and not to MENU, which would write the menu a second time in
          // verbose mode.
          step = Step::MENU_ANSWER;
        }
        break;
      }
      case Step::VALUE: {
        if (verbose()) line(NEW_VALUE);
        // Set before anything is read, so ERROR, an accepted number and a refused word all lead
        // back to the menu. Only CANCEL leaves the dialogue from here, and only an accepted number
        // changes the copy.
        step = Step::MENU;
        if (word("ERRO")) break;
        const Token value = s_.read_token(REAL);
        if (value.accepted) {
          (last == Item::PRESSURE ? w.pressure : w.coefficient) = value.token_value;
          break;
        }
        if (word("CANC")) return prv_cancel();
        const std::string label = last == Item::PRESSURE ? "PRES" : "K   ";
        alert_line("A NUMBER DID NOT FOLLOW " + label + " LABEL.");
        line("  " + label + " AND WHATEVER FOLLOWED HAS BEEN DISREGARDED.");
        s_.discard_line();
        break;
      }
      case Step::CONFIRM:
        next_main_command();
        if (s_.last_answer_taken_back()) {
          if (revise_) {
            // DONE has been taken back, and a second ERROR straight after it gives up the pipe;
            // IDENTIFY then clears the copy with all its changes.
            first_time = true;
            step = Step::MENU;
          } else {
            step = Step::SOURCE;
          }
          break;
        }
        if (!write_prv(m_, !revise_, w)) prv_cancel();
        return;
    }
  }
}

// --- Reservoir -----------------------------------------------------------------------

void ElementDialogue::reservoir() {
  // ENTER asks for the HGL before the pumps. REVISE skips that step, since the value comes from
  // the stored row and can be changed under the HGLCON label. PUMPS and VALUE alternate for as
  // long as the pump dialogue hands back HGLCON or FRACTION.
  enum class Step { IDENTIFY, HGL, PUMPS, VALUE, CONFIRM };
  ReservoirCopy w;
  Step step = Step::IDENTIFY;
  // Carries the label from PUMPS to VALUE; PUMPS sets it before VALUE can read it.
  PumpOutcome label = PumpOutcome::HGLCON;
  for (;;) {
    switch (step) {
      case Step::IDENTIFY: {
        w = ReservoirCopy{};
        w.node = identify_node(s_.term, m_, true);
        if (w.node == 0) return reservoir_cancel();
        const bool pressure_node = m_.nodes[w.node].node_has_pressure;
        const std::string name = A(name_of(w.node), 8);
        const int32_t j = find_elements_on_pipe(m_, FIND_RESERVOIR, w.node).reservoir;
        // A pressure node can have a source row as well, so a row found is not enough for REVISE:
        // such a node is treated as having no reservoir.
        if (revise_ && (pressure_node || j == 0)) {
          alert_only();
          line(" NO RESERVOIR EXISTS AT NODE " + name);
          return reservoir_cancel();
        }
        // Tested before the row, so that a pressure node which also has a source row gets the
        // message about the pressure setting and not the one about an existing reservoir.
        if (!revise_ && pressure_node) {
          line(" A RESERVOIR MAY NOT BE PLACED AT NODE " + name + " UNTIL THE NODE'S");
          line(PRESSURE_SET);
          return reservoir_cancel();
        }
        if (!revise_ && j != 0) {
          line(" A RESERVOIR ALREADY EXISTS AT NODE " + name);
          line(RESERVOIR_EXISTS);
          return reservoir_cancel();
        }
        if (revise_) {
          const Reservoir& row = m_.reservoirs[j];
          w.entry = j;
          w.curve_slot = is_curve_slot(m_, row.reservoir_curve_slot) ? row.reservoir_curve_slot : j;
          w.pump.pump_count = working_pump_count(row.source_pump_count);
          std::copy_n(row.source_curve.begin(), RESERVOIR_PUMP, w.pump.coefficients.begin());
          load_points(m_.curves[RESERVOIR_CURVE][w.curve_slot], w.pump);
          w.hgl = row.reservoir_hgl;
          // The fraction is kept with the node and not in the reservoir row, so it has to be
          // fetched separately.
          w.fraction = m_.nodes[w.node].node_supply_fraction;
          if (verbose()) line(RESERVOIR_MENU);
          step = word("ERRO") ? Step::IDENTIFY : Step::PUMPS;
          break;
        }
        const int limit = m_.limits.max_reservoirs;
        w.entry = static_cast<int32_t>(m_.reservoir_count + 1);
        w.curve_slot = free_curve_slot(m_, RESERVOIR_CURVE, limit);
        if (w.curve_slot == 0 || w.entry > std::min(limit, m_.capacity.reservoirs)) {
          line(s_.alert() + RESERVOIRS_FULL);
          line("  ALREADY EXISTING" + I_apart(limit, 4) + ".  COMMAND CANCELLED.");
          // The line above already announces the cancelled command, so only the mark is set here;
          // reservoir_cancel would add its own message.
          s_.mark_cancelled();
          return;
        }
        step = Step::HGL;
        break;
      }
      case Step::HGL: {
        if (verbose()) {
          for (const char* text : HGL_PROMPT) line(text);
          // The unit the job's heads are in, as they are listed and analysed.
          line(" THIS VALUE MUST BE IN " +
               A(unit_name(HEADLOSS, m_.unit_codes[HEADLOSS]), 8) + " ABOVE DATUM.");
        }
        if (word("ERRO")) {
          step = Step::IDENTIFY;
          break;
        }
        // CANCEL is tested on every pass, before the number. A word that is neither takes the rest
        // of its line with it, so a number typed after it on that line is lost too.
        for (;;) {
          if (word("CANC")) return reservoir_cancel();
          const Token value = s_.read_token(REAL);
          if (value.accepted) {
            w.hgl = value.token_value;
            break;
          }
          line(HGL_AGAIN);
          s_.discard_line();
        }
        if (verbose()) line(RESERVOIR_MENU);
        step = word("ERRO") ? Step::HGL : Step::PUMPS;
        break;
      }
      case Step::PUMPS:
        // Each call starts a new pump dialogue on the same copy, so a curve or pump count accepted
        // before HGLCON or FRACTION is still there after the detour through VALUE.
        label = pump_dialogue(s_, RESERVOIR_PUMP, w.pump);
        if (label == PumpOutcome::CANCELLED) return reservoir_cancel();
        step = label == PumpOutcome::DONE ? Step::CONFIRM : Step::VALUE;
        break;
      case Step::VALUE:
        if (verbose()) line(NUMERIC_VALUE);
        step = Step::PUMPS;
        // ERROR in place of the number drops the label only: the HGL or fraction in the copy
        // stays, and the pump dialogue goes on.
        if (word("ERRO")) break;
        for (;;) {
          const Token value = s_.read_token(REAL);
          // No range is tested here. A fraction of 1.5 is taken into the copy, and write_reservoir
          // later stores 0 in its place.
          if (value.accepted) {
            (label == PumpOutcome::HGLCON ? w.hgl : w.fraction) = value.token_value;
            // The pump dialogue called next leaves the menu out on its first pass, so it is
            // written here.
            if (verbose()) line(RESERVOIR_MENU);
            break;
          }
          alert_line(NUMERIC_REFUSED[0]);
          line(NUMERIC_REFUSED[1]);
          // This leaves only the inner loop. The break after the loop then ends the step, with
          // PUMPS already set as the next one and the old value kept.
          if (word("ERRO")) break;
          if (word("CANC")) return reservoir_cancel();
          s_.discard_line();
        }
        break;
      case Step::CONFIRM:
        next_main_command();
        // Asked while the model is still unchanged; the pump dialogue then resumes on the same
        // copy, from where HGLCON and FRACTION can be reached again.
        if (s_.last_answer_taken_back()) {
          step = Step::PUMPS;
          break;
        }
        if (!write_reservoir(m_, !revise_, w)) reservoir_cancel();
        return;
    }
  }
}

}  // namespace

// Nothing is returned: a cancelled dialogue or a refused store shows only in the messages and in
// the mark set on the context.
void edit_special_element(EditContext& context, ElementMode mode, ElementKind kind) {
  ElementDialogue dialogue(context, mode);
  switch (kind) {
    case ElementKind::BOOSTER: dialogue.booster(); break;
    case ElementKind::PRV: dialogue.prv(); break;
    case ElementKind::RESERVOIR: dialogue.reservoir(); break;
  }
}

}  // namespace korvan
