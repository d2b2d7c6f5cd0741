// LIST: form, window, kind and selection dialogue; node and pipe listing loops.
#include "reports/list_command.h"

#include "reports/automatic_listing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "dialogue/identify.h"
#include "base/layout.h"
#include "model/map.h"
#include "reports/report_state.h"
#include "model/node_names.h"
#include "reports/listing_lines.h"
#include "reports/node_order.h"

namespace korvan {

namespace {

// Offered while no window is set. Once one is set, IN is no longer accepted, so
// FORM_QUESTION_WITH_WINDOW leaves it out.
const char* const FORM_QUESTION = " ENTER IN, INPUT OR OUTPUT";
const char* const FORM_QUESTION_WITH_WINDOW = " ENTER INPUT, OUTPUT OR CANCEL.";
const char* const CANCELLED = "LIST COMMAND CANCELLED.";
const char* const NO_ANALYSIS[] = {
    "NO ANALYSIS HAS BEEN COMPLETED.  IF LIST COMMAND NOT CANCELLED,",
    "  ONLY INPUT INFORMATION WILL BE PRINTED.",
};
const char* const ELEMENT_QUESTION[] = {
    " INDICATE TYPE OF ELEMENT TO BE LISTED-- NODE, PIPE, CHECK, RESE, PRV,",
    "  BOOS, OR ALL (TO GET ALL OF THE LAST THREE).",
};
const char* const MORE_INFORMATION = " TYPE HELP IF MORE INFORMATION NEEDED.";
const char* const LIMIT_PROMPT_NODES = " ENTER LIMITING PRESSURE FOR NODE LISTING.";
const char* const LIMIT_PROMPT_PIPES = " ENTER LIMITING HEAD LOSS/UNIT LENGTH FOR PIPE LISTING.";
const char* const RE_ENTER_NODE = "RE-ENTER NODE NAME.";
const char* const ILLEGAL_INPUT = "ILLEGAL INPUT.  ";
const char* const TO_HELP[] = {
    "INDICATE EITHER (1) PIPE FOLLOWED BY A PIPE NUMBER",
    "  (2) NODE FOLLOWED BY A NODE NAME OR (3) ERROR OR CANCEL.",
};
const char* const SECOND_PIPE_NUMBER = " ENTER SECOND OF TWO PIPE NUMBERS OR INDICATE ERROR.";
// Numbering starts at (2) because help_text() writes choice (1), ALL, itself. A choice added here
// also shifts the number that help_text() gives the GT/LT choice.
const char* const PIPE_HELP[] = {
    "   (2) TWO NUMBERS (MAY BE IDENTICAL) TO DENOTE RANGE OF PIPES",
    "   (3) FROM FOLLOWED BY TWO NODE NAMES (TO LIST ONE PIPE)",
    "   (4) TO NODE FOLLOWED BY A NODE NAME",
    "   (5) TO PIPE FOLLOWED BY A PIPE NUMBER",
};
const char* const NODE_HELP = "   (2) TWO NODE NAMES TO DENOTE AN ALPHANUMERIC RANGE OF NODES.";
// Starts with the closing parenthesis because help_text() puts the opening one and the choice
// number in front.
const char* const LIMIT_HELP = ") GT OR LT FOLLOWED BY A NUMBER TO LIST ALL";
const char* const LIMIT_HELP_PIPES = "       PIPES WITH SUCH HEADLOSSES PER UNIT LENGTH.";
const char* const LIMIT_HELP_NODES = "       NODES WITH SUCH PRESSURES.";
const char* const MAP_CORNERS[] = {
    "INDICATE ON MAP LOWER LEFT, THEN UPPER RIGHT CORNER OF AREA",
    "  TO BE DISPLAYED",
};
const char* const TYPED_CORNERS[] = {
    "ENTER HORIZONTAL, THEN VERTICAL COORDINATE OF LOWER LEFT CORNER",
    "  OF AREA TO BE DISPLAYED.",
};
const char* const UPPER_RIGHT_CORNER = "NOW DO SAME FOR UPPER RIGHT CORNER OF THE AREA TO BE DISPLAYED.";
const char* const NOT_COMPLETE =
    "LISTING IS NOT COMPLETE.  DO YOU WISH IT TO CONTINUE? (YES OR NO)";

constexpr int NODES_PER_PAGE_INPUT = 10;   // two lines per node
constexpr int NODES_PER_PAGE_OUTPUT = 20;
constexpr int PIPES_PER_PAGE = 20;

// Both limits include the limit itself: with a limit of 50, a node at exactly 50 is listed by GT
// 50 and by LT 50 alike.
enum class Filter { NONE, AT_MOST, AT_LEAST, TOUCHING };

// How a step of the selection dialogue ends.
enum class Next {
  DONE,             // listed, or cancelled: LIST ends
  ASK_AGAIN,        // back to the selection question (written in verbose mode)
  ASK_AGAIN_ALWAYS, // back to the selection question, written whatever the mode
  AFTER_HELP        // back to the selection answer, the help text just written
};

// RESTART stays inside the window dialogue, which then asks for both corners again;
// form_question() sees SET or CANCELLED.
enum class WindowResult { SET, CANCELLED, RESTART };

// One LIST command from the form question to the last listed line. The questions fill in the form,
// window, filter and range members, and the listing loops read them, so these must be set before
// list_nodes() or list_pipes() is called. A step that ends LIST passes that up through its return
// value.
class ListDialogue {
 public:
  explicit ListDialogue(ReportContext& session) : s_(session) {}

