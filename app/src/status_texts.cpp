/*
 * Builds the job's Chinese status texts as Text from UTF-8, with numbers in decimal. It also
 * judges from a fetched page and its HTTP status text whether the fetch failed.
 */
#include "quorvane/app/status_texts.h"

#include <string>

#include "quorvane/text/code_page.h"

namespace quorvane {
namespace {

std::string Number(int32_t value) { return std::to_string(value); }

int StatusCodeOf(const Text& statusText) {
  const std::string_view text = statusText.View();
  // The code must be the whole text or be followed by a space: "404 Not Found" gives 404, while
  // "4040" gives 0.
  if (text.size() < 3 || (text.size() > 3 && text[3] != ' ')) return 0;
  int code = 0;
  for (int i = 0; i < 3; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    code = code * 10 + (text[i] - '0');
  }
  // Codes outside 100 to 599 count as no code at all.
  return code >= 100 && code <= 599 ? code : 0;
}

}  // namespace

Text StatusFetchingPage() { return TextFromUtf8("正在获取页面..."); }
Text StatusDownloadingStart() { return TextFromUtf8("正在下载..."); }
Text StatusDownloading(int32_t item, int32_t items) {
  return TextFromUtf8("正在下载... " + Number(item) + "/" + Number(items));
}
Text StatusDownloadingShare(int32_t item, int32_t items, int32_t percent) {
  return TextFromUtf8("正在下载... " + Number(item) + "/" + Number(items) + " " + Number(percent) +
                      "%");
}
Text StatusDone() { return TextFromUtf8("下载完毕"); }
Text StatusCounts(int32_t saved, int32_t failed) {
  return TextFromUtf8("成功 " + Number(saved) + " 张，失败 " + Number(failed) + " 张");
}
Text StatusMotionsFailed(int32_t count) {
  return TextFromUtf8("下载完毕，实况失败 " + Number(count));
}
Text StatusNoPictures() { return TextFromUtf8("未找到图片"); }
Text StatusNoteMissing() { return TextFromUtf8("笔记不存在或不可见"); }
Text StatusVerificationNeeded() { return TextFromUtf8("需要验证，请稍后再试"); }
Text StatusShortLinkInvalid() { return TextFromUtf8("短链接无效"); }
Text StatusDiskFull() { return TextFromUtf8("磁盘已满"); }
Text StatusFolderNotWritable() { return TextFromUtf8("无法写入图片文件夹"); }

// Returns the empty Text when the page counts as fetched.
Text PageFailureStatus(const Text& page, const Text& statusText) {
  const int code = StatusCodeOf(statusText);
  if (code >= 200 && code <= 299) return Text();
  // A recognised non-2xx code fails even when a page came back, e.g. 503 gives "获取失败：503".
  if (code != 0) return TextFromUtf8("获取失败：" + Number(code));
  if (!page.Empty()) return Text();
  // Without any code, an empty page reports the status text as it stands, or plain "获取失败" when
  // that is empty too.
  return statusText.Empty() ? TextFromUtf8("获取失败") : statusText;
}

}  // namespace quorvane
