// The fault server: each path's misbehaviour as a plain client sees it, many connections at
// once, and every thread and socket gone after Stop.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "quorvane/testing/test_servers.h"

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Sends a minimal GET and returns ExchangeOnLoopback's result for the limit given, five seconds by
// default.
std::string Get(int port, const std::string& target, std::chrono::milliseconds limit = 5s) {
  return ExchangeOnLoopback(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", limit);
}

// The body is everything after the first blank line, read until the connection closed. A reply
// with no complete head gives an empty body.
std::string BodyOf(const std::string& reply) {
  const size_t end = reply.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

// How a connect to 127.0.0.1:port ends within limit: "connected", "refused" or "timeout".
std::string ConnectOutcome(int port, std::chrono::milliseconds limit) {
  // A non-blocking socket lets connect return at once, so poll can bound the wait by limit.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string outcome = "timeout";
  // A loopback connect may finish at once, without EINPROGRESS.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0) {
    outcome = "connected";
  } else {
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, static_cast<int>(limit.count())) > 0) {
      int error = 0;
      socklen_t length = sizeof error;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
      // SO_ERROR holds the connect's final result. Errors other than a refusal give "other", while
      // a poll that times out leaves "timeout".
      outcome = error == 0 ? "connected" : error == ECONNREFUSED ? "refused" : "other";
    }
  }
  ::close(fd);
  return outcome;
}

// Each test gets a fresh server with a 400 ms stall limit, so stalls end quickly.
class FaultServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.Start(&error)) << error;
    server_.SetStallLimit(400ms);
  }
  FaultServer server_;
};

// Bytes must be the same for the same seed, differ between seeds, keep a shorter length a prefix
// of a longer one, and include both 0x00 and 0xFF.
TEST_F(FaultServerTest, BytesDifferBySeedAndHoldEveryKindOfByte) {
  const std::string a = FaultServer::Bytes(1, 4096);
  EXPECT_EQ(a, FaultServer::Bytes(1, 4096));
  EXPECT_NE(a, FaultServer::Bytes(2, 4096));
  EXPECT_EQ(FaultServer::Bytes(1, 100), a.substr(0, 100));
  EXPECT_NE(a.find('\0'), std::string::npos);
  EXPECT_NE(a.find('\xFF'), std::string::npos);
}