  // The form is asked once. ERROR at the element question comes back only as far as the analysis
  // check, so the form and the window stay as they were, and the notice about missing results is
  // written again if OUTPUT had been asked for.
  void run() {
    if (!form_question()) return;
    for (;;) {
      // A form without results falls back to the input data.
      if (!s_.analysis.has_results()) {
        if (output_asked_) {
          line(" " + s_.alert2() + NO_ANALYSIS[0]);
          line(NO_ANALYSIS[1]);
        }
        form_ = ListingForm::INPUT;
      }
      if (element_question()) return;
    }
  }

 private:
  void line(const std::string& record) { s_.out.line(record); }
  // Tests the next answer against one word, padded with blanks to four characters. The chains of
  // word() calls try the same answer against one word after another, so they rely on a refused
  // answer staying available to the next read. An answer that no test took has to be dropped with
  // discard_line(), or the loop would meet it again.
  bool word(const char* four) { return s_.read_token(WORD, four).accepted; }
  bool verbose() const { return s_.term.job.verbose_mode; }

  // Writes the message and marks the command as cancelled, but does not leave the dialogue: the
  // caller must still return the value that ends LIST.
  void cancel() {
    line(" " + s_.alert() + CANCELLED);
    s_.mark_cancelled();
  }

  // The form question, with the window dialogue behind IN; false when LIST ends.
  bool form_question() {
    bool ask = verbose();
    for (;;) {
      if (ask) line(window_set_ ? FORM_QUESTION_WITH_WINDOW : FORM_QUESTION);
      // The question is written again only after HELP or an answer that was not understood. After
      // a window typed in verbose mode it is already on the screen, because typed_corners() writes
      // it behind the last coordinate.
      ask = false;
      if (word("HELP")) {
        ask = true;
        continue;
      }
      // A window can be set once per LIST. With window_set_ true, IN falls through to the end of
      // the loop and is discarded like an unknown word.
      if (!window_set_ && word("IN  ")) {
        // CANCEL in the window ends LIST without a message, but as a cancel all the same.
        if (window_dialogue() == WindowResult::CANCELLED) {
          s_.mark_cancelled();
          return false;
        }
        continue;
      }
      if (word("INPU")) {
        form_ = ListingForm::INPUT;
        return true;
      }
      if (word("OUTP")) {
        form_ = ListingForm::OUTPUT;
        output_asked_ = true;
        return true;
      }
      if (word("CANC")) {
        cancel();
        return false;
      }
      s_.discard_line();
      ask = true;
    }
  }

