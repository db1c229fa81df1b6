// A job's progress as the steps of a window's progress bar, the same numbers in every window.
#pragma once

#include <cstdint>

#include "quorvane/job/job_window.h"

namespace quorvane {

// Steps of the progress bar for one item.
inline constexpr int64_t kStepsPerItem = 1000;

struct ProgressSteps {
  int64_t done = 0;   // 0..steps
  int64_t steps = 0;  // items * kStepsPerItem
};

// The bar for progress: the items before it whole, the item's bytes as a share of it once its
// size is known. steps is 0 when the items are not known yet (the bar stays busy).
//   {item 3 of 4, 50 of 100 bytes} -> {2500, 4000}
ProgressSteps StepsOfProgress(const JobWindow::Progress& progress);

}  // namespace quorvane
