// Identification of a node by name and of a pipe by number or by its end nodes,
// through typed answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/identify.h"
#include "model/node_names.h"
#include "support/network_builder.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::A1;
using testing::Harness;
using Records = std::vector<std::string>;

// Nodes A, B, C, D, 12 and pipes 1 A-B, 2 B-C, 3 C-B, 4 D-A, 5, 6 and 8 C-D
// (pipe 7 free).
void build_network(Model& m) {
  // Node numbers follow the order of the build.node calls, so A is 1, B 2, C 3, D 4 and the node
  // named 12 is 5. The pipe table below and the node numbers expected by the cases rest on that
  // order, so a new node belongs at the end of the list.
  testing::ModelBuilder build(m);
  for (const char* name : {"A", "B", "C", "D", "12"}) build.node(name);
  struct P {
    int32_t number, from, to;
    float length, diameter;
  };
  // Each pipe carries its own number, separate from its place in the array, which leaves 7 free
  // within 1 to 8. The length 950.4 of pipe 6 is expected as 950. in PARALLEL_LIST, so the listing
  // shows whole units.
  const P pipes[] = {{1, 1, 2, 100, 6},  {2, 2, 3, 200, 6},   {3, 3, 2, 300, 6},
                     {4, 4, 1, 400, 6},  {5, 3, 4, 1200, 8},  {6, 3, 4, 950.4f, 12},
                     {8, 3, 4, 75, 10}};
  for (const P& p : pipes) build.pipe(p.from, p.to, p.length, p.diameter, 100.0f, p.number);
}

const std::string NODE_PROMPT = " INPUT A NODE NAME, OR CANCEL MAIN COMMAND.";
const std::string PIPE_PROMPT = " IDENTIFY A PIPE. TYPE HELP IF MORE INSTRUCTIONS NEEDED.";
const std::string RETRY = " AGAIN TRY TO IDENTIFY PIPE OR INDICATE CANCEL.";
// The 8 is the highest pipe number in build_network, not the count of its pipes, which is seven.
const Records HELP_EITHER = {
    " EITHER (1)ENTER INTEGRAL PIPE NUMBER LESS THAN OR EQUAL TO     8, OR",
    "        (2)ENTER \"FROM\", A NODE NAME, \"   TO\", ANOTHER NODE NAME."};
const Records HELP_NUMBER = {" ENTER A PIPE NUMBER BETWEEN 1 AND   8 OR CANCEL ",
                             "  THE MAIN COMMAND."};
const Records HELP_NODES = {
    " ENTER \"FROM\" FOLLOWED BY A NODE NAME, THEN \"TO\" FOLLOWED BY ANOTHER",
    "  NODE NAME; OR CANCEL MAIN COMMAND."};

// The caller pads the number to the four columns of the message, as in "   2".
std::string identified(const char* number) {
  return " " + A1 + "PIPE " + number + " HAS BEEN IDENTIFIED.";
}
// Expected right after the identified line, with a blank record behind it, when the pipe found
// runs from the typed TO node to the typed FROM node.
const std::string REVERSED = " " + A1 + "FROM AND TO NODES WERE ENTERED IN REVERSED ORDER.";
const std::string SELECT = " SELECT ONE OF PIPES JUST LISTED OR CANCEL MAIN COMMAND.";
const std::string SELECT_AGAIN =
    " " + A1 + "INPUT ONE OF ABOVE PIPE NUMBERS OR CANCEL CURRENT MAIN COMMAND.";

