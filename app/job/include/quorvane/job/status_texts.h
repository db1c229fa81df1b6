// Every text the download job writes into status part 1, in code page 936. Part 1 is 150 pixels
// wide, so the job's own texts are kept short enough to be read there in full at the default
// font even with four-digit counts; texts from elsewhere (the page fetch's numbered messages)
// are shown as they are, and the window elides whatever does not fit.
//
// Counts and shares are written as given; negative values are not expected and are written
// with their sign.
#pragma once

#include <cstdint>
#include <vector>

#include "quorvane/job/job_outcome.h"
#include "quorvane/job/note_page.h"
#include "quorvane/text/text.h"

namespace quorvane {

Text StatusFetchingPage();      // "正在获取页面..."
Text StatusDownloadingStart();  // "正在下载..."
// "正在下载... i/n", e.g. "正在下载... 2/5".
Text StatusDownloading(int32_t i, int32_t n);
// "下载中 i/n p%", e.g. "下载中 2/5 37%": picture i of n, p percent of it received. Shorter
// words than StatusDownloading so that "下载中 9999/9999 100%" still fits.
Text StatusDownloadingShare(int32_t i, int32_t n, int32_t percent);
Text StatusDone();  // "下载完毕": every picture saved
// "成功 a，失败 b", e.g. "成功 4，失败 2": some pictures were not saved.
Text StatusCounts(int32_t saved, int32_t failed);
// "下载完毕，实况失败 N": every picture saved, but N live-photo motions were not.
Text StatusMotionsFailed(int32_t count);
Text StatusNoPictures();          // "未找到图片"
Text StatusNoteMissing();         // "笔记不存在或不可见"
Text StatusVerificationNeeded();  // "需要验证，请稍后再试"
Text StatusShortLinkInvalid();    // "短链接无效"
Text StatusDiskFull();            // "磁盘已满"
Text StatusFolderNotWritable();   // "无法写入图片文件夹"

// What part 1 shows when the page cannot be read (page.failure is not kNone; the empty text
// when it is): the site's refusals in the job's words (note_missing, verification,
// bad_short_link); a failed step of the page fetch as its numbered message ("712 服务器未响应!");
// otherwise a status that is no success as "获取失败：" + its code ("获取失败：404"), and
// "获取失败" when there is not even that.
Text PageFailureStatus(const NotePage& page);

// What part 1 shows at the end of a job whose page was read, for the outcome's reason:
// "下载完毕", the counts ("成功 a，失败 b"), the motions that failed, "未找到图片", "磁盘已满" or
// "无法写入图片文件夹".
Text FinalStatus(JobReason reason, int32_t saved, int32_t failed, int32_t motionsFailed);

// One sample of every text the job can write into part 1, at the largest counts it is meant
// to show in full (9999 pictures, 100%), each numbered message of the page fetch (700 to 713,
// no 706) and every outcome; for measuring them against the part.
struct StatusTextSample {
  Text text;
  // False for texts not in the job's own words (the page fetch's numbered messages), which
  // are kept as they are even where they are too wide for the part.
  bool ownWords = true;
};
std::vector<StatusTextSample> StatusTextSamples();

}  // namespace quorvane
