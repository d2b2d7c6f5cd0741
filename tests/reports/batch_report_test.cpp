// BATCH: the questions of an interactive job, the heading block, the node and pipe
// tables with their repeated headings, the page marks, and the report of a batch job.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/layout.h"
#include "files/file_fixture.h"
#include "files/network_files.h"
#include "reports/report_fixture.h"
#include "support/child_process.h"
#include "support/commands.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::A1;
using testing::dump;
using testing::Harness;
using testing::has_line;
using testing::has_lines;
using Records = std::vector<std::string>;

// Blank first column plus 120 asterisks. The element sections draw their own rule of 140, so STAR
// does not match those lines.
const std::string STAR = " " + std::string(120, '*');
// The same text is the first line of the console question, a line on the console while the heading
// is written, and a line in the report file.
const std::string NO_ANALYSIS = " NO ANALYSIS HAS BEEN COMPLETED.  ONLY INPUT DATA WILL BE PRINTED.";
const Records NO_ANALYSIS_QUESTION = {NO_ANALYSIS, "  TYPE YES TO CONTINUE, NO TO CANCEL."};
// Compared as a whole block, because the command repeats all four lines each time a name is
// refused as the system description file.
const Records NAME_QUESTION = {" ", " WHAT IS THE NAME OF YOUR BATCH OUTPUT DATA FILE",
                               "  (BE SURE TO INCLUDE THE DRIVE NAME, FOLLOWED BY A COLON,",
                               "   FOLLOWED BY THE FILE NAME):"};
const Records SAME_NAME = {" BATCH OUTPUT FILE CANNOT BE THE SAME AS THE",
                           "  SYSTEM DESCRIPTION FILE.  TRY AGAIN."};
const Records OVERWRITE = {" " + A1 + "INDICATED FILE ALREADY EXISTS AND WILL BE OVERWRITTEN.",
                           "  TYPE YES TO CONFIRM ENTERED FILE  NAME, NO TO CANCEL."};
const std::string CANCELLED = " " + A1 + " BATCH COMMAND CANCELLED.";
const std::string BAD_NAME = " BAD OR ILLEGAL FILE NAME.  BATCH COMMAND CANCELLED.";
// Five records that start with a form feed, the page mark expected for an ordinary file. The
// paging test takes its row arithmetic from the size of this block, so a line added here moves the
// expected page positions too.
const Records NODE_TABLE_HEADING = {
    "\fOUTPUT OF NODES",
    STAR,
    "                                                            TOTAL                                      COORDINATES",
    "     NODE CLASS  DEMAND A  DEMAND B  DEMAND C  DEMAND D     FLOW   ELEVATION      HGL    PRESS         HORIZ     VERTICAL",
    STAR};
const Records PIPE_TABLE_HEADING = {
    "\fOUTPUT OF PIPES",
    STAR,
    "          FROM       TO                ROUGHNESS               TOTAL       HEADLOSS/",
    " PIPE     NODE     NODE  LENGTH  DIAM    COEFF        FLOW    HEADLOSS   UNIT LENGTH  VELOCITY",
    STAR};

// The small network of the listing tests, titled, with class 2 multipliers and node B's
// demands set so that every field of the tables shows.
void small_network(Session& s) {
  // The qualification matters: without it the name would find this function itself and recurse
  // without end.
  testing::small_network(s);
  // 13 characters of title and 67 blanks make an 80-character field. The blanks are expected in
  // the report as well, after the blank of the first column.
  s.model.network_title = layout::A("SMALL NETWORK", 13) + std::string(67, ' ');
  // The factors count from 0 and the multipliers from 1, hence the d - 1. The heading shows them
  // as 1.50, 0.25, 2.00 and 0.00, so a zero factor is printed and not left blank.
  const float factors[] = {1.5f, 0.25f, 2.0f, 0.0f};
  for (int d = 1; d <= 4; ++d) s.model.demand_multiplier[2][d] = factors[d - 1];
  // Slot 2 is node B. The zero third demand shows that a zero inside the row is printed as 0.0.
  s.model.nodes[2].node_demand = {1.5f, 2.5f, 0.0f, 4.0f};
}

// Changes nothing but the status. Results the fixture has put into the session stay there, so
// blank result columns in the report have to come from the status and not from missing values.
void not_analysed(Session& s) {
  small_network(s);
  s.analysis.analysis_status = ANALYSIS_NONE;
}