  // The kind question; false to go back to the analysis check (ERROR).
  bool element_question() {
    bool ask = verbose();
    for (;;) {
      if (ask) {
        line(ELEMENT_QUESTION[0]);
        line(ELEMENT_QUESTION[1]);
      }
      // Quiet mode suppresses only the first asking. From here on the question is repeated in
      // either mode, which is also how HELP works: it just goes round the loop.
      ask = true;
      if (word("CANC")) {
        cancel();
        return true;
      }
      if (word("HELP")) continue;
      if (word("RESE")) return sections(SectionKind::RESERVOIRS, SectionChain::SINGLE);
      if (word("BOOS")) return sections(SectionKind::BOOSTERS, SectionChain::SINGLE);
      if (word("PRV ") || word("PRES")) return sections(SectionKind::PRVS, SectionChain::SINGLE);
      if (word("CHEC")) return sections(SectionKind::CHECK_VALVES, SectionChain::SINGLE);
      // ALL starts the chain at the reservoirs and ends it with the PRVs. Check valves are listed
      // only when asked for by CHECK, unlike in the automatic listing of a batch job.
      if (word("ALL ")) return sections(SectionKind::RESERVOIRS, SectionChain::THROUGH_PRVS);
      if (word("ERRO")) return false;
      if (word("NODE")) return selection(false);
      if (word("PIPE")) return selection(true);
      s_.discard_line();
    }
  }

  // The result is true so that element_question() can return it directly as the end of LIST. The
  // window and the filter are not passed on: they act on node and pipe listings only.
  bool sections(SectionKind kind, SectionChain chain) {
    print_sections(s_, kind, form_, chain, '1');
    return true;
  }

  // --- Window -------------------------------------------------------------------------

  WindowResult window_dialogue() {
    for (;;) {
      const bool on_map = s_.map.map_scaled;
      if (verbose()) {
        const char* const* prompt = on_map ? MAP_CORNERS : TYPED_CORNERS;
        line(" " + s_.alert() + prompt[0]);
        line(prompt[1]);
      }
      // A first answer that is not a digitizer point falls through to typed_corners(), so
      // coordinates can be typed even when a map is up.
      if (on_map) {
        Token first = s_.read_token(DIGITIZER_POINT);
        if (first.accepted) {
          const MapPoint lower_left = map_point(first);
          Token second = s_.read_token(DIGITIZER_POINT);
          if (second.accepted) {
            set_window(lower_left, map_point(second));
            return WindowResult::SET;
          }
          if (word("CANC")) return WindowResult::CANCELLED;
          // The second corner was not a digitizer point. The first is dropped with it, and both
          // corners are taken again from the top of the loop, pointed or typed.
          line(" " + s_.alert() + TYPED_CORNERS[0]);
          line(TYPED_CORNERS[1]);
          s_.discard_line();
          continue;
        }
      }
      const WindowResult result = typed_corners();
      if (result != WindowResult::RESTART) return result;
    }
  }

  // The two readings of a digitizer point travel in token_code and token_value, the second cut to
  // a whole number here. The transform gives coordinates that in_window() can compare with node_x
  // and node_y.
  MapPoint map_point(const Token& point) {
    return map_transform(s_.map, s_.model.map_axes, point.token_code, static_cast<int>(point.token_value));
  }

  // Reads x and y of the lower left corner, then of the upper right: 10 20 100 200 gives x from 10
  // to 100 and y from 20 to 200. ERROR after a number takes back that number alone. The members
  // are set only when all four have been read, so a refused coordinate leaves no half-set window.
  WindowResult typed_corners() {
    MapPoint corner[2]{};
    for (int k = 0; k < 2; ++k) {
      for (;;) {
        Token x = s_.read_token(REAL);
        if (!x.accepted) return refused_coordinate();
        corner[k].x = x.token_value;
        if (!word("ERRO")) break;
      }
      for (;;) {
        Token y = s_.read_token(REAL);
        if (!y.accepted) return refused_coordinate();
        corner[k].y = y.token_value;
        // The prompt for the next step has to come before the ERROR test, because that test
        // already reads the user's next answer. After the second corner the next step is the form
        // question.
        if (verbose()) {
          line(k == 0 ? " " + s_.alert2() + UPPER_RIGHT_CORNER
                      : std::string(FORM_QUESTION_WITH_WINDOW));
        }
        if (!word("ERRO")) break;
      }
    }
    set_window(corner[0], corner[1]);
    return WindowResult::SET;
  }

