// RESERVOIR, PRV and BOOSTER in ENTER and REVISE mode, driven by typed answers on a
// small network read from a file: the exact dialogues, the refusals, what is stored,
// and that a cancelled dialogue leaves the element tables and the curve store alone.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editing/special_elements.h"
#include "files/network_files.h"
#include "model/invariants.h"
#include "model/network_edit.h"
#include "model/node_names.h"

namespace korvan {
namespace {

using testing::A1;
using testing::dump;
using testing::Harness;
using testing::read_network;
using testing::with_fixed;
using Lines = std::vector<std::string>;

// P is a pressure node and so the first source; R1 a reservoir without pumps; R2 a
// plain node. A booster sits on pipe 5, a PRV on pipe 3 (source P).
const Lines NETWORK = {"NODE",
                       "1 P 150",
                       "PRES 43.29",
                       "1 R1 100",
                       "1 R2 120",
                       "1 A 90 50",
                       "1 B 80 50",
                       "1 C 85 30",
                       "PIPES",
                       "1 R1 A 12 130 1000",
                       "2 A B 10 130 1000",
                       "3 B C 8 130 1000",
                       "4 P C 8 130 1000",
                       "5 A C 8 130 1000",
                       "6 R2 B 8 130 1000",
                       "RESE R1 250 0.5",
                       "BOOS 5 4 2",
                       "50 45 40 30",
                       "0 5 10 15",
                       "PRV 3 40 0.5 P"};

const std::string NEXT = " ENTER NEXT MAIN COMMAND.";
const std::string NODE_PROMPT = " INPUT A NODE NAME, OR CANCEL MAIN COMMAND.";
const std::string PIPE_PROMPT = " IDENTIFY A PIPE. TYPE HELP IF MORE INSTRUCTIONS NEEDED.";
const std::string BOOSTER_MENU = " INDICATE EITHER PP, CURVE, OR DONE.";
const std::string RESERVOIR_MENU = " INDICATE EITHER HGLCON, FRACTION, PP, CURVE, OR DONE.";
const std::string PRV_MENU = " ENTER EITHER DONE, PRESSURE, K OR RESERVOIR";
const Lines PRV_VALUES = {" ENTER DOWNSTREAM PRESSURE AND VALVE COEFFICIENT AS TWO ",
                          "  CONSECUTIVE NUMBERS OR CANCEL PRV COMMAND."};
const std::string SOURCE_QUESTION = " INDICATE THE NODE OF THE ASSOCIATED RESERVOIR FOR THIS PRV.";
const std::string SOURCE_CHOICE = " ENTER X IF KORVAN SHOULD MAKE THE CHOICE.";
const Lines HGL_PROMPT = {" ENTER THE HGL CONSTANT--", "     THE WATER LEVEL (IF A TYPE 1 RESERVOIR)",
                          "  OR THE PUMP ELEVATION (IF A TYPE 2 RESERVOIR).",
                          " THIS VALUE MUST BE IN   FEET   ABOVE DATUM."};
const std::string HOW_MANY = " HOW MANY POINTS WILL BE ENTERED?";
const std::string ENTER_4_H = " " + A1 + "ENTER  4 VALUES OF H";
const std::string ENTER_4_Q = " " + A1 + "ENTER  4 VALUES OF Q";

const std::string BOOSTER_CANCELLED = " BOOSTER COMMAND HAS BEEN CANCELLED.";
const std::string REVISE_BOOSTER_CANCELLED = " REVISE BOOSTER COMMAND HAS BEEN CANCELLED.";
const std::string PRV_CANCELLED = " " + A1 + "PRV COMMAND CANCELLED.";
const std::string REVISE_PRV_CANCELLED = " " + A1 + "REVISE PRV COMMAND CANCELLED.";
const std::string RESERVOIR_CANCELLED = " " + A1 + "RESERVOIR COMMAND CANCELLED.";
const std::string REVISE_RESERVOIR_CANCELLED = " " + A1 + "REVISE RESERVOIR COMMAND CANCELLED.";

Lines cat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Everything the dialogue may write: counts, element rows, the whole curve store, and
// the node and pipe fields that belong to the elements, to the bit.
std::string element_state(const Model& m) {
  std::ostringstream o;
  o << std::hexfloat;
  o << m.reservoir_count << ' ' << m.booster_count << ' ' << m.prv_count << ' ' << m.check_count
    << '\n';
  for (const Reservoir& r : m.reservoirs) {
    o << r.reservoir_node << ' ' << r.reservoir_hgl << ' ' << r.source_pump_count << ' '
      << r.reservoir_curve_slot;
    for (float c : r.source_curve) o << ' ' << c;
    o << '\n';
  }
  for (const BoosterStation& b : m.boosters) {
    o << b.booster_pipe << ' ' << b.booster_pump_count << ' ' << b.booster_curve_slot;
    for (float c : b.booster_curve) o << ' ' << c;
    o << '\n';
  }
  for (const Prv& v : m.prvs)
    o << v.prv_pipe << ' ' << v.prv_setting << ' ' << v.prv_loss_coef << ' '
      << v.prv_reservoir_node << ' ' << v.prv_active << '\n';
  for (const auto& kind : m.curves)
    for (const PumpCurve& c : kind) {
      o << c.curve_point_count;
      for (int k = 0; k < CURVE_CAPACITY; ++k) o << ' ' << c.curve_head[k] << ' ' << c.curve_flow[k];
      o << '\n';
    }
  for (const Node& n : m.nodes) o << n.node_supply_fraction << ' ' << n.node_has_pressure << ' ';
  for (const Pipe& p : m.pipes) o << p.pipe_has_prv;
  return o.str();
}

// The head law of the stored coefficients passes through the points it was fitted to
// (four points: the law's degree is three at most, so the fit is exact). Flows count as
// negative for a reservoir's pumps.
template <std::size_t N>
void expect_law_through(const std::array<float, N>& law, const PumpCurve& curve, bool reservoir) {
  ASSERT_EQ(curve.curve_point_count, 4);
  for (int k = 0; k < 4; ++k) {
    const double x = reservoir ? -curve.curve_flow[k] : curve.curve_flow[k];
    double head = 0.0;
    for (std::size_t c = N; c-- > 0;) head = head * x + law[c];
    EXPECT_NEAR(head, curve.curve_head[k], 1e-3 * curve.curve_head[k]) << "point " << k;
  }
}

// The name as it stands in its eight columns of a message.
std::string nm(const char* name) { return name_field(name); }

class SpecialElementTest : public testing::WorkFolder {
 protected:
  void SetUp() override {
    WorkFolder::SetUp();
    reload();
  }
  // A fresh session with the network just read.
  void reload() {
    harness_ = std::make_unique<Harness>();
    ASSERT_EQ(read_network(h(), with_fixed(NETWORK)), testing::RETURNED);
    h().take_records();
    ASSERT_EQ(m().reservoir_count, 2);
    ASSERT_TRUE(m().nodes[node("P")].node_has_pressure);
    before = element_state(m());
  }

