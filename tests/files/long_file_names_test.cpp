// File names longer than 20 characters (an absolute path, say) are used whole for
// opening, creating and comparing, and shown whole where the dialogues show them.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/network_files.h"

namespace korvan {
namespace {

using testing::dump;
using testing::Harness;
using testing::has_line;
using testing::read_network;
using testing::with_fixed;

using Lines = std::vector<std::string>;

const Lines SMALL = {"NODE", "1 R 100", "1 A 50 10", "PIPES", "1 R A 12 120 1000", "RESE R 250"};

class LongFileNames : public testing::WorkFolder {
 protected:
  std::string absolute(const std::string& name) const { return (folder_ / name).string(); }
};

TEST_F(LongFileNames, StartUpAndReadOpenAnAbsolutePath) {
  write_lines("network_with_a_long_name.dat", with_fixed(SMALL));
  const std::string path = absolute("network_with_a_long_name.dat");
  ASSERT_GT(path.size(), 20u);
  Harness h({"I", path});
  ASSERT_EQ(h.run([](Session& s) { read_system_file(s); }), testing::RETURNED);
  auto records = h.take_records();
  // Until now the name was cut to 20 characters and reported as not existing.
  EXPECT_FALSE(has_line(records, " " + testing::A1 + "INDICATED FILE DOES NOT EXIST. TRY AGAIN."))
      << dump(records);
  EXPECT_TRUE(has_line(records, " READING OF INPUT DATA COMPLETE.  THE SYSTEM CONTAINS "));
  EXPECT_EQ(trimmed(h.session.term.job.system_file_name), path);

  // READ takes the long name too.
  h.type({"NO", path});
  ASSERT_EQ(h.run([](Session& s) { read_system_file(s); }), testing::RETURNED);
  EXPECT_TRUE(has_line(h.take_records(), " READING OF INPUT DATA COMPLETE.  THE SYSTEM CONTAINS "));
}

TEST_F(LongFileNames, StoreWritesAndShowsTheWholeName) {
  Harness h;
  ASSERT_EQ(read_network(h, with_fixed(SMALL)), testing::RETURNED);
  h.take_records();
  h.type({"stored_network_long_name.dat", "YES"});
  ASSERT_EQ(h.run([](Session& s) { store_command(s); }), testing::RETURNED);
  auto records = h.take_records();
  EXPECT_TRUE(has_line(records, "   stored_network_long_name.dat" + std::string(12, ' '))) << dump(records);
  // Until now the file written was stored_network_long_.
  EXPECT_TRUE(std::filesystem::exists("stored_network_long_name.dat"));
  EXPECT_FALSE(std::filesystem::exists("stored_network_long_"));

  // A name longer than the 40 columns of the display is shown whole; a second STORE
  // sees the file it would replace.
  const std::string path = absolute("a_folder_name_that_is_long/and_a_long_file_name.dat");
  std::filesystem::create_directories(absolute("a_folder_name_that_is_long"));
  ASSERT_GT(path.size(), 40u);
  for (int round = 0; round < 2; ++round) {
    h.type({path, "YES"});
    ASSERT_EQ(h.run([](Session& s) { store_command(s); }), testing::RETURNED);
    records = h.take_records();
    EXPECT_TRUE(has_line(records, "   " + path)) << dump(records);
    EXPECT_EQ(has_line(records, " THE EXISTING VERSION OF THIS FILE WILL BE LOST."), round == 1);
  }
  EXPECT_EQ(read_lines(path), read_lines("stored_network_long_name.dat"));
}

TEST_F(LongFileNames, BatchReportToALongName) {
  Harness h;
  ASSERT_EQ(read_network(h, with_fixed(SMALL)), testing::RETURNED);
  h.type({"RUN", "YES", "YES", "YES"});
  h.run([](Session& s) { run_command(s); });
  h.take_records();
  h.type({"report_with_a_long_name.txt"});
  ASSERT_EQ(h.run([](Session& s) { batch_command(s); }), testing::RETURNED);
  EXPECT_TRUE(has_line(h.take_records(), " DONE."));
  EXPECT_TRUE(std::filesystem::exists("report_with_a_long_name.txt"));
  EXPECT_FALSE(std::filesystem::exists("report_with_a_long_"));

  // The same file under a long name is still refused as the system description file.
  h.type({absolute("net.dat"), "report.txt"});
  ASSERT_EQ(h.run([](Session& s) { batch_command(s); }), testing::RETURNED);
  EXPECT_TRUE(has_line(h.take_records(), " BATCH OUTPUT FILE CANNOT BE THE SAME AS THE"));
}

TEST_F(LongFileNames, BatchOutputFileOfABatchJob) {
  write_lines("net.dat", with_fixed(SMALL));
  const std::string missing = absolute("no_such_folder/batch_output.txt");
  Harness h({"B", "net.dat", missing, "batch_output_with_a_long_name.txt"});
  ASSERT_EQ(h.run([](Session& s) { read_system_file(s); }), testing::RETURNED);
  auto records = h.take_records();
  // A name that cannot be opened is shown whole.
  EXPECT_TRUE(has_line(records, " COULD NOT SUCCESSFULLY OPEN FILE " + missing)) << dump(records);
  h.session.term.out.set_destination(nullptr);
  EXPECT_TRUE(std::filesystem::exists("batch_output_with_a_long_name.txt"));
  EXPECT_EQ(trimmed(h.session.term.job.batch_file_name), "batch_output_with_a_long_name.txt");
}

}  // namespace
}  // namespace korvan