// What one run left behind. The file lines come from the path the test names, not from the name
// that was typed, so a test that has no interest in the file passes a name such as "none".
struct Outcome {
  Records console;
  Records file;
  // Read after the command has returned, so it tells whether a cancellation is still pending for
  // whatever runs next.
  bool cancel_marker = false;
};

class BatchReportTest : public testing::WorkFolder {
 protected:
  // Runs BATCH in an interactive job whose system description file is net.dat.
  static Outcome batch(const Records& typed, const std::function<void(Session&)>& setup,
                       const std::string& report = "rep.txt") {
    // The typed lines are fixed before the run, so a test must supply an answer for each question
    // it expects, in order.
    Harness h(typed);
    setup(h.session);
    // Set after the setup function, which therefore cannot change it. The name is padded with 13
    // blanks to 20 characters, so the comparison with a typed name has to cope with trailing
    // blanks.
    h.session.term.job.system_file_name = layout::A("net.dat", 7) + std::string(13, ' ');
    EXPECT_EQ(h.run([](Session& s) { batch_command(s); }), testing::RETURNED);
    // The report is read after the command has returned, when the file should be complete.
    return {h.take_records(), read_lines(report), h.session.term.cancelled()};
  }
};

// Collects the records of a batch job's output destination.
class CaptureSink : public RecordSink {
 public:
  // Keeps a reference, so the vector must be alive whenever a record is written; the sink itself
  // owns nothing.
  explicit CaptureSink(Records& records) : records_(records) {}
  // Copies the text into a string of its own, because a view may not outlive the buffer it looks
  // at.
  void write_record(std::string_view record) override { records_.emplace_back(record); }
  bool good() const override { return true; }

 private:
  Records& records_;
};

// BATCH at the end of a batch job whose output file is named `file_name`.
Records batch_job(const std::function<void(Session&)>& setup, const std::string& file_name = "out.txt") {
  // No typed lines are given, since a batch job is expected to ask nothing.
  Harness h;
  setup(h.session);
  h.session.term.job.batch_job = true;
  h.session.term.job.batch_file_name = file_name;
  // Pads the name with blanks to the fixed field length, as a stored name would be; a longer one
  // would be cut. The name still decides the page mark although the output is captured.
  h.session.term.job.batch_file_name.resize(FILE_NAME_LENGTH, ' ');
  Records records;
  // The sink takes the place of the real destination, so a name such as "LPT1:" can be tried
  // without opening a device, and records are seen before any printer rendering.
  h.session.term.out.set_destination(std::make_unique<CaptureSink>(records));
  EXPECT_EQ(h.run([](Session& s) { batch_command(s); }), testing::RETURNED);
  EXPECT_EQ(h.records(), Records{}) << "a batch job asks nothing";
  return records;
}

// Counts records equal to the whole line. A count of "\f" therefore leaves out "\f " and "\fOUTPUT
// OF NODES", which the page mark tests rely on.
long count(const Records& records, const std::string& line) {
  return std::count(records.begin(), records.end(), line);
}

