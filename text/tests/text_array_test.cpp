/*
 * Checks that a TextArray is numbered from 1, that appends copy their argument and keep their
 * order, and that out-of-range reads end the process. An index below 1 gives code 4, while an
 * index past the count gives code 1; an empty array therefore gives 4 for [0] but 1 for [1].
 */
#include "quorvane/text/text_array.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvane {
namespace {

using testing_support::Gbk;

TEST(TextArrayTest, MembersNumberedFromOne) {
  TextArray array;
  EXPECT_EQ(ArraySize(array), 0);
  Text appended("a");
  ArrayAppend(array, appended);
  ArrayAppend(array, Text());
  ArrayAppend(array, Gbk("中"));
  appended.Append("changed");  // the array holds a copy
  ASSERT_EQ(ArraySize(array), 3);
  EXPECT_EQ(array[1].View(), "a");
  EXPECT_EQ(array[2].View(), "");
  // These are the two code page 936 bytes that Gbk("中") produced.
  EXPECT_EQ(array[3].View(), "\xD6\xD0");
}

TEST(TextArrayTest, ManyAppendsKeepOrder) {
  TextArray array;
  // Member i + 1 holds the digits of i, so checking [1] and [100000] tests both ends.
  for (int i = 0; i < 100000; ++i) array.Append(Text(std::to_string(i)));
  ASSERT_EQ(array.Size(), 100000);
  EXPECT_EQ(array[1].View(), "0");
  EXPECT_EQ(array[100000].View(), "99999");
}

// Out-of-range reads end the program through the fatal report.
TEST(TextArrayDeathTest, MemberZeroOfAnEmptyArray) {
  // Index 0 gives code 4 even on an empty array, so the below-1 check is made before the count
  // check.
  EXPECT_EXIT((void)TextArray()[0], ::testing::ExitedWithCode(testing_support::kFatalExitStatus),
              "错误代码：4\r\n\r\n错误信息：数组成员引用下标必须大于等于1\r\n");
}

TEST(TextArrayDeathTest, NegativeIndex) {
  TextArray array;
  array.Append(Text("a"));
  EXPECT_EXIT((void)array[-1], ::testing::ExitedWithCode(testing_support::kFatalExitStatus),
              "错误代码：4\r\n");
}

TEST(TextArrayDeathTest, CountPlusOne) {
  TextArray array;
  array.Append(Text("a"));
  array.Append(Text("b"));
  // With two members, 3 is the first index past the end.
  EXPECT_EXIT((void)array[3], ::testing::ExitedWithCode(testing_support::kFatalExitStatus),
              "错误代码：1\r\n\r\n错误信息：数组成员引用下标超出定义范围\r\n");
}

TEST(TextArrayDeathTest, AnyIndexOfAnEmptyArrayAboveZero) {
  EXPECT_EXIT((void)TextArray()[1], ::testing::ExitedWithCode(testing_support::kFatalExitStatus),
              "错误代码：1\r\n");
}

}  // namespace
}  // namespace quorvane
