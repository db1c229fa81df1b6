// FetchPage: the page fetch with a typed result. It sends what WebRequest sends for the same
// pieces, reads the answer as WebRequest reads it, and tells each failure by its step and its
// cause rather than by a text.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "quorvane/web/page_fetch.h"
#include "quorvane/web/web_request.h"
#include "web_test_servers.h"

namespace quorvane::webtest {
namespace {

using Act = qt::RawServer::Act;
using PageFetchTest = ServerTest;

std::string Cause(TransferCause cause) {
  switch (cause) {
    case TransferCause::kNone:
      return "none";
    case TransferCause::kTimeout:
      return "timeout";
    case TransferCause::kTls:
      return "tls";
    case TransferCause::kProxy:
      return "proxy";
    case TransferCause::kNetwork:
      return "network";
  }
  return "?";
}

// The request on the wire is WebRequest's, header lines, defaults and cookie line included.
TEST_F(PageFetchTest, SendsWhatWebRequestSends) {
  const struct {
    const char* label;
    std::vector<std::string> lines;
    std::optional<Text> cookies;
  } rows[] = {
      {"no lines", {}, std::nullopt},
      {"a browser's lines",
       {"User-Agent: A/1", "Accept: text/html", "Accept-Encoding: identity", "X-A: 1"},
       Text("c=1; d=2")},
      {"a line replaced and one removed", {"X-A: 1", "x-a: 2", "Cache-Control:"}, Text()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Raw().ClearReceivedRequests();
    const PageResponse page =
        FetchPage({.url = Raw().Url("/p?q=1"), .headerLines = row.lines, .cookies = row.cookies});
    EXPECT_EQ(page.failure, WebFailure::kNone);
    EXPECT_EQ(page.statusCode, 200);
    EXPECT_EQ(page.bytes.View(), "ok");
    EXPECT_EQ(page.text.View(), "ok");

    std::string joined;
    for (const std::string& line : row.lines) joined += (joined.empty() ? "" : "\r\n") + line;
    Text cookies = row.cookies.value_or(Text());
    WebRequest(Text(Raw().Url("/p?q=1")),
               {.RequestCookies = row.cookies ? &cookies : nullptr, .ExtraHeaders = Text(joined)});
    const std::vector<std::string> received = Raw().ReceivedRequests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], received[1]);
  }
}

// A redirect returned as the result: its status, its lines as they came, its Location and the
// cookies it set merged into the list, each as WebRequest gives them.
TEST_F(PageFetchTest, ReturnsARedirectWithItsLocationAndCookies) {
  const std::string url = Nginx().HttpUrl("/cookie-hop");
  const PageResponse page =
      FetchPage({.url = url, .redirects = Redirects::kReturn, .cookies = Text("x=1")});
  EXPECT_EQ(page.failure, WebFailure::kNone);
  EXPECT_EQ(page.statusCode, 302);

  Text cookies("x=1");
  Text location;
  Text status;
  Text headers;
  WebRequest(Text(url), {.RequestCookies = &cookies,
                         .ResponseHeaders = &headers,
                         .NoRedirect = true,
                         .RedirectLocation = &location,
                         .StatusText = &status});
  EXPECT_EQ(page.location, std::string(location.View()));
  EXPECT_NE(page.location.find("/cookie-seen"), std::string::npos);
  EXPECT_EQ(page.cookies, cookies);
  EXPECT_NE(std::string(page.cookies.View()).find("hop=1"), std::string::npos);
  std::string lines;
  for (const std::string& line : page.headerLines) lines += line + "\r\n";
  EXPECT_EQ(std::string(status.View()).substr(0, 3), "302");
  // The lines are those of WebRequest's header text after its status line.
  const std::string raw(headers.View());
  EXPECT_EQ(raw, raw.substr(0, raw.find("\r\n") + 2) + lines + "\r\n");

  // Followed, the same address ends on the page the redirect leads to.
  const PageResponse followed = FetchPage({.url = url, .cookies = Text()});
  EXPECT_EQ(followed.statusCode, 200);
  EXPECT_EQ(followed.bytes.View(), "seen\n");
}

// Each way the fetch can fail, by step and cause; nothing of a response where none came.
TEST_F(PageFetchTest, TellsEachFailureByItsStepAndCause) {
  const int closedPort = qt::FreeLoopbackPort();
  ASSERT_NE(closedPort, 0);
  std::string plainPortOverTls = Nginx().HttpUrl("/page.html");
  plainPortOverTls.replace(0, 4, "https");
  Raw().SetStallLimit(std::chrono::seconds(30));
  const std::string partial =
      qt::RawServer::MakeResponse("200 OK", {}, "<p>partial page</p>").substr(0, 60);
  const struct {
    const char* label;
    qt::RawServer::Behaviour behaviour;
    PageRequest request;
    WebFailure failure;
    TransferCause cause;
    int statusCode;
  } rows[] = {
      {"not an address",
       {},
       {.url = "ftp://127.0.0.1/"},
       WebFailure::kBadAddress,
       TransferCause::kNone,
       0},
      {"a proxy list it cannot read",
       {},
       {.url = Raw().Url("/"), .proxy = "127.0.0.1:port"},
       WebFailure::kSession,
       TransferCause::kProxy,
       0},
      {"nothing listening",
       {},
       {.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/"},
       WebFailure::kSend,
       TransferCause::kNetwork,
       0},
      {"no TLS on the other end",
       {},
       {.url = plainPortOverTls},
       WebFailure::kSend,
       TransferCause::kTls,
       0},
      {"a silent server",
       {.act = Act::StallThenClose, .bytes = {}},
       {.url = Raw().Url("/"), .timeoutSeconds = 2},
       WebFailure::kNoResponse,
       TransferCause::kTimeout,
       0},
      {"closed before any response",
       {.act = Act::CloseBeforeResponse, .bytes = {}},
       {.url = Raw().Url("/")},
       WebFailure::kNoResponse,
       TransferCause::kNetwork,
       0},
      {"the body breaks off",
       {.act = Act::BreakMidBody, .bytes = partial},
       {.url = Raw().Url("/")},
       WebFailure::kBodyBroken,
       TransferCause::kNetwork,
       200},
      {"the body falls silent",
       {.act = Act::StallMidBody, .bytes = partial},
       {.url = Raw().Url("/"), .timeoutSeconds = 2},
       WebFailure::kBodyBroken,
       TransferCause::kTimeout,
       200},
      {"the proxy refuses the tunnel",
       {},
       {.url = Nginx().HttpsUrl("/page.html"), .proxy = Text(GuardedProxy().Address())},
       WebFailure::kNone,
       TransferCause::kProxy,
       407},
      {"a status that is no success",
       {},
       {.url = Nginx().HttpUrl("/missing.html")},
       WebFailure::kNone,
       TransferCause::kNone,
       404},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Raw().SetBehaviours({row.behaviour});
    const PageResponse page = FetchPage(row.request);
    EXPECT_EQ(page.failure, row.failure);
    EXPECT_EQ(Cause(page.cause), Cause(row.cause));
    EXPECT_EQ(page.statusCode, row.statusCode);
    if (row.statusCode == 0) {
      EXPECT_TRUE(page.headerLines.empty());
      EXPECT_TRUE(page.bytes.View().empty());
    }
  }
}

}  // namespace
}  // namespace quorvane::webtest
