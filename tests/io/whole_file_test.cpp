// Whole-file replacement on a real file system: a process killed half-way leaves the old
// file and nothing else, names of any length get a temporary name that fits, the named
// way of file systems without unnamed files cleans up after itself, each refusal names
// its reason, and one file is recognised under any of its names.
#include "io/whole_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "files/file_fixture.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

class WholeFileTest : public testing::WorkFolder {
 protected:
  static std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
  }
  static std::string content(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// A child that has written half of a new file is killed: the folder holds what it held,
// the old file whole.
TEST_F(WholeFileTest, AKilledWriterLeavesTheOldFileAndNothingElse) {
  write_bytes("old.dat", "THE OLD FILE\n");
  for (const char* name : {"old.dat", "new.dat"}) {
    SCOPED_TRACE(name);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      FileReplacement file(name);
      const bool written = file.write(std::string(300000, 'X')) && file.flush();
      const char mark = written ? 'W' : 'F';
      if (::write(ready[1], &mark, 1) != 1) _exit(2);
      for (;;) pause();
    }
    close(ready[1]);
    char mark = 0;
    ASSERT_EQ(read(ready[0], &mark, 1), 1);
    close(ready[0]);
    EXPECT_EQ(mark, 'W');
    // Half-way: 300000 bytes are in the file system, and no name shows them.
    EXPECT_EQ(names_in("."), std::set<std::string>{"old.dat"});
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(names_in("."), std::set<std::string>{"old.dat"});
    EXPECT_EQ(content("old.dat"), "THE OLD FILE\n");
  }
}

// The longest name the folder allows, both ways of making the new file, over an old file
// and as a new one; a failed write in the named way leaves no temporary file.
TEST_F(WholeFileTest, EveryNameGetsATemporaryNameThatFitsAndNothingIsLeft) {
  const std::string longest(255, 'L');
  for (NewFileKind kind : {NewFileKind::UNNAMED_WHERE_POSSIBLE, NewFileKind::NAMED}) {
    for (const std::string& name : {longest, std::string("short.dat")}) {
      SCOPED_TRACE(name.size());
      fs::remove(name);
      for (const char* text : {"FIRST\n", "SECOND\n"}) {
        FileReplacement file(name, kind);
        ASSERT_TRUE(file.is_open()) << failure_text(file.result());
        EXPECT_TRUE(file.write(text) && file.commit()) << failure_text(file.result());
        EXPECT_EQ(content(name), text);
        EXPECT_EQ(names_in("."), std::set<std::string>{name});
      }
      fs::remove(name);
    }
  }
  // Beyond a file-size limit in the named way: the old file stays, the temporary goes.
  write_bytes("old.dat", "OLD\n");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{100, 100};
    setrlimit(RLIMIT_FSIZE, &small);
    FileReplacement file("old.dat", NewFileKind::NAMED);
    const bool refused = file.is_open() && !(file.write(std::string(1000, 'X')) && file.commit()) &&
                         file.result().failure == WriteFailure::WRITE_FAILED && file.result().error == EFBIG;
    _exit(refused ? 0 : 1);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(content("old.dat"), "OLD\n");
  EXPECT_EQ(names_in("."), std::set<std::string>{"old.dat"});
}

TEST_F(WholeFileTest, EachRefusalNamesItsReason) {
  fs::create_directory("folder");
  fs::create_symlink("nowhere.dat", "dangling");
  write_bytes("plain.dat", "PLAIN\n");
  struct Case {
    std::string name;
    WriteFailure failure;
    const char* text;
  };
  const Case cases[] = {
      {"", WriteFailure::NOT_A_FILE, "NO FILE NAME"},
      {"folder", WriteFailure::NOT_A_FILE, "IT IS A FOLDER"},
      {"folder/", WriteFailure::NOT_A_FILE, "IT IS A FOLDER"},
      {"dangling", WriteFailure::NOT_A_FILE, "A LINK THAT POINTS TO NO FILE"},
      {"/dev/null", WriteFailure::NOT_A_FILE, "NOT A REGULAR FILE"},
      {"no/such/folder/out.dat", WriteFailure::NO_FOLDER, "NO SUCH FOLDER"},
      {"plain.dat/out.dat", WriteFailure::NO_FOLDER, "NO SUCH FOLDER"},
      {std::string(256, 'N'), WriteFailure::NOT_A_FILE, "FILE NAME TOO LONG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WholeFileResult result = write_whole_file(c.name, "TEXT\n");
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(failure_text(result), c.text);
    EXPECT_TRUE(result.refused());
  }
  EXPECT_EQ(names_in("."), (std::set<std::string>{"dangling", "folder", "plain.dat"}));
  EXPECT_TRUE(fs::is_empty("folder"));
  EXPECT_EQ(content("plain.dat"), "PLAIN\n");
}

TEST_F(WholeFileTest, OneFileIsKnownUnderEachOfItsNames) {
  write_bytes("a.dat", "A\n");
  write_bytes("b.dat", "B\n");
  fs::create_directory("sub");
  fs::create_symlink("../a.dat", "sub/link.dat");
  fs::create_hard_link("a.dat", "hard.dat");
  const std::string absolute = (folder_ / "a.dat").string();
  for (const char* other : {"a.dat", "./a.dat", "sub/../a.dat", "sub/link.dat", "hard.dat"}) {
    EXPECT_TRUE(same_file("a.dat", other)) << other;
    EXPECT_TRUE(same_file(absolute, other)) << other;
  }
  for (const char* other : {"b.dat", "missing.dat", "", "sub"}) EXPECT_FALSE(same_file("a.dat", other)) << other;
  EXPECT_FALSE(same_file("missing.dat", "./missing.dat"));
}

}  // namespace
}  // namespace korvan
