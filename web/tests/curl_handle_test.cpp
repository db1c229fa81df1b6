/*
 * These are table-driven tests for the helpers that turn a libcurl transfer into the program's own
 * terms. One pair of functions reads a CURLcode together with a TransferProgress record.
 * FailureOfTransfer gives the stage where the transfer stopped, and CauseOfTransfer gives what lay
 * behind it. ResponseHeads is fed header lines one at a time, with a RequestGoing() mark that
 * separates lines seen before the request from the server's own. The remaining tests cover
 * building the header list handed to libcurl and reading a status code from a status line.
 */
#include "curl_handle.h"
#include "curl_failure.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The same CURLcode lands in different stages depending on the progress flags. For example,
// CURLE_RECV_ERROR gives kSend with nothing sent, kNoResponse once the request was sent, and
// kBodyBroken once headers came. So the flags, not the code alone, decide the stage.
TEST(FailureOfTransfer, SplitsTheStagesByWhatWasSeen) {
  const TransferProgress notSent{};
  const TransferProgress sent{.requestSent = true};
  const TransferProgress answered{.requestSent = true, .headersCame = true};
  // The last row shows that a write error on a transfer ended after its headers counts as no
  // failure (kNone).
  const TransferProgress endedByUs{
      .requestSent = true, .headersCame = true, .endedAfterHeaders = true};
  // CURLE_OK without a header block still maps to kNoResponse, so success needs headersCame as
  // well as a zero code.
  const struct {
    CURLcode result;
    TransferProgress progress;
    WebFailure failure;
  } rows[] = {
      // Before the request was out: name resolution, connection, TLS, proxy, send, limits.
      {CURLE_COULDNT_RESOLVE_HOST, notSent, WebFailure::kSend},
      {CURLE_COULDNT_RESOLVE_PROXY, notSent, WebFailure::kSend},
      {CURLE_COULDNT_CONNECT, notSent, WebFailure::kSend},
      {CURLE_OPERATION_TIMEDOUT, notSent, WebFailure::kSend},
      {CURLE_SSL_CONNECT_ERROR, notSent, WebFailure::kSend},
      {CURLE_PEER_FAILED_VERIFICATION, notSent, WebFailure::kSend},
      {CURLE_PROXY, notSent, WebFailure::kSend},
      {CURLE_SEND_ERROR, notSent, WebFailure::kSend},
      {CURLE_RECV_ERROR, notSent, WebFailure::kSend},  // e.g. reset during the handshake
      {CURLE_ABORTED_BY_CALLBACK, notSent, WebFailure::kSend},
      // After it, without a header block: nothing usable came back.
      {CURLE_GOT_NOTHING, sent, WebFailure::kNoResponse},
      {CURLE_RECV_ERROR, sent, WebFailure::kNoResponse},
      {CURLE_WEIRD_SERVER_REPLY, sent, WebFailure::kNoResponse},
      {CURLE_UNSUPPORTED_PROTOCOL, sent, WebFailure::kNoResponse},  // an HTTP/0.9 reply
      {CURLE_OPERATION_TIMEDOUT, sent, WebFailure::kNoResponse},
      {CURLE_ABORTED_BY_CALLBACK, sent, WebFailure::kNoResponse},
      {CURLE_OK, notSent, WebFailure::kNoResponse},
      {CURLE_OK, sent, WebFailure::kNoResponse},
      // With the header block: the body broke off, or all is well.
      {CURLE_PARTIAL_FILE, answered, WebFailure::kBodyBroken},
      {CURLE_RECV_ERROR, answered, WebFailure::kBodyBroken},
      {CURLE_ABORTED_BY_CALLBACK, answered, WebFailure::kBodyBroken},
      {CURLE_OK, answered, WebFailure::kNone},
      {CURLE_WRITE_ERROR, endedByUs, WebFailure::kNone},
  };
  for (const auto& row : rows) {
    // Several rows share one CURLcode, so the trace adds the flags to tell a failing row apart.
    SCOPED_TRACE(std::string(curl_easy_strerror(row.result)) +
                 (row.progress.requestSent ? ", sent" : "") +
                 (row.progress.headersCame ? ", headers came" : "") +
                 (row.progress.endedAfterHeaders ? ", ended by us" : ""));
    EXPECT_EQ(FailureOfTransfer(row.result, row.progress), row.failure);
  }
}

