// Reading a whole input file with a bound: a file up to the bound is read whole, a longer
// one refused, and a pipe read until its writer closes it.
#include "io/bounded_read.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "files/file_fixture.h"

namespace korvan {
namespace {

class BoundedRead : public testing::WorkFolder {};

TEST_F(BoundedRead, AFileIsReadWholeUpToTheBoundAndRefusedBeyondIt) {
  const std::string text(200000, 'x');
  write_bytes("long.txt", text);
  std::string read;
  EXPECT_EQ(read_bounded_file("long.txt", text.size(), read), "");
  EXPECT_EQ(read, text);
  EXPECT_EQ(read_bounded_file("long.txt", text.size() - 1, read), "IT IS LONGER THAN 199999 BYTES");
  EXPECT_TRUE(read.empty());
}

TEST_F(BoundedRead, APipeIsReadUntilItsWriterClosesIt) {
  ASSERT_EQ(mkfifo("pipe", 0666), 0);
  // The writer's end is open before the reader comes (opened for reading and writing, so
  // that opening does not wait); only the child keeps it, and writes in two steps.
  const int writer = open("pipe", O_RDWR);
  ASSERT_GE(writer, 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::string first = "[JUNCTIONS]\n", second = "J 0 10\n";
    if (write(writer, first.data(), first.size()) < 0) _exit(1);
    usleep(100000);
    if (write(writer, second.data(), second.size()) < 0) _exit(1);
    _exit(0);
  }
  close(writer);
  std::string read;
  const std::string failure = read_bounded_file("pipe", 1000, read);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(read, "[JUNCTIONS]\nJ 0 10\n");
}

}  // namespace
}  // namespace korvan
