/*
 * Tests the header lines built for page and media requests. It covers their fixed order, the
 * Referer taken from a page address, the client-hint lines taken from the user agent, and the
 * fallback to the built-in agent when a given one cannot go on a header line. Each row is checked
 * against both builders, so the two stay consistent. kAgentLine and kBuiltInHints are the lines
 * the default agent is expected to yield.
 */
#include "quorvane/site/browser_headers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

// The first line of every request made with the built-in agent.
const std::string kAgentLine = "User-Agent: " + std::string(kBrowserUserAgent);
// The hint lines expected for the built-in agent, in the order the builders emit them after the
// fixed lines.
const std::vector<std::string> kBuiltInHints = {
    "sec-ch-ua: \"Chromium\";v=\"142\", \"Google Chrome\";v=\"142\", \"Not_A Brand\";v=\"99\"",
    "sec-ch-ua-mobile: ?0",
    "sec-ch-ua-platform: \"Windows\"",
};

// Seven lines: the agent, Accept, Accept-Language and an identity Accept-Encoding, then the three
// hints. Only the prefixes of Accept and Accept-Language are pinned.
TEST(BrowserHeadersTest, PageAsksForHtmlUncompressed) {
  const std::vector<std::string> lines = BrowserPageHeaderLines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], kAgentLine);
  EXPECT_TRUE(lines[1].starts_with("Accept: text/html,"));
  EXPECT_TRUE(lines[2].starts_with("Accept-Language: zh-CN"));
  EXPECT_EQ(lines[3], "Accept-Encoding: identity");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), kBuiltInHints);
}

// The Referer is the page's origin followed by '/'. Scheme and host are lowered, user and password
// are dropped, a given port is kept and an empty one is left out. An empty address, one with no
// scheme, or a file: address gets no Referer line.
TEST(BrowserHeadersTest, MediaRefererIsThePagesOrigin) {
  const struct {
    const char* page;
    const char* referer;  // empty: no Referer line
  } rows[] = {
      {"https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=A#x",
       "Referer: https://www.xiaohongshu.com/"},
      {"https://www.rednote.com/explore/6790a1c2000000001a03f4e6?xsec_token=A",
       "Referer: https://www.rednote.com/"},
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
    // At least the four fixed lines must be present before the row decides whether a Referer
    // follows.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], kAgentLine);
    EXPECT_TRUE(lines[1].starts_with("Accept: image/"));
    EXPECT_TRUE(lines[2].starts_with("Accept-Language: zh-CN"));
    EXPECT_EQ(lines[3], "Accept-Encoding: identity");
    // Five fixed lines come before the hints when a Referer is expected, four otherwise. The hints
    // follow right after.
    const size_t hints = *row.referer ? 5 : 4;
    ASSERT_EQ(lines.size(), hints + kBuiltInHints.size());
    // The Referer, when present, is always the fifth line, just before the hints.
    if (*row.referer) EXPECT_EQ(lines[4], row.referer);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + hints, lines.end()), kBuiltInHints);
  }
}

