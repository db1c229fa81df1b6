// Every text the download job writes into status part 1, in code page 936. Part 1 is 150 pixels
// wide, so the job's own texts are kept short enough to be read there in full at the default
// font even with four-digit counts; texts from elsewhere (the page fetch's numbered messages)
// are shown as they are, and the window elides whatever does not fit.
//
// Counts and shares are written as given; negative values are not expected and are written
// with their sign.
#pragma once

#include <cstdint>
#include <optional>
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
Text StatusNoPictures();  // "未找到图片"
// The site's answers (job_outcome.h), each in its own words; the user's next step is in them
// where there is one. The login text's parentheses are ASCII: with full-width ones it is wider
// than part 1 at the default font.
Text StatusNoteMissing();         // "笔记不存在或不可见"
Text StatusVerificationNeeded();  // "需要验证，请稍后再试"
Text StatusLoginRequired();       // "需要登录(请设置 Cookie)"
Text StatusNoteNotViewable();     // "笔记暂时无法浏览"
Text StatusIpBlocked();           // "IP 被限制，请稍后再试"
Text StatusTooFrequent();         // "访问太频繁，请稍后再试"
Text StatusAccountAbnormal();     // "账号异常"
Text StatusLinkExpired();         // "链接已失效，请重新复制"
Text StatusShortLinkInvalid();    // "短链接无效"
Text StatusDiskFull();            // "磁盘已满"
Text StatusFolderNotWritable();   // "无法写入图片文件夹"
Text StatusNoChosenItems();  // "笔记中没有所选的项": none of the note's items was chosen
// A note saved all the same, with a warning (job_outcome.h):
//   record_not_written      "保存记录无法写入" (StatusRecordUnavailable, saved_record.h)
//   info_files_not_written  "笔记信息无法写入"
//   file_times_not_set      "文件时间无法设置"
Text WarningStatus(WarningKind kind);

// The text of one of the site's answers (verification .. note_missing of job_outcome.h, and
// bad_short_link); the empty text for any other reason.
Text SiteAnswerStatus(JobReason reason);

// What part 1 shows when the page cannot be read (page.failure is not kNone; the empty text
// when it is): the site's answers in the job's words (SiteAnswerStatus); a failed step of the page
// fetch as its numbered message ("712 服务器未响应!"); otherwise a status that is no success as
// "获取失败：" + its code ("获取失败：404"), and "获取失败" when there is not even that.
Text PageFailureStatus(const NotePage& page);

// What part 1 shows at the end of a job whose page was read (or that was skipped), for the
// outcome's reason: "下载完毕", the counts ("成功 a，失败 b"), the motions that failed,
// "未找到图片", "笔记中没有所选的项", "磁盘已满", "无法写入图片文件夹" or "已保存过"
// (StatusAlreadySaved). A note saved whole (reason none) with a warning shows the first warning's
// WarningStatus instead of "下载完毕": the reason's own texts of failures say more and stay.
Text FinalStatus(JobReason reason, int32_t saved, int32_t failed, int32_t motionsFailed,
                 std::optional<WarningKind> firstWarning = std::nullopt);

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
