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
      {StatusLoginRequired(), "需要登录(请设置 Cookie)"},
      {StatusNoteNotViewable(), "笔记暂时无法浏览"},
      {StatusIpBlocked(), "IP 被限制，请稍后再试"},
      {StatusTooFrequent(), "访问太频繁，请稍后再试"},
      {StatusAccountAbnormal(), "账号异常"},
      {StatusLinkExpired(), "链接已失效，请重新复制"},
      {StatusShortLinkInvalid(), "短链接无效"},
      {StatusDiskFull(), "磁盘已满"},
      {StatusFolderNotWritable(), "无法写入图片文件夹"},
      {StatusNoChosenItems(), "笔记中没有所选的项"},
      {WarningStatus(WarningKind::kRecordNotWritten), "保存记录无法写入"},
      {WarningStatus(WarningKind::kInfoFilesNotWritten), "笔记信息无法写入"},
      {WarningStatus(WarningKind::kFileTimesNotSet), "文件时间无法设置"},
      // The end of a job, by its reason (and a whole note's first warning).
      {FinalStatus(JobReason::kNone, 3, 0, 0), "下载完毕"},
      {FinalStatus(JobReason::kNone, 3, 0, 0, WarningKind::kRecordNotWritten), "保存记录无法写入"},
      {FinalStatus(JobReason::kItemsFailed, 2, 1, 0, WarningKind::kRecordNotWritten),
       "成功 2，失败 1"},
      {FinalStatus(JobReason::kAlreadySaved, 0, 0, 0), "已保存过"},
      {FinalStatus(JobReason::kNoChosenItems, 0, 0, 0), "笔记中没有所选的项"},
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

// Each of the site's answers has its own words in part 1, whichever way the job meets it; other
// reasons have none of these.
TEST(StatusTextsTest, EachOfTheSitesAnswersHasItsOwnWords) {
  const struct {
    JobReason reason;
    const char* expected;
  } rows[] = {
      {JobReason::kVerification, "需要验证，请稍后再试"},
      {JobReason::kLoginRequired, "需要登录(请设置 Cookie)"},
      {JobReason::kNoteNotViewable, "笔记暂时无法浏览"},
      {JobReason::kIpBlocked, "IP 被限制，请稍后再试"},
      {JobReason::kTooFrequent, "访问太频繁，请稍后再试"},
      {JobReason::kAccountAbnormal, "账号异常"},
      {JobReason::kLinkExpired, "链接已失效，请重新复制"},
      {JobReason::kNoteMissing, "笔记不存在或不可见"},
      {JobReason::kBadShortLink, "短链接无效"},
      {JobReason::kNone, ""},
      {JobReason::kNetwork, ""},
      {JobReason::kHttpStatus, ""},
      {JobReason::kItemsFailed, ""},
  };
  std::set<std::string> texts;
  size_t answers = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(ReasonName(row.reason));
    EXPECT_EQ(Utf8(SiteAnswerStatus(row.reason)), row.expected);
    if (*row.expected == '\0') continue;
    ++answers;
    texts.insert(row.expected);
    // A page the site refused shows the answer, not the status that carried it.
    EXPECT_EQ(Utf8(PageFailureStatus({.failure = row.reason, .statusCode = 302})), row.expected);
  }
  EXPECT_EQ(texts.size(), answers);  // no two answers share their words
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
                           StatusMotionsFailed(9999), StatusVerificationNeeded(),
                           StatusLoginRequired(), StatusNoteNotViewable(), StatusIpBlocked(),
                           StatusTooFrequent(), StatusAccountAbnormal(), StatusLinkExpired()}) {
    EXPECT_TRUE(own.count(std::string(text.View()))) << Utf8(text);
  }
}

}  // namespace
}  // namespace quorvane
