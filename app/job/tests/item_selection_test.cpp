// The choice of a note's items ("--items") and the files' times ("--mtime"): what is read, what
// is refused and why, which items a choice gives for notes of several sizes, and the times set
// on files on disk.
#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorvane/job/file_times.h"
#include "quorvane/job/image_files.h"
#include "quorvane/job/item_selection.h"
#include "quorvane/testing/loopback.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

TEST(ItemSelectionTest, ReadsNumbersAndRanges) {
  constexpr int32_t kOpen = ItemRange::kOpenEnd;
  struct Row {
    std::string text;
    std::vector<ItemRange> ranges;
    std::vector<int32_t> ofSix;  // the items chosen of a note of six
  };
  const Row rows[] = {
      {"1", {{1, 1}}, {1}},
      {"1,3-5", {{1, 1}, {3, 5}}, {1, 3, 4, 5}},
      {" 1 , 3 - 5 ", {{1, 1}, {3, 5}}, {1, 3, 4, 5}},
      {"\t2\t", {{2, 2}}, {2}},
      {"5,1", {{5, 5}, {1, 1}}, {1, 5}},  // the note's order, whatever the order written
      {"1,1-2,2", {{1, 1}, {1, 2}, {2, 2}}, {1, 2}},  // each once
      {"4-", {{4, kOpen}}, {4, 5, 6}},
      {"3-3", {{3, 3}}, {3}},
      {"2-9", {{2, 9}}, {2, 3, 4, 5, 6}},  // beyond the note: left out
      {"7,8-20", {{7, 7}, {8, 20}}, {}},
      {"007", {{7, 7}}, {}},
      {"2147483647", {{kOpen, kOpen}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const ItemsParse parse = ParseItemSelection(row.text);
    EXPECT_EQ(parse.error, ItemsError::kNone);
    EXPECT_EQ(parse.offending, "");
    EXPECT_EQ(parse.selection.Ranges(), row.ranges);
    EXPECT_EQ(parse.selection.Select(6), row.ofSix);
  }
}

TEST(ItemSelectionTest, ReportsWhatIsWrongWithoutThrowing) {
  struct Row {
    std::string text;
    ItemsError error;
    std::string offending;
  };
  const Row rows[] = {
      {"", ItemsError::kEmpty, ""},
      {"   ", ItemsError::kEmpty, ""},
      {"1,,3", ItemsError::kEmptyPart, ""},
      {"1,", ItemsError::kEmptyPart, ""},
      {",2", ItemsError::kEmptyPart, ""},
      {"1, ,2", ItemsError::kEmptyPart, ""},
      {"a", ItemsError::kNotANumber, "a"},
      {"1,b-3", ItemsError::kNotANumber, "b-3"},
      {"1-b", ItemsError::kNotANumber, "1-b"},
      {"-3", ItemsError::kNotANumber, "-3"},
      {"1.5", ItemsError::kNotANumber, "1.5"},
      {"1-2-3", ItemsError::kNotANumber, "1-2-3"},
      {"+1", ItemsError::kNotANumber, "+1"},
      {"1 2", ItemsError::kNotANumber, "1 2"},
      {"１", ItemsError::kNotANumber, "１"},  // full-width digits are not read
      {"1;2", ItemsError::kNotANumber, "1;2"},
      {"0", ItemsError::kZero, "0"},
      {"0-2", ItemsError::kZero, "0-2"},
      {"2-0", ItemsError::kZero, "2-0"},
      {"2147483648", ItemsError::kTooLarge, "2147483648"},
      {"1-99999999999999999999", ItemsError::kTooLarge, "1-99999999999999999999"},
      {"5-3", ItemsError::kReversedRange, "5-3"},
      {"1, 5 - 3 ,2", ItemsError::kReversedRange, "5 - 3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const ItemsParse parse = ParseItemSelection(row.text);
    EXPECT_EQ(parse.error, row.error);
    EXPECT_EQ(parse.offending, row.offending);
    // What stands in is every item.
    EXPECT_EQ(parse.selection.Select(3), (std::vector<int32_t>{1, 2, 3}));
  }
}

TEST(ItemSelectionTest, TheDefaultHoldsEveryItem) {
  const ItemSelection every;
  EXPECT_EQ(every.Select(4), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(every.Select(0), std::vector<int32_t>{});
  EXPECT_TRUE(every.Contains(1));
  EXPECT_TRUE(every.Contains(std::numeric_limits<int32_t>::max()));
  EXPECT_FALSE(every.Contains(0));
  // The last place of all is reached without running past it.
  const ItemSelection last = ParseItemSelection("2147483647").selection;
  EXPECT_TRUE(last.Contains(std::numeric_limits<int32_t>::max()));
  EXPECT_FALSE(last.Contains(std::numeric_limits<int32_t>::max() - 1));
}

// ---- the files' times ----------------------------------------------------------------------

TEST(FileTimesTest, ModesAndTheirPlan) {
  EXPECT_EQ(ParseFileTimeMode("publish"), FileTimeMode::kPublish);
  EXPECT_EQ(ParseFileTimeMode("download"), FileTimeMode::kWritten);
  for (const char* text : {"", "Publish", "published", "now", " publish"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseFileTimeMode(text), std::nullopt);
  }

  constexpr int64_t kPublished = 1765540000000;
  struct Row {
    FileTimeMode mode;
    std::optional<int64_t> published;
    int32_t index;
    std::optional<int64_t> expected;
  };
  const Row rows[] = {
      {FileTimeMode::kPublish, kPublished, 1, kPublished},
      {FileTimeMode::kPublish, kPublished, 2, kPublished + 1000},
      {FileTimeMode::kPublish, kPublished, 10, kPublished + 9000},
      {FileTimeMode::kPublish, 0, 3, 2000},
      // Unknown publish time, or files left as written.
      {FileTimeMode::kPublish, std::nullopt, 1, std::nullopt},
      {FileTimeMode::kWritten, kPublished, 1, std::nullopt},
      // The ends of the range stay there.
      {FileTimeMode::kPublish, std::numeric_limits<int64_t>::max() - 500, 2,
       std::numeric_limits<int64_t>::max()},
      {FileTimeMode::kPublish, std::numeric_limits<int64_t>::min() + 500, 0,
       std::numeric_limits<int64_t>::min()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(PlannedFileTime(row.mode, row.published, row.index), row.expected);
  }
}

// Files get their items' times on disk, to the millisecond, so that a folder sorted by time
// lists the note's items in order; times out of the file clock's reach are refused.
TEST(FileTimesTest, SetOnFilesOnDisk) {
  testing::TempDirectory temp("quorvane-times");
  const fs::path folder = temp.Path();
  constexpr int64_t kPublished = 1765540000123;
  std::vector<fs::path> files;
  for (int32_t index = 1; index <= 3; ++index) {
    const fs::path file = folder / ("item" + std::to_string(4 - index) + ".jpg");
    ASSERT_EQ(SaveNewFile(file, "bytes"), SaveOutcome::kSaved);
    const std::optional<int64_t> when = PlannedFileTime(FileTimeMode::kPublish, kPublished, index);
    ASSERT_TRUE(when);
    EXPECT_TRUE(SetFileModificationTime(file, *when));
    files.push_back(file);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].string());
    struct stat status {};
    ASSERT_EQ(::stat(files[i].c_str(), &status), 0);
    const int64_t milliseconds =
        int64_t{status.st_mtim.tv_sec} * 1000 + status.st_mtim.tv_nsec / 1000000;
    EXPECT_EQ(milliseconds, kPublished + static_cast<int64_t>(i) * 1000);
  }
  // Before 1970 works too.
  EXPECT_TRUE(SetFileModificationTime(files[0], -86400000));
  struct stat status {};
  ASSERT_EQ(::stat(files[0].c_str(), &status), 0);
  EXPECT_EQ(status.st_mtim.tv_sec, -86400);

  EXPECT_FALSE(SetFileModificationTime(folder / "missing.jpg", kPublished));
  EXPECT_FALSE(SetFileModificationTime(files[0], std::numeric_limits<int64_t>::max()));
  EXPECT_FALSE(SetFileModificationTime(files[0], std::numeric_limits<int64_t>::min()));
}

}  // namespace
}  // namespace quorvane
