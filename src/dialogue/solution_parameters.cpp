// EPSI, PERC and MULT: the convergence tolerance, the demand factor PERC and the four
// demand multipliers of each node class. One dialogue serves the three main commands and
// RUN, which has all three confirmed before each analysis. The values are edited in work
// copies and stored only when the user confirms; a batch job only prints them.
#include <algorithm>
#include <string>

#include "base/layout.h"
#include "dialogue/solution_parameters.h"
#include "model/elements.h"
#include "model/units.h"

namespace korvan {

namespace {

using Factors = Table<Table<float, 4>, MAX_CLASSES>;

// Names of the kinds of call, as the cancellation message shows them.
constexpr const char* KIND_NAMES[] = {"EPSI", "PERC", "MULT", "RUN "};
// The end of the EPSI and PERC lines, after the value (and EPSI's flow unit).
constexpr const char* CONFIRM_TAIL = "  CONFIRM WITH YES; OR ENTER A NEW VALUE.";
constexpr const char* FACTORS_TITLE = " MULTIPLICATIVE FACTORS FOR SYSTEM ARE";
constexpr const char* FACTORS_HEADING = "          A      B      C      D";
constexpr const char* FACTORS_QUESTION = " IF THESE ARE SATISFACTORY, TYPE YES.  OTHERWISE, REVISE.";
constexpr const char* FACTORS_HELP_HINT = " TYPE HELP FOR MORE DETAILED INSTRUCTIONS.";
constexpr const char* FACTORS_ERROR = "ERROR OR AN INAPPROPRIATE INPUT(S) INDICATED.";
constexpr const char* HELP_FIRST = " TO CHANGE MULTIPLICATIVE FACTORS, INDICATE AN INTEGER NODE CLASS";
constexpr const char* HELP_LAST = " REPEAT THIS UNTIL ALL CHANGES  HAVE BEEN MADE.  THEN TYPE DONE.";
constexpr const char* RUN_CANCELLED[] = {
    " ANY CHANGES TO EPS, PERC OR MULTIPLICATIVE FACTORS MADE AFTER RUN",
    "  WAS ENTERED WILL BE IGNORED.",
};

struct WorkValues {
  float epsi = 0.0f;
  float perc = 0.0f;
  Factors factors;
};

std::string flow_unit_name(const Model& model) {
  return std::string(unit_name(FLOW, model.unit_codes[FLOW]));
}

void write_factor_table(Output& out, const Factors& factors, int classes) {
  out.line(" ");
  out.line(FACTORS_TITLE);
  out.line(FACTORS_HEADING);
  for (int c = 1; c <= classes; ++c) {
    std::string row = " " + layout::I(c, 2) + "  ";
    for (int d = 1; d <= 4; ++d) row += layout::F(factors[c][d], 7, 2);
    out.line(row);
  }
}

void write_factor_help(Output& out, int classes) {
  out.line(HELP_FIRST);
  out.line("  (NO GREATER THAN" + layout::I(classes, 3) +
           "), FOLLOWED BY THE FOUR CORRESPONDING NEW VALUES.");
  out.line(HELP_LAST);
}

void print_batch_settings(DialogueContext& s) {
  Output& out = s.out;
  out.line(" ");
  out.line(" ");
  out.line(" EPSI =" + layout::G(s.model.epsi, 12, 3) + "            PERC =" +
           layout::F(s.model.perc, 8, 4));
  out.line(" ");
  out.line(" ");
  write_factor_table(out, s.model.demand_multiplier, highest_class_in_use(s.model));
}

enum class Setting { EPSI, PERC };

void write_confirmation(DialogueContext& s, Setting setting, const WorkValues& work) {
  const bool epsi = setting == Setting::EPSI;
  s.out.line(std::string(" ") + (epsi ? "EPSI" : "PERC") + "=" +
             layout::G(epsi ? work.epsi : work.perc, 9, 3) + " " +
             (epsi ? flow_unit_name(s.model) : std::string(8, ' ')) + CONFIRM_TAIL);
}

// EPSI and/or PERC confirmed one after the other; false when cancelled.
bool confirm_settings(DialogueContext& s, ParameterKind kind, WorkValues& work) {
  const Setting first = kind == ParameterKind::PERC ? Setting::PERC : Setting::EPSI;
  Setting current = first;
  for (;;) {
    write_confirmation(s, current, work);
    if (s.read_token(WORD, "ERRO").accepted) {
      current = first;
      continue;
    }
    Token value = s.read_token(REAL);
    if (value.accepted) {
      (current == Setting::EPSI ? work.epsi : work.perc) = value.token_value;
      continue;
    }
    if (s.read_token(WORD, "CANC").accepted) return false;
    if (s.read_token(WORD, "YES ").accepted) {
      if (kind == ParameterKind::RUN && current == Setting::EPSI) {
        current = Setting::PERC;
        continue;
      }
      return true;
    }
    s.discard_line();
  }
}

// Reads the four new factors of one class; false when a value is missing or ERROR
// stands in place of one.
bool read_class_factors(DialogueContext& s, Table<float, 4>& factors) {
  Table<float, 4> values;
  for (int d = 1; d <= 4; ++d) {
    if (s.read_token(WORD, "ERRO").accepted) return false;
    Token value = s.read_token(REAL);
    if (!value.accepted) return false;
    values[d] = value.token_value;
  }
  factors = values;
  return true;
}

// The factor table and its revision; false when cancelled.
bool confirm_factors(DialogueContext& s, WorkValues& work, int classes) {
  auto show_table = [&] {
    write_factor_table(s.out, work.factors, classes);
    s.out.line(FACTORS_QUESTION);
    s.out.line(FACTORS_HELP_HINT);
  };
  show_table();
  // YES counts only as the first answer after the table, the help or an error message,
  // so that a change is always seen in the table before it is confirmed.
  bool yes_counts = true;
  for (;;) {
    if (yes_counts && s.read_token(WORD, "YES ").accepted) return true;
    yes_counts = true;
    if (s.read_token(WORD, "ERRO").accepted || s.read_token(WORD, "DONE").accepted) {
      show_table();
      continue;
    }
    if (s.read_token(WORD, "CANC").accepted) return false;
    if (s.read_token(WORD, "HELP").accepted) {
      write_factor_help(s.out, classes);
      s.discard_line();
      continue;
    }
    Token cls = s.read_token(INTEGER);
    if (cls.accepted && cls.token_code >= 1 && cls.token_code <= classes &&
        read_class_factors(s, work.factors[cls.token_code])) {
      yes_counts = false;
      continue;
    }
    s.out.line(" " + s.alert() + FACTORS_ERROR);
    write_factor_help(s.out, classes);
    s.discard_line();
  }
}

void cancel(DialogueContext& s, ParameterKind kind) {
  const char* name = KIND_NAMES[static_cast<int>(kind) - 1];
  s.out.line(" " + s.alert() + layout::A(name, 4) + " COMMAND CANCELLED.");
  if (kind == ParameterKind::RUN)
    for (const char* line : RUN_CANCELLED) s.out.line(line);
  s.mark_cancelled();
}

}  // namespace

void solution_parameters(DialogueContext& s, ParameterKind kind) {
  Model& model = s.model;
  if (s.term.job.batch_job) {
    print_batch_settings(s);
    return;
  }
  const int classes = highest_class_in_use(model);
  WorkValues work;
  work.epsi = model.epsi;
  work.perc = model.perc;
  const bool with_factors = kind == ParameterKind::MULT || kind == ParameterKind::RUN;
  if (with_factors) work.factors = model.demand_multiplier;

  if (kind != ParameterKind::MULT && !confirm_settings(s, kind, work)) return cancel(s, kind);
  if (with_factors && !confirm_factors(s, work, classes)) return cancel(s, kind);

  if (with_factors)
    for (int c = 1; c <= classes; ++c) model.demand_multiplier[c] = work.factors[c];
  model.epsi = work.epsi;
  model.perc = work.perc;
}

}  // namespace korvan
