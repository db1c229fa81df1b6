#include "quorvane/site/browser_headers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

const std::string kAgentLine = "User-Agent: " + std::string(kBrowserUserAgent);

TEST(BrowserHeadersTest, PageAsksForHtmlUncompressed) {
  const std::vector<std::string> lines = BrowserPageHeaderLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], kAgentLine);
  EXPECT_TRUE(lines[1].starts_with("Accept: text/html,"));
  EXPECT_TRUE(lines[2].starts_with("Accept-Language: zh-CN"));
  EXPECT_EQ(lines[3], "Accept-Encoding: identity");
}

TEST(BrowserHeadersTest, MediaRefererIsThePagesOrigin) {
  const struct {
    const char* page;
    const char* referer;  // empty: no Referer line
  } rows[] = {
      {"https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=A#x",
       "Referer: https://www.xiaohongshu.com/"},
      {"HTTP://User:pw@WWW.Rednote.COM:8443", "Referer: http://www.rednote.com:8443/"},
      {"http://127.0.0.1:8080/page.html", "Referer: http://127.0.0.1:8080/"},
      {"http://[::1]:81/p", "Referer: http://[::1]:81/"},
      {"http://host:/p", "Referer: http://host/"},
      {"", ""},
      {"www.xiaohongshu.com/explore", ""},
      {"file:///tmp/page.html", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page);
    const std::vector<std::string> lines = BrowserMediaHeaderLines(row.page);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], kAgentLine);
    EXPECT_TRUE(lines[1].starts_with("Accept: image/"));
    EXPECT_TRUE(lines[2].starts_with("Accept-Language: zh-CN"));
    EXPECT_EQ(lines[3], "Accept-Encoding: identity");
    if (*row.referer) {
      ASSERT_EQ(lines.size(), 5u);
      EXPECT_EQ(lines[4], row.referer);
    } else {
      EXPECT_EQ(lines.size(), 4u);
    }
  }
}

}  // namespace
}  // namespace quorvane