Records join(std::initializer_list<Records> parts) {
  Records all;
  for (const Records& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A node of 0 stands for a cancelled dialogue; other values are the number of the node that must
// be found.
struct NodeCase {
  std::vector<std::string> typed;
  int32_t node;
  Records records;
};

// GoogleTest finds PrintTo through the namespace of its argument and uses it in failure messages,
// so it must stay in the same namespace as NodeCase.
void PrintTo(const NodeCase& c, std::ostream* os) {
  for (const auto& line : c.typed) *os << '[' << line << ']';
}

class IdentifyNode : public ::testing::TestWithParam<NodeCase> {};

TEST_P(IdentifyNode, Dialogue) {
  const NodeCase& c = GetParam();
  Harness h(c.typed);
  build_network(h.session.model);
  // No case expects -1, so a 0 seen afterwards was put there by identify_node and is not a
  // leftover.
  int32_t node = -1;
  // With false as the last argument no opening prompt is written, and the records hold only the
  // replies to refused input. An accepted first answer therefore leaves them empty.
  EXPECT_EQ(h.run([&](Session& s) { node = identify_node(s.term, s.model, false); }), testing::RETURNED);
  EXPECT_EQ(node, c.node);
  EXPECT_EQ(h.records(), c.records);
  EXPECT_EQ(h.session.term.cancelled(), c.node == 0);
}

const Records NODE_MISSING = {
    " " + A1 + "NODE        Z DOES NOT EXIST.  INPUT ANOTHER NODE NAME",
    "   OR CANCEL MAIN COMMAND."};

// The typed 12 is taken as a name and gives node 5. After "PIPE C" the answer is D, node 4, and
// not C, node 3, so a refused keyword drops the rest of its line as well. Its reply repeats the
// prompt text even though the opening prompt is off.
INSTANTIATE_TEST_SUITE_P(
    Table, IdentifyNode,
    ::testing::Values(NodeCase{{"B"}, 2, {}}, NodeCase{{"FROM A"}, 1, {}},
                      NodeCase{{"12"}, 5, {}},
                      // A keyword: the double alert line and the prompt text.
                      NodeCase{{"PIPE C", "D"}, 4, {" " + A1 + A1, NODE_PROMPT}},
                      NodeCase{{"1234,5678", "D"}, 4, {" " + A1 + A1, NODE_PROMPT}},
                      // An unknown name drops the rest of its line.
                      NodeCase{{"Z A", "C"}, 3, NODE_MISSING},
                      NodeCase{{"Z", "CANCEL"}, 0, NODE_MISSING}));

TEST(IdentifyNodePrompt, WrittenOnlyInVerboseMode) {
  for (bool verbose : {true, false}) {
    Harness h({"A"});
    build_network(h.session.model);
    // The opening prompt needs both the true argument and verbose mode; with verbose mode off the
    // same call writes nothing.
    h.session.term.job.verbose_mode = verbose;
    h.run([](Session& s) { identify_node(s.term, s.model, true); });
    EXPECT_EQ(h.records(), verbose ? Records{NODE_PROMPT} : Records{});
  }
}

struct PipeCase {
  PipeMode mode;
  std::vector<std::string> typed;
  int32_t pipe;
  Records records;
};

void PrintTo(const PipeCase& c, std::ostream* os) {
  *os << "mode " << static_cast<int>(c.mode) << ' ';
  for (const auto& line : c.typed) *os << '[' << line << ']';
}

class IdentifyPipe : public ::testing::TestWithParam<PipeCase> {};

TEST_P(IdentifyPipe, Dialogue) {
  const PipeCase& c = GetParam();
  Harness h(c.typed);
  build_network(h.session.model);
  int32_t pipe = -1;
  EXPECT_EQ(h.run([&](Session& s) { pipe = identify_pipe(s.term, s.model, false, c.mode); }),
            testing::RETURNED);
  EXPECT_EQ(pipe, c.pipe);
  EXPECT_EQ(h.records(), c.records);
  // Unlike identify_node, identify_pipe leaves cancelled() false even where CANC was typed, so a
  // caller has to look at the returned 0.
  EXPECT_FALSE(h.session.term.cancelled());
  // An answer accepted too early would leave typed lines behind and fail here.
  EXPECT_EQ(h.console.unread_lines(), 0u);
}

// Node names stand right-justified in eight columns, and the pipes come in rising number order.
const Records PARALLEL_LIST = {
    " ",
    " " + A1 + "THE FOLLOWING PIPES CONNECT NODES       C AND       D--",
    "     NUMBER     LENGTH     DIAMETER",
    "             5      1200.        8.",
    "             6       950.       12.",
    "             8        75.       10."};

// Mode 1 takes only a number, mode 2 only end nodes and mode 3 either; the wrong kind of answer
// brings the help text of that mode. From B to C both 2 (B-C) and 3 (C-B) fit, and 2 wins. After
// the list of 5, 6 and 8, the answer 2 is refused although pipe 2 exists, and "5.5 6" is refused
// whole, so its 6 is not taken. In "401 1" the 1 is lost with its line too.
INSTANTIATE_TEST_SUITE_P(
    Table, IdentifyPipe,
    ::testing::Values(
        PipeCase{PipeMode(3), {"1"}, 1, {}},
        PipeCase{PipeMode(3), {"7", "CANC"}, 0, {" " + A1 + "PIPE NUMBERED    7 DOES NOT EXIST. ", RETRY}},
        PipeCase{PipeMode(1), {"401 1", "CANC"}, 0,
                 {" " + A1 + "PIPE NUMBERED  401 DOES NOT EXIST. ", RETRY}},
        // A forward pipe is chosen over a reverse one without comment.
        PipeCase{PipeMode(3), {"FROM B TO C"}, 2, {identified("   2")}},
        PipeCase{PipeMode(3), {"FROM A TO D"}, 4, {identified("   4"), REVERSED, " "}},
        PipeCase{PipeMode(2), {"FROM A D"}, 4, {identified("   4"), REVERSED, " "}},
        PipeCase{PipeMode(3), {"FROM C", "TO", "D", "5.5 6", "X", "8"}, 8,
                 join({PARALLEL_LIST, {SELECT, SELECT_AGAIN, SELECT_AGAIN}})},
        PipeCase{PipeMode(3), {"FROM C TO D CANCEL"}, 0, join({PARALLEL_LIST, {SELECT}})},
        PipeCase{PipeMode(3), {"FROM C TO D 2", "6"}, 6, join({PARALLEL_LIST, {SELECT, SELECT_AGAIN}})},
        PipeCase{PipeMode(3), {"FROM A TO C", "CANC"}, 0,
                 {" " + A1 + "NO PIPE CONNECTS NODES        A AND        C", RETRY}},
        // A node is never joined to itself, whatever pipes end at it.
        PipeCase{PipeMode(3), {"FROM B TO B", "CANC"}, 0,
                 {" " + A1 + "NO PIPE CONNECTS NODES        B AND        B", RETRY}},
        PipeCase{PipeMode(3), {"FROM Z TO A", "CANC"}, 0,
                 join({{" " + A1 + "NO NODE NAMED       Z EXISTS."}, HELP_EITHER})},
        PipeCase{PipeMode(3), {"FROM A TO PIPE", "CANC"}, 0,
                 join({{" " + A1 + "NO NODE NAMED    PIPE EXISTS."}, HELP_EITHER})},
        PipeCase{PipeMode(3), {"FROM A ERROR B", "1"}, 1, HELP_EITHER},
        PipeCase{PipeMode(3), {"FROM A CANCEL"}, 0, {}},
        PipeCase{PipeMode(3), {"HELP", "2"}, 2, HELP_EITHER},
        PipeCase{PipeMode(1), {"FROM A TO B", "1"}, 1, HELP_NUMBER},
        PipeCase{PipeMode(2), {"1", "FROM A TO B"}, 1, join({HELP_NODES, {identified("   1")}})}));

TEST(IdentifyPipePrompt, WrittenOnlyInVerboseMode) {
  for (bool verbose : {true, false}) {
    Harness h({"1"});
    build_network(h.session.model);
    h.session.term.job.verbose_mode = verbose;
    // The answer 1 is accepted without a reply, so the prompt is the one record that can appear.
    h.run([](Session& s) { identify_pipe(s.term, s.model, true, PipeMode::BY_EITHER); });
    EXPECT_EQ(h.records(), verbose ? Records{PIPE_PROMPT} : Records{});
  }
}

}  // namespace
}  // namespace korvan
