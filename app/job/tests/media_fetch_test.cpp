// Streaming a file into the image folder through transfers that break: resumed with Range
// where the server allows, started over where it does not, never a wrong file. The raw server
// breaks the transfers exactly where the test says.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "quorvane/job/image_files.h"
#include "quorvane/job/media_fetch.h"
#include "quorvane/testing/test_servers.h"

namespace quorvane {
namespace {

namespace qt = quorvane::testing;
using Act = qt::RawServer::Act;

// Both servers are made when the program starts, and every test below shares them. What the raw
// server has queued or received carries over between tests, which is why SetUp clears its requests
// and TearDown clears its behaviours.
qt::RawServerEnvironment* const raw = qt::AddEnvironment(new qt::RawServerEnvironment);
qt::TinyProxyEnvironment* const proxy = qt::AddEnvironment(new qt::TinyProxyEnvironment);

// 1048576 bytes. Every offset the first test breaks at is a whole number of these, so 10 * kMiB is
// the 10485760 that the second request's Range names.
constexpr int64_t kMiB = int64_t{1} << 20;

// A head of our own, so that Content-Length can promise more than is sent.
std::string Head(const std::string& status, const std::vector<std::string>& lines) {
  // Builds the status line and the caller's header lines, then Connection: close and the blank
  // line. It adds no Content-Length, so the caller can promise more bytes than the body then
  // carries.
  std::string head = "HTTP/1.1 " + status + "\r\n";
  for (const std::string& line : lines) head += line + "\r\n";
  return head + "Connection: close\r\n\r\n";
}

// A complete 200 answer whose Content-Length is exactly the body's size, so the transfer ends
// whole.
std::string Whole(const std::string& body, const std::vector<std::string>& lines) {
  std::vector<std::string> all = lines;
  all.push_back("Content-Length: " + std::to_string(body.size()));
  return Head("200 OK", all) + body;
}

// A 206 answer carrying body[from..] (cut to `send` bytes when it breaks off).
std::string Piece(const std::string& body, int64_t from, int64_t send,
                  const std::vector<std::string>& lines) {
  // Content-Range and Content-Length always describe body[from..end], but only `send` bytes are
  // written. For a 64 MiB body with from 10 MiB and send 20 MiB, the head promises 54 MiB, the
  // connection closes after 20, and the next request should resume at 30 MiB.
  std::vector<std::string> all = lines;
  const int64_t size = static_cast<int64_t>(body.size());
  all.push_back("Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(size - 1) +
                "/" + std::to_string(size));
  all.push_back("Content-Length: " + std::to_string(size - from));
  return Head("206 Partial Content", all) +
         body.substr(static_cast<size_t>(from), static_cast<size_t>(send));
}

// The value of a header line in a raw request, empty without one.
std::string HeaderOf(const std::string& request, const std::string& name) {
  // The key starts with CRLF, so only a name at the start of a header line matches, never the
  // request line. The name must match with the same case.
  const std::string key = "\r\n" + name + ": ";
  const size_t at = request.find(key);
  // An absent header gives an empty string, which is how the tests check that a request carried no
  // Range.
  if (at == std::string::npos) return {};
  const size_t start = at + key.size();
  // The value runs from after ": " up to the next CRLF.
  return request.substr(start, request.find("\r\n", start) - start);
}

class MediaFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty path would mean the temporary folder was never made, and every file below would
    // then be wrong.
    ASSERT_FALSE(folder_.Path().empty());
    // The shared server still holds requests from earlier tests, and the request counts below need
    // to start from zero.
    raw->server().ClearReceivedRequests();
    FileError error = FileError::kOther;
    // The fetch writes into this pending file in the folder. Table rows make a fresh one for each
    // row so that no bytes carry over.
    file_ = PendingFile::Create(folder_.Path(), &error);
    ASSERT_NE(file_, nullptr);
  }
  // Leaves no queued behaviours for the next test on the shared server.
  void TearDown() override { raw->server().SetBehaviours({}); }

  // Each call uses a new HttpSession, a 10 second timeout and the same path on the raw server.
  MediaFetchResult Fetch() {
    HttpSession session;
    MediaFetchRequest request;
    request.url = raw->server().Url("/video.mp4");
    request.timeoutMilliseconds = 10000;
    return FetchMediaToFile(session, request, *file_);
  }
  // What the file holds, through a name of its own.
  std::string Saved() {
    // Publishing under a fixed name and then reading the folder's listing checks the bytes the way
    // a user would find them. A second publish to the same name would be refused, so rows delete
    // it after reading.
    const std::filesystem::path path = std::filesystem::path(folder_.Path()) / "saved.mp4";
    EXPECT_EQ(file_->Publish(path), SaveOutcome::kSaved);
    return apptest::FileContents(folder_.Path())["saved.mp4"];
  }

  qt::TempDirectory folder_{"quorvane-media"};
  std::unique_ptr<PendingFile> file_;
};

