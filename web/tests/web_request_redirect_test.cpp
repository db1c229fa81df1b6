// Redirects, followed as WinHTTP does by default: at most 10, http and https only, never from
// https down to http, POST becoming GET on 301, 302 and 303.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorvane/web/web_request.h"
#include "web_test_servers.h"

namespace quorvane::webtest {
namespace {

using Act = qt::RawServer::Act;
using RedirectTest = ServerTest;

constexpr const char* kPlainPage = "<html><body>plain page</body></html>";

// Each row gives an entry path and every target the Nginx() server logged, in order. The chain row
// logs four requests for one call, so each hop is a separate request. Only the last response's
// body, status and headers reach the caller.
TEST_F(RedirectTest, FollowsToTheFinalResponse) {
  const struct {
    const char* path;
    std::vector<std::string> targets;  // as nginx received them, in order
  } rows[] = {
      {"/moved", {"/moved", "/page.html"}},
      // Relative locations ("/chain2", "chain3") resolve against the current address.
      {"/chain1", {"/chain1", "/chain2", "/chain3", "/page.html"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    Text headers;
    Text status;
    // The location starts as "entry" so the test can tell whether the call wrote it at all. After
    // a chain that was followed to the end, it must still read "entry".
    Text location = "entry";
    EXPECT_EQ(WebRequest(Text(Nginx().HttpUrl(row.path)), {.ResponseHeaders = &headers,
                                                           .RedirectLocation = &location,
                                                           .StatusText = &status})
                  .View(),
              kPlainPage);
    EXPECT_EQ(status.View(), "200 OK");
    // The first 17 characters are exactly the status line plus CRLF. So the header block handed
    // back is the final 200's, not that of any redirect on the way.
    EXPECT_EQ(headers.View().substr(0, 17), "HTTP/1.1 200 OK\r\n");
    EXPECT_EQ(location.View(), "entry");  // the final response has no Location line
    std::vector<std::string> targets;
    // The test asks for as many requests as the row lists and compares their targets as a whole
    // vector. A missing, extra or reordered hop then fails the comparison.
    for (const qt::ReceivedRequest& request : Nginx().TakeReceivedRequests(row.targets.size())) {
      targets.push_back(request.target);
    }
    EXPECT_EQ(targets, row.targets);
  }
}

// Each row fixes the method of the first request and the method and body of the followed one. A
// null nextBody skips the body checks for that row.
TEST_F(RedirectTest, ChangesTheMethodAsBrowsersDo) {
  const struct {
    const char* path;
    int32_t method;
    const char* firstMethod;
    const char* nextMethod;
    const char* nextBody;
  } rows[] = {
      {"/found", 1, "POST", "GET", ""},          // 302: POST becomes GET, the body stays behind
      {"/moved", 1, "POST", "GET", nullptr},     // 301 likewise (to a page, body not logged)
      {"/see-other", 3, "PUT", "GET", ""},       // 303: any method becomes GET
      {"/temporary", 1, "POST", "POST", "a=1"},  // 307 keeps method and body
      {"/found", 3, "PUT", "PUT", "a=1"},        // 302 changes POST only
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.path) + " " + row.firstMethod);
    Text status;
    WebRequest(Text(Nginx().HttpUrl(row.path)),
               {.Method = row.method, .PostData = "a=1", .StatusText = &status});
    EXPECT_EQ(status.View(), "200 OK");
    const std::vector<qt::ReceivedRequest> received = Nginx().TakeReceivedRequests(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method, row.firstMethod);
    EXPECT_EQ(received[1].method, row.nextMethod);
    if (row.nextBody != nullptr) {
      EXPECT_EQ(received[1].body, row.nextBody);
      // A Content-Length header must appear exactly when a body is resent. It is absent for the
      // rows rewritten to GET with an empty body, and present for the rows that keep "a=1".
      EXPECT_EQ(received[1].HasHeader("content-length"), *row.nextBody != '\0');
    }
  }
}

// The followed request must still be HEAD and must reach /page.html. The call hands back an empty
// body, since the final response to HEAD carries none.
TEST_F(RedirectTest, KeepsHeadAHeadRequest) {
  Text status;
  EXPECT_EQ(
      WebRequest(Text(Nginx().HttpUrl("/moved")), {.Method = 2, .StatusText = &status}).View(), "");
  EXPECT_EQ(status.View(), "200 OK");
  const std::vector<qt::ReceivedRequest> received = Nginx().TakeReceivedRequests(2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].method, "HEAD");
  EXPECT_EQ(received[1].target, "/page.html");
}

// The first call starts on http and is followed to https. The second call starts on https and is
// redirected to http.
TEST_F(RedirectTest, GoesUpToHttpsButNotDownToHttp) {
  Text status;
  Text location;
  EXPECT_EQ(WebRequest(Text(Nginx().HttpUrl("/up")), {.StatusText = &status}).View(), kPlainPage);
  EXPECT_EQ(status.View(), "200 OK");
  std::vector<qt::ReceivedRequest> received = Nginx().TakeReceivedRequests(2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].scheme, "https");