  Harness& h() { return *harness_; }
  Model& m() { return h().session.model; }
  int32_t node(const char* name) { return find_node(m(), name_field(name)).node; }

  // Runs the dialogue on the typed lines, followed by a line holding HALT as the main
  // loop would read it; gives the records the dialogue wrote. The token it left for the
  // main loop is kept in `next`, and the lines it did not read are dropped.
  Lines edit(ElementMode mode, ElementKind kind, const Lines& typed, bool verbose = false) {
    Terminal& term = h().session.term;
    term.discard_line();
    term.job.verbose_mode = verbose;
    term.job.cancel_marker = false;
    h().type(typed);
    h().type({"HALT"});
    EXPECT_EQ(h().run([&](Session& s) { edit_special_element(s, mode, kind); }),
              testing::RETURNED);
    Lines records = h().take_records();
    EXPECT_EQ(first_model_violation(m()), "");
    next = term.read_token(ANY).word;
    while (h().console.read_line()) {
    }
    h().take_records();
    return records;
  }
  bool cancelled() { return h().session.term.job.cancel_marker; }

  std::unique_ptr<Harness> harness_;
  std::string before;
  std::string next;
};

// --- Reservoir ---------------------------------------------------------------------

TEST_F(SpecialElementTest, NewReservoirWithPumpCurveFractionAndPumpCount) {
  const Lines r = edit(ElementMode::ENTER, ElementKind::RESERVOIR,
                       {"R2", "300", "CURVE 4", "245 235 220 195", "0 400 800 1200",
                        "FRACTION 1.5 PP 0 DONE LIST"},
                       true);
  EXPECT_EQ(r, cat({{NODE_PROMPT}, HGL_PROMPT,
                    {RESERVOIR_MENU, HOW_MANY, ENTER_4_H, ENTER_4_Q, RESERVOIR_MENU,
                     " ENTER THE NUMERIC VALUE.", RESERVOIR_MENU,
                     " INDICATE NUMBER OF PARALLEL PUMPS.", RESERVOIR_MENU, " ", NEXT}}))
      << dump(r);
  EXPECT_FALSE(cancelled());
  EXPECT_EQ(next, "LIST");

  ASSERT_EQ(m().reservoir_count, 3);
  const Reservoir& row = m().reservoirs[3];
  EXPECT_EQ(row.reservoir_node, node("R2"));
  EXPECT_EQ(row.reservoir_hgl, 300.0f);
  EXPECT_EQ(row.source_pump_count, 1.0f);        // a count of 0 is stored as 1
  EXPECT_EQ(m().nodes[node("R2")].node_supply_fraction, 0.0f);   // 1.5 is no share
  // Slots 1 and 2 belong to P and R1 (no curves, but taken).
  EXPECT_EQ(row.reservoir_curve_slot, 3);
  const PumpCurve& slot = m().curves[RESERVOIR_CURVE][3];
  ASSERT_EQ(slot.curve_point_count, 4);
  EXPECT_EQ(slot.curve_head[3], 195.0f);
  EXPECT_EQ(slot.curve_flow[3], 1200.0f);
  expect_law_through(row.source_curve, slot, true);
}

TEST_F(SpecialElementTest, NewReservoirWithoutPumpsKeepsItsSlotWithNoPoints) {
  edit(ElementMode::ENTER, ElementKind::RESERVOIR, {"R2 275 FRACTION -0.25 DONE"});
  ASSERT_EQ(m().reservoir_count, 3);
  EXPECT_EQ(m().reservoirs[3].reservoir_hgl, 275.0f);
  EXPECT_EQ(m().nodes[node("R2")].node_supply_fraction, -0.25f);
  EXPECT_EQ(m().curves[RESERVOIR_CURVE][3].curve_point_count, 0);
}

TEST_F(SpecialElementTest, ReservoirValueQuestions) {
  // ERROR at the HGL asks for the node again; the HGL refused, then taken; ERROR after
  // it asks for it again; a label without a number, and ERROR on the next line drops the
  // label (after the message once more, as the value is read again first); ERROR at the
  // confirmation goes back to the menu.
  const Lines refused = {" " + A1 + "EITHER  (1) ENTER NUMERIC VALUE , OR",
                         "         (2) INDICATE ERROR TO DISREGARD LABEL JUST ENTERED."};
  const Lines r = edit(ElementMode::ENTER, ElementKind::RESERVOIR,
                       {"A ERROR R2 HIGH", "300 ERROR 310 HGLCON LOW", "ERROR FRACTION 0.3 DONE ERROR DONE"},
                       true);
  EXPECT_EQ(r, cat({{NODE_PROMPT}, HGL_PROMPT, {NODE_PROMPT}, HGL_PROMPT,
                    {" ENTER VALUE OF PUMP OR WATER ELEVATION.", RESERVOIR_MENU}, HGL_PROMPT,
                    {RESERVOIR_MENU, " ENTER THE NUMERIC VALUE."}, refused, refused,
                    {" ENTER THE NUMERIC VALUE.", RESERVOIR_MENU, " ", NEXT, " ", NEXT}}))
      << dump(r);
  EXPECT_FALSE(cancelled());
  ASSERT_EQ(m().reservoir_count, 3);
  EXPECT_EQ(m().reservoirs[3].reservoir_node, node("R2"));
  EXPECT_EQ(m().reservoirs[3].reservoir_hgl, 310.0f);
  EXPECT_EQ(m().nodes[node("R2")].node_supply_fraction, 0.3f);
  EXPECT_EQ(m().nodes[node("A")].node_supply_fraction, 0.0f);
}

TEST_F(SpecialElementTest, RevisedReservoirKeepsWhatIsNotChanged) {
  const int32_t r1 = node("R1");
  const Lines r = edit(ElementMode::REVISE, ElementKind::RESERVOIR,
                       {"R1", "HGLCON 260 PP 3", "CURVE 4 245 235 220 195 0 400 800 1200 DONE"});
  EXPECT_EQ(r, (Lines{HOW_MANY, ENTER_4_H, ENTER_4_Q})) << dump(r);
  EXPECT_FALSE(cancelled());
  EXPECT_EQ(m().reservoir_count, 2);
  const Reservoir& row = m().reservoirs[2];
  EXPECT_EQ(row.reservoir_node, r1);
  EXPECT_EQ(row.reservoir_hgl, 260.0f);
  EXPECT_EQ(row.source_pump_count, 3.0f);
  EXPECT_EQ(m().nodes[r1].node_supply_fraction, 0.5f);
  EXPECT_EQ(m().curves[RESERVOIR_CURVE][row.reservoir_curve_slot].curve_point_count, 4);
  EXPECT_NE(row.source_curve[1], 0.0f);
  // The pressure node's entry is untouched.
  EXPECT_EQ(m().reservoirs[1].reservoir_node, node("P"));
}

// --- Booster -----------------------------------------------------------------------

TEST_F(SpecialElementTest, NewBoosterDoneBeforeAnyCurveGoesOn) {
  const Lines r = edit(ElementMode::ENTER, ElementKind::BOOSTER,
                       {"6 DONE PP", "CURVE 4 50 45 40 30 0 5 10 15", "DONE"}, true);
  EXPECT_EQ(r, (Lines{PIPE_PROMPT, BOOSTER_MENU,
                      " " + A1 + "YOU HAVE ENTERED NO PUMP CURVE FOR THIS BOOSTER COMMAND.",
                      " DONE HAS BEEN DISREGARDED SO YOU MAY ENTER A PUMP CURVE",
                      "  OR CANCEL BOOSTER COMMAND.", HOW_MANY, ENTER_4_H, ENTER_4_Q,
                      BOOSTER_MENU, " ", NEXT}))
      << dump(r);
  ASSERT_EQ(m().booster_count, 2);
  const BoosterStation& row = m().boosters[2];
  EXPECT_EQ(row.booster_pipe, 6);
  EXPECT_EQ(row.booster_pump_count, 1.0f);
  EXPECT_EQ(row.booster_curve_slot, 2);
  const PumpCurve& slot = m().curves[BOOSTER_CURVE][2];
  ASSERT_EQ(slot.curve_point_count, 4);
  EXPECT_EQ(slot.curve_head[0], 50.0f);
  EXPECT_EQ(slot.curve_flow[3], 15.0f);
  expect_law_through(row.booster_curve, slot, false);
  // The booster read from the file keeps its own row and slot.
  EXPECT_EQ(m().boosters[1].booster_pipe, 5);
  EXPECT_EQ(m().curves[BOOSTER_CURVE][1].curve_point_count, 4);
}

TEST_F(SpecialElementTest, BoosterErrorsStepBack) {
  // ERROR at the menu asks for the pipe again; ERROR at the confirmation goes back to
  // the pump dialogue.
  const Lines r = edit(ElementMode::ENTER, ElementKind::BOOSTER,
                       {"1 ERROR 6 PP 3 CURVE 4 50 45 40 30 0 5 10 15 DONE ERROR PP 2 DONE"}, true);
  EXPECT_EQ(r, (Lines{PIPE_PROMPT, BOOSTER_MENU, " RE-ENTER PIPE FOR THIS BOOSTER PUMP.",
                      PIPE_PROMPT, BOOSTER_MENU, " INDICATE NUMBER OF PARALLEL PUMPS.",
                      BOOSTER_MENU, HOW_MANY, ENTER_4_H, ENTER_4_Q, BOOSTER_MENU, " ", NEXT,
                      " INDICATE NUMBER OF PARALLEL PUMPS.", BOOSTER_MENU, " ", NEXT}))
      << dump(r);
  ASSERT_EQ(m().booster_count, 2);
  EXPECT_EQ(m().boosters[2].booster_pipe, 6);
  EXPECT_EQ(m().boosters[2].booster_pump_count, 2.0f);
}

TEST_F(SpecialElementTest, RevisedBoosterKeepsItsCurve) {
  const BoosterStation old = m().boosters[1];
  edit(ElementMode::REVISE, ElementKind::BOOSTER, {"5 PP 3 DONE"});
  EXPECT_FALSE(cancelled());
  EXPECT_EQ(m().booster_count, 1);
  EXPECT_EQ(m().boosters[1].booster_pump_count, 3.0f);
  EXPECT_EQ(m().boosters[1].booster_curve, old.booster_curve);
  EXPECT_EQ(m().curves[BOOSTER_CURVE][1].curve_point_count, 4);
  EXPECT_EQ(m().curves[BOOSTER_CURVE][1].curve_head[3], 30.0f);
}

// --- PRV -----------------------------------------------------------------------------

TEST_F(SpecialElementTest, NewPrvThanksAndErrorAtTheConfirmationAsksForTheSourceAgain) {
  const Lines r = edit(ElementMode::ENTER, ElementKind::PRV,
                       {"2", "45 0.6", "R1", "ERROR", "P", "LIST"}, true);
  EXPECT_EQ(r, cat({{PIPE_PROMPT}, PRV_VALUES,
                    {SOURCE_QUESTION, SOURCE_CHOICE, " THANK YOU.", " ", NEXT, SOURCE_QUESTION,
                     SOURCE_CHOICE, " THANK YOU.", " ", NEXT}}))
      << dump(r);
  EXPECT_EQ(next, "LIST");
  ASSERT_EQ(m().prv_count, 2);
  const Prv& row = m().prvs[2];
  EXPECT_EQ(row.prv_pipe, 2);
  EXPECT_EQ(row.prv_setting, 45.0f);
  EXPECT_EQ(row.prv_loss_coef, 0.6f);
  EXPECT_FALSE(row.prv_active);
  EXPECT_TRUE(m().pipes[2].pipe_has_prv);
  // The source typed last, a pressure node, not the default R1.
  EXPECT_EQ(row.prv_reservoir_node, node("P"));
}

// The source the user names is the one stored, in both modes; X takes the first
// reservoir that is not a pressure node.
TEST_F(SpecialElementTest, NewPrvTakesTheSourceAnswered) {
  struct Case {
    Lines typed;
    bool verbose;
    const char* source;
  };
  const Case cases[] = {{{"2 45 0.6 P LIST"}, false, "P"},
                        {{"2 45 0.6 P LIST"}, true, "P"},
                        {{"2 45 0.6 R1 LIST"}, false, "R1"},
                        {{"2 45 0.6 X LIST"}, false, "R1"},
                        {{"2 45 0.6 X LIST"}, true, "R1"},
                        {{"2 45 0.6 FROM P LIST"}, false, "P"},
                        // ERROR after the node in NOVERBOSE mode asks for the source again.
                        {{"2 45 0.6 R1 ERROR P LIST"}, false, "P"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed[0] + (c.verbose ? " verbose" : ""));
    reload();
    edit(ElementMode::ENTER, ElementKind::PRV, c.typed, c.verbose);
    EXPECT_FALSE(cancelled());
    EXPECT_EQ(next, "LIST");
    ASSERT_EQ(m().prv_count, 2);
    EXPECT_EQ(m().prvs[2].prv_reservoir_node, node(c.source));
  }
}

// A PRV typed on a pressure node keeps that source through STORE and READ, as the
// reader takes any source the file names.
TEST_F(SpecialElementTest, PrvOfAPressureNodeSurvivesStoreAndRead) {
  edit(ElementMode::ENTER, ElementKind::PRV, {"2 45 0.6 P"});
  ASSERT_EQ(m().prv_count, 2);
  h().type({"typed.dat", "YES"});
  ASSERT_EQ(h().run([](Session& s) { store_command(s); }), testing::RETURNED);
  EXPECT_TRUE(testing::has_line(read_lines("typed.dat"), "PRV 2 45.0000 0.6000 P "));
  Harness back;
  ASSERT_EQ(read_network(back, read_lines("typed.dat")), testing::RETURNED);
  const Model& read = back.session.model;
  ASSERT_EQ(read.prv_count, 2);
  for (int v = 1; v <= 2; ++v) {
    ASSERT_NE(read.prvs[v].prv_reservoir_node, 0) << v;
    EXPECT_EQ(read.nodes[read.prvs[v].prv_reservoir_node].node_name, nm("P")) << v;
  }
}

TEST_F(SpecialElementTest, NewPrvValuesAndSourceRefusals) {
  // HELP, a coefficient that is no number, nodes that are no source or do not exist,
  // ERROR back to the values and again back to the pipe.
  const Lines r = edit(ElementMode::ENTER, ElementKind::PRV,
                       {"2 HELP 45 HIGH", "45 0.6 R2", "Q", "B", "ERROR ERROR 2", "50 0.7 X LIST"});
  EXPECT_EQ(r, cat({PRV_VALUES, PRV_VALUES,
                    {" " + A1 + "NO RESERVOIR EXISTS AT NODE " + nm("R2"), " TRY AGAIN.",
                     " " + A1 + "NODE " + nm("Q") + " DOES NOT EXIST.  INPUT ANOTHER NODE NAME",
                     "   OR CANCEL MAIN COMMAND.",
                     " " + A1 + "NO RESERVOIR EXISTS AT NODE " + nm("B"), " TRY AGAIN.",
                     " RE-ENTER PIPE FOR THIS PRV."}}))
      << dump(r);
  EXPECT_EQ(next, "LIST");
  ASSERT_EQ(m().prv_count, 2);
  EXPECT_EQ(m().prvs[2].prv_pipe, 2);
  EXPECT_EQ(m().prvs[2].prv_setting, 50.0f);
  EXPECT_EQ(m().prvs[2].prv_loss_coef, 0.7f);
  EXPECT_EQ(m().prvs[2].prv_reservoir_node, node("R1"));
}

TEST_F(SpecialElementTest, XWithoutAnySourceIsRefused) {
  ASSERT_EQ(remove_source(m(), 2), EditResult::DONE);
  ASSERT_EQ(remove_source(m(), 1), EditResult::DONE);
  before = element_state(m());
  const Lines r = edit(ElementMode::ENTER, ElementKind::PRV, {"2 45 0.6 X", "CANCEL"});
  EXPECT_EQ(r, (Lines{" " + A1 + "NO RESERVOIR EXISTS IN THE SYSTEM.", " TRY AGAIN.",
                      PRV_CANCELLED}))
      << dump(r);
  EXPECT_TRUE(cancelled());
  EXPECT_EQ(element_state(m()), before);
}

TEST_F(SpecialElementTest, RevisedPrvMenu) {
  const Lines r = edit(ElementMode::REVISE, ElementKind::PRV,
                       {"3 PRES HIGH", "ERROR 55 K 0.8 ERROR 0.9 WHAT", "HELP RESE ERROR ERROR RESE R1",
                        "DONE LIST"},
                       true);
  const std::string new_value = " ENTER THE NEW VALUE.";
  EXPECT_EQ(r, (Lines{PIPE_PROMPT, PRV_MENU, new_value, " " + A1 + "A NUMBER DID NOT FOLLOW PRES LABEL.",
                      "  PRES AND WHATEVER FOLLOWED HAS BEEN DISREGARDED.", PRV_MENU,
                      " " + A1 + "RE-ENTER NUMERIC VALUE JUST ENTERED.", new_value, PRV_MENU,
                      new_value, PRV_MENU, " " + A1 + "RE-ENTER NUMERIC VALUE JUST ENTERED.",
                      new_value, PRV_MENU, " " + A1, PRV_MENU, "  OR CANCEL REVISE PRV COMMAND.",
                      // HELP; RESE, ERROR back to the menu, ERROR there shows the menu again.
                      PRV_MENU, SOURCE_QUESTION, PRV_MENU, PRV_MENU, SOURCE_QUESTION,
                      // The node taken, the menu answer is read at once.
                      PRV_MENU, " ", NEXT}))
      << dump(r);
  EXPECT_EQ(next, "LIST");
  ASSERT_EQ(m().prv_count, 1);
  const Prv& row = m().prvs[1];
  EXPECT_EQ(row.prv_pipe, 3);
  EXPECT_EQ(row.prv_setting, 55.0f);
  EXPECT_EQ(row.prv_loss_coef, 0.9f);
  EXPECT_EQ(row.prv_reservoir_node, node("R1"));
}

TEST_F(SpecialElementTest, RevisedPrvErrorInTheFirstTimeStateAsksForThePipe) {
  // ERROR at the first menu, and again after ERROR at the confirmation; X takes the
  // default source under REVISE too.
  const Lines r = edit(ElementMode::REVISE, ElementKind::PRV,
                       {"3 ERROR 3 K 0.7 DONE ERROR ERROR 3 RESE X DONE LIST"});
  EXPECT_EQ(r, (Lines{" RE-ENTER PIPE FOR THIS PRV.", " RE-ENTER PIPE FOR THIS PRV."})) << dump(r);
  EXPECT_EQ(next, "LIST");
  // The dialogue began again from the stored row: the 0.7 typed before was dropped.
  EXPECT_EQ(m().prvs[1].prv_loss_coef, 0.5f);
  EXPECT_EQ(m().prvs[1].prv_reservoir_node, node("R1"));
}

// --- Refusals, full tables and cancellations ------------------------------------------

struct RefusalCase {
  const char* name;
  ElementMode mode;
  ElementKind kind;
  Lines typed;
  Lines records;
};

TEST_F(SpecialElementTest, RefusalsCancelAndChangeNothing) {
  const RefusalCase cases[] = {
      {"reservoir_exists", ElementMode::ENTER, ElementKind::RESERVOIR, {"R1"},
       {" A RESERVOIR ALREADY EXISTS AT NODE " + nm("R1"),
        " THIS RESERVOIR CAN ONLY BE DELETED OR REVISED.", RESERVOIR_CANCELLED}},
      {"reservoir_at_pressure_node", ElementMode::ENTER, ElementKind::RESERVOIR, {"P"},
       {" A RESERVOIR MAY NOT BE PLACED AT NODE " + nm("P") + " UNTIL THE NODE'S",
        "  PRESSURE SETTING IS REMOVED VIA A REVISE NODE COMMAND.", RESERVOIR_CANCELLED}},
      {"revise_pressure_node", ElementMode::REVISE, ElementKind::RESERVOIR, {"P"},
       {" " + A1, " NO RESERVOIR EXISTS AT NODE " + nm("P"), REVISE_RESERVOIR_CANCELLED}},
      {"revise_no_reservoir", ElementMode::REVISE, ElementKind::RESERVOIR, {"A"},
       {" " + A1, " NO RESERVOIR EXISTS AT NODE " + nm("A"), REVISE_RESERVOIR_CANCELLED}},
      {"booster_exists", ElementMode::ENTER, ElementKind::BOOSTER, {"5"},
       {" " + A1, " ", " BOOSTER PUMP ALREADY ON PIPE   5, CONNECTING PIPES" + nm("A") + " AND" + nm("C"),
        BOOSTER_CANCELLED}},
      {"revise_no_booster", ElementMode::REVISE, ElementKind::BOOSTER, {"6"},
       {" " + A1, " THERE IS NO BOOSTER PUMP ON PIPE    6, CONNECTING NODES" + nm("R2") + " AND" + nm("B"),
        REVISE_BOOSTER_CANCELLED}},
      {"prv_exists", ElementMode::ENTER, ElementKind::PRV, {"FROM B TO C"},
       {" " + A1 + "PIPE    3 HAS BEEN IDENTIFIED.",
        " " + A1 + "PRV ALREADY ON PIPE   3 CONNECTING NODES " + nm("B") + " AND " + nm("C"), PRV_CANCELLED}},
      {"revise_no_prv", ElementMode::REVISE, ElementKind::PRV, {"2"},
       {" " + A1, " NO PRESSURE REDUCING VALVE ON PIPE   2, CONNECTING NODES " + nm("A") + " AND " + nm("B"),
        REVISE_PRV_CANCELLED}},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines r = edit(c.mode, c.kind, c.typed);
    EXPECT_EQ(r, c.records) << dump(r);
    EXPECT_TRUE(cancelled());
    EXPECT_EQ(element_state(m()), before);
  }
}

TEST_F(SpecialElementTest, FullTables) {
  // The PRV table full: its two lines and no third cancel message.
  m().limits.max_valves = 2;
  ASSERT_TRUE(add_prv(m(), 1, PrvValues{30.0f, 0.5f, 0}).done());
  before = element_state(m());
  Lines r = edit(ElementMode::ENTER, ElementKind::PRV, {"2"});
  EXPECT_EQ(r, (Lines{" " + A1 + "20 PRVS ALREADY EXIST.  NO MORE CAN BE ACCOMODATED.",
                      " PRV COMMAND CANCELLED."}))
      << dump(r);
  EXPECT_TRUE(cancelled());
  EXPECT_EQ(element_state(m()), before);

  // Limits above the curve store: slots the store does not have are never handed out.
  // Nodes N1.. on pipes 7.. carry reservoirs and boosters up to one short of the store;
  // the store's last slot is still used, then the table counts as full.
  m().limits.max_boosters = 30;
  m().limits.max_reservoirs = 30;
  for (int k = 1; k <= CURVE_SLOTS; ++k) {
    const std::string name = name_field("N" + std::to_string(k));
    const int32_t n = static_cast<int32_t>(m().node_slots + 1);
    ASSERT_TRUE(add_node(m(), n, name, NodeValues{}).done());
    Pipe pipe;
    pipe.pipe_from_node = node("A");
    pipe.pipe_to_node = n;
    pipe.pipe_diameter = 6.0f;
    pipe.pipe_rc = 100.0f;
    pipe.pipe_length = 100.0f;
    const int32_t number = static_cast<int32_t>(6 + k);
    ASSERT_TRUE(add_pipe(m(), number, pipe).done());
    if (m().reservoir_count < CURVE_SLOTS - 1) {
      ASSERT_TRUE(add_reservoir(m(), n, SourceValues{}).done());
    }
    if (m().booster_count < CURVE_SLOTS - 1) {
      BoosterValues values;
      values.coefficients = {50, -1, 0, 0, 0};
      values.curve = m().curves[BOOSTER_CURVE][1];
      ASSERT_TRUE(add_booster(m(), number, values).done());
    }
  }
  ASSERT_EQ(m().booster_count, CURVE_SLOTS - 1);
  ASSERT_EQ(m().reservoir_count, CURVE_SLOTS - 1);
  edit(ElementMode::ENTER, ElementKind::BOOSTER, {"6 CURVE 4 50 45 40 30 0 5 10 15 DONE"});
  ASSERT_EQ(m().booster_count, CURVE_SLOTS);
  EXPECT_EQ(m().boosters[CURVE_SLOTS].booster_curve_slot, CURVE_SLOTS);
  edit(ElementMode::ENTER, ElementKind::RESERVOIR, {"R2 300 DONE"});
  ASSERT_EQ(m().reservoir_count, CURVE_SLOTS);
  EXPECT_EQ(m().reservoirs[CURVE_SLOTS].reservoir_curve_slot, CURVE_SLOTS);

  before = element_state(m());
  r = edit(ElementMode::ENTER, ElementKind::BOOSTER, {"1"});
  EXPECT_EQ(r, (Lines{" " + A1 + " 30 BOOSTER PUMP STATIONS ALREADY EXIST. ", BOOSTER_CANCELLED}))
      << dump(r);
  EXPECT_TRUE(cancelled());
  r = edit(ElementMode::ENTER, ElementKind::RESERVOIR, {"A"});
  EXPECT_EQ(r, (Lines{A1 + " MAXIMUM NUMBER OF RESERVOIRS AND PRESSURE NODES MAY NOT EXCEED THE",
                      "  ALREADY EXISTING  30.  COMMAND CANCELLED."}))
      << dump(r);
  EXPECT_TRUE(cancelled());
  EXPECT_EQ(element_state(m()), before);
}

// CANCEL at each question, and a cancelled identification, leave the element tables and
// the curve store as they were, even after a curve, values or a source were accepted.
TEST_F(SpecialElementTest, CancelAtEveryQuestionChangesNothing) {
  const std::string curve_b = "CURVE 4 50 45 40 30 0 5 10 15";
  const std::string curve_r = "CURVE 4 245 235 220 195 0 400 800 1200";
  const RefusalCase cases[] = {
      {"booster_pipe", ElementMode::ENTER, ElementKind::BOOSTER, {"CANCEL"}, {}},
      {"booster_menu", ElementMode::ENTER, ElementKind::BOOSTER, {"6 CANCEL"}, {}},
      {"booster_pp", ElementMode::ENTER, ElementKind::BOOSTER, {"6 PP CANCEL"}, {}},
      {"booster_points", ElementMode::ENTER, ElementKind::BOOSTER, {"6 CURVE CANCEL"}, {}},
      {"booster_values", ElementMode::ENTER, ElementKind::BOOSTER, {"6 CURVE 4 50 45 CANCEL"}, {}},
      {"booster_after_curve", ElementMode::ENTER, ElementKind::BOOSTER,
       {"6 PP 3 " + curve_b + " CANCEL"}, {}},
      {"booster_after_no_curve", ElementMode::ENTER, ElementKind::BOOSTER, {"6 DONE", "CANCEL"}, {}},
      {"booster_revised", ElementMode::REVISE, ElementKind::BOOSTER, {"5 PP 4 " + curve_b + " CANCEL"}, {}},
      {"reservoir_node", ElementMode::ENTER, ElementKind::RESERVOIR, {"CANCEL"}, {}},
      {"reservoir_node_retry", ElementMode::ENTER, ElementKind::RESERVOIR, {"NOSUCH", "CANCEL"}, {}},
      {"reservoir_hgl", ElementMode::ENTER, ElementKind::RESERVOIR, {"R2 CANCEL"}, {}},
      {"reservoir_hgl_retry", ElementMode::ENTER, ElementKind::RESERVOIR, {"R2 HIGH", "CANCEL"}, {}},
      {"reservoir_menu", ElementMode::ENTER, ElementKind::RESERVOIR, {"R2 300 CANCEL"}, {}},
      {"reservoir_value", ElementMode::ENTER, ElementKind::RESERVOIR, {"R2 300 FRACTION CANCEL"}, {}},
      {"reservoir_pp", ElementMode::ENTER, ElementKind::RESERVOIR, {"R2 300 PP CANCEL"}, {}},
      {"reservoir_after_curve", ElementMode::ENTER, ElementKind::RESERVOIR,
       {"R2 300 FRACTION 0.3 PP 2 " + curve_r + " CANCEL"}, {}},
      {"reservoir_revised", ElementMode::REVISE, ElementKind::RESERVOIR,
       {"R1 HGLCON 300 FRACTION 0.9 " + curve_r + " CANCEL"}, {}},
      {"prv_pipe", ElementMode::ENTER, ElementKind::PRV, {"CANCEL"}, {}},
      {"prv_pipe_from", ElementMode::ENTER, ElementKind::PRV, {"FROM A CANCEL"}, {}},
      {"prv_values", ElementMode::ENTER, ElementKind::PRV, {"2 CANCEL"}, {}},
      {"prv_coefficient", ElementMode::ENTER, ElementKind::PRV, {"2 45 CANCEL"}, {}},
      {"prv_source", ElementMode::ENTER, ElementKind::PRV, {"2 45 0.6 CANCEL"}, {}},
      {"prv_source_node", ElementMode::ENTER, ElementKind::PRV, {"2 45 0.6 FROM CANCEL"}, {}},
      {"prv_revised_menu", ElementMode::REVISE, ElementKind::PRV, {"3 PRES 50 K 0.1 CANCEL"}, {}},
      {"prv_revised_value", ElementMode::REVISE, ElementKind::PRV, {"3 K CANCEL"}, {}},
      {"prv_revised_source", ElementMode::REVISE, ElementKind::PRV, {"3 PRES 50 RESE CANCEL"}, {}},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines r = edit(c.mode, c.kind, c.typed, true);
    EXPECT_TRUE(cancelled());
    const bool revise = c.mode == ElementMode::REVISE;
    const std::string message =
        c.kind == ElementKind::BOOSTER ? (revise ? REVISE_BOOSTER_CANCELLED : BOOSTER_CANCELLED)
        : c.kind == ElementKind::PRV   ? (revise ? REVISE_PRV_CANCELLED : PRV_CANCELLED)
                                       : (revise ? REVISE_RESERVOIR_CANCELLED : RESERVOIR_CANCELLED);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back(), message) << dump(r);
    EXPECT_EQ(element_state(m()), before);
  }
}

// The head unit named in the HGL question is the unit the job's heads are in.
TEST_F(SpecialElementTest, HglQuestionNamesTheHeadUnit) {
  struct Case {
    int formula, headloss_code;
    const char* unit;
  };
  for (const Case& c : {Case{1, 1, "  FEET  "}, Case{2, 2, "   CM   "}, Case{1, 2, "   CM   "}}) {
    m().friction_formula = static_cast<FrictionFormula>(c.formula);
    m().unit_codes[HEADLOSS] = static_cast<int32_t>(c.headloss_code);
    const Lines r = edit(ElementMode::ENTER, ElementKind::RESERVOIR, {"R2 CANCEL"}, true);
    ASSERT_EQ(r.size(), 6u) << dump(r);
    EXPECT_EQ(r[4], std::string(" THIS VALUE MUST BE IN ") + c.unit + " ABOVE DATUM.");
  }
}

}  // namespace
}  // namespace korvan