// Broken twice, resumed twice where it broke, and the file is byte-exact.
TEST_F(MediaFetchTest, ResumesABrokenTransferWhereItStopped) {
  const std::string body = apptest::PictureBytes(static_cast<size_t>(64 * kMiB), 5);
  // Accept-Ranges plus a validator is what the next test shows a resume needs; lacking either one
  // means starting over.
  const std::vector<std::string> offer = {"Accept-Ranges: bytes", "ETag: \"v1\""};
  std::vector<std::string> firstLines = offer;
  // The first head promises all 64 MiB, but only 10 MiB follows before the break.
  firstLines.push_back("Content-Length: " + std::to_string(body.size()));
  // Each request takes the next behaviour in order: break at 10 MiB, break at 30 MiB, then the
  // remaining 34 MiB in full.
  raw->server().SetBehaviours({
      {Act::BreakMidBody, Head("200 OK", firstLines) + body.substr(0, 10 * kMiB)},
      {Act::BreakMidBody, Piece(body, 10 * kMiB, 20 * kMiB, offer)},
      {Act::Respond, Piece(body, 30 * kMiB, 34 * kMiB, offer)},
  });
  const MediaFetchResult result = Fetch();
  EXPECT_EQ(result.outcome, MediaFetchOutcome::kComplete);
  // Two breaks, each answered with a 206 that matched, give two resumes and no restart.
  EXPECT_EQ(result.resumes, 2);
  EXPECT_EQ(result.restarts, 0);
  // EXPECT_TRUE keeps a mismatch from printing two 64 MiB strings, as EXPECT_EQ would.
  EXPECT_TRUE(Saved() == body);

  const std::vector<std::string> requests = raw->server().ReceivedRequests();
  ASSERT_EQ(requests.size(), 3u);
  // The first request asks for the whole file. Each later request starts where the bytes stopped
  // and carries the ETag as If-Range.
  EXPECT_EQ(HeaderOf(requests[0], "Range"), "");
  EXPECT_EQ(HeaderOf(requests[1], "Range"), "bytes=10485760-");
  EXPECT_EQ(HeaderOf(requests[1], "If-Range"), "\"v1\"");
  EXPECT_EQ(HeaderOf(requests[2], "Range"), "bytes=31457280-");
  EXPECT_EQ(HeaderOf(requests[2], "If-Range"), "\"v1\"");
}

