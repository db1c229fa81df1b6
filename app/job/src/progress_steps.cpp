/*
 * Converts item-and-byte progress into bar steps: each item is kStepsPerItem steps, earlier items
 * count whole, and the current item counts by its fetched share of bytes, capped at one item.
 */
#include "quorvane/job/progress_steps.h"

#include <algorithm>

namespace quorvane {

ProgressSteps StepsOfProgress(const JobWindow::Progress& progress) {
  if (progress.items <= 0) return {};
  const int64_t share =
      progress.wholeBytes > 0
          ? std::min<int64_t>(kStepsPerItem, progress.bytes * kStepsPerItem / progress.wholeBytes)
          : 0;
  const int64_t steps = int64_t{progress.items} * kStepsPerItem;
  // With S = kStepsPerItem, item 2 of 4 half fetched gives S + S/2 done of 4S; the clamp keeps
  // item 0 or overshoot inside 0 to steps.
  const int64_t done =
      std::clamp<int64_t>(int64_t{progress.item - 1} * kStepsPerItem + share, 0, steps);
  return {.done = done, .steps = steps};
}

}  // namespace quorvane