  // Anything but CANCEL throws away the rest of the line and the corners read so far.
  WindowResult refused_coordinate() {
    if (word("CANC")) return WindowResult::CANCELLED;
    s_.discard_line();
    return WindowResult::RESTART;
  }

  // Corners are kept as given: corners the wrong way round give an empty window.
  void set_window(MapPoint lower_left, MapPoint upper_right) {
    window_set_ = true;
    window_x_min_ = lower_left.x;
    window_y_min_ = lower_left.y;
    window_x_max_ = upper_right.x;
    window_y_max_ = upper_right.y;
  }

  // The edges belong to the window. A node number outside the table counts as outside, which also
  // keeps the array access in range. Corners given as x 10 and x 5 need 10 <= x <= 5, which no
  // node meets.
  bool in_window(int node) const {
    if (node < 1 || node > s_.model.capacity.nodes) return false;
    const Node& n = s_.model.nodes[node];
    return window_x_min_ <= n.node_x && n.node_x <= window_x_max_ && window_y_min_ <= n.node_y &&
           n.node_y <= window_y_max_;
  }

  // --- Selection ----------------------------------------------------------------------

  // Always ends LIST.
  bool selection(bool pipes) {
    bool ask = verbose();
    for (;;) {
      if (ask) {
        line(std::string(" INDICATE WHICH ") + (pipes ? "PIPE" : "NODE") + "S SHOULD BE LISTED.");
        line(MORE_INFORMATION);
      }
      // ASK_AGAIN stays silent in quiet mode and simply waits for a new answer. After help the
      // question is not repeated, since the help text has just listed the choices.
      switch (selection_answer(pipes)) {
        case Next::DONE: return true;
        case Next::ASK_AGAIN: ask = verbose(); break;
        case Next::ASK_AGAIN_ALWAYS: ask = true; break;
        case Next::AFTER_HELP: ask = false; break;
      }
    }
  }

  void help_text(bool pipes) {
    line(" INDICATE EITHER");
    line(std::string("   (1) ALL  TO LIST ALL ") + (pipes ? "PIPE" : "NODE") + "S IN SYSTEM");
    if (pipes) {
      for (const char* record : PIPE_HELP) line(record);
    } else {
      line(NODE_HELP);
    }
    if (form_ == ListingForm::OUTPUT) {
      // The GT/LT choice takes the number after the fixed ones: five precede it for pipes, giving
      // (6), and two for nodes, giving (3).
      line("   (" + layout::I(pipes ? 6 : 3, 1) + LIMIT_HELP);
      line(pipes ? LIMIT_HELP_PIPES : LIMIT_HELP_NODES);
    }
  }

  Next selection_answer(bool pipes) {
    while (word("HELP")) help_text(pipes);
    limit_value_ = 0.0f;
    // Limits compare analysis results, so they are recognised only in output form, which run()
    // allows only when there are results.
    if (form_ == ListingForm::OUTPUT) {
      if (word("GT  ") || word("GREA")) {
        filter_ = Filter::AT_LEAST;
        return limit(pipes);
      }
      if (word("LESS") || word("LT  ")) {
        filter_ = Filter::AT_MOST;
        return limit(pipes);
      }
    }
    // Clears what an earlier attempt may have left. After GT and then ERROR the filter is still
    // AT_LEAST, and a following ALL would otherwise list only part of the network.
    filter_ = Filter::NONE;
    if (word("ALL ")) {
      list_all(pipes);
      return Next::DONE;
    }
    return pipes ? pipe_selection() : node_range();
  }