// How the file comes out when the server cannot or will not continue it.
TEST_F(MediaFetchTest, StartsOverWhenTheServerCannotContinue) {
  // Two bodies of the same size but with different bytes, so a file that mixes them would fail the
  // comparison.
  const std::string first = apptest::PictureBytes(3 * kMiB, 6);
  const std::string changed = apptest::PictureBytes(3 * kMiB, 7);
  // A 200 that promises the full length but sends only the first MiB, so the second request would
  // start at 1048576.
  const auto broken = [](const std::string& body, const std::vector<std::string>& lines) {
    std::vector<std::string> all = lines;
    all.push_back("Content-Length: " + std::to_string(body.size()));
    return Head("200 OK", all) + body.substr(0, kMiB);
  };
  // secondRange "" means no Range was sent. When the server gives no Accept-Ranges or no
  // validator, nothing is asked for. When a Range is asked for, a 200 answer, or one with a
  // changed ETag, still counts as a restart. Last-Modified alone lets a 206 resume, so there are
  // no restarts.
  const struct {
    const char* label;
    std::vector<qt::RawServer::Behaviour> behaviours;
    std::string expected;
    const char* secondRange;  // the Range line of the second request
    int32_t restarts;
  } rows[] = {
      {"no Accept-Ranges: asked whole again",
       {{Act::BreakMidBody, broken(first, {"ETag: \"v1\""})},
        {Act::Respond, Whole(first, {"ETag: \"v1\""})}},
       first,
       "",
       1},
      {"no validator: asked whole again",
       {{Act::BreakMidBody, broken(first, {"Accept-Ranges: bytes"})},
        {Act::Respond, Whole(first, {"Accept-Ranges: bytes"})}},
       first,
       "",
       1},
      {"range ignored: the whole answer replaces the piece",
       {{Act::BreakMidBody, broken(first, {"Accept-Ranges: bytes", "ETag: \"v1\""})},
        {Act::Respond, Whole(first, {"Accept-Ranges: bytes", "ETag: \"v1\""})}},
       first,
       "bytes=1048576-",
       1},
      {"changed ETag: the new file from zero",
       {{Act::BreakMidBody, broken(first, {"Accept-Ranges: bytes", "ETag: \"v1\""})},
        {Act::Respond, Whole(changed, {"Accept-Ranges: bytes", "ETag: \"v2\""})}},
       changed,
       "bytes=1048576-",
       1},
      {"Last-Modified as the validator",
       {{Act::BreakMidBody,
         broken(first, {"Accept-Ranges: bytes", "Last-Modified: Sat, 12 Dec 2026 10:00:00 GMT"})},
        {Act::Respond,
         Piece(first, kMiB, 2 * kMiB,
               {"Accept-Ranges: bytes", "Last-Modified: Sat, 12 Dec 2026 10:00:00 GMT"})}},
       first,
       "bytes=1048576-",
       0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    raw->server().ClearReceivedRequests();
    raw->server().SetBehaviours(row.behaviours);
    FileError error = FileError::kOther;
    // A new pending file for each row, so the earlier row's bytes cannot leak into this row's
    // result.
    file_ = PendingFile::Create(folder_.Path(), &error);
    ASSERT_NE(file_, nullptr);
    const MediaFetchResult result = Fetch();
    EXPECT_EQ(result.outcome, MediaFetchOutcome::kComplete);
    EXPECT_EQ(result.restarts, row.restarts);
    EXPECT_TRUE(Saved() == row.expected);
    // Frees saved.mp4 so the next row's Publish is not refused as a name already taken.
    std::filesystem::remove(std::filesystem::path(folder_.Path()) / "saved.mp4");
    const std::vector<std::string> requests = raw->server().ReceivedRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(HeaderOf(requests[1], "Range"), row.secondRange);
  }
}

// Transfers that never complete end as failures with no more attempts than allowed.
TEST_F(MediaFetchTest, GivesUpWithinItsAttempts) {
  // With 2 MiB promised and 1000 bytes sent per attempt, no row can finish, so each ends in an
  // outcome other than complete.
  const std::string body = apptest::PictureBytes(2 * kMiB, 8);
  const std::vector<std::string> offer = {"Accept-Ranges: bytes", "ETag: \"v1\""};
  std::vector<std::string> firstLines = offer;
  firstLines.push_back("Content-Length: " + std::to_string(body.size()));
  const struct {
    const char* label;
    std::vector<qt::RawServer::Behaviour> behaviours;
    MediaFetchOutcome outcome;
    size_t requests;
  } rows[] = {
      {"breaks every time with ranges: three resumes",
       {{Act::BreakMidBody, Head("200 OK", firstLines) + body.substr(0, 1000)},
        {Act::BreakMidBody, Piece(body, 1000, 1000, offer)},
        {Act::BreakMidBody, Piece(body, 2000, 1000, offer)},
        {Act::BreakMidBody, Piece(body, 3000, 1000, offer)}},
       MediaFetchOutcome::kBroken,
       4},
      {"breaks every time without ranges: one start over",
       {{Act::BreakMidBody, Head("200 OK", {"Content-Length: 2097152"}) + body.substr(0, 1000)}},
       MediaFetchOutcome::kBroken,
       2},
      {"refused",
       {{Act::Respond, qt::RawServer::MakeResponse("403 Forbidden", {}, "no")}},
       MediaFetchOutcome::kRefused,
       1},
      {"not HTTP", {{Act::SendNonHttp, ""}}, MediaFetchOutcome::kRefused, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    raw->server().ClearReceivedRequests();
    raw->server().SetBehaviours(row.behaviours);
    FileError error = FileError::kOther;
    file_ = PendingFile::Create(folder_.Path(), &error);
    ASSERT_NE(file_, nullptr);
    const MediaFetchResult result = Fetch();
    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(raw->server().ReceivedRequests().size(), row.requests);
    // A failed fetch leaves nothing listed in the folder.
    EXPECT_TRUE(apptest::FileNames(folder_.Path()).empty());
  }
}

// Behind a proxy, a server that never answers is no answer at all, however the proxy opened the
// tunnel: the address is refused at once (the next one is tried) rather than taken for a broken
// transfer and tried again.
TEST_F(MediaFetchTest, ASilentServerBehindAProxysTunnelIsTriedOnce) {
  // The server accepts the connection and sends nothing for up to 30 seconds, which is longer than
  // the 2 second fetch timeout.
  raw->server().SetBehaviour(Act::StallThenClose);
  raw->server().SetStallLimit(std::chrono::seconds(30));
  // The count is taken first because the shared server has already counted earlier tests'
  // connections.
  const int connectionsBefore = raw->server().AcceptedConnections();
  HttpSession session;
  MediaFetchRequest request;
  // An https address to the loopback port, so the request has to go through the proxy's tunnel to
  // reach the silent server.
  request.url = "https://127.0.0.1:" + std::to_string(raw->server().Port()) + "/video.mp4";
  request.proxy = proxy->proxy().Address();
  request.timeoutMilliseconds = 2000;
  const MediaFetchResult result = FetchMediaToFile(session, request, *file_);
  // Puts back the longer stall limit for tests that run later against the same server.
  raw->server().SetStallLimit(std::chrono::seconds(60));
  EXPECT_EQ(result.outcome, MediaFetchOutcome::kRefused);
  // Status 0 means no HTTP answer was read at all. With no retries, exactly one connection and an
  // empty file, the timeout counts as refused rather than broken.
  EXPECT_EQ(result.statusCode, 0);
  EXPECT_EQ(result.restarts, 0);
  EXPECT_EQ(result.resumes, 0);
  EXPECT_EQ(raw->server().AcceptedConnections() - connectionsBefore, 1);
  EXPECT_EQ(file_->Size(), 0);
}

}  // namespace
}  // namespace quorvane
