// The pump dialogue: a menu of PP (parallel pumps), CURVE, DONE and CANCEL, with HGLCON
// and FRACTION for a reservoir. A curve is typed as its count of points, the H values and
// then the Q values; it is fitted at once and kept only when the fit succeeds and no
// number follows the last Q value.
#include "editing/pump_dialogue.h"

#include <algorithm>
#include <string>

#include "base/layout.h"
#include "editing/edit_context.h"

namespace korvan {

namespace {

constexpr const char* BOOSTER_MENU = " INDICATE EITHER PP, CURVE, OR DONE.";
constexpr const char* RESERVOIR_MENU = " INDICATE EITHER HGLCON, FRACTION, PP, CURVE, OR DONE.";
constexpr const char* BOOSTER_MENU_ERROR = "NEXT INPUT MUST BE EITHER CURVE, PP, DONE OR CANCEL.";
constexpr const char* RESERVOIR_MENU_ERROR[] = {"NEXT INPUT MAY ONLY BE ONE OF",
                                                "  CURVE, PP, HGLCON, FRAC, DONE OR CANCEL."};
constexpr const char* PUMP_COUNT_PROMPT = " INDICATE NUMBER OF PARALLEL PUMPS.";
constexpr const char* PUMP_COUNT_AGAIN = "RE-ENTER THE NUMBER OF PARALLEL PUMPS.";
constexpr const char* POINTS_QUESTION = " HOW MANY POINTS WILL BE ENTERED?";
constexpr const char* POINTS_AGAIN = "INDICATE NUMBER OF POINTS, ERROR OR CANCEL.";
constexpr const char* CURVE_DISREGARDED = "CURVE LABEL HAS BEEN DISREGARDED.";
constexpr const char* ORDER_WARNING[] = {"WARNING --",
                                         "   H VALUES ENTERED NOT IN DESCENDING ORDER AND/OR",
                                         "   Q VALUES ENTERED NOT IN ASCENDING ORDER."};
constexpr const char* NO_FIT[] = {" KORVAN COULD NOT SOLVE FOR PUMP CURVE COEFFICIENTS.",
                                  " THE PUMP CURVE JUST ENTERED WILL BE DISREGARDED.",
                                  " AN ALTERNATE PUMP CURVE MAY BE ENTERED."};
constexpr const char* TOO_MANY_VALUES[] = {"OOPS. TOO MANY VALUES OF H OR Q ENTERED.",
                                           " PUMP CURVE H AND Q VALUES JUST ENTERED AND ANY",
                                           "  INPUTS WHICH FOLLOWED HAVE BEEN DISREGARDED."};

// Where the dialogue goes next.
enum class Step { MENU, HELP_TEST, LABEL, PUMP_COUNT, CURVE, CANCELLED };

class PumpDialogue {
 public:
  PumpDialogue(EditContext& s, PumpKind kind, PumpWorkingCopy& pump)
      : s_(s),
        reservoir_(kind == RESERVOIR_PUMP),
        fit_kind_(reservoir_ ? RESERVOIR_PUMP : BOOSTER_PUMP),
        pump_(pump),
        max_points_(std::min<int>(s.model.limits.max_curve_points, WORKING_CURVE_POINTS)) {}

  PumpOutcome run();

 private:
  bool word(const char* four) { return s_.read_token(WORD, four).accepted; }
  void alert_line(const char* text) { s_.out.line(" " + s_.alert() + text); }
  void menu_line() { s_.out.line(reservoir_ ? RESERVOIR_MENU : BOOSTER_MENU); }
  // The menu in verbose mode, except on the first pass, when the caller has just written it.
  void menu() {
    if (s_.term.job.verbose_mode && !first_pass_) menu_line();
  }
  void enter_values_line(int n, char letter) {
    s_.out.line(" " + s_.alert() + "ENTER " + layout::I(n, 2) + " VALUES OF " + letter);
  }

  Step pump_count();
  Step curve();
  // Reads n H values, then n Q values, into the dialogue's own points; false on CANCEL.
  bool read_points(int n);
  bool read_letter(int n, char letter, float* values);

