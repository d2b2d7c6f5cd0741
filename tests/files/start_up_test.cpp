// Start-up and READ: banners, the file name dialogue, the fixed records and unit codes,
// the store-first question, and the batch output file dialogue.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/network_files.h"

namespace korvan {
namespace {

using testing::A1;
using testing::dump;
using testing::Harness;
using testing::has_line;
using testing::has_lines;
using testing::read_network;
using testing::with_fixed;

using Lines = std::vector<std::string>;

// Drives read_system_file with typed answers and checks the dialogue, the four fixed records and
// where the output goes. A test writes its files to the work folder, types a whole conversation in
// advance and inspects the records, the job settings and the model. On a new harness the
// conversation opens with the job question and the file name; on one that already holds a network
// it opens with the question about storing first. Once a batch output file is open, further
// records go there, and it must be closed before it is read back.
const Lines SMALL = {"NODE", "1 R 100", "1 A 50 10", "PIPES", "1 R A 12 130 1000", "RESE R 200"};
const Lines FILE_QUESTION = {" ", " WHAT IS THE NAME OF YOUR SYSTEM DESCRIPTION FILE?",
                             "  (INCLUDE DRIVE AND PATH NAMES IF NEEDED)"};
const Lines JOB_QUESTION = {" ", " DO YOU WISH THIS JOB TO BE INTERACTIVE OR BATCH? "};

class StartUpTest : public testing::WorkFolder {
 protected:
  // Hands over all answers before the run, so the list must match the order of the questions. The
  // session stays in the harness, which is why a second call on the same one behaves as a READ
  // command.
  static int start(Harness& h, const Lines& typed) {
    h.type(typed);
    return h.run([](Session& s) { read_system_file(s); });
  }
  // Counts whole lines that are exactly equal, which shows how often a question was asked.
  static long count(const Lines& records, const std::string& line) {
    return std::count(records.begin(), records.end(), line);
  }
};

// SMALL has no EPSI record, so the epsi checked at the end is the one that comes with the units of
// the fourth record.
TEST_F(StartUpTest, BannersAndTheFirstReading) {
  write_lines("net.dat", with_fixed(SMALL));
  Harness h;
  ASSERT_EQ(start(h, {"I", "net.dat"}), testing::RETURNED);
  auto records = h.take_records();
  const Lines head = {" ", " ", " ", " " + A1 + A1 + A1 + "W E L C O M E   T O   K O R V A N ", " ",
                      " !!!!! SET YOUR KEYBOARD TO UPPER CASE MODE !!!!!", " ",
                      " THIS VERSION OF KORVAN CAN HANDLE A MAXIMUM OF   400 NODES,  400 PIPES,",
                      "   25 RESERVOIRS,   25 BOOSTER STATIONS AND   20 PRVS AND CHECK VALVES.", " "};
  // Guards the next line, which builds a range of head.size() records and would run past the end
  // of a shorter list.
  ASSERT_GE(records.size(), head.size());
  EXPECT_EQ(Lines(records.begin(), records.begin() + head.size()), head);
  EXPECT_TRUE(has_lines(records, FILE_QUESTION));
  EXPECT_TRUE(has_lines(records, {" ", " TITLE FOR THIS DATA SET IS", " TEST NETWORK" + std::string(60, ' '),
                                  " ", " HAZEN-WILLIAMS FORMULA USED", " ",
                                  "        LENGTH  DIAMETER   FLOW    HEADLOSS    ELEV  PRESSURE   VELOC",
                                  " UNITS   FEET   INCHES    US GPM     FEET      FEET     PSI     FT/SEC "}))
      << dump(records);
  const Model& m = h.session.model;
  const JobSettings& job = h.session.term.job;
  // File names are kept in 20 characters: the 7 of "net.dat" and 13 blanks.
  EXPECT_EQ(job.system_file_name, "net.dat" + std::string(13, ' '));
  EXPECT_EQ(m.node_count, 2);
  EXPECT_FALSE(job.batch_job);
  EXPECT_TRUE(job.verbose_mode);
  EXPECT_FLOAT_EQ(m.epsi, 0.01f);
}

TEST_F(StartUpTest, FileNameAnswers) {
  write_lines("net.dat", with_fixed(SMALL));
  write_lines("bad.dat", {"KOR", "X"});
  write_lines("empty.dat", {});
  std::filesystem::create_directory("folder");
  Harness h;
  ASSERT_EQ(start(h, {"I", "HELP", "CANC", "I", "CANCEL", "bad.dat", "empty.dat", "net.dat"}),
            testing::RETURNED);
  auto records = h.take_records();
  EXPECT_EQ(count(records, FILE_QUESTION[1]), 4) << dump(records);
  EXPECT_EQ(count(records, JOB_QUESTION[1]), 2);
  EXPECT_TRUE(has_line(records, " " + A1 + "INDICATED FILE DOES NOT EXIST. TRY AGAIN."));
  // "KOR" is one character too short and empty.dat has no first line at all. Both get this message
  // and the shorter prompt for another name, not the full question.
  EXPECT_EQ(count(records, " KORVAN SYSTEM DESCRIPTION FILE MUST HAVE KORVAN AS SOLE ENTRY ON 1ST LINE"), 2);
  EXPECT_EQ(count(records, " ENTER A DIFFERENT FILE NAME: "), 2);
  EXPECT_EQ(h.session.model.node_count, 2);
}

// A folder exists but cannot be read as a file. An interactive job gets the message and goes on,
// while a batch job, with nobody to ask, ends with EXIT_FATAL.
TEST_F(StartUpTest, FileThatExistsButCannotBeReadEndsTheOperation) {
  std::filesystem::create_directory("folder");
  const Lines message = {" " + A1 + "INDICATED FILE EXISTS BUT CANNOT BE READ.",
                         "  READ IN ANOTHER FILE BEFORE ATTEMPTING ANALYSIS."};
  {
    Harness h;
    ASSERT_EQ(start(h, {"I", "folder"}), testing::RETURNED);
    EXPECT_TRUE(has_lines(h.take_records(), message));
    EXPECT_EQ(h.session.model.node_count, 0);
  }
  {
    Harness h;
    // No output file name is typed: the job ends before that question, so its messages are still
    // on the console.
    EXPECT_EQ(start(h, {"B", "folder"}), EXIT_FATAL);
    auto records = h.take_records();
    EXPECT_TRUE(has_lines(records, message));
    EXPECT_TRUE(has_line(records, "   EXECUTION TERMINATED."));
  }
  {
    // READ keeps the network it had.
    write_lines("net.dat", with_fixed(SMALL));
    Harness h;
    ASSERT_EQ(start(h, {"I", "net.dat"}), testing::RETURNED);
    ASSERT_EQ(h.session.model.node_count, 2);
    ASSERT_EQ(start(h, {"NO", "folder"}), testing::RETURNED);
    EXPECT_TRUE(has_lines(h.take_records(), message));
    // The network in memory may be given up only after the new file has proved readable; otherwise
    // a wrong name would cost the user the current system.
    EXPECT_EQ(h.session.model.node_count, 2);
  }
}

// KORV alone is enough, and anything may follow it, as in "KORVANISH 2".
TEST_F(StartUpTest, FirstLineNeedsOnlyFourCharacters) {
  for (const char* first : {"KORV", "KORVANISH 2"}) {
    Lines file = with_fixed(SMALL);
    file[0] = first;
    Harness h;
    EXPECT_EQ(read_network(h, file), testing::RETURNED);
    EXPECT_EQ(h.session.model.node_count, 2) << first;
  }
}

TEST_F(StartUpTest, FixedRecordsThatStopTheProgram) {
  struct StopCase {
    const char* name;
    Lines file;
    Lines expected;
  };
  // The binary title has no expected text, so its check is the exit status. DARCY is neither of
  // the two formulas, and "21X1111" has a letter among its seven unit digits.
  const StopCase cases[] = {
      {"binary title", {"KORVAN", "BINARY", "HAZE", "2151111", "NODE", "PIPES"}, {}},
      {"formula", {"KORVAN", "T", "DARCY", "2151111"},
       {" THIRD RECORD OF INPUT DATA DOES NOT INDICATE MANNING OR HAZEN ",
        "  STARTING IN COLUMN 1.  EXECUTION OF KORVAN TERMINATED."}},
      {"unit digits", {"KORVAN", "T", "MANN", "21X1111"},
       {" " + A1 + "FIRST SEVEN COLUMNS OF FOURTH RECORD DOES NOT HAVE INTEGERS TO DENOTE",
        " UNITS TO BE USED.  EXECUTION TERMINATED."}},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    EXPECT_EQ(read_network(h, c.file), EXIT_FATAL);
    auto records = h.take_records();
    EXPECT_TRUE(has_lines(records, c.expected)) << dump(records);
    // The title is shown once the formula is known.
    EXPECT_EQ(has_line(records, " TITLE FOR THIS DATA SET IS"), c.name == std::string("unit digits"));
  }
}

// In "4151131" the first digit, for length, is 4 where 3 is the highest, and the sixth, for
// pressure, is 3 where 2 is the highest. Both are reported before the reading goes on.
TEST_F(StartUpTest, UnitCodesOutOfRangeAreFatalAfterTheWholeFile) {
  Harness h;
  ASSERT_EQ(read_network(h, with_fixed({"NODE", "1 R 100", "1 R 90", "PIPES"}, "HAZE", "4151131")), testing::RETURNED);
  auto records = h.take_records();
  EXPECT_TRUE(has_lines(records, {" " + A1 + "UNITS OF LENGTH   SPECIFIED WITH THE NUMBER  4 RATHER THAN",
                                  "  A NUMBER BETWEEN 1 AND   3",
                                  " " + A1 + "UNITS OF PRESSURE SPECIFIED WITH THE NUMBER  3 RATHER THAN",
                                  "  A NUMBER BETWEEN 1 AND   2",
                                  " KORVAN CONSIDERS ABOVE ERROR(S) FATAL, BUT WILL CHECK ",
                                  "  REST OF INPUT FOR ERRORS."}))
      << dump(records);
  // The table of units is left out, since two of its columns would have no valid unit to show.
  EXPECT_FALSE(has_line(records, "        LENGTH  DIAMETER   FLOW    HEADLOSS    ELEV  PRESSURE   VELOC"));
  // The rest of the file is still checked.
  EXPECT_TRUE(has_line(records, " REPEATS A PREVIOUSLY USED NODE NAME."));
  EXPECT_TRUE(has_lines(records, {" ", " ", " FATAL ERRORS IN INPUT DATA HAVE BEEN INDICATED.  ",
                                  " LEAVE KORVAN AND CORRECT, OR READ IN ANOTHER FILE WITH READ COMMAND"}));
  // The call returns normally, so this flag is what tells later steps that the network is not
  // usable.
  EXPECT_TRUE(h.session.model.input_has_fatal_errors);
}

TEST_F(StartUpTest, UnitFactorsOfTheUnitRecord) {
  struct UnitCase {
    const char* formula;
    const char* units;
    float factor;
    float epsi;
  };
  // With every unit digit 1, the factor is 1 for MANN and 253229.7 for HAZE. The last case
  // multiplies the factors of its units, which gives about 1554.9.
  for (const UnitCase& c : {UnitCase{"MANN", "1111111", 1.0f, 1.0e-5f},
                            UnitCase{"HAZE", "1111111", 253229.7f, 1.0e-5f},
                            UnitCase{"HAZE", "3362222", static_cast<float>(0.00328084 * 93.65699 * 166.0191 * 30.48), 1.0e-4f}}) {
    SCOPED_TRACE(c.units);
    Harness h;
    read_network(h, with_fixed(SMALL, c.formula, c.units));
    // The tolerance grows with the factor, one part in 100,000. A fixed one could not suit both 1
    // and 253229.7, where it comes to about 2.5.
    EXPECT_NEAR(h.session.model.friction_unit_factor, c.factor, c.factor * 1e-5);
    EXPECT_FLOAT_EQ(h.session.model.epsi, c.epsi);
  }
}

// Runs files of one, two and three records in both kinds of job. The message is the same; only the
// status and the place where it is printed differ.
TEST_F(StartUpTest, FilesEndingBeforeTheirFourthRecord) {
  for (bool batch : {false, true}) {
    for (const Lines& file : {Lines{"KORVAN"}, Lines{"KORVAN", "T"}, Lines{"KORVAN", "T", "HAZE"}}) {
      write_lines("net.dat", file);
      // A file left by the previous round would bring up the question about overwriting, for which
      // no answer is typed.
      std::filesystem::remove("out.txt");
      Harness h;
      int status = start(h, batch ? Lines{"B", "net.dat", "out.txt"} : Lines{"I", "net.dat"});
      EXPECT_EQ(status, batch ? EXIT_FATAL : testing::RETURNED);
      h.session.term.out.set_destination(nullptr);  // closes the batch file
      Lines records = batch ? read_lines("out.txt") : h.take_records();
      EXPECT_TRUE(has_lines(records, {" SYSTEM DESCRIPTION FILE ENDS BEFORE ITS FOURTH RECORD.",
                                      "  READ IN ANOTHER FILE BEFORE ATTEMPTING ANALYSIS."}))
          << dump(records);
      EXPECT_EQ(h.session.model.node_count, 0);
    }
  }
}

// MAYBE is neither YES nor NO, so the question is put again. YES cancels the READ, which leaves
// the network in place for the user to store.
TEST_F(StartUpTest, ReadAsksWhetherToStoreFirst) {
  write_lines("one.dat", with_fixed(SMALL));
  write_lines("two.dat", with_fixed({"NODE", "1 X 1", "PIPES"}));
  Harness h;
  ASSERT_EQ(start(h, {"I", "one.dat"}), testing::RETURNED);
  // Taking the records empties the capture. Without this, the questions of the first start would
  // still be there and would break the checks for their absence below.
  h.take_records();
  const Lines question = {" DO YOU NEED TO STORE CURRENT SYSTEM DESCRIPTION, ",
                          "  OR TO LIST OR BATCH RESULTS OF MOST RECENT ANALYSIS? (YES OR NO)"};
  ASSERT_EQ(start(h, {"MAYBE", "YES"}), testing::RETURNED);
  auto records = h.take_records();
  EXPECT_EQ(count(records, question[0]), 2);
  EXPECT_EQ(records.back(), " READ COMMAND CANCELLED.");
  EXPECT_EQ(h.session.model.node_count, 2);
  // In NOVERBOSE mode only the prompt asks for the name.
  h.session.term.job.verbose_mode = false;
  ASSERT_EQ(start(h, {"NO", "two.dat"}), testing::RETURNED);
  records = h.take_records();
  EXPECT_FALSE(has_line(records, FILE_QUESTION[1])) << dump(records);
  EXPECT_FALSE(has_line(records, JOB_QUESTION[1]));
  EXPECT_EQ(h.session.model.node_count, 1);
  EXPECT_EQ(h.session.term.job.system_file_name.substr(0, 7), "two.dat");
  // CANCEL at the name ends READ and keeps the network.
  ASSERT_EQ(start(h, {"NO", "CANC"}), testing::RETURNED);
  EXPECT_EQ(h.session.model.node_count, 1);
}

// The batch file question is asked five times: it is answered with CANC, with the system file
// under two spellings, with old.txt refused by N, and with old.txt accepted by YES.
TEST_F(StartUpTest, BatchOutputFileDialogue) {
  write_lines("net.dat", with_fixed(SMALL));
  write_lines("old.txt", {"OLD"});
  Harness h;
  ASSERT_EQ(start(h, {"B", "net.dat", "CANC", "net.dat", "net.dat", "./net.dat", "old.txt", "N", "old.txt",
                      "YES"}),
            testing::RETURNED);
  auto records = h.take_records();
  // CANC at the batch file name goes back to the system file name.
  EXPECT_EQ(count(records, FILE_QUESTION[1]), 2);
  // The same name, or another name of the same file.
  EXPECT_EQ(count(records, " BATCH OUTPUT FILE CANNOT BE THE SAME AS THE"), 2) << dump(records);
  EXPECT_TRUE(has_lines(records, {" BATCH OUTPUT FILE CANNOT BE THE SAME AS THE",
                                  "  SYSTEM DESCRIPTION FILE.  TRY AGAIN."}));
  EXPECT_EQ(count(records, " " + A1 + "INDICATED FILE ALREADY EXISTS AND WILL BE OVERWRITTEN."), 2);
  EXPECT_EQ(count(records, " WHAT IS THE NAME OF YOUR BATCH OUTPUT DATA FILE"), 5);
  // Everything after the batch file opened is in the file, not on the console.
  EXPECT_FALSE(has_line(records, " TITLE FOR THIS DATA SET IS"));
  // Closes the batch file, so that everything written to it can be read back.
  h.session.term.out.set_destination(nullptr);
  Lines file = read_lines("old.txt");
  ASSERT_GE(file.size(), 8u);
  EXPECT_EQ(file[0], "\f");
  EXPECT_EQ(file[1], " " + std::string(120, '*'));
  EXPECT_EQ(file[2], " KORVAN");
  EXPECT_TRUE(has_lines(file, {" TEST NETWORK" + std::string(60, ' '), " " + std::string(120, '*'), " ", " ",
                               " ", " ", " HAZEN-WILLIAMS FORMULA USED"}))
      << dump(file);
  EXPECT_TRUE(has_line(file, " READING OF INPUT DATA COMPLETE.  THE SYSTEM CONTAINS "));
  EXPECT_TRUE(h.session.term.job.batch_job);
  EXPECT_EQ(h.session.term.job.batch_file_name, "old.txt" + std::string(13, ' '));
}

// The file written under the name LPT1: makes sure that something of that name exists, so the
// missing overwrite warning is due to the name being that of a device.
TEST_F(StartUpTest, BatchOutputToADevice) {
  write_lines("net.dat", with_fixed(SMALL));
  write_lines("LPT1:", {"FROM AN EARLIER RUN"});
  for (const char* name : {"LPT1:", "LPT1:X"}) {
    Harness h;
    ASSERT_EQ(start(h, {"B", "net.dat", name}), testing::RETURNED);
    auto records = h.take_records();
    // A device is not a file that would be overwritten.
    EXPECT_FALSE(has_line(records, " " + A1 + "INDICATED FILE ALREADY EXISTS AND WILL BE OVERWRITTEN."));
    h.session.term.out.set_destination(nullptr);
    Lines file = read_lines(name);
    ASSERT_GE(file.size(), 3u);
    // The exact device name gets text without the leading control column. "LPT1:X" gets it
    // unchanged, as an ordinary output file does, so the blank before KORVAN stays.
    if (std::string(name) == "LPT1:") {
      // The first column is rendered as on the console: a new page, then the text.
      EXPECT_EQ(file[0], "\f");
      EXPECT_EQ(file[1], std::string(120, '*'));
      EXPECT_EQ(file[2], "KORVAN");
    } else {
      EXPECT_EQ(file[0], "\f");
      EXPECT_EQ(file[2], " KORVAN");
    }
  }
}

}  // namespace
}  // namespace korvan