  // Opens the range to all slots and leaves the filter alone, so the limit and TO selections use
  // it as well: they set filter_ first and let the listing loop pick out the matches.
  void list_all(bool pipes) {
    range_first_ = 1;
    if (pipes) {
      range_last_ = s_.model.pipe_slots;
      list_pipes();
    } else {
      range_last_ = s_.model.node_slots;
      list_nodes();
    }
  }

  // The first read has no prompt, so the number can follow GT or LT directly. The prompt appears,
  // in either mode, only after an answer that is neither a number, CANCEL nor ERROR.
  Next limit(bool pipes) {
    for (;;) {
      Token value = s_.read_token(REAL);
      if (value.accepted) {
        limit_value_ = value.token_value;
        list_all(pipes);
        return Next::DONE;
      }
      if (word("CANC")) {
        cancel();
        return Next::DONE;
      }
      if (word("ERRO")) return Next::ASK_AGAIN;
      line(pipes ? LIMIT_PROMPT_PIPES : LIMIT_PROMPT_NODES);
      s_.discard_line();
    }
  }

  // One name of a node range: its sort key, or how the step ends.
  enum class RangeName { KEY, ERROR, ENDED };
  // `next` is set only when the result is ENDED. ERROR is left to the caller, because it means
  // something different for the first name than for the second.
  RangeName range_name(std::string& key, Next& next) {
    Token name = s_.read_token(ANY);
    if (name.is("ERRO")) return RangeName::ERROR;
    if (name.is("CANC")) {
      cancel();
      next = Next::DONE;
      return RangeName::ENDED;
    }
    if (name.token_class == KEYWORD || name.token_class == DIGITIZER_POINT) {
      line(" " + s_.alert() + ILLEGAL_INPUT);
      s_.discard_line();
      next = Next::ASK_AGAIN_ALWAYS;
      return RangeName::ENDED;
    }
    // A name that is not in the network stands for the last name below it.
    key = make_sort_key(s_.reader.token_name_field());
    return RangeName::KEY;
  }

  // ERROR in place of the first name goes back to the selection question; in place of the second
  // it asks for that name again and keeps the first.
  Next node_range() {
    std::string first_key;
    std::string last_key;
    Next next = Next::DONE;
    switch (range_name(first_key, next)) {
      case RangeName::ERROR: return Next::ASK_AGAIN_ALWAYS;
      case RangeName::ENDED: return next;
      case RangeName::KEY: break;
    }
    for (;;) {
      RangeName result = range_name(last_key, next);
      if (result == RangeName::ENDED) return next;
      if (result == RangeName::KEY) break;
      line(" " + s_.alert() + RE_ENTER_NODE);
    }
    // The keys are turned into positions in the sorted node list, so the order must be up to date
    // before they are looked up.
    ensure_node_order(s_);
    range_first_ = locate_sort_key(s_, first_key);
    range_last_ = locate_sort_key(s_, last_key);
    // The names may be given in either order: positions 12 and 5 list 5 to 12.
    if (range_first_ > range_last_) std::swap(range_first_, range_last_);
    list_nodes();
    return Next::DONE;
  }

  Next pipe_selection() {
    if (word("TO  ")) return touching();
    Token first = s_.read_token(INTEGER);
    if (first.accepted) {
      range_first_ = first.token_code;
      for (;;) {
        Token last = s_.read_token(INTEGER);
        if (last.accepted) {
          range_last_ = last.token_code;
          list_pipes();
          return Next::DONE;
        }
        // ERROR in place of the second number asks for it again and keeps the first. Any other
        // refused answer leaves the loop for the CANCEL test and the help text below.
        if (!word("ERRO")) break;
        line(SECOND_PIPE_NUMBER);
      }
    } else {
      if (word("FROM")) {
        if (word("ERRO")) return Next::ASK_AGAIN;
        // The word FROM is taken already: the identification reads a fresh FROM ... TO.
        const int32_t pipe = identify_pipe(s_.term, s_.model, false, PipeMode::BY_NODES);
        // No pipe identified ends LIST as a cancel. A pipe that is found becomes a range of one
        // and still goes through list_pipes(), so with a window set it is listed only if one of
        // its ends lies inside.
        if (pipe == 0) {
          cancel();
        } else {
          range_first_ = range_last_ = pipe;
          list_pipes();
        }
        return Next::DONE;
      }
      if (word("ERRO")) return Next::ASK_AGAIN;
    }
    if (word("CANC")) {
      cancel();
      return Next::DONE;
    }
    s_.discard_line();
    help_text(true);
    return Next::AFTER_HELP;
  }