TEST_F(BatchReportTest, ReportOfAnAnalysedNetwork) {
  // One typed line is enough: the network counts as analysed and rep.txt does not exist yet, so
  // neither confirmation is asked.
  const Outcome r = batch({"rep.txt"}, small_network);
  Records console = NAME_QUESTION;
  console.push_back(" DONE.");
  EXPECT_EQ(r.console, console);
  EXPECT_FALSE(r.cancel_marker);

  Records heading = {"\f ", STAR, " KORVAN", " ", " ",
                     " BATCH OUTPUT FROM AN ANALYSIS PERFORMED DURING AN INTERACTIVE SESSION", " ",
                     " TITLE FOR THIS DATA SET IS", " SMALL NETWORK" + std::string(67, ' '), STAR,
                     " ", " ", " ", " HAZEN-WILLIAMS FORMULA USED", " ",
                     "        LENGTH  DIAMETER   FLOW    HEADLOSS    ELEV  PRESSURE   VELOC",
                     " UNITS 1000 FT  INCHES    US GPM     FEET      FEET     PSI     FT/SEC", " ",
                     " THERE ARE   3 PIPES,   4 NODES,  1 BOOSTER PUMP(S),",
                     "   1 PRESSURE REDUCING VALVE(S), AND  1 CHECK VALVES.", " ",
                     " OF THE NODES,   2 EITHER HAVE RESERVOIRS, OR ARE PRESSURE NODES.", " ",
                     " ", " ", " ", " EPS=   0.100E-04            PERC=  1.0000", " ",
                     " MULTIPLICATIVE FACTORS FOR SYSTEM ARE", "             A      B      C      D",
                     "   1      1.00   1.00   1.00   1.00", "   2      1.50   0.25   2.00   0.00"};
  // Classes 3 to 10 keep factors of 1.00. The two-character number field keeps the columns aligned
  // when the class goes from 9 to 10.
  for (int c = 3; c <= 10; ++c)
    heading.push_back("  " + layout::I(c, 2) + "      1.00   1.00   1.00   1.00");
  heading.push_back(STAR);
  // The expected figures agree with each other. Pipe 1 runs from A at 150.00 to B at 170.00, so
  // its headloss is -20.000, and over a length of 1000.0 that is -0.20000E-01. Node B stands 150
  // ft above its elevation of 20.00, which is about 64.9 PSI. A change to the network has to be
  // carried through both tables.
  const Records nodes = testing::join({
      NODE_TABLE_HEADING,
      {"        A     1       0.0       0.0       0.0       0.0     -10.0      50.00   150.00     43.3         0.00         0.00",
       "        B     2       1.5       2.5       0.0       4.0       5.0      20.00   170.00     64.9     -1234.50        56.25",
       "        C     1       0.0       0.0       0.0       0.0      -2.0     100.00   200.00     43.3         0.00         0.00",
       "        D     1       0.0       0.0       0.0       0.0       7.0      10.00   120.00     47.6         5.00         5.00"},
      PIPE_TABLE_HEADING,
      {"    1        A        B  1000.0   12.     100.        10.0  -20.000     -0.20000E-01      0.03",
       "    2        B        C   500.0    8.     120.        -2.0  -30.000     -0.60000E-01     -0.01",
       "    3        B        D   250.0    6.     130.         7.0   50.000      0.20000          0.08"},
      // The element sections follow in report form.
      {" ", "\f", " " + std::string(140, '*'),
       " DATA FOR  2 RESERVOIRS OR OTHER NODES AT WHICH DEMANDS ARE NOT FIXED."}});
  // Must stop the test if it fails, because the ranges below would otherwise run past the end of
  // the file's lines.
  ASSERT_GE(r.file.size(), heading.size() + nodes.size()) << dump(r.file);
  EXPECT_EQ(Records(r.file.begin(), r.file.begin() + heading.size()), heading) << dump(r.file);
  EXPECT_EQ(Records(r.file.begin() + heading.size(), r.file.begin() + heading.size() + nodes.size()),
            nodes)
      << dump(r.file);
  EXPECT_TRUE(has_line(r.file, " FINAL CONDITIONS AT RESERVOIRS AND PRESSURE NODES"));
  EXPECT_TRUE(has_line(r.file, " CHECK VALVES EXIST ON THE FOLLOWING PIPES--"));
  // The report ends with the check valve on pipe 2, whose flow of -2.0 is the one in the pipe
  // table. Checking the last line also shows that nothing is written after it.
  EXPECT_EQ(r.file.back(), "       2        B        C  -2.00000    ") << dump(r.file);
}

TEST_F(BatchReportTest, WithoutAnAnalysisOnlyTheInputIsReported) {
  const Outcome r = batch({"Y", "rep.txt"}, not_analysed);
  // The line on the console before the question and while the heading is written.
  EXPECT_EQ(r.console, testing::join({NO_ANALYSIS_QUESTION, NAME_QUESTION, {NO_ANALYSIS, " DONE."}}));
  // Twice on the console but once in the file.
  EXPECT_EQ(count(r.file, NO_ANALYSIS), 1);
  // Fixes the place of the line: directly under the sentence on the interactive session, where the
  // report of an analysed network has a blank.
  EXPECT_TRUE(has_lines(r.file, {" BATCH OUTPUT FROM AN ANALYSIS PERFORMED DURING AN INTERACTIVE SESSION",
                                 NO_ANALYSIS, " ", " TITLE FOR THIS DATA SET IS"}));
  // FLOW, HGL and PRESS blank; the pipe line ends after the roughness coefficient.
  EXPECT_TRUE(has_line(r.file, "        B     2       1.5       2.5       0.0       4.0              "
                               " 20.00                        -1234.50        56.25"))
      << dump(r.file);
  // Without results the line stops after the coefficient, with no trailing blanks in place of
  // flow, headloss and velocity.
  EXPECT_TRUE(has_line(r.file, "    1        A        B  1000.0   12.     100.")) << dump(r.file);
  // The sections in input form: no results, no page marks.
  EXPECT_TRUE(has_line(r.file, " DATA FOR  2 RESERVOIRS OR OTHER NODES AT WHICH DEMANDS ARE NOT FIXED."));
  EXPECT_FALSE(has_line(r.file, " FINAL CONDITIONS AT RESERVOIRS AND PRESSURE NODES"));
  // Concerns records that are a page mark alone. The heading's "\f " and the table headings still
  // start new pages and are not counted.
  EXPECT_EQ(count(r.file, "\f"), 0);
  // The same check valve line as in the analysed report, cut off before the flow.
  EXPECT_TRUE(has_line(r.file, "       2        B        C"));
}

