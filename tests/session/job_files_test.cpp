// The files of the command-line jobs (--map, --export-inp, --import-inp): a job never
// writes over its own input under any of its names, a file that cannot be written is
// refused with its real reason and the old one kept, an import of what is no network
// fails with a clear message and status 1, and the export makes no file that the engine
// or the import would refuse.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/file_fixture.h"
#include "support/child_process.h"
#include "support/program_run.h"
#include "support/records.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

using Result = testing::ProgramRun;
using testing::file_text;

class JobFiles : public testing::WorkFolder {
 protected:
  // Runs the program with the arguments (given to the shell as they stand), after the
  // shell commands of `before` (a file-size limit, say); its messages and standard error
  // come back together in `output`.
  static Result korvan(const std::string& arguments, const std::string& before = "") {
    testing::ProgramStart start;
    start.before = before;
    start.errors_apart = false;
    return testing::run_program(arguments, start);
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  static std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
  }
  // What a reader of the named pipe gets while `job` runs: the pipe is open for reading
  // before the job starts and read until the job has ended and closed it.
  static std::string read_pipe_while(const char* name, const std::function<void()>& job) {
    const int fd = open(name, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return "(the pipe could not be opened)";
    std::atomic<bool> ended{false};
    std::string got;
    std::thread reader([&] {
      char buffer[4096];
      for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
          got.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 && ended) {
          break;
        } else {  // no writer yet, or nothing written yet
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
    });
    job();
    ended = true;
    reader.join();
    close(fd);
    return got;
  }
  void SetUp() override {
    WorkFolder::SetUp();
    fs::copy_file(std::string(KORVAN_SOURCE_DIR) + "/examples/looped.dat", "looped.dat");
  }
};

TEST_F(JobFiles, AJobNeverWritesOverItsOwnInput) {
  ASSERT_EQ(korvan("--export-inp looped.dat town.inp").status, 0);
  fs::create_directory("sub");
  fs::create_symlink("../looped.dat", "sub/link.dat");
  fs::create_hard_link("looped.dat", "hard.dat");
  fs::create_symlink("town.inp", "link.inp");
  const std::string system_file = file_text("looped.dat"), inp = file_text("town.inp");
  struct Case {
    const char* arguments;
    const char* refusal;
  };
  const Case cases[] = {
      {"--export-inp looped.dat ./looped.dat", "THE INP FILE WAS NOT MADE: ./looped.dat IS THE SYSTEM DESCRIPTION FILE ITSELF."},
      {"--export-inp looped.dat sub/link.dat", "THE INP FILE WAS NOT MADE: sub/link.dat IS THE SYSTEM DESCRIPTION FILE ITSELF."},
      {"--export-inp sub/link.dat hard.dat", "THE INP FILE WAS NOT MADE: hard.dat IS THE SYSTEM DESCRIPTION FILE ITSELF."},
      {"--map looped.dat looped.dat", "THE NETWORK MAP WAS NOT MADE: looped.dat IS THE SYSTEM DESCRIPTION FILE ITSELF."},
      {"--map ./looped.dat sub/../hard.dat", "THE NETWORK MAP WAS NOT MADE: sub/../hard.dat IS THE SYSTEM DESCRIPTION FILE ITSELF."},
      {"--import-inp town.inp ./town.inp", "NO SYSTEM DESCRIPTION FILE WAS WRITTEN: ./town.inp IS THE INP FILE ITSELF."},
      {"--import-inp link.inp town.inp", "NO SYSTEM DESCRIPTION FILE WAS WRITTEN: town.inp IS THE INP FILE ITSELF."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result r = korvan(c.arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, std::string(c.refusal) + "\n");
    EXPECT_EQ(file_text("looped.dat"), system_file);
    EXPECT_EQ(file_text("town.inp"), inp);
    EXPECT_TRUE(fs::is_symlink("sub/link.dat") && fs::is_symlink("link.inp"));
  }
}

// Each file that cannot be written is named with its reason, never with a stale one of
// the system's, and the file there before stays as it was with nothing beside it.
TEST_F(JobFiles, AFileThatCannotBeWrittenIsRefusedWithItsReason) {
  ASSERT_EQ(mkfifo("pipe", 0666), 0);
  fs::create_directory("folder");
  struct Case {
    const char* target;
    const char* reason;
  };
  const Case cases[] = {
      {"pipe", "A PIPE THAT NO PROGRAM READS"}, {"/dev/full", "NO SPACE LEFT ON DEVICE"},
      {"folder", "IT IS A FOLDER"},          {"''", "NO FILE NAME"},
      {"no/such/x", "NO SUCH FOLDER"},
  };
  for (const Case& c : cases) {
    for (const char* job : {"--export-inp", "--map"}) {
      SCOPED_TRACE(std::string(job) + " " + c.target);
      const Result r = korvan(std::string(job) + " looped.dat " + c.target);
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(has(r.output, std::string(": ") + c.reason + "\n")) << r.output;
    }
  }
  EXPECT_TRUE(fs::is_fifo("pipe"));
  EXPECT_TRUE(fs::is_empty("folder"));

  // Beyond a file-size limit (4 KB, which the messages keep within): the map says so,
  // and the old map stays whole.
  fs::create_directory("maps");
  write_bytes("maps/old.svg", "<svg/>\n");
  const Result limited = korvan("--map looped.dat maps/old.svg --overwrite", "ulimit -f 8; ");
  EXPECT_EQ(limited.status, 1);
  EXPECT_TRUE(has(limited.output, "THE NETWORK MAP COULD NOT BE WRITTEN TO maps/old.svg: FILE TOO LARGE\n")) << limited.output;
  EXPECT_EQ(file_text("maps/old.svg"), "<svg/>\n");
  EXPECT_EQ(names_in("maps"), std::set<std::string>{"old.svg"});

  // A folder an ordinary user may not write, though the old map in it may be written.
  fs::permissions(folder_, fs::perms::all);
  fs::create_directory("shut");
  write_bytes("shut/old.svg", "<svg/>\n");
  ASSERT_EQ(chmod("shut/old.svg", 0666), 0);
  ASSERT_EQ(chmod("shut", 0555), 0);
  const testing::ChildRun run = testing::in_child(
      [&] {
        const Result shut = korvan("--map looped.dat shut/old.svg --overwrite");
        return std::vector<std::string>{std::to_string(shut.status), shut.output};
      },
      true);
  if (run.status == testing::NO_ORDINARY_USER) GTEST_SKIP() << "the tests run as root and cannot become an ordinary user";
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.records.size(), 2u);
  EXPECT_EQ(run.records[0], "1");
  EXPECT_TRUE(has(testing::dump(run.records),
                  "THE NETWORK MAP COULD NOT BE WRITTEN TO shut/old.svg: THE FOLDER CANNOT BE WRITTEN "
                  "(PERMISSION DENIED)"))
      << testing::dump(run.records);
  EXPECT_EQ(file_text("shut/old.svg"), "<svg/>\n");
  EXPECT_EQ(names_in("shut"), std::set<std::string>{"old.svg"});
  chmod("shut", 0755);
}

// A character device or a pipe holds no file to lose: every job writes to it directly,
// without --overwrite, and a pipe's reader gets what the job writes to a file.
TEST_F(JobFiles, EveryJobWritesToADeviceOrAPipeDirectly) {
  ASSERT_EQ(korvan("--export-inp looped.dat town.inp").status, 0);
  ASSERT_EQ(mkfifo("pipe", 0666), 0);
  // Each job with OUT standing for its output.
  const char* const jobs[] = {"--map looped.dat OUT", "--export-inp looped.dat OUT", "--import-inp town.inp OUT",
                              "--batch looped.dat OUT", "--json OUT looped.dat",
                              "--batch looped.dat report.txt --overwrite --json OUT"};
  auto with = [](std::string job, const std::string& out) { return job.replace(job.find("OUT"), 3, out); };
  for (const std::string job : jobs) {
    SCOPED_TRACE(job);
    const Result to_null = korvan(with(job, "/dev/null"));
    EXPECT_EQ(to_null.status, 0) << to_null.output;
    fs::remove("file.out");
    ASSERT_EQ(korvan(with(job, "file.out")).status, 0);
    Result to_pipe;
    EXPECT_EQ(read_pipe_while("pipe", [&] { to_pipe = korvan(with(job, "pipe")); }), file_text("file.out"));
    EXPECT_EQ(to_pipe.status, 0) << to_pipe.output;
    const Result to_full = korvan(with(job, "/dev/full"));
    EXPECT_EQ(to_full.status, 1);
    EXPECT_TRUE(has(to_full.output, "/dev/full")) << to_full.output;
    EXPECT_TRUE(has(to_full.output, "NO SPACE LEFT ON DEVICE")) << to_full.output;
  }
}

// An existing file is replaced by no job without --overwrite: the job says so before it
// reads anything and leaves the file as it was, with nothing beside it, and with
// --overwrite it writes what it writes under a new name. The name given by a slip of
// the hand may be a system description file, or a link to one.
TEST_F(JobFiles, EveryJobReplacesAnExistingFileOnlyWithOverwrite) {
  ASSERT_EQ(korvan("--export-inp looped.dat town.inp").status, 0);
  const std::string mine = file_text("looped.dat");
  fs::create_directory("out");
  struct Case {
    const char* job;  // OUT stands for the output
    const char* refusal;
  };
  const Case cases[] = {
      {"--map looped.dat OUT", "THE NETWORK MAP WAS NOT MADE: "},
      {"--export-inp looped.dat OUT", "THE INP FILE WAS NOT MADE: "},
      {"--export-inp looped.dat OUT --match-korvan", "THE INP FILE WAS NOT MADE: "},
      {"--import-inp town.inp OUT", "NO SYSTEM DESCRIPTION FILE WAS WRITTEN: "},
      {"--batch looped.dat OUT --json out/results.json", "KORVAN BATCH JOB STOPPED: BATCH OUTPUT FILE "},
  };
  auto with = [](std::string job, const std::string& out) { return job.replace(job.find("OUT"), 3, out); };
  for (const Case& c : cases) {
    for (const char* target : {"out/mine.dat", "out/link.dat"}) {
      SCOPED_TRACE(with(c.job, target));
      fs::remove_all("out");
      fs::create_directory("out");
      write_bytes("out/mine.dat", mine);
      fs::create_symlink("mine.dat", "out/link.dat");
      const Result refused = korvan(with(c.job, target));
      EXPECT_EQ(refused.status, 1);
      EXPECT_EQ(refused.output, c.refusal + std::string(target) + " ALREADY EXISTS (GIVE --overwrite TO REPLACE IT).\n");
      EXPECT_EQ(file_text("out/mine.dat"), mine);
      EXPECT_EQ(names_in("out"), (std::set<std::string>{"link.dat", "mine.dat"}));

      ASSERT_EQ(korvan(with(c.job, "new.out")).status, 0);
      const Result replaced = korvan(with(c.job, target) + " --overwrite");
      EXPECT_EQ(replaced.status, 0) << replaced.output;
      EXPECT_EQ(file_text("out/mine.dat"), file_text("new.out"));
      EXPECT_TRUE(fs::is_symlink("out/link.dat"));
      fs::remove("new.out");
    }
  }
}

// A system description file is the user's work: the import replaces one only with
// --overwrite, and writes it once, complete (the analyses that place the curve of a pump
// given by its power read a file of their own, which is removed).
TEST_F(JobFiles, AnImportReplacesAFileOnlyWithOverwrite) {
  write_lines("well.inp", {"[JUNCTIONS]", "J 30 0", "K 100 300", "L 80 200", "[RESERVOIRS]", "WELL 15", "TOWER 260",
                           "[PIPES]", "1 J K 2500 12 120", "2 K L 2000 8 110", "3 L TOWER 3000 8 100", "[PUMPS]",
                           "W WELL J POWER 40"});
  write_bytes("town.dat", "MY OWN NETWORK\n");
  fs::create_directory("scratch");
  const std::string scratch = "TMPDIR=\"$PWD/scratch\" ";
  const Result refused = korvan("--import-inp well.inp town.dat", scratch);
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(has(refused.output, "NO SYSTEM DESCRIPTION FILE WAS WRITTEN: town.dat ALREADY EXISTS (GIVE --overwrite TO "
                               "REPLACE IT).\n"))
      << refused.output;
  EXPECT_EQ(file_text("town.dat"), "MY OWN NETWORK\n");

  ASSERT_EQ(korvan("--import-inp well.inp fresh.dat", scratch).status, 0);
  const Result replaced = korvan("--import-inp well.inp town.dat --overwrite", scratch);
  EXPECT_EQ(replaced.status, 0) << replaced.output;
  EXPECT_EQ(file_text("town.dat"), file_text("fresh.dat"));
  EXPECT_TRUE(has(file_text("town.dat"), "\nRESE J ")) << file_text("town.dat");
  EXPECT_TRUE(fs::is_empty("scratch"));

  // The pump's curve is placed by analyses though the output is no file to read back.
  const Result to_null = korvan("--import-inp well.inp /dev/null", scratch);
  EXPECT_EQ(to_null.status, 0) << to_null.output;
  EXPECT_TRUE(has(to_null.output, "PUMP W IS GIVEN BY ITS POWER")) << to_null.output;
  EXPECT_FALSE(has(to_null.output, "COULD NOT BE ANALYSED")) << to_null.output;
  EXPECT_TRUE(fs::is_empty("scratch"));
}

TEST_F(JobFiles, AnImportOfWhatIsNoNetworkFailsWithStatus1) {
  ASSERT_EQ(mkfifo("pipe", 0666), 0);
  fs::create_directory("folder");
  write_bytes("empty.inp", "");
  write_bytes("junk.inp", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + "[JUNCTIONS]\n");
  write_bytes("cr.inp", "[JUNCTIONS]\rJ 0 10\r[RESERVOIRS]\rR 100\r[PIPES]\r1 R J 100 6 100\r");
  struct Case {
    const char* input;
    const char* message;
  };
  const Case cases[] = {
      {"folder", "THE INP FILE folder COULD NOT BE READ: IT IS A FOLDER"},
      {"/dev/null", "THE INP FILE /dev/null COULD NOT BE READ: IT IS A DEVICE, NOT A FILE"},
      {"/dev/zero", "THE INP FILE /dev/zero COULD NOT BE READ: IT IS A DEVICE, NOT A FILE"},
      {"''", "THE INP FILE  COULD NOT BE READ: NO FILE NAME"},
      {"missing.inp", "THE INP FILE missing.inp COULD NOT BE READ: NO SUCH FILE OR DIRECTORY"},
      // A pipe without a writer ends at once, rather than the job waiting for one.
      {"pipe", "THE INP FILE IS EMPTY."},
      {"empty.inp", "THE INP FILE IS EMPTY."},
      {"junk.inp", "THE INP FILE IS NOT A TEXT FILE: LINE     1 HOLDS A CONTROL CHARACTER."},
      {"cr.inp", "THE LINES OF THE INP FILE END IN A CARRIAGE RETURN ALONE: THE FILE MUST BE CONVERTED TO LINE FEEDS."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Result r = korvan(std::string("--import-inp ") + c.input + " out.dat", "timeout 20 ");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.output, std::string(c.message) + "\n")) << r.output;
    EXPECT_FALSE(fs::exists("out.dat"));
  }
}

