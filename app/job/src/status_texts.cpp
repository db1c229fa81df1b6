/*
 * Builds the status texts the download job shows. Each one comes from a UTF-8 literal that T
 * converts to Text, with counts added as decimal numbers. PageFailureStatus turns a page that
 * could not be read into one text, and FinalStatus picks the closing text from the job's reason
 * and counts. StatusTextSamples builds every text once, with each count at kLargestCount and with
 * each numbered fetch message.
 */
#include "quorvane/job/status_texts.h"

#include <string>
#include <string_view>

#include "quorvane/text/code_page.h"

namespace quorvane {
namespace {

// The source is UTF-8, the texts code page 936. Converting anew each time costs a few
// microseconds against a status update that crosses threads.
Text T(const char* utf8) { return TextFromUtf8(utf8); }

// std::to_string writes plain decimal with a leading minus for negatives, so a count of -1 would
// show as "-1".
Text Number(int32_t value) { return Text(std::to_string(value)); }

// The largest count the samples use, so each count in them has four digits.
constexpr int32_t kLargestCount = 9999;

}  // namespace

Text StatusFetchingPage() { return T("正在获取页面..."); }
Text StatusDownloadingStart() { return T("正在下载..."); }

// The start text, then " i/n", so (2, 3) ends in " 2/3", as the job's tests expect after the
// second of three pictures.
Text StatusDownloading(int32_t i, int32_t n) {
  return ConcatText(StatusDownloadingStart(), " ", Number(i), "/", Number(n));
}

// For (1, 4, 25) the numbers read "1/4 25%"; percent is shown as given and is not checked against
// i and n.
Text StatusDownloadingShare(int32_t i, int32_t n, int32_t percent) {
  return ConcatText(T("下载中 "), Number(i), "/", Number(n), " ", Number(percent), "%");
}

Text StatusDone() { return T("下载完毕"); }

Text StatusCounts(int32_t saved, int32_t failed) {
  return ConcatText(T("成功 "), Number(saved), T("，失败 "), Number(failed));
}

Text StatusMotionsFailed(int32_t count) {
  return ConcatText(T("下载完毕，实况失败 "), Number(count));
}

Text StatusNoPictures() { return T("未找到图片"); }
Text StatusNoteMissing() { return T("笔记不存在或不可见"); }
Text StatusVerificationNeeded() { return T("需要验证，请稍后再试"); }
Text StatusShortLinkInvalid() { return T("短链接无效"); }
Text StatusDiskFull() { return T("磁盘已满"); }
Text StatusFolderNotWritable() { return T("无法写入图片文件夹"); }

// The order of checks decides the text. kNone gives an empty text whatever the status code. The
// three reasons with their own words come next. Then a numbered fetch step, then the HTTP status,
// then the bare failure text.
Text PageFailureStatus(const NotePage& page) {
  switch (page.failure) {
    case JobReason::kNone:
      return Text();
    case JobReason::kNoteMissing:
      return StatusNoteMissing();
    case JobReason::kVerification:
      return StatusVerificationNeeded();
    case JobReason::kBadShortLink:
      return StatusShortLinkInvalid();
    default:
      break;
  }
  // A fetch step wins over the status, so a body that broke off after status 200 shows the step's
  // message and not "200".
  if (page.fetchStep != WebFailure::kNone) return WebFailureMessage(page.fetchStep);
  // A zero status means there is no number to show, so the bare text below is used. A status of
  // 404 gives the failure text followed by 404.
  if (page.statusCode != 0) return ConcatText(T("获取失败："), Number(page.statusCode));
  return T("获取失败");
}

// Only kItemsFailed shows the counts and only kMotionsFailed uses motionsFailed. kNone and every
// reason without a case get the done text.
Text FinalStatus(JobReason reason, int32_t saved, int32_t failed, int32_t motionsFailed) {
  switch (reason) {
    case JobReason::kDiskFull:
      return StatusDiskFull();
    case JobReason::kFolder:
      return StatusFolderNotWritable();
    case JobReason::kNoPictures:
      return StatusNoPictures();
    case JobReason::kItemsFailed:
      return StatusCounts(saved, failed);
    case JobReason::kMotionsFailed:
      return StatusMotionsFailed(motionsFailed);
    default:
      return StatusDone();
  }
}

// Two entries are built from pages: status 599 gives the three-digit case, and a page with no
// status and no step gives the bare text.
std::vector<StatusTextSample> StatusTextSamples() {
  constexpr int32_t n = kLargestCount;
  std::vector<StatusTextSample> samples = {
      {StatusFetchingPage()},
      {StatusDownloadingStart()},
      {StatusDownloading(n, n)},
      {StatusDownloadingShare(n, n, 100)},
      {StatusDone()},
      {StatusCounts(n, n)},
      {StatusCounts(0, n)},
      {StatusMotionsFailed(n)},
      {StatusNoPictures()},
      {StatusNoteMissing()},
      {StatusVerificationNeeded()},
      {StatusShortLinkInvalid()},
      {StatusDiskFull()},
      {StatusFolderNotWritable()},
      // The widest HTTP failure and the one for no status at all.
      {PageFailureStatus({.failure = JobReason::kHttpStatus, .statusCode = 599})},
      {PageFailureStatus({.failure = JobReason::kNetwork})},
  };
  // The page fetch's numbered messages, as the job passes them on.
  for (int step = static_cast<int>(WebFailure::kNoHttpSupport);
       step <= static_cast<int>(WebFailure::kBodyBroken); ++step) {
    // Every integer from kNoHttpSupport to kBodyBroken inclusive is cast to WebFailure, so each
    // value in that range gets a sample, flagged false.
    samples.push_back(
        {PageFailureStatus({.failure = JobReason::kNetwork, .fetchStep = WebFailure(step)}),
         false});
  }
  return samples;
}

}  // namespace quorvane
