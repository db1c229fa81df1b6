#include "quorvane/job/status_texts.h"

#include <string>
#include <string_view>

#include "quorvane/text/code_page.h"

namespace quorvane {
namespace {

// The source is UTF-8, the texts code page 936. Converting anew each time costs a few
// microseconds against a status update that crosses threads.
Text T(const char* utf8) { return TextFromUtf8(utf8); }

Text Number(int32_t value) { return Text(std::to_string(value)); }

constexpr int32_t kLargestCount = 9999;

}  // namespace

Text StatusFetchingPage() { return T("正在获取页面..."); }
Text StatusDownloadingStart() { return T("正在下载..."); }

Text StatusDownloading(int32_t i, int32_t n) {
  return ConcatText(StatusDownloadingStart(), " ", Number(i), "/", Number(n));
}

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

int StatusCodeOf(const Text& statusText) {
  const std::string_view text = statusText.View();
  if (text.size() < 3 || (text.size() > 3 && text[3] != ' ')) return 0;
  int code = 0;
  for (int i = 0; i < 3; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    code = code * 10 + (text[i] - '0');
  }
  return code >= 100 && code <= 599 ? code : 0;
}

Text PageFailureStatus(const Text& page, const Text& statusText) {
  const int code = StatusCodeOf(statusText);
  if (code >= 200 && code <= 299) return Text();
  if (code != 0) return ConcatText(T("获取失败："), Number(code));
  if (!page.Empty()) return Text();  // a page without a status line is still a page
  return statusText.Empty() ? T("获取失败") : statusText;
}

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
      // The widest HTTP failure and the one for a missing status.
      {PageFailureStatus(Text(), Text("599 Some Very Long Reason Phrase From A Server"))},
      {PageFailureStatus(Text(), Text())},
  };
  // The page fetch's numbered messages, as the job passes them on.
  const char* const numbered[] = {
      "700 当前系统不支持WinHttp服务!",
      "701 解析URL地址失败!",
      "702 创建WinHttp会话失败!",
      "703 创建WinHttp连接失败!",
      "704 创建WinHttp请求失败!",
      "705 设置超时时间失败!",
      "707 设置代理凭证失败!",
      "708 禁止自动设置Cookies失败!",
      "709 重定向设置失败!",
      "710 设置协议头失败!",
      "711 发送请求失败!",
      "712 服务器未响应!",
      "713 读取数据失败!",
  };
  for (const char* message : numbered) {
    samples.push_back({PageFailureStatus(Text(), TextFromUtf8(message)), false});
  }
  return samples;
}

}  // namespace quorvane
