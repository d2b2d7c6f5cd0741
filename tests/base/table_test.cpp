// Tables sized when they are made.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/table.h"

namespace korvan {
namespace {

TEST(SizedTable, MadeZeroCopiedWholeAndCheckedAgainstItsSize) {
  Table<int> numbers(5);
  EXPECT_EQ(numbers.size(), 5);
  for (const int v : numbers) EXPECT_EQ(v, 0);
  numbers[1] = 7;
  numbers[5] = 9;
  Table<int> copy = numbers;
  numbers[1] = 0;
  EXPECT_EQ(copy[1], 7);
  EXPECT_EQ(copy[5], 9);
  // An assignment takes the other's size.
  Table<int> other(2);
  other = copy;
  EXPECT_EQ(other.size(), 5);
  EXPECT_EQ(other[5], 9);
  // Values with a constructor are made as their default.
  Table<std::string> names(3);
  names[2] = "A1";
  const Table<std::string> names_copy = names;
  EXPECT_EQ(names_copy[2], "A1");
  EXPECT_TRUE(names_copy[3].empty());
  Table<int> moved = std::move(copy);
  EXPECT_EQ(moved.size(), 5);
  EXPECT_EQ(moved[1], 7);
#if defined(KORVAN_CHECKED)
  EXPECT_DEATH(numbers[6] = 1, "table index 6 outside 1..5");
  EXPECT_DEATH(numbers[0] = 1, "table index 0 outside 1..5");
#endif
}

}  // namespace
}  // namespace korvan
