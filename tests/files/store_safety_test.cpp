// STORE on a real file system: names that are no regular file, symbolic links, files
// and folders the user may not write, and writes that fail. Whatever happens, the user
// is told, and a file is only ever replaced by a complete one.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/network_files.h"
#include "files/record_writer.h"
#include "support/child_process.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using testing::A1;
using testing::dump;
using testing::Harness;
using testing::has_line;
using testing::has_lines;
using testing::read_network;
using testing::with_fixed;
using testing::in_child;
using testing::ChildRun;
using testing::NO_ORDINARY_USER;

using Lines = std::vector<std::string>;

const std::string BAD_NAME = " BAD OR ILLEGAL FILE NAME.  STORE COMMAND CANCELLED.";
const Lines OLD_FILE = {"KORVAN", "THE OLD NETWORK"};
class StoreSafetyTest : public testing::WorkFolder {
 protected:
  void SetUp() override {
    WorkFolder::SetUp();
    // An ordinary user in a child process must reach the folder.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    ASSERT_EQ(read_network(h_, network_), testing::RETURNED);
    h_.take_records();
  }
  // Stores the network to `name` and gives the records of the command.
  Lines store(const std::string& name) {
    h_.type({name, "YES"});
    EXPECT_EQ(h_.run([](Session& s) { store_command(s); }), testing::RETURNED);
    return h_.take_records();
  }
  // The file STORE writes for the network.
  Lines network_file() { return system_description_lines(h_.session.model); }
  // Names in a folder, the temporary files of STORE among them.
  static std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
  }

  const Lines network_ = with_fixed({"NODE", "1 R 100", "1 A 50 10", "PIPES", "1 R A 12 130 1000",
                                     "RESE R 200 1 0 1"});
  Harness h_;
};

TEST_F(StoreSafetyTest, WhatIsNoRegularFileIsRefusedAndStaysAsItWas) {
  struct Case {
    const char* name;
    fs::file_type type;
  };
  std::vector<Case> cases = {{"pipe", fs::file_type::fifo}, {"folder", fs::file_type::directory},
                             {"dangling", fs::file_type::symlink}, {"to_pipe", fs::file_type::symlink}};
  ASSERT_EQ(mkfifo("pipe", 0666), 0);
  fs::create_directory("folder");
  fs::create_symlink("nowhere.dat", "dangling");
  fs::create_symlink("pipe", "to_pipe");
  // A device node (the null device) where the tests may make one; a FIFO stands in
  // for it otherwise.
  if (mknod("device", S_IFCHR | 0666, makedev(1, 3)) == 0) cases.push_back({"device", fs::file_type::character});
  const std::set<std::string> before = names_in(".");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines records = store(c.name);
    EXPECT_TRUE(has_line(records, BAD_NAME)) << dump(records);
    EXPECT_EQ(fs::symlink_status(c.name).type(), c.type);
    EXPECT_EQ(names_in("."), before);
  }
  EXPECT_TRUE(fs::is_empty("folder"));
  EXPECT_FALSE(fs::exists("nowhere.dat"));
}

TEST_F(StoreSafetyTest, ALinkIsWrittenThroughAndTheReplacementKeepsThePermissions) {
  fs::create_directory("data");
  write_lines("data/target.dat", OLD_FILE);
  ASSERT_EQ(chmod("data/target.dat", 0640), 0);
  fs::create_symlink("data/target.dat", "link.dat");
  const Lines records = store("link.dat");
  EXPECT_FALSE(has_line(records, BAD_NAME)) << dump(records);
  EXPECT_TRUE(fs::is_symlink("link.dat"));
  EXPECT_EQ(fs::read_symlink("link.dat"), "data/target.dat");
  EXPECT_EQ(read_lines("data/target.dat"), network_file());
  struct stat st {};
  ASSERT_EQ(stat("data/target.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names_in("data"), std::set<std::string>{"target.dat"});
}

// The user may not write the file, or may write the file but not its folder: a file is
// never rewritten where it stands, so a folder that takes no new file refuses the STORE.
TEST_F(StoreSafetyTest, PermissionsAreThoseOfTheUser) {
  fs::create_directory("open");
  fs::create_directory("shut");
  write_lines("open/read_only.dat", OLD_FILE);
  write_lines("shut/writable.dat", OLD_FILE);
  ASSERT_EQ(chmod("open", 0777), 0);
  ASSERT_EQ(chmod("open/read_only.dat", 0444), 0);
  ASSERT_EQ(chmod("shut/writable.dat", 0666), 0);
  ASSERT_EQ(chmod("shut", 0555), 0);

  ChildRun run = in_child([&] { return store("open/read_only.dat"); }, true);
  if (run.status == NO_ORDINARY_USER) GTEST_SKIP() << "the tests run as root and cannot become an ordinary user";
  ASSERT_EQ(run.status, 0);
  // Refused as opening it for writing would be, though the folder would let a new
  // file take its place.
  EXPECT_TRUE(has_line(run.records, BAD_NAME)) << dump(run.records);
  EXPECT_EQ(read_lines("open/read_only.dat"), OLD_FILE);
  EXPECT_EQ(names_in("open"), std::set<std::string>{"read_only.dat"});

  // A new file of an ordinary user: it is written, and nothing else is left.
  run = in_child([&] { return store("open/new.dat"); }, true);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.records.back(), " INDICATE YES TO CONFIRM, NO TO CANCEL STORE COMMAND.") << dump(run.records);
  EXPECT_EQ(read_lines("open/new.dat"), network_file());
  EXPECT_EQ(names_in("open"), (std::set<std::string>{"new.dat", "read_only.dat"}));

  // No new file can be made in the folder: the old file and the folder stay as they were.
  for (const char* name : {"shut/writable.dat", "shut/new.dat"}) {
    SCOPED_TRACE(name);
    run = in_child([&] { return store(name); }, true);
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(has_lines(run.records, {" " + A1 + "FILE COULD NOT BE WRITTEN: THE FOLDER CANNOT BE WRITTEN "
                                                   "(PERMISSION DENIED).",
                                        " STORE COMMAND CANCELLED."}))
        << dump(run.records);
    EXPECT_EQ(read_lines("shut/writable.dat"), OLD_FILE);
    EXPECT_EQ(names_in("shut"), std::set<std::string>{"writable.dat"});
  }
  chmod("shut", 0755);
}

TEST_F(StoreSafetyTest, AWriteThatFailsLeavesTheOldFileAndNoTemporaryFile) {
  write_lines("old.dat", OLD_FILE);
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "over an old file" : "a new file");
    const std::string name = existing ? "old.dat" : "new.dat";
    // Files may not grow beyond 100 bytes in the child; the signal is ignored there as
    // the program ignores it.
    ChildRun run = in_child(
        [&] {
          std::signal(SIGXFSZ, SIG_IGN);
          rlimit small{100, 100};
          setrlimit(RLIMIT_FSIZE, &small);
          return store(name);
        },
        false);
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(has_lines(run.records, {" " + A1 + "FILE COULD NOT BE WRITTEN: FILE TOO LARGE.",
                                        " STORE COMMAND CANCELLED."}))
        << dump(run.records);
    EXPECT_EQ(read_lines("old.dat"), OLD_FILE);
    EXPECT_EQ(names_in("."), (std::set<std::string>{"net.dat", "old.dat"}));
  }
}

}  // namespace
}  // namespace korvan