  // From https down to http the redirect response itself is the final one.
  const Text page = WebRequest(Text(Nginx().HttpsUrl("/down")),
                               {.RedirectLocation = &location, .StatusText = &status});
  // The status comes from the response's status line, while the page checked below holds "302
  // Found". Together they show the redirect response itself was handed back with its Location.
  EXPECT_EQ(status.View(), "302 Moved Temporarily");
  EXPECT_EQ(location.View(), Nginx().HttpUrl("/page.html"));
  EXPECT_NE(FindText(page, "302 Found"), -1);
  // The one request logged for the second call must have arrived over https.
  received = Nginx().TakeReceivedRequests(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].scheme, "https");
}

TEST_F(RedirectTest, StaysWithTheRedirectWhenSwitchedOff) {
  Text status;
  // With NoRedirect the first 302 of the chain is the final response, and the server logs a single
  // request.
  WebRequest(Text(Nginx().HttpUrl("/chain1")), {.NoRedirect = true, .StatusText = &status});
  EXPECT_EQ(status.View(), "302 Moved Temporarily");
  EXPECT_EQ(Nginx().TakeReceivedRequests(1).size(), 1u);
}

// "next?b=2" has no leading slash. It replaces only the last segment of "/dir/first" and drops the
// old query, so "/dir/first?a=1" leads to "/dir/next?b=2".
TEST_F(RedirectTest, ResolvesALocationRelativeToTheCurrentPath) {
  Raw().SetBehaviours(
      {{Act::Respond, qt::RawServer::MakeResponse("302 Found", {"Location: next?b=2"}, "")},
       {Act::Respond, qt::RawServer::MakeResponse("200 OK", {}, "done")}});
  EXPECT_EQ(WebRequest(Text(Raw().Url("/dir/first?a=1"))).View(), "done");
  const std::vector<std::string> requests = Raw().ReceivedRequests();
  ASSERT_EQ(requests.size(), 2u);
  // Only the request line is compared, cut at the first CRLF.
  EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /dir/next?b=2 HTTP/1.1");
}

TEST_F(RedirectTest, FollowsTheLocationItHandsBack) {
  // Two Location lines: the redirect followed and the Location handed back without following
  // are the same, the last one (the transport used to follow the first).
  const std::string redirect =
      qt::RawServer::MakeResponse("302 Found", {"Location: /first", "location:  /dir/last \t"}, "");
  const struct {
    const char* label;
    bool noRedirect;
    const char* location;  // handed back
    const char* nextRequestLine;
  } rows[] = {
      {"followed", false, "entry", "GET /dir/last HTTP/1.1"},
      {"not followed", true, "/dir/last", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Raw().ClearReceivedRequests();
    Raw().SetBehaviours({{Act::Respond, redirect},
                         {Act::Respond, qt::RawServer::MakeResponse("200 OK", {}, "done")}});
    // When the redirect is followed, the sentinel must survive. When it is not followed, it must
    // become the trimmed last Location.
    Text location = "entry";
    WebRequest(Text(Raw().Url("/start")),
               {.NoRedirect = row.noRedirect, .RedirectLocation = &location});
    EXPECT_EQ(location.View(), row.location);
    const std::vector<std::string> requests = Raw().ReceivedRequests();
    // The followed row must log two requests and the other row one.
    ASSERT_EQ(requests.size(), row.nextRequestLine != nullptr ? 2u : 1u);
    if (row.nextRequestLine != nullptr) {
      EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), row.nextRequestLine);
    }
  }
}

TEST_F(RedirectTest, SendsServerCredentialsToTheFirstHostAndPortOnly) {
  // The raw server sends the request on to nginx's protected page: another port, so the
  // credentials stay behind and nginx asks for them.
  Raw().SetBehaviour(Act::Respond,
                     qt::RawServer::MakeResponse(
                         "302 Found", {"Location: " + Nginx().HttpUrl("/secret/page.html")}, ""));
  Text status;
  // The raw server's request must carry the Basic Authorization header built from these
  // credentials. The redirect to the Nginx() port must carry none, which ends the call at 401.
  WebRequest(Text(Raw().Url("/")),
             {.UserName = kUser, .Password = kPassword, .StatusText = &status});
  EXPECT_EQ(status.View(), "401 Unauthorized");
  ASSERT_EQ(Raw().ReceivedRequests().size(), 1u);
  EXPECT_NE(Raw().ReceivedRequests()[0].find(
                "\r\nAuthorization: " + BasicAuthorization(kUser, kPassword) + "\r\n"),
            std::string::npos);
  const std::vector<qt::ReceivedRequest> received = Nginx().TakeReceivedRequests(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_FALSE(received[0].HasHeader("authorization"));
}

TEST_F(RedirectTest, KeepsTheCallersHeaderLinesOnEveryRequest) {
  // The caller's extra header line must reach the followed request too, along with the same
  // User-Agent value the first request sent.
  WebRequest(Text(Nginx().HttpUrl("/moved")), {.ExtraHeaders = "X-A: kept"});
  const std::vector<qt::ReceivedRequest> received = Nginx().TakeReceivedRequests(2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].Header("x-a"), "kept");
  EXPECT_EQ(received[1].Header("user-agent"), received[0].Header("user-agent"));
}

}  // namespace
}  // namespace quorvane::webtest