// "YESS" shows that the answer is compared as a whole and not by its beginning.
TEST_F(BatchReportTest, OnlyYesOrYGoesOnWithoutAnAnalysis) {
  for (const char* answer : {"N", "NO", "YESS", "CANCEL"}) {
    // The name is typed ahead on the answer's line. If the answer were wrongly accepted, the
    // command would go on to create rep.txt, and the checks below would catch it.
    const Outcome r = batch({std::string(answer) + " rep.txt"}, not_analysed);
    EXPECT_EQ(r.console, testing::join({NO_ANALYSIS_QUESTION, {CANCELLED}})) << answer;
    // Holds for CANCEL too: the command deals with the cancellation itself and leaves no marker
    // set.
    EXPECT_FALSE(r.cancel_marker) << answer;
    EXPECT_FALSE(std::filesystem::exists("rep.txt")) << answer;
  }
  // The counterpart: after YES, the rest of the same line answers the question for the name.
  EXPECT_EQ(batch({"YES rep.txt"}, not_analysed).console.back(), " DONE.");
}

// Both refused names lead back to the name question, not to the end of the command.
TEST_F(BatchReportTest, TheSystemDescriptionFileIsNeverTheReport) {
  write_lines("net.dat", {"KORVAN"});
  // "./net.dat" is another spelling of the same file, so comparing the names as text would not be
  // enough to refuse it.
  const Outcome r = batch({"net.dat", "./net.dat", "rep.txt"}, small_network);
  EXPECT_EQ(r.console, testing::join({NAME_QUESTION, SAME_NAME, NAME_QUESTION, SAME_NAME,
                                      NAME_QUESTION, {" DONE."}}));
  EXPECT_EQ(read_lines("net.dat"), Records{"KORVAN"});
}

TEST_F(BatchReportTest, AnExistingFileIsReplacedOnlyAfterYesOrY) {
  struct Case {
    Records answers;
    // How often the overwrite question is expected, the first time included.
    int questions;
    bool replaced;
  };
  // CANC and ERRO end the command at once, while the full word CANCEL is no valid answer here and
  // has the question put again. So CANCEL then YES gives two questions and a new report, and YE,
  // MAYBE, N gives three questions and the old file.
  const Case cases[] = {
      {{"YES"}, 1, true},       {{"Y"}, 1, true},          {{"NO"}, 1, false},
      {{"N"}, 1, false},        {{"CANC"}, 1, false},      {{"ERRO"}, 1, false},
      {{"CANCEL", "YES"}, 2, true}, {{"CANCEL", "CANC"}, 2, false}, {{"YE", "MAYBE", "N"}, 3, false},
  };
  for (const Case& c : cases) {
    // Written again for each case, since an earlier one may have replaced it.
    write_lines("rep.txt", {"OLD REPORT"});
    Records typed = {"rep.txt"};
    typed.insert(typed.end(), c.answers.begin(), c.answers.end());
    const Outcome r = batch(typed, small_network);
    Records console = NAME_QUESTION;
    for (int k = 0; k < c.questions; ++k) console.insert(console.end(), OVERWRITE.begin(), OVERWRITE.end());
    console.push_back(c.replaced ? " DONE." : CANCELLED);
    EXPECT_EQ(r.console, console) << c.answers.back() << dump(r.console);
    // The old file has one line and a report has many, so the line count tells which of them is
    // there.
    EXPECT_EQ(r.file.size() > 1, c.replaced) << c.answers.back();
    if (!c.replaced) {
      EXPECT_EQ(r.file, Records{"OLD REPORT"}) << c.answers.back();
    }
  }
}

