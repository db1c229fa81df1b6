// The Windows window's arithmetic, kept apart from Win32 so that it is tested everywhere: a
// status text cut to the room of its part, and a job's progress as steps of the progress bar.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "quorvane/job/job_window.h"

namespace quorvane::win32 {

// text as it fits in room pixels, width giving a text's width: the text itself when it fits,
// else its longest start (never half of a surrogate pair) followed by "…" that fits, or "…"
// alone when nothing more does.
//   ElideToWidth(u"下载完毕", 150, w) -> u"下载完毕" when it fits, u"下载…" when only that does
std::u16string ElideToWidth(std::u16string_view text, int room,
                            const std::function<int(std::u16string_view)>& width);

// Steps of the progress bar for one item.
inline constexpr int64_t kStepsPerItem = 1000;

struct ProgressSteps {
  int64_t done = 0;   // 0..steps
  int64_t steps = 0;  // items * kStepsPerItem
};

// The bar for progress: the items before it whole, the item's bytes as a share of it once its
// size is known (the same numbers as the Linux window's bar). steps is 0 when the items are not
// known yet (the bar stays busy).
ProgressSteps StepsOfProgress(const JobWindow::Progress& progress);

}  // namespace quorvane::win32