// The lines around the agent say what the agent says: a Chromium agent's brands, version,
// system and mobility; none for a browser that sends no client hints.
TEST(BrowserHeadersTest, ClientHintsFollowTheAgent) {
  // Each row pairs an agent with the hints it should yield. An agent with no versioned Chromium
  // token, or with a system the hints do not name, yields none.
  const struct {
    const char* label;
    const char* agent;
    std::vector<std::string> hints;
  } rows[] = {
      {"the built-in agent", kBrowserUserAgent.data(), kBuiltInHints},
      {"Chrome on macOS",
       "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/139.0.0.0 Safari/537.36",
       {"sec-ch-ua: \"Chromium\";v=\"139\", \"Google Chrome\";v=\"139\", \"Not_A Brand\";v=\"99\"",
        "sec-ch-ua-mobile: ?0", "sec-ch-ua-platform: \"macOS\""}},
      {"Chrome on Linux",
       "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/141.0.0.0 Safari/537.36",
       {"sec-ch-ua: \"Chromium\";v=\"141\", \"Google Chrome\";v=\"141\", \"Not_A Brand\";v=\"99\"",
        "sec-ch-ua-mobile: ?0", "sec-ch-ua-platform: \"Linux\""}},
      {"Chrome on Android",
       "Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/142.0.0.0 Mobile Safari/537.36",
       {"sec-ch-ua: \"Chromium\";v=\"142\", \"Google Chrome\";v=\"142\", \"Not_A Brand\";v=\"99\"",
        "sec-ch-ua-mobile: ?1", "sec-ch-ua-platform: \"Android\""}},
      {"Edge on Windows",
       "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/142.0.0.0 Safari/537.36 Edg/142.0.3595.53",
       {"sec-ch-ua: \"Chromium\";v=\"142\", \"Microsoft Edge\";v=\"142\", \"Not_A Brand\";v=\"99\"",
        "sec-ch-ua-mobile: ?0", "sec-ch-ua-platform: \"Windows\""}},
      {"Opera: Chromium without Google's brand",
       "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/140.0.0.0 Safari/537.36 OPR/124.0.0.0",
       {"sec-ch-ua: \"Chromium\";v=\"140\", \"Not_A Brand\";v=\"99\"", "sec-ch-ua-mobile: ?0",
        "sec-ch-ua-platform: \"Windows\""}},
      {"Samsung's browser names itself before Chrome",
       "Mozilla/5.0 (Linux; Android 14; SM-S918B) AppleWebKit/537.36 (KHTML, like Gecko) "
       "SamsungBrowser/28.0 Chrome/130.0.0.0 Mobile Safari/537.36",
       {"sec-ch-ua: \"Chromium\";v=\"130\", \"Not_A Brand\";v=\"99\"", "sec-ch-ua-mobile: ?1",
        "sec-ch-ua-platform: \"Android\""}},
      {"Firefox",
       "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:145.0) Gecko/20100101 Firefox/145.0",
       {}},
      {"Safari",
       "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
       "Version/26.0 Safari/605.1.15",
       {}},
      {"Chrome on iOS",
       "Mozilla/5.0 (iPhone; CPU iPhone OS 18_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
       "Gecko) CriOS/142.0.7444.77 Mobile/15E148 Safari/604.1",
       {}},
      {"a system Chromium does not name",
       "Mozilla/5.0 (PlayStation; PS5) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/142.0.0.0",
       {}},
      {"no version", "Mozilla/5.0 (Windows NT 10.0) Chrome/ Safari/537.36", {}},
      {"HeadlessChrome is no Chrome/ product",
       "Mozilla/5.0 (X11; Linux x86_64) HeadlessChrome/142.0.0.0 Safari/537.36",
       {}},
      {"curl", "curl/8.14.1", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // ClientHintLines is checked on its own, then through both builders that use it.
    EXPECT_EQ(ClientHintLines(row.agent), row.hints);
    // Both kinds of request carry the agent and exactly these hints after the fixed lines.
    const std::vector<std::string> page = BrowserPageHeaderLines(row.agent);
    // A page request has four fixed lines, so its size is four plus the hint count.
    ASSERT_EQ(page.size(), 4 + row.hints.size());
    EXPECT_EQ(page[0], "User-Agent: " + std::string(row.agent));
    EXPECT_EQ(std::vector<std::string>(page.begin() + 4, page.end()), row.hints);
    const std::vector<std::string> media =
        BrowserMediaHeaderLines("https://www.xiaohongshu.com/explore/x", row.agent);
    // This media address yields a Referer, which adds a fifth fixed line ahead of the hints.
    ASSERT_EQ(media.size(), 5 + row.hints.size());
    EXPECT_EQ(media[0], page[0]);
    EXPECT_EQ(std::vector<std::string>(media.begin() + 5, media.end()), row.hints);
  }
}

// An agent that cannot go on a header line is never sent: the built-in one goes instead.
TEST(BrowserHeadersTest, AnUnusableAgentGivesTheBuiltInOne) {
  // Usable means 1 to 1024 characters of printable ASCII that are not all spaces. Tab, line
  // breaks, a zero byte, DEL and non-ASCII bytes are refused.
  const struct {
    const char* label;
    std::string agent;
    bool usable;
  } rows[] = {
      {"an ordinary agent", "Mozilla/5.0 (X11; Linux x86_64) Firefox/145.0", true},
      {"one character", "x", true},
      {"the longest", std::string(1024, 'a'), true},
      {"empty", "", false},
      {"spaces only", "   ", false},
      {"too long", std::string(1025, 'a'), false},
      {"a line break", "Mozilla/5.0\r\nX-Evil: 1", false},
      {"a tab", "Mozilla/5.0\tFirefox", false},
      {"a zero byte", std::string("Mozilla\0/5.0", 12), false},
      {"DEL", "Mozilla/5.0\x7F", false},
      {"not ASCII", "Mozilla/5.0 (中文)", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(IsUsableUserAgent(row.agent), row.usable);
    // The expected agent is the row's own when it is usable and the built-in one otherwise, for
    // both builders alike.
    const std::string sent = row.usable ? row.agent : std::string(kBrowserUserAgent);
    EXPECT_EQ(BrowserPageHeaderLines(row.agent)[0], "User-Agent: " + sent);
    EXPECT_EQ(BrowserMediaHeaderLines("https://www.rednote.com/", row.agent)[0],
              "User-Agent: " + sent);
  }
}

}  // namespace
}  // namespace quorvane