  // The old line is dropped before the last test, which takes a TO if the user types it again. Its
  // result is ignored on purpose: both TO PIPE 7 and PIPE 7 are then understood by the loop in
  // touching().
  void to_help() {
    line(" " + s_.alert() + TO_HELP[0]);
    line(TO_HELP[1]);
    s_.discard_line();
    word("TO  ");
  }

  // TO PIPE n or TO NODE name: the pipes touching the pipe's end nodes or the node.
  Next touching() {
    for (;;) {
      Token object = s_.read_token(ANY);
      if (object.is("ERRO")) return Next::ASK_AGAIN;
      if (object.is("CANC")) {
        cancel();
        return Next::DONE;
      }
      const bool by_pipe = object.is("PIPE");
      if (!by_pipe && !object.is("NODE")) {
        to_help();
        continue;
      }
      filter_ = Filter::TOUCHING;
      // -1 stands for no node. TO NODE fills in only the first of the two, and the second must not
      // keep a node from an earlier attempt.
      touch_node_1_ = touch_node_2_ = -1;
      // Read as ANY because the target may be a pipe number or a node name; which of them is
      // wanted is checked below.
      Token target = s_.read_token(ANY);
      if (target.is("CANC")) {
        cancel();
        return Next::DONE;
      }
      if (target.is("ERRO")) {
        to_help();
        continue;
      }
      if (by_pipe) {
        if (target.token_class != INTEGER) {
          to_help();
          continue;
        }
        const int n = target.token_code;
        // The number must be checked against both bounds before the pipe is looked at. A from node
        // of 0 marks a slot without a pipe.
        if (n < 1 || n > s_.model.pipe_slots || n > s_.model.capacity.pipes ||
            s_.model.pipes[n].pipe_from_node == 0) {
          line(" NO PIPE " + layout::I_wide(n, 5) + " EXISTS.");
          to_help();
          continue;
        }
        // If pipe 7 runs from node 3 to node 9, each pipe with an end at 3 or 9 is selected, pipe
        // 7 itself included.
        touch_node_1_ = s_.model.pipes[n].pipe_from_node;
        touch_node_2_ = s_.model.pipes[n].pipe_to_node;
      } else {
        const std::string name = s_.reader.token_name_field();
        const auto found = find_node(s_.model, name);
        if (!found.found) {
          line(" NO NODE " + layout::A(name, 8) + " EXISTS.");
          to_help();
          continue;
        }
        touch_node_1_ = found.node;
      }
      list_all(true);
      return Next::DONE;
    }
  }

  // --- Listing loops ------------------------------------------------------------------

  // The paging question; true to go on.
  bool continue_listing() {
    line(" ");
    for (;;) {
      line(" " + s_.alert() + NOT_COMPLETE);
      if (word("YES ")) return true;
      if (word("NO  ")) return false;
      s_.discard_line();
    }
  }

