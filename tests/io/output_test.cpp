// The file sink gathers records and hands them on in blocks: whatever the sizes of the
// records, the file holds every record and its line end, in order.
#include "io/output.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace korvan {
namespace {

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvan_sink_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string path(const char* name) const { return (folder_ / name).string(); }
  std::filesystem::path folder_;
};

TEST_F(FileSinkTest, RecordsOfEverySizeArriveWholeAndInOrder) {
  std::mt19937 random(7);
  std::string expected;
  {
    FileSink sink(path("out.txt"));
    ASSERT_TRUE(sink.is_open());
    for (int k = 0; k < 3000; ++k) {
      // Mostly report lines; now and then a record near or beyond the whole buffer.
      std::size_t length = random() % 140;
      if (k % 500 == 7) length = 16383 + random() % 3;
      if (k % 700 == 9) length = 40000;
      std::string record(length, static_cast<char>('A' + k % 26));
      if (length > 0) record[0] = ' ';
      sink.write_record(record);
      expected += record + "\n";
    }
    EXPECT_TRUE(sink.finish());
  }
  EXPECT_EQ(file_text(path("out.txt")), expected);
}

TEST_F(FileSinkTest, RecordsStillGatheredAreWrittenWhenTheSinkEnds) {
  {
    FileSink sink(path("end.txt"));
    sink.write_record(" FIRST");
    sink.write_record("");
    sink.write_record(" LAST");
  }
  EXPECT_EQ(file_text(path("end.txt")), " FIRST\n\n LAST\n");
}

TEST(FileSink, AFullDeviceIsReportedWithItsReason) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  FileSink sink("/dev/full");
  ASSERT_TRUE(sink.is_open());
  sink.write_record(" A RECORD");
  EXPECT_FALSE(sink.finish());
  EXPECT_EQ(sink.failure(), "No space left on device");
}

}  // namespace
}  // namespace korvan