TEST_F(FaultServerTest, EachPathAsTheClientSeesIt) {
  const std::string bytes = FaultServer::Bytes(7, 10000);
  // Registers a fixed reply for the exact path and query.
  server_.Serve("/page.html?x=1", "<p>hi</p>", {"Content-Type: text/html"});
  struct Row {
    std::string target;
    std::string statusLine;  // "" : no reply at all
    std::string body;
    std::string headerPart;  // must appear in the head
  };
  // Paths carry their parameters. "/truncate/7/10000/123" claims 10000 bytes but sends the first
  // 123 of Bytes(7, 10000). "/short-length/7/10000/5" claims 5 but sends all 10000 bytes, and
  // BodyOf reads up to the close. "/stall-mid/7/10000" sends half, then stalls until the limit.
  const Row rows[] = {
      // whole replies
      {"/page.html?x=1", "HTTP/1.1 200 OK", "<p>hi</p>", "Content-Type: text/html"},
      {"/bytes/7/10000/p.jpg", "HTTP/1.1 200 OK", bytes, "Content-Length: 10000"},
      {"/zero", "HTTP/1.1 200 OK", "", "Content-Length: 0"},
      {"/status/503", "HTTP/1.1 503 Fault", "<html><body>503</body></html>", ""},
      {"/loop/4", "HTTP/1.1 302 Found", "", "Location: /loop/5"},
      {"/nothing-here", "HTTP/1.1 404 Not Found", "<html><body>not found</body></html>", ""},
      // bodies that do not match their heads
      {"/truncate/7/10000/123", "HTTP/1.1 200 OK", bytes.substr(0, 123), "Content-Length: 10000"},
      {"/short-length/7/10000/5", "HTTP/1.1 200 OK", bytes, "Content-Length: 5"},
      {"/no-length/7/10000", "HTTP/1.1 200 OK", bytes, "Connection: close"},
      {"/trickle/7/10000/5", "HTTP/1.1 200 OK", bytes, "Content-Length: 10000"},
      // replies that break off
      {"/reset", "", "", ""},
      {"/stall-head", "", "", ""},
      {"/stall-mid/7/10000", "HTTP/1.1 200 OK", bytes.substr(0, 5000), "Content-Length: 10000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    const std::string reply = Get(server_.Port(), row.target);
    // Rows with no status line expect the connection to end with nothing received.
    if (row.statusLine.empty()) {
      EXPECT_EQ(reply, "");
      continue;
    }
    EXPECT_EQ(reply.substr(0, row.statusLine.size()), row.statusLine);
    EXPECT_EQ(BodyOf(reply), row.body);
    // An empty headerPart is found in every head, so those rows check only the status line and
    // body.
    EXPECT_NE(reply.substr(0, reply.find("\r\n\r\n")).find(row.headerPart), std::string::npos);
  }
  // A reset mid-body: the head and at most the half that was sent.
  const std::string reset = Get(server_.Port(), "/reset-mid/7/10000");
  // A reset can drop data the client had not read, so the body may be any prefix of the first 5000
  // bytes.
  EXPECT_LE(BodyOf(reset).size(), 5000u);
  EXPECT_EQ(BodyOf(reset), bytes.substr(0, BodyOf(reset).size()));

  const std::vector<std::string> heads = server_.ReceivedHeads();
  // One head per request sent: each row plus the /reset-mid request.
  ASSERT_EQ(heads.size(), std::size(rows) + 1);
  EXPECT_EQ(heads[0], "GET /page.html?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  server_.ClearReceivedHeads();
  EXPECT_TRUE(server_.ReceivedHeads().empty());
}

TEST_F(FaultServerTest, StallsEndAtTheLimitAndTheConnectPortsMisbehave) {
  const auto start = Clock::now();
  EXPECT_EQ(Get(server_.Port(), "/stall-head", 10s), "");
  const auto took = Clock::now() - start;
  // The stall must last about the fixture's 400 ms limit, with a 50 ms margin below and wide room
  // above.
  EXPECT_GE(took, 350ms);
  EXPECT_LT(took, 5s);

  EXPECT_EQ(ConnectOutcome(server_.RefusedPort(), 2s), "refused");
  // The stalled-connect port neither accepts nor refuses within 500 ms.
  EXPECT_EQ(ConnectOutcome(server_.StalledConnectPort(), 500ms), "timeout");
  EXPECT_EQ(ConnectOutcome(server_.Port(), 2s), "connected");
}

TEST_F(FaultServerTest, ServesManyConnectionsAtOnceAndStopEndsThemAll) {
  server_.SetStallLimit(60s);
  // Stalls that would last a minute, with whole replies beside them.
  std::vector<std::thread> clients;
  std::atomic<int> whole{0};
  // Even indices stall for up to the 60 s limit, and odd ones trickle an 8192-byte body: 20
  // clients of each kind.
  for (int i = 0; i < 40; ++i) {
    clients.emplace_back([&, i] {
      if (i % 2 == 0) {
        Get(server_.Port(), "/stall-head", 30s);
      } else if (BodyOf(Get(server_.Port(), "/trickle/3/8192/50", 10s)) ==
                 FaultServer::Bytes(3, 8192)) {
        ++whole;
      }
    });
  }
  const auto deadline = Clock::now() + 10s;
  // All 40 connections must be accepted while the stalls still hold theirs open.
  while (server_.AcceptedConnections() < 40 && Clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(server_.AcceptedConnections(), 40);
  // The trickles (two pieces 50 ms apart) finish while the stalls go on.
  while (whole < 20 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(whole.load(), 20);
  // A client holds its whole reply a moment before the server has closed its end.
  while (server_.OpenConnections() > 20 && Clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(server_.OpenConnections(), 20);

  const auto stopping = Clock::now();
  // Stop must end the 60 s stalls within 3 s and leave no connection open.
  server_.Stop();
  EXPECT_LT(Clock::now() - stopping, 3s);
  EXPECT_EQ(server_.OpenConnections(), 0);
  // The stalled Gets return once the server closes their connections, so the joins follow Stop.
  for (std::thread& client : clients) client.join();
}

}  // namespace
}  // namespace quorvane::testing
