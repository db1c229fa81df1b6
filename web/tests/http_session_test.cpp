// HttpSession through a proxy and with a proxy setting it cannot read: what counts as the
// server's answer, and that nothing is left behind when a request cannot even start.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "quorvane/web/http_session.h"
#include "web_test_servers.h"

namespace quorvane::webtest {
namespace {

using Act = qt::RawServer::Act;
using SessionTest = ServerTest;

// Keeps what it is given.
class KeptBody : public MediaSink {
 public:
  bool OnHead(const MediaHead& head) override {
    ++heads;
    status = head.statusCode;
    return true;
  }
  bool OnBody(std::string_view piece) override {
    body.append(piece);
    return true;
  }
  int heads = 0;
  int status = 0;
  std::string body;
};

// The proxy's "200 Connection established" opens the tunnel; it is no answer of the server's.
// A server behind it that never answers, and a proxy that will not open the tunnel, both leave
// the request without a response (so the caller tries the next address instead of the same one
// again).
TEST_F(SessionTest, AProxysTunnelReplyIsNoAnswerOfTheServers) {
  Raw().SetBehaviour(Act::StallThenClose);
  Raw().SetStallLimit(std::chrono::seconds(30));
  const std::string silent = "https://127.0.0.1:" + std::to_string(Raw().Port()) + "/v.mp4";
  const struct {
    const char* label;
    std::string proxy;
    std::string url;
  } rows[] = {
      {"server silent behind an open tunnel", OpenProxy().Address(), silent},
      {"tunnel refused (407)", GuardedProxy().Address(), Nginx().HttpsUrl("/page.html")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    HttpSession session;
    KeptBody sink;
    const MediaResult result =
        session.Get({.url = row.url, .timeoutMilliseconds = 2000, .proxy = row.proxy}, sink);
    EXPECT_EQ(result.outcome, MediaOutcome::kNoResponse);
    EXPECT_EQ(sink.heads, 0);
    EXPECT_EQ(result.bodyBytes, 0);
  }
  // The same session still fetches through the tunnel when the server answers.
  HttpSession session;
  KeptBody sink;
  const MediaResult result =
      session.Get({.url = Nginx().HttpsUrl("/page.html"), .proxy = OpenProxy().Address()}, sink);
  EXPECT_EQ(result.outcome, MediaOutcome::kComplete);
  EXPECT_EQ(sink.status, 200);
  EXPECT_EQ(sink.body, "<html><body>plain page</body></html>");
}

// A proxy setting that cannot be read: no request goes out, and the session (and, under the
// AddressSanitizer build, its leak check) shows nothing of it left over.
TEST_F(SessionTest, AProxySettingItCannotReadSendsNothing) {
  const char* const rows[] = {"127.0.0.1:port", "ftp://127.0.0.1:1", ":80", "127.0.0.1:0"};
  const int connectionsBefore = Raw().AcceptedConnections();
  HttpSession session;
  for (const char* proxy : rows) {
    SCOPED_TRACE(proxy);
    KeptBody sink;
    const MediaResult result = session.Get(
        {.url = Raw().Url("/v.mp4"), .headerLines = {"Accept: */*", "X-A: 1"}, .proxy = proxy},
        sink);
    EXPECT_EQ(result.outcome, MediaOutcome::kNoResponse);
    EXPECT_EQ(sink.heads, 0);
  }
  EXPECT_EQ(Raw().AcceptedConnections(), connectionsBefore);
  // The session is still good for a request it can make.
  KeptBody sink;
  EXPECT_EQ(session.Get({.url = Raw().Url("/ok")}, sink).outcome, MediaOutcome::kComplete);
  EXPECT_EQ(sink.body, "ok");
}

}  // namespace
}  // namespace quorvane::webtest