TEST_F(BatchReportTest, AFileThatCannotBeCreatedCancels) {
  std::filesystem::create_directory("folder");
  // Nothing exists under this name, so the command goes straight to the refusal without asking
  // about overwriting.
  const Outcome missing = batch({"nofolder/rep.txt"}, small_network);
  EXPECT_EQ(missing.console, testing::join({NAME_QUESTION, {BAD_NAME}}));
  // A folder does exist under its name, so the question comes first and the refusal after YES.
  const Outcome folder = batch({"folder", "YES"}, small_network, "folder");
  EXPECT_EQ(folder.console, testing::join({NAME_QUESTION, OVERWRITE, {BAD_NAME}}));
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
  // An empty folder also means that no partly written report was left inside it.
  EXPECT_TRUE(std::filesystem::is_empty("folder"));
}

// The report replaces only a regular file that the user may write, through a link.
TEST_F(BatchReportTest, OnlyARegularFileTheUserMayWriteIsReplaced) {
  namespace fs = std::filesystem;
  // Opening a pipe for writing normally waits for a reader, and there is none here. That the
  // command returns at all is part of the test.
  ASSERT_EQ(mkfifo("pipe", 0666), 0);
  fs::create_symlink("nowhere.txt", "dangling");
  write_lines("target.txt", {"OLD REPORT"});
  // Set explicitly because the mode of a new file depends on the umask; the mode is compared after
  // the replacement.
  ASSERT_EQ(chmod("target.txt", 0640), 0);
  fs::create_symlink("target.txt", "link.txt");
  // Reads back "none" and not "pipe", as opening the pipe for reading would wait for a writer.
  const Outcome pipe = batch({"pipe", "YES"}, small_network, "none");
  EXPECT_EQ(pipe.console, testing::join({NAME_QUESTION, OVERWRITE, {BAD_NAME}}));
  EXPECT_EQ(fs::status("pipe").type(), fs::file_type::fifo);
  const Outcome dangling = batch({"dangling", "YES"}, small_network, "none");
  EXPECT_EQ(dangling.console.back(), BAD_NAME);
  // Refusing the link must not create the file it points to.
  EXPECT_FALSE(fs::exists("nowhere.txt"));
  const Outcome link = batch({"link.txt", "YES"}, small_network, "target.txt");
  EXPECT_EQ(link.console.back(), " DONE.");
  // The link must survive and its target take the new text. A plain rename onto the typed name
  // would have replaced the link itself.
  EXPECT_TRUE(fs::is_symlink("link.txt"));
  EXPECT_GT(link.file.size(), 1u);
  struct stat st {};
  ASSERT_EQ(stat("target.txt", &st), 0);
  // The mask drops the file type bits and keeps the permissions, which must be carried over from
  // the old report.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A file the user may not write, in a folder the user may write.
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directory("open");
  write_lines("open/read_only.txt", {"OLD REPORT"});
  // chmod is used here and on the folder because modes given at creation are cut by the umask.
  ASSERT_EQ(chmod("open/read_only.txt", 0444), 0);
  ASSERT_EQ(chmod("open", 0777), 0);
  // Permission bits do not hold back root, so the command runs in a child process as an ordinary
  // user, and its console records come back to the parent for checking.
  testing::ChildRun run = testing::in_child(
      [] { return batch({"open/read_only.txt", "YES"}, small_network, "none").console; }, true);
  // Leaves the whole test, so the second child run below needs no such check.
  if (run.status == testing::NO_ORDINARY_USER) GTEST_SKIP() << "the tests run as root and cannot become an ordinary user";
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.records.back(), BAD_NAME) << dump(run.records);
  EXPECT_EQ(read_lines("open/read_only.txt"), Records{"OLD REPORT"});
  // One entry means the old report alone: no temporary file may stay behind after a refusal.
  EXPECT_EQ(std::distance(fs::directory_iterator("open"), fs::directory_iterator()), 1);

  // A file the user may write, in a folder the user may not: the report is refused with
  // that reason, and the old one is never rewritten where it stands.
  fs::create_directory("shut");
  write_lines("shut/writable.txt", {"OLD REPORT"});
  // The reverse of the case above: the file grants writing to everyone, and the folder then denies
  // it.
  ASSERT_EQ(chmod("shut/writable.txt", 0666), 0);
  ASSERT_EQ(chmod("shut", 0555), 0);
  run = testing::in_child([] { return batch({"shut/writable.txt", "YES"}, small_network, "none").console; }, true);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.records, testing::join({NAME_QUESTION, OVERWRITE,
                                        {" " + A1 + "THE REPORT COULD NOT BE MADE: THE FOLDER CANNOT BE WRITTEN "
                                                    "(PERMISSION DENIED).",
                                         " BATCH COMMAND CANCELLED."}}))
      << dump(run.records);
  EXPECT_EQ(read_lines("shut/writable.txt"), Records{"OLD REPORT"});
  EXPECT_EQ(std::distance(fs::directory_iterator("shut"), fs::directory_iterator()), 1);
  // Gives the owner write permission again, without which the entries of the folder could not be
  // removed when the test cleans up.
  chmod("shut", 0755);
}