// Timeouts take two routes. CURLE_ABORTED_BY_CALLBACK counts as kTimeout only when limitRanOut is
// set, with or without headers. CURLE_OPERATION_TIMEDOUT counts as kTimeout even through a proxy.
TEST(CauseOfTransfer, NamesWhatLayBehindAFailure) {
  const TransferProgress notSent{};
  const TransferProgress sent{.requestSent = true};
  // throughProxy is what turns CURLE_COULDNT_CONNECT from kNetwork into kProxy.
  // CURLE_COULDNT_RESOLVE_PROXY gives kProxy without it.
  const TransferProgress proxied{.throughProxy = true};
  const TransferProgress answered{.requestSent = true, .headersCame = true};
  // limitRanOut marks that the abort came from the program's own inactivity limit, not from some
  // other callback refusal.
  const TransferProgress silent{.requestSent = true, .limitRanOut = true};
  const TransferProgress silentBody{.requestSent = true, .headersCame = true, .limitRanOut = true};
  const struct {
    CURLcode result;
    TransferProgress progress;
    TransferCause cause;
  } rows[] = {
      // No failure, no cause.
      {CURLE_OK, answered, TransferCause::kNone},
      // Our inactivity limit and libcurl's connect limit.
      {CURLE_ABORTED_BY_CALLBACK, silent, TransferCause::kTimeout},
      {CURLE_ABORTED_BY_CALLBACK, silentBody, TransferCause::kTimeout},
      {CURLE_OPERATION_TIMEDOUT, notSent, TransferCause::kTimeout},
      {CURLE_OPERATION_TIMEDOUT, proxied, TransferCause::kTimeout},
      // The handshake and the certificate.
      {CURLE_SSL_CONNECT_ERROR, notSent, TransferCause::kTls},
      {CURLE_PEER_FAILED_VERIFICATION, notSent, TransferCause::kTls},
      {CURLE_SSL_CACERT_BADFILE, notSent, TransferCause::kTls},
      // The proxy.
      {CURLE_COULDNT_RESOLVE_PROXY, notSent, TransferCause::kProxy},
      {CURLE_PROXY, proxied, TransferCause::kProxy},
      {CURLE_COULDNT_CONNECT, proxied, TransferCause::kProxy},
      // The rest of the way.
      {CURLE_COULDNT_CONNECT, notSent, TransferCause::kNetwork},
      {CURLE_COULDNT_RESOLVE_HOST, notSent, TransferCause::kNetwork},
      {CURLE_GOT_NOTHING, sent, TransferCause::kNetwork},
      {CURLE_RECV_ERROR, answered, TransferCause::kNetwork},
      {CURLE_OK, sent, TransferCause::kNetwork},  // no response at all
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(curl_easy_strerror(row.result)) +
                 (row.progress.requestSent ? ", sent" : "") +
                 (row.progress.headersCame ? ", headers came" : "") +
                 (row.progress.limitRanOut ? ", limit ran out" : "") +
                 (row.progress.throughProxy ? ", through a proxy" : ""));
    EXPECT_EQ(static_cast<int>(CauseOfTransfer(row.result, row.progress)),
              static_cast<int>(row.cause));
  }
}

