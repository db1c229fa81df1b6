// The progress bar's steps of a job's progress, which every window shows.
#include "quorvane/job/progress_steps.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Each item counts as 1000 steps, so four items give 4000 steps. Done is the finished items' steps
// plus the current item's byte share: the third item at 50 of 100 bytes gives 2000 + 500 = 2500.
TEST(StepsOfProgressTest, ItemsBeforeWholeAndTheItemsShare) {
  struct Row {
    const char* label;
    JobWindow::Progress progress;
    int64_t done;
    int64_t steps;
  };
  // An unknown size (-1) adds no share. Bytes beyond the size cap at the whole item (1000 of
  // 2000). An item number past the count caps at all steps.
  const Row rows[] = {
      {"items unknown", {.item = 0, .items = 0}, 0, 0},
      {"first item starts", {.item = 1, .items = 4, .bytes = 0, .wholeBytes = -1}, 0, 4000},
      {"size unknown", {.item = 2, .items = 4, .bytes = 500, .wholeBytes = -1}, 1000, 4000},
      {"half of the third", {.item = 3, .items = 4, .bytes = 50, .wholeBytes = 100}, 2500, 4000},
      {"last item whole", {.item = 4, .items = 4, .bytes = 100, .wholeBytes = 100}, 4000, 4000},
      {"more bytes than said",
       {.item = 1, .items = 2, .bytes = 300, .wholeBytes = 100},
       1000,
       2000},
      {"item past the end", {.item = 9, .items = 2, .bytes = 0, .wholeBytes = 10}, 2000, 2000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const ProgressSteps steps = StepsOfProgress(row.progress);
    EXPECT_EQ(steps.done, row.done);
    EXPECT_EQ(steps.steps, row.steps);
  }
}

}  // namespace
}  // namespace quorvane