TEST_F(JobFiles, TheExportMakesNoFileTheEngineOrTheImportWouldRefuse) {
  // Pipe 1 joins two nodes at one point of the map, so its length is measured as 0; the
  // class multiplier carries the demands beyond the reals.
  write_lines("zero.dat", {"KORVAN", "ZERO LENGTH", "HAZE", "2151111", "MULT 1 3.4E38 1 1 1", "NODE 3",
                           "1 R 100 0 0 0 0 10 10", "1 A 50 10 0 0 0 10 10", "1 B 50 0 0 0 0 20 10",
                           "PIPES 2", "1 R A 12 130 0", "2 A B 12 130 0", "RESE R 200"});
  const Result r = korvan("--export-inp zero.dat zero.inp");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.output, "\nNODE A HAS A DEMAND BEYOND THE RANGE OF REALS ONCE ITS CLASS MULTIPLIER AND PERC ARE "
                         "APPLIED.\nPIPE    1 HAS NO LENGTH: AN INP FILE HOLDS ONLY PIPES OF SOME LENGTH.\nTHE INP "
                         "FILE WAS NOT MADE: NEITHER THE ENGINE NOR THE IMPORT WOULD READ IT.\n"))
      << r.output;
  EXPECT_FALSE(has(r.output, "NODE B")) << r.output;
  EXPECT_FALSE(fs::exists("zero.inp"));
}

}  // namespace
}  // namespace korvan
