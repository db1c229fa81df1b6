// The status texts of the download job: their exact words, and that the samples the window's
// measuring test works through hold every message the page fetch can hand on.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "quorvane/job/status_texts.h"
#include "quorvane/web/web_failure.h"

namespace quorvane {
namespace {

using apptest::Utf8;

TEST(StatusTextsTest, SayWhatTheJobIsDoingInFewWords) {
  struct Row {
    Text text;
    const char* expected;
  };
  const Row rows[] = {
      // Fixed words.
      {StatusFetchingPage(), "正在获取页面..."},
      {StatusDownloadingStart(), "正在下载..."},
      {StatusDone(), "下载完毕"},
      {StatusNoPictures(), "未找到图片"},
      {StatusNoteMissing(), "笔记不存在或不可见"},
      {StatusVerificationNeeded(), "需要验证，请稍后再试"},
      {StatusShortLinkInvalid(), "短链接无效"},
      {StatusDiskFull(), "磁盘已满"},
      {StatusFolderNotWritable(), "无法写入图片文件夹"},
      // Counts, from the smallest to the largest shown in full.
      {StatusDownloading(1, 1), "正在下载... 1/1"},
      {StatusDownloading(2, 5), "正在下载... 2/5"},
      {StatusDownloading(9999, 9999), "正在下载... 9999/9999"},
      {StatusDownloadingShare(2, 5, 37), "下载中 2/5 37%"},
      {StatusDownloadingShare(1, 1, 0), "下载中 1/1 0%"},
      {StatusDownloadingShare(9999, 9999, 100), "下载中 9999/9999 100%"},
      {StatusCounts(4, 2), "成功 4，失败 2"},
      {StatusCounts(0, 1), "成功 0，失败 1"},
      {StatusMotionsFailed(2), "下载完毕，实况失败 2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(Utf8(row.text), row.expected);
  }
  // Code page 936, not UTF-8: "下" is C2 CF.
  EXPECT_EQ(StatusDone().View().substr(0, 2), "\xCF\xC2");
}

TEST(StatusTextsTest, SamplesHoldEveryNumberedMessageOfThePageFetchAsItIs) {
  std::set<std::string> numbered, own;
  for (const StatusTextSample& sample : StatusTextSamples()) {
    ASSERT_FALSE(sample.text.Empty());
    (sample.ownWords ? own : numbered).insert(std::string(sample.text.View()));
  }
  std::set<std::string> expected;
  for (int failure = static_cast<int>(WebFailure::kNoHttpSupport);
       failure <= static_cast<int>(WebFailure::kBodyBroken); ++failure) {
    expected.insert(std::string(WebFailureMessage(static_cast<WebFailure>(failure)).View()));
  }
  EXPECT_EQ(numbered, expected);
  // The widest of the job's own texts are among the rest.
  for (const Text& text : {StatusDownloadingShare(9999, 9999, 100), StatusCounts(9999, 9999),
                           StatusMotionsFailed(9999), StatusVerificationNeeded()}) {
    EXPECT_TRUE(own.count(std::string(text.View()))) << Utf8(text);
  }
}

}  // namespace
}  // namespace quorvane
