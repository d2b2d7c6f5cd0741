// REVISE: the element-kind question and the hand-over to the revise dialogues.
#include <gtest/gtest.h>

#include "editing/edit_fixture.h"
#include "editing/revise_command.h"

namespace korvan {
namespace {

using testing::A1;
using testing::dump;
using testing::Records;
using testing::SmallNetwork;

// Checks how REVISE asks which kind of element is meant and passes the rest of the input to the
// dialogue for that kind. The tests type an answer through revise() and look at the records, the
// cancelled marker and the model.
const std::string KIND_PROMPT =
    " INDICATE AN ELEMENT TYPE TO BE REVISED OR CANCEL        REVISE COMMAND.";

struct ReviseTest : SmallNetwork {
  Records revise(const std::vector<std::string>& lines) {
    return answer(lines, [](Session& s) { revise_command(s); });
  }
};

TEST_F(ReviseTest, CheckValvesAreRefusedOtherAnswersAskAgainCancelIsSilent) {
  const Records r = revise({"CHECK", "HELP", "12 DONE HELP", "CANCEL"});
  EXPECT_EQ(r, (Records{KIND_PROMPT,
                        " " + A1 +
                            "CHECK VALVES CAN ONLY BE DELETED, NOT REVISED.EITHER ENTER ALTERNATE",
                        "  ELEMENT TYPE OR CANCEL REVISE COMMAND.", KIND_PROMPT, KIND_PROMPT,
                        KIND_PROMPT, KIND_PROMPT}))
      << dump(r);
  // Differs from the refusals by the element dialogues further down, which do set the marker.
  EXPECT_FALSE(cancelled());  // CANCEL at the kind question leaves no marker
  EXPECT_SOUND(m);
}

TEST_F(ReviseTest, NoverboseWritesTheKindPromptOnlyWhenAnswerIsUnusable) {
  h.session.term.job.verbose_mode = false;
  EXPECT_EQ(revise({"CANCEL"}), Records{});
  // CANC on the same line is still read after DONE is refused, so one prompt is enough.
  EXPECT_EQ(revise({"DONE CANC"}), Records{KIND_PROMPT});
}

TEST_F(ReviseTest, HandsReservoirsPrvsAndBoostersToTheirReviseDialogues) {
  revise({"PRV 3 PRES 35 DONE", "LIST"});
  // The 3 typed after PRV is a pipe number: the valve on pipe 3 sits in slot 2.
  EXPECT_EQ(m.prvs[2].prv_pipe, 3);
  EXPECT_EQ(m.prvs[2].prv_setting, 35.0f);
  EXPECT_FALSE(cancelled());

  // A pressure node has no reservoir to revise.
  Records r = revise({"RESERVOIR P"});
  EXPECT_TRUE(testing::has_line(r, " NO RESERVOIR EXISTS AT NODE        P")) << dump(r);
  EXPECT_TRUE(cancelled());

  // Pipe 2 exists but carries no booster, so the dialogue ends as cancelled.
  r = revise({"BOOSTER 2"});
  EXPECT_TRUE(testing::has_line(
      r, " THERE IS NO BOOSTER PUMP ON PIPE    2, CONNECTING NODES       A AND       B"))
      << dump(r);
  EXPECT_TRUE(cancelled());
  EXPECT_SOUND(m);
}

}  // namespace
}  // namespace korvan