TEST_F(BatchReportTest, APrinterGetsItsReportThroughThePrinterLayer) {
  // A device is not a file that would be overwritten: no question the second time.
  for (int k = 0; k < 2; ++k) {
    // The second round finds the output of the first under the same name, which for an ordinary
    // file would bring up the overwrite question.
    const Outcome r = batch({"LPT1:"}, small_network, "LPT1:");
    EXPECT_EQ(r.console, testing::join({NAME_QUESTION, {" DONE."}}));
    ASSERT_FALSE(r.file.empty());
    // The first column is rendered as on the console: 1 a form feed, a blank nothing.
    EXPECT_EQ(r.file[0], "\f ");
    // An ordinary file keeps the blank and has " KORVAN" here. The printer layer uses up the first
    // column, so the text starts at once.
    EXPECT_EQ(r.file[2], "KORVAN");
    EXPECT_TRUE(has_line(r.file, "\fOUTPUT OF NODES"));
  }
}

TEST(BatchJobReport, PageMarkByDeviceName) {
  struct Case {
    const char* name;
    char mark;
  };
  // A device name counts only when it stands alone: with text after it, or a drive letter before
  // it, the name is treated as a file and gets the form feed.
  for (const Case c : {Case{"LPT1:", '1'}, Case{"COM2:", '1'}, Case{"LPT1:X", '\f'},
                       Case{"B:LPT1:", '\f'}, Case{"out.txt", '\f'}}) {
    const Records records = batch_job(small_network, c.name);
    EXPECT_EQ(count(records, std::string(1, c.mark) + "OUTPUT OF NODES"), 1) << c.name;
    EXPECT_EQ(count(records, std::string(1, c.mark) + "OUTPUT OF PIPES"), 1) << c.name;
    // Lone marks only; the two table headings carry their mark in front of text and were counted
    // above.
    EXPECT_EQ(count(records, std::string(1, c.mark)), 4) << c.name << " one per section";
  }
}

TEST(BatchJobReport, NoHeadingBlockNoQuestionsNoDone) {
  const Records records = batch_job(small_network);
  // Guards the range in the next check against an output that is too short.
  ASSERT_GE(records.size(), NODE_TABLE_HEADING.size());
  EXPECT_EQ(Records(records.begin(), records.begin() + NODE_TABLE_HEADING.size()), NODE_TABLE_HEADING);
  // The heading block and the closing message belong to the interactive form, so the first record
  // of a batch job is already the node table.
  EXPECT_FALSE(has_line(records, " KORVAN"));
  EXPECT_FALSE(has_line(records, " DONE."));
}

// Nodes N001..N<count> in slots with a free slot after every ninth, and pipes numbered
// with a free number after every seventh.
void large_network(Session& s, int nodes, int pipes) {
  Model& m = s.model;
  // With this flow unit the flow fields have one decimal.
  m.unit_codes[FLOW] = 5;
  int slot = 0;
  for (int k = 1; k <= nodes; ++k) {
    // Node 8 goes to slot 8 and node 9 to slot 10. The gaps show whether the report skips free
    // slots without counting them as lines of the page.
    slot += k % 9 == 0 ? 2 : 1;
    std::string name = "N" + layout::I(k, 3);
    // "N  1" becomes "N001", so that alphabetical order is also numerical order.
    std::replace(name.begin(), name.end(), ' ', '0');
    testing::put_node(m, slot, name, 10.0f);
  }
  int number = 0;
  for (int k = 1; k <= pipes; ++k) {
    // The number is k plus k / 7 rounded down: pipe 6 has number 6, pipe 7 has number 8 and pipe
    // 51 has number 58.
    number += k % 7 == 0 ? 2 : 1;
    testing::put_pipe(m, number, 1, 2);
  }
}

