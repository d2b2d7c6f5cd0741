// Console rendering of the first column and of prompts in a transcript.
#include <gtest/gtest.h>

#include <sstream>

#include "io/console.h"
#include "support/scripted_console.h"
#include "io/output.h"

namespace korvan {
namespace {

// The first column controls the paper and is not printed: a blank gives a plain line, 0 an empty
// line before it, 1 a form feed. An empty record has no such column and counts as a blank one.
TEST(Console, ControlColumn) {
  EXPECT_EQ(render_record(" TEXT"), "TEXT\n");
  EXPECT_EQ(render_record("0TEXT"), "\nTEXT\n");
  EXPECT_EQ(render_record("1TEXT"), "\fTEXT\n");
  EXPECT_EQ(render_record(" "), "\n");
  EXPECT_EQ(render_record(""), "\n");
  EXPECT_EQ(render_record(" \a\aBEEP"), "\a\aBEEP\n");
}

// A prompt leaves its line open. With piped input no echoed Enter closes it, so the console adds
// the line end after the read.
TEST(Console, PromptLineEndsAfterReadWhenInputIsNotATerminal) {
  std::istringstream in("ANSWER\nNEXT\n");
  std::ostringstream out;
  StdConsole console(in, out, false);
  console.write_prompt(" I>");
  EXPECT_EQ(console.read_line(), "ANSWER");
  console.write_record(" DONE");
  EXPECT_EQ(console.read_line(), "NEXT");  // after a complete record: nothing added
  EXPECT_EQ(console.read_line(), std::nullopt);
  EXPECT_EQ(out.str(), "I>\nDONE\n");
}

// Here the echo of the user's Enter ends the line on the screen, so nothing is added to the
// output.
TEST(Console, AtATerminalTheUserEndsTheLine) {
  std::istringstream in("ANSWER\n");
  std::ostringstream out;
  StdConsole console(in, out, true);
  console.write_prompt(" I>");
  console.read_line();
  console.write_record(" DONE");
  EXPECT_EQ(out.str(), "I>DONE\n");
}

TEST(Console, LastLineWithoutLineEndIsRead) {
  std::istringstream in("LAST");
  std::ostringstream out;
  StdConsole console(in, out, false);
  EXPECT_EQ(console.read_line(), "LAST");
  EXPECT_EQ(console.read_line(), std::nullopt);
}

TEST(Output, DestinationAndRedirect) {
  ScriptedConsole console;
  Output out(console);
  out.line(" ONE");
  // Keeps a copy of each record, since the view need not outlive the call.
  class Collect : public RecordSink {
   public:
    std::vector<std::string> got;
    void write_record(std::string_view r) override { got.emplace_back(r); }
    bool good() const override { return true; }
  } collect;
  {
    // The redirect lasts until the brace closes; console_line passes it by.
    Output::Redirect to(out, collect);
    out.line(" TWO");
    out.console_line(" THREE");
  }
  out.line(" FOUR");
  EXPECT_EQ(console.records(), (std::vector<std::string>{" ONE", " THREE", " FOUR"}));
  EXPECT_EQ(collect.got, (std::vector<std::string>{" TWO"}));
  EXPECT_TRUE(is_device_name("LPT1:"));
  EXPECT_TRUE(is_device_name("COM2:     "));
  // Only blanks may follow the colon, and lower case does not count.
  EXPECT_FALSE(is_device_name("LPT1:X"));
  EXPECT_FALSE(is_device_name("lpt1:"));
}

}  // namespace
}  // namespace korvan