  EditContext& s_;
  const bool reservoir_;
  const PumpKind fit_kind_;
  PumpWorkingCopy& pump_;
  const int max_points_;
  bool first_pass_ = true;
  std::array<float, WORKING_CURVE_POINTS> heads_{};
  std::array<float, WORKING_CURVE_POINTS> flows_{};
};

PumpOutcome PumpDialogue::run() {
  Step step = Step::MENU;
  for (;;) {
    switch (step) {
      case Step::MENU:
        menu();
        step = Step::HELP_TEST;
        break;
      case Step::HELP_TEST:
        while (word("HELP")) menu_line();
        step = Step::LABEL;
        break;
      case Step::LABEL:
        // ERROR right after the reservoir dialogue took a value is not a label here: it
        // is refused below like any other word, so the value the caller took stays as
        // it was, and the user names HGLCON or FRACTION to type it again.
        if (reservoir_) {
          if (word("HGLC")) return PumpOutcome::HGLCON;
          if (word("FRAC")) return PumpOutcome::FRACTION;
        }
        first_pass_ = false;
        if (word("PP  ")) {
          step = Step::PUMP_COUNT;
        } else if (word("CURV")) {
          step = Step::CURVE;
        } else if (word("CANC")) {
          return PumpOutcome::CANCELLED;
        } else if (word("DONE")) {
          return PumpOutcome::DONE;
        } else {
          if (reservoir_) {
            alert_line(RESERVOIR_MENU_ERROR[0]);
            s_.out.line(RESERVOIR_MENU_ERROR[1]);
          } else {
            alert_line(BOOSTER_MENU_ERROR);
          }
          s_.discard_line();
        }
        break;
      case Step::PUMP_COUNT:
        step = pump_count();
        break;
      case Step::CURVE:
        step = curve();
        break;
      case Step::CANCELLED:
        return PumpOutcome::CANCELLED;
    }
  }
}

Step PumpDialogue::pump_count() {
  if (s_.term.job.verbose_mode) s_.out.line(PUMP_COUNT_PROMPT);
  for (;;) {
    if (word("ERRO")) return Step::MENU;
    if (word("CANC")) return Step::CANCELLED;
    Token count = s_.read_token(INTEGER);
    // ERROR after the count asks for it again, PP optionally repeated.
    while (count.accepted) {
      menu();
      if (!word("ERRO")) {
        pump_.pump_count = count.token_code;
        return Step::LABEL;
      }
      alert_line(PUMP_COUNT_AGAIN);
      word("PP  ");
      count = s_.read_token(INTEGER);
    }
    s_.discard_line();
    s_.out.line(PUMP_COUNT_PROMPT);
  }
}

Step PumpDialogue::curve() {
  s_.out.line(POINTS_QUESTION);
  int n = 0;
  for (;;) {
    Token count = s_.read_token(INTEGER);
    if (!count.accepted) {
      if (word("CANC")) return Step::CANCELLED;
      if (word("ERRO")) {
        alert_line(CURVE_DISREGARDED);
        return Step::MENU;
      }
      alert_line(POINTS_AGAIN);
      s_.discard_line();
      continue;
    }
    n = count.token_code;
    if (n < 4 || n > max_points_) {
      alert_line(("NUMBER OF POINTS MUST BE AT LEAST 4, BUT NO MORE THAN " +
                  layout::I(max_points_, 2)).c_str());
      alert_line(POINTS_AGAIN);
      s_.discard_line();
      continue;
    }
    enter_values_line(n, 'H');
    if (word("ERRO")) {
      alert_line(POINTS_AGAIN);
      s_.discard_line();
      continue;
    }
    if (!read_points(n)) return Step::CANCELLED;
    break;
  }

  for (int k = 1; k < n; ++k) {
    if (heads_[k - 1] <= heads_[k] || flows_[k - 1] >= flows_[k]) {
      alert_line(ORDER_WARNING[0]);
      s_.out.line(ORDER_WARNING[1]);
      s_.out.line(ORDER_WARNING[2]);
      break;
    }
  }

  const CurveFit fit = fit_pump_curve(fit_kind_, heads_.data(), flows_.data(), n);
  if (fit.poor()) s_.out.console_line(poor_fit_warning(fit));
  if (!fit.computed) {
    for (const char* line : NO_FIT) s_.out.line(line);
    return Step::MENU;
  }

  menu();
  if (s_.read_token(REAL).accepted) {
    // One number too many means the counts and the values typed do not match: the whole
    // curve and the rest of its line are dropped, as the message says.
    alert_line(TOO_MANY_VALUES[0]);
    s_.out.line(TOO_MANY_VALUES[1]);
    s_.out.line(TOO_MANY_VALUES[2]);
    menu_line();
    s_.discard_line();
    return Step::HELP_TEST;
  }
  pump_.point_count = static_cast<int32_t>(n);
  std::copy_n(heads_.begin(), n, pump_.heads.begin());
  std::copy_n(flows_.begin(), n, pump_.flows.begin());
  std::copy_n(fit.coefficients.begin(), fit_kind_, pump_.coefficients.begin());
  return Step::LABEL;
}

bool PumpDialogue::read_points(int n) {
  // ERROR after the last H value starts the H values again, although the request for the
  // Q values has been written by then.
  for (;;) {
    if (!read_letter(n, 'H', heads_.data())) return false;
    enter_values_line(n, 'Q');
    if (word("ERRO")) {
      enter_values_line(n, 'H');
      continue;
    }
    return read_letter(n, 'Q', flows_.data());
  }
}

// The n values of one letter; ERROR after any but the last value of the letter, or a
// value that is not a number, starts the letter again. The last value is followed by
// the caller's own test.
bool PumpDialogue::read_letter(int n, char letter, float* values) {
  int k = 0;
  while (k < n) {
    Token value = s_.read_token(REAL);
    if (!value.accepted) {
      if (word("CANC")) return false;
      s_.out.line(" " + s_.alert() + "NOT ENOUGH VALUES OF " + letter + " ENTERED.  TRY AGAIN.");
      s_.discard_line();
      enter_values_line(n, letter);
      k = 0;
      continue;
    }
    values[k++] = value.token_value;
    if (k < n && word("ERRO")) {
      enter_values_line(n, letter);
      k = 0;
    }
  }
  return true;
}

}  // namespace

PumpOutcome pump_dialogue(EditContext& session, PumpKind kind, PumpWorkingCopy& pump) {
  return PumpDialogue(session, kind, pump).run();
}

}  // namespace korvan