TEST(BatchJobReport, TheTableHeadingsStandBeforeEveryFiftiethLine) {
  // 120 nodes fill pages of 50, 50 and 20 lines, and 60 pipes fill pages of 50 and 10.
  const Records records = batch_job([](Session& s) { large_network(s, 120, 60); });
  std::vector<size_t> node_headings;
  for (size_t k = 0; k < records.size(); ++k)
    if (records[k] == "\fOUTPUT OF NODES") node_headings.push_back(k);
  // The positions are indexed below, so a wrong number of headings has to end the test.
  ASSERT_EQ(node_headings.size(), 3u) << dump(records);
  const size_t rows = NODE_TABLE_HEADING.size();
  EXPECT_EQ(node_headings[0], 0u);
  // With five heading rows the pages begin at records 0, 55 and 110.
  EXPECT_EQ(node_headings[1], rows + 50);
  EXPECT_EQ(node_headings[2], 2 * (rows + 50));
  // Alphabetical order across the pages: N051 opens the second page, N101 the third.
  EXPECT_EQ(records[node_headings[1] + rows].substr(1, 8), "    N051");
  EXPECT_EQ(records[node_headings[2] + rows].substr(1, 8), "    N101");
  // Two full pages, the third heading and its 20 nodes: 110 + 5 + 20 = 135. The pipe table follows
  // directly.
  const size_t pipes_at = 2 * (rows + 50) + rows + 20;
  ASSERT_LT(pipes_at, records.size());
  EXPECT_EQ(records[pipes_at], "\fOUTPUT OF PIPES") << dump(records);
  EXPECT_EQ(records[pipes_at + rows + 50], "\fOUTPUT OF PIPES");
  // Record 195 is the 51st pipe, which has number 58. Were free numbers counted as lines, a lower
  // number would open this page.
  EXPECT_EQ(records[pipes_at + rows + 50 + rows].substr(0, 5), "   58");
  EXPECT_EQ(count(records, "\fOUTPUT OF PIPES"), 2);
}

TEST(BatchJobReport, FlowFieldsFollowTheFlowUnit) {
  struct Case {
    int code;
    const char* node_b;
    const char* pipe_1;
  };
  // Code 3 prints flows with four decimals and code 5 with one. The field widths stay the same, so
  // the columns do not move.
  const Case cases[] = {
      {3, "        B     2    1.5000    2.5000    0.0000    4.0000    5.0000",
       "    1        A        B  1000.0   12.     100.     10.0000"},
      {5, "        B     2       1.5       2.5       0.0       4.0       5.0",
       "    1        A        B  1000.0   12.     100.        10.0"},
  };
  for (const Case& c : cases) {
    const Records records = batch_job([&](Session& s) {
      small_network(s);
      // Set after the network is built, so that the code under test replaces the one the fixture
      // left.
      s.model.unit_codes[FLOW] = static_cast<int32_t>(c.code);
    });
    auto starts = [&](const std::string& start) {
      return std::any_of(records.begin(), records.end(),
                         [&](const std::string& r) { return r.rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(starts(c.node_b)) << c.code << dump(records);
    EXPECT_TRUE(starts(c.pipe_1)) << c.code;
  }
}

TEST_F(BatchReportTest, EmptyLinesAroundTheFormula) {
  const Outcome hazen = batch({"rep.txt"}, small_network);
  EXPECT_TRUE(has_lines(hazen.file, {STAR, " ", " ", " ", " HAZEN-WILLIAMS FORMULA USED", " ",
                                     "        LENGTH  DIAMETER   FLOW    HEADLOSS    ELEV  PRESSURE   VELOC"}));
  // The first run left rep.txt behind, so this one needs YES to overwrite it.
  const Outcome manning = batch({"rep.txt", "YES"}, [](Session& s) {
    small_network(s);
    s.model.friction_formula = MANNING;
  });
  // Manning has four blank lines after the formula where Hazen-Williams has one; the three before
  // it are the same.
  EXPECT_TRUE(has_lines(manning.file, {STAR, " ", " ", " ", " MANNING FORMULA USED", " ", " ", " ", " ",
                                       "        LENGTH  DIAMETER   FLOW    HEADLOSS    ELEV  PRESSURE   VELOC"}))
      << dump(manning.file);
}

}  // namespace
}  // namespace korvan