// The heads of one request's responses as libcurl hands their lines over.
TEST(ResponseHeads, KeepsTheServersLastHeadApartFromTheProxysReply) {
  using Lines = std::vector<std::string>;
  // beforeRequest lines are fed before RequestGoing(), as a proxy's tunnel reply would be.
  // tunnelComplete expects a full head there, and finalComplete, finalStatus and finalLines
  // describe only the last head after the mark.
  struct Row {
    const char* label;
    std::vector<std::string> beforeRequest;  // lines before the request goes out
    std::vector<std::string> afterRequest;
    bool finalComplete;
    int finalStatus;
    Lines finalLines;
    bool tunnelComplete;
  };
  // Traced cases: "100 Continue" is replaced by the following 201 head. Line endings are stripped,
  // including the bare "\n" after "X: 1". A 302 followed by an unfinished head leaves status 0 and
  // no lines, so the earlier redirect is not reported. Lines after a head's blank line, such as
  // trailers, do not start a new head.
  const Row rows[] = {
      {"a plain response",
       {},
       {"HTTP/1.1 200 OK\r\n", "Content-Length: 2\r\n", "\r\n"},
       true,
       200,
       {"HTTP/1.1 200 OK", "Content-Length: 2"},
       false},
      {"a tunnel opened, then the server silent",
       {"HTTP/1.1 200 Connection established\r\n", "Via: proxy\r\n", "\r\n"},
       {},
       false,
       0,
       {},
       true},
      {"a tunnel opened, then the server's answer",
       {"HTTP/1.0 200 Connection established\r\n", "\r\n"},
       {"HTTP/1.1 404 Not Found\r\n", "\r\n"},
       true,
       404,
       {"HTTP/1.1 404 Not Found"},
       true},
      {"100 Continue dropped",
       {},
       {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 201 Created\r\n", "X: 1\n", "\r\n"},
       true,
       201,
       {"HTTP/1.1 201 Created", "X: 1"},
       false},
      {"a redirect, then a head that breaks off",
       {},
       {"HTTP/1.1 302 Found\r\n", "Location: /b\r\n", "\r\n", "HTTP/1.1 200 OK\r\n"},
       false,
       0,
       {},
       false},
      {"trailers after a chunked body are no head",
       {},
       {"HTTP/1.1 200 OK\r\n", "\r\n", "Checksum: 1\r\n", "\r\n"},
       true,
       200,
       {"HTTP/1.1 200 OK"},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ResponseHeads heads;
    for (const std::string& line : row.beforeRequest) heads.Line(line);
    // The mark must come between the two batches. Without it, a proxy's "200 Connection
    // established" would be read as the server's answer, as in the second row.
    heads.RequestGoing();
    for (const std::string& line : row.afterRequest) heads.Line(line);
    EXPECT_EQ(heads.finalComplete(), row.finalComplete);
    EXPECT_EQ(heads.finalStatus(), row.finalStatus);
    EXPECT_EQ(heads.finalLines(), row.finalLines);
    EXPECT_EQ(heads.tunnelComplete(), row.tunnelComplete);
  }
}

// With kRefuse, any line holding CR or LF makes the whole list nullopt. With kLeaveOut, those
// lines are dropped: here "X-B..." and "X-D: 4\n" are dropped and only "X-A: 1" survives. Blank
// defaults are then appended.
TEST(MakeHeaderList, RefusesOrLeavesOutALineWithALineBreak) {
  // Walks the curl_slist chain through next into plain strings for comparison.
  const auto listed = [](const curl_slist* list) {
    std::vector<std::string> lines;
    for (; list != nullptr; list = list->next) lines.emplace_back(list->data);
    return lines;
  };
  const std::vector<std::string> broken = {"X-A: 1", "X-B: 2\r\nX-C: 3", "X-D: 4\n"};
  EXPECT_FALSE(MakeHeaderList(broken, BrokenLines::kRefuse).has_value());
  const std::optional<HeaderList> kept = MakeHeaderList(broken, BrokenLines::kLeaveOut);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(listed(kept->get()),
            (std::vector<std::string>{"X-A: 1", "Accept:", "Content-Type:", "Expect:",
                                      "User-Agent:", "Proxy-Connection:"}));
  // Accept and User-Agent are supplied, so only the three other blank default names are appended
  // after them, in their fixed order.
  const std::optional<HeaderList> whole =
      MakeHeaderList({"Accept: */*", "User-Agent: a"}, BrokenLines::kRefuse);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(listed(whole->get()),
            (std::vector<std::string>{"Accept: */*", "User-Agent: a",
                                      "Content-Type:", "Expect:", "Proxy-Connection:"}));
}

// A blank "Name:" line is appended for each of Accept, Content-Type, Expect, User-Agent and
// Proxy-Connection that our lines do not already name. The names are matched without regard to
// case ("accept", "EXPECT"), and only the whole name before the colon counts.
TEST(LinesForLibrary, RemovesTheLibrarysOwnLinesThatOursLack) {
  using Lines = std::vector<std::string>;
  const struct {
    Lines ours;
    Lines handedOver;
  } rows[] = {
      {{}, {"Accept:", "Content-Type:", "Expect:", "User-Agent:", "Proxy-Connection:"}},
      {{"accept: */*", "X: 1"},
       {"accept: */*", "X: 1", "Content-Type:", "Expect:", "User-Agent:", "Proxy-Connection:"}},
      {{"User-Agent: a", "Content-Type: b", "EXPECT: c", "Accept: d", "Proxy-Connection: e"},
       {"User-Agent: a", "Content-Type: b", "EXPECT: c", "Accept: d", "Proxy-Connection: e"}},
      // Only the name counts: X-Accept and Accept-Language are other headers.
      {{"X-Accept: 1", "Accept-Language: zh-cn"},
       {"X-Accept: 1", "Accept-Language: zh-cn",
        "Accept:", "Content-Type:", "Expect:", "User-Agent:", "Proxy-Connection:"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.ours));
    EXPECT_EQ(LinesForLibrary(row.ours), row.handedOver);
  }
}

// The result is 0 unless exactly three digits follow the version and a space. "HTTP/1.1 20" and
// "HTTP/1.1 2x0 OK" give 0, while "HTTP/1.1 302" with no reason phrase gives 302.
TEST(StatusCodeOfLine, ReadsTheThreeDigitsAfterTheVersion) {
  const struct {
    const char* line;
    int code;
  } rows[] = {
      {"HTTP/1.1 200 OK", 200}, {"HTTP/1.0 404 Not Found", 404},
      {"HTTP/1.1 302", 302},    {"HTTP/1.1 100 Continue", 100},
      {"HTTP/1.1 20", 0},       {"HTTP/1.1 2x0 OK", 0},
      {"HTTP/1.1", 0},          {"", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(StatusCodeOfLine(row.line), row.code);
  }
}

}  // namespace
}  // namespace quorvane