  void list_nodes() {
    // Needed here although node_range() has already done it: ALL and the limit selections arrive
    // without having sorted the nodes.
    ensure_node_order(s_);
    const Model& m = s_.model;
    const AnalysisState& a = s_.analysis;
    node_heading(s_, form_);
    const int per_page = form_ == ListingForm::INPUT ? NODES_PER_PAGE_INPUT : NODES_PER_PAGE_OUTPUT;
    // For nodes the range counts positions in sorted order, not node numbers. It is clamped at
    // both ends before sorted_nodes is indexed.
    const int first = std::max<int>(range_first_, 1);
    const int last = std::min<int>({range_last_, m.node_slots, m.capacity.nodes});
    int printed = 0;
    for (int p = first; p <= last; ++p) {
      const int i = s_.reports.sorted_nodes[p];
      if (i < 1 || i > m.capacity.nodes || is_blank(m.nodes[i].node_name)) continue;
      if (filter_ == Filter::AT_MOST && a.node_pressure[i] > limit_value_) continue;
      if (filter_ == Filter::AT_LEAST && a.node_pressure[i] < limit_value_) continue;
      if (window_set_ && !in_window(i)) continue;
      node_line(s_, form_, static_cast<int32_t>(i));
      // Lines printed are counted, not positions passed, so filtered nodes do not fill a page. No
      // question follows the last position, but it can be asked when the remaining positions hold
      // nothing that passes the filter.
      if (++printed == per_page && p != last) {
        if (!continue_listing()) return;
        node_heading(s_, form_);
        printed = 0;
      }
    }
  }

  bool pipe_selected(int j) const {
    const Pipe& pipe = s_.model.pipes[j];
    // The limit applies to the size of the gradient whatever its sign: -3 passes GT 2 and fails LT
    // 2.
    const float gradient = std::fabs(s_.analysis.pipe_gradient[j]);
    switch (filter_) {
      case Filter::AT_MOST:
        if (gradient > limit_value_) return false;
        break;
      case Filter::AT_LEAST:
        if (gradient < limit_value_) return false;
        break;
      case Filter::TOUCHING:
        if (pipe.pipe_from_node != touch_node_1_ && pipe.pipe_from_node != touch_node_2_ &&
            pipe.pipe_to_node != touch_node_1_ && pipe.pipe_to_node != touch_node_2_)
          return false;
        break;
      case Filter::NONE:
        break;
    }
    // One end inside the window is enough. A pipe that crosses the window with both ends outside
    // is not listed.
    return !window_set_ || in_window(pipe.pipe_from_node) || in_window(pipe.pipe_to_node);
  }

  // Pipe numbers outside 1..pipe_slots are left out of the range.
  void list_pipes() {
    const Model& m = s_.model;
    pipe_heading(s_, form_);
    const int first = std::max<int>(range_first_, 1);
    const int last = std::min<int>({range_last_, m.pipe_slots, m.capacity.pipes});
    int printed = 0;
    for (int j = first; j <= last; ++j) {
      // Unused slots are skipped before the filter looks at their nodes and gradient.
      if (m.pipes[j].pipe_from_node == 0 || !pipe_selected(j)) continue;
      pipe_line(s_, form_, static_cast<int32_t>(j));
      if (++printed == PIPES_PER_PAGE && j != last) {
        if (!continue_listing()) return;
        pipe_heading(s_, form_);
        printed = 0;
      }
    }
    line(" ");
  }

  ReportContext& s_;
  ListingForm form_ = ListingForm::INPUT;
  // Kept apart from form_, which run() sets back to INPUT when there are no results. Without it
  // the notice could not tell a user who asked for OUTPUT from one who asked for INPUT.
  bool output_asked_ = false;
  // Pipe numbers for a pipe listing, positions in the sorted node list for a node listing.
  int32_t range_first_ = 0;
  int32_t range_last_ = 0;
  Filter filter_ = Filter::NONE;
  // Compared with the node pressure or with the absolute pipe gradient, depending on the listing.
  float limit_value_ = 0.0f;
  int32_t touch_node_1_ = -1;
  int32_t touch_node_2_ = -1;
  bool window_set_ = false;
  float window_x_min_ = 0.0f;
  float window_x_max_ = 0.0f;
  float window_y_min_ = 0.0f;
  float window_y_max_ = 0.0f;
};

}  // namespace

// The dialogue object lives for one command, so a window or filter from one LIST does not carry
// over to the next.
void list_command(ReportContext& session) {
  // A batch job has no dialogue: its listing goes straight to its output.
  if (session.term.job.batch_job) {
    print_automatic_listing(session, '1');
    return;
  }
  ListDialogue(session).run();
}

}  // namespace korvan
