/*
 * Runs a loopback HTTP test server on one background thread that accepts connections one after
 * another, reads a single request from each and answers by a scripted behaviour: a whole reply, a
 * non-HTTP reply, a stall, a byte-by-byte trickle or an immediate close. State holds what the
 * caller and the thread share. Its mutex guards the behaviour list, the behaviour cursor, the
 * stall limit and the recorded requests, while the accepted count is atomic. An eventfd written by
 * Stop wakes every poll in the thread, so waits end at once. Stop joins the thread before it
 * closes the descriptors.
 */
#include "quorvane/testing/raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace quorvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

// ReadRequest computes a fresh deadline before each wait, so this limit restarts with every chunk
// received; a client that keeps sending slowly is not cut off.
constexpr auto kReadInactivityLimit = std::chrono::seconds(10);
constexpr auto kSendLimit = std::chrono::seconds(10);
// After a reply, how long the server lets the client finish reading before it closes anyway.
constexpr auto kLingerLimit = std::chrono::seconds(1);
// 64 MiB: ReadRequest stops buffering at this size, and ContentLengthOf clamps any larger declared
// length to it.
constexpr size_t kMaxRequestBytes = 64u << 20;

// Clamps to 0..2^30 ms, so a deadline already past polls without waiting and a distant one still
// fits poll's int timeout.
int MillisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 1 << 30));
}

// ASCII-only lowering that does not depend on the locale, used only on the head's bytes when
// matching the header name.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The Content-Length of a request head (ending in "\r\n\r\n"), 0 when absent or malformed.
size_t ContentLengthOf(std::string_view head) {
  // The leading CRLF anchors the match at the start of a header line. kName is already lower case
  // because only the head's side passes through Lower.
  static constexpr std::string_view kName = "\r\ncontent-length:";
  for (size_t at = 0; at + kName.size() <= head.size(); ++at) {
    bool same = true;
    for (size_t i = 0; i < kName.size() && same; ++i) same = Lower(head[at + i]) == kName[i];
    if (!same) continue;
    size_t position = at + kName.size();
    while (position < head.size() && (head[position] == ' ' || head[position] == '\t')) {
      ++position;
    }
    size_t length = 0;
    bool any = false;
    // Parsing stops at the first non-digit. For example, "Content-Length: 12abc" yields 12. Only
    // the first matching header is ever read.
    while (position < head.size() && head[position] >= '0' && head[position] <= '9') {
      length = length * 10 + static_cast<size_t>(head[position] - '0');
      // Checking after each digit stops the sum before it can overflow; any declared length above
      // the cap comes back as the cap.
      if (length > kMaxRequestBytes) return kMaxRequestBytes;
      any = true;
      ++position;
    }
    // "Content-Length:" followed by no digits counts as 0, the same as a missing header.
    return any ? length : 0;
  }
  return 0;
}

}  // namespace

// nextBehaviour only grows and is reset by SetBehaviours; Serve clamps it to the last entry, so
// the final behaviour repeats for every later connection.
struct RawServer::State {
  mutable std::mutex mutex;
  std::vector<Behaviour> behaviours;
  size_t nextBehaviour = 0;
  std::chrono::milliseconds stallLimit{std::chrono::seconds(60)};
  std::vector<std::string> received;
  std::atomic<int> accepted{0};

  int listenFd = -1;
  int stopFd = -1;  // an eventfd: readable once Stop() was called
  int port = 0;
  std::thread thread;

  // A zero-timeout poll. The eventfd is never read, so once Stop writes it, it stays readable for
  // the rest of the run.
  bool StopRequested() const {
    pollfd waiting{stopFd, POLLIN, 0};
    return poll(&waiting, 1, 0) > 0;
  }

  // Waits until fd is ready for `events`, Stop() or the deadline. True only when fd is ready.
  bool WaitFor(int fd, short events, Clock::time_point deadline) const {
    for (;;) {
      pollfd waiting[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
      int ready = poll(waiting, 2, MillisecondsUntil(deadline));
      if (ready < 0 && errno == EINTR) continue;
      // A timeout, a poll error or a stop request all give false. A stop wins even when fd is also
      // ready.
      if (ready <= 0 || waiting[1].revents != 0) return false;
      return waiting[0].revents != 0;
    }
  }

  // Returns what arrived before a timeout, a close or Stop, which may be empty or partial.
  // Otherwise it returns exactly one request: head plus declared body.
  std::string ReadRequest(int fd) const {
    std::string bytes;
    char buffer[16384];
    for (;;) {
      if (!WaitFor(fd, POLLIN, Clock::now() + kReadInactivityLimit)) return bytes;
      ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return bytes;
      bytes.append(buffer, static_cast<size_t>(got));
      size_t headEnd = bytes.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        // Example: a 40-byte head with Content-Length 5 gives total 45. Bytes beyond that, such as
        // a pipelined second request, are cut off by the resize.
        size_t total =
            headEnd + 4 + ContentLengthOf(std::string_view(bytes).substr(0, headEnd + 4));
        if (bytes.size() >= total) {
          bytes.resize(total);
          return bytes;
        }
      }
      // At the cap it returns even when the declared body is incomplete.
      if (bytes.size() >= kMaxRequestBytes) return bytes;
    }
  }

  void SendAll(int fd, std::string_view bytes) const {
    // One deadline covers the whole reply, unlike reads, whose limit restarts per chunk.
    const auto deadline = Clock::now() + kSendLimit;
    size_t sent = 0;
    while (sent < bytes.size()) {
      if (!WaitFor(fd, POLLOUT, deadline)) return;
      // MSG_NOSIGNAL turns a write to a client that has gone away into an EPIPE error instead of a
      // SIGPIPE that would end the test process.
      ssize_t written = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (written < 0 && errno == EINTR) continue;
      // Any error ends the send silently; callers cannot tell how much of the reply went out.
      if (written <= 0) return;
      sent += static_cast<size_t>(written);
    }
  }

  // Reads and drops whatever the client sends until it closes, Stop() or the deadline.
  void DrainUntil(int fd, Clock::time_point deadline) const {
    char buffer[16384];
    for (;;) {
      if (!WaitFor(fd, POLLIN, deadline)) return;
      ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
    }
  }

  // Waits for the pause, dropping whatever the client sends. False when the client closed or
  // Stop() was called meanwhile.
  bool Pause(int fd, std::chrono::milliseconds pause) const {
    const auto deadline = Clock::now() + pause;
    char buffer[16384];
    for (;;) {
      if (StopRequested()) return false;
      // Reaching the deadline without a stop request means the full pause elapsed, which returns
      // true.
      if (!WaitFor(fd, POLLIN, deadline)) return !StopRequested();
      ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
    }
  }

  // Sends the bytes before trickleFrom at once, then trickleCount single bytes each after a pause,
  // then the rest. Example: 10 bytes, trickleFrom 3, trickleCount 4: bytes 0..2 go at once, bytes
  // 3, 4, 5 and 6 each follow a pause, and bytes 7..9 go through SendThenClose. Both bounds are
  // clamped to the size. A client close or Stop during a pause drops the rest of the reply.
  void Trickle(int fd, const Behaviour& behaviour) const {
    const std::string_view bytes = behaviour.bytes;
    const size_t from = std::min(behaviour.trickleFrom, bytes.size());
    const size_t end = std::min(from + behaviour.trickleCount, bytes.size());
    SendAll(fd, bytes.substr(0, from));
    for (size_t at = from; at < end; ++at) {
      if (!Pause(fd, behaviour.pause)) return;
      SendAll(fd, bytes.substr(at, 1));
    }
    SendThenClose(fd, bytes.substr(end));
  }

  // The limit is copied under the lock because SetStallLimit may change it from the caller's
  // thread. The stall ends early when the client closes or Stop is called.
  void Stall(int fd) const {
    std::chrono::milliseconds limit;
    {
      std::lock_guard<std::mutex> lock(mutex);
      limit = stallLimit;
    }
    DrainUntil(fd, Clock::now() + limit);
  }

  // Sends the reply, then closes with a FIN after letting the client read it (closing with
  // unread input would send a reset that can destroy the reply in flight).
  void SendThenClose(int fd, std::string_view bytes) const {
    SendAll(fd, bytes);
    // Closes only the write side, so the client sees end-of-stream while the server can still read
    // and drop its input.
    shutdown(fd, SHUT_WR);
    DrainUntil(fd, Clock::now() + kLingerLimit);
  }

  // Owns fd and always closes it. An empty request, such as a timeout or a client that closed at
  // once, is not recorded but still consumes a behaviour.
  void Serve(int fd) {
    std::string request = ReadRequest(fd);
    Behaviour behaviour;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!request.empty()) received.push_back(request);
      if (!behaviours.empty()) {
        // Example: with two behaviours, the first connection gets [0], and the second and every
        // later one get [1].
        behaviour = behaviours[std::min(nextBehaviour, behaviours.size() - 1)];
        ++nextBehaviour;
      } else {
        // With no script, each connection gets a plain 200 reply with body "ok".
        behaviour = {Act::Respond, MakeResponse("200 OK", {}, "ok")};
      }
    }
    switch (behaviour.act) {
      case Act::Respond:
      // At this layer BreakMidBody sends its bytes exactly like Respond; any break must already be
      // in those bytes.
      case Act::BreakMidBody:
        SendThenClose(fd, behaviour.bytes);
        break;
      case Act::SendNonHttp:
        // Empty bytes fall back to kNotHttpReply.
        SendThenClose(fd, behaviour.bytes.empty() ? kNotHttpReply : behaviour.bytes);
        break;
      case Act::StallThenClose:
        Stall(fd);
        break;
      case Act::StallMidBody:
        // Unlike SendThenClose, the write side stays open, so the client waits for the rest until
        // the stall limit passes.
        SendAll(fd, behaviour.bytes);
        Stall(fd);
        break;
      case Act::Trickle:
        Trickle(fd, behaviour);
        break;
      // Nothing is sent; the close below ends the connection right after the request was read.
      case Act::CloseBeforeResponse:
        break;
    }
    close(fd);
  }

  // Connections are served one at a time on this thread, so a stalling connection delays accepting
  // the next until it ends.
  void Run() {
    for (;;) {
      pollfd waiting[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
      // Blocks with no timeout.
      int ready = poll(waiting, 2, -1);  // Stop() always wakes it
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0 || waiting[1].revents != 0) return;
      if (waiting[0].revents == 0) continue;
      int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      // A failed accept is skipped and the loop keeps listening.
      if (fd < 0) continue;
      accepted.fetch_add(1);
      Serve(fd);
      // Checked again after each connection, because Serve may have returned early on a stop
      // request.
      if (StopRequested()) return;
    }
  }
};

// Headers given by the caller come first and verbatim, then Content-Length from the body size and
// Connection: close. Example: ("200 OK", {}, "ok") gives "HTTP/1.1 200 OK\r\nContent-Length:
// 2\r\nConnection: close\r\n\r\nok".
std::string RawServer::MakeResponse(std::string_view statusLine,
                                    const std::vector<std::string>& headerLines,
                                    std::string_view body) {
  std::string response = "HTTP/1.1 " + std::string(statusLine) + "\r\n";
  for (const std::string& line : headerLines) response += line + "\r\n";
  response += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  response += body;
  return response;
}

RawServer::RawServer() : state_(std::make_unique<State>()) {}

// Stopping here joins the thread before State is freed, because the thread holds a reference to
// State.
RawServer::~RawServer() { Stop(); }

void RawServer::SetBehaviour(Act act, std::string bytes) {
  SetBehaviours({Behaviour{act, std::move(bytes)}});
}

void RawServer::SetBehaviours(std::vector<Behaviour> behaviours) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->behaviours = std::move(behaviours);
  // Resetting the cursor makes the new script start from its first entry.
  state_->nextBehaviour = 0;
}

void RawServer::SetStallLimit(std::chrono::milliseconds limit) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->stallLimit = limit;
}

// Restarts cleanly: any previous run is stopped first. The zero sin_port lets the kernel choose a
// free loopback port, which getsockname then reads back.
bool RawServer::Start(std::string* error) {
  Stop();
  State& state = *state_;
  // Formats the message with the current errno and closes whatever descriptors were opened so far,
  // leaving both at -1.
  auto fail = [&](const std::string& message) {
    if (error) *error = "raw test server: " + message + ": " + std::strerror(errno);
    if (state.listenFd >= 0) close(state.listenFd);
    if (state.stopFd >= 0) close(state.stopFd);
    state.listenFd = state.stopFd = -1;
    return false;
  };
  state.listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (state.listenFd < 0) return fail("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(state.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return fail("bind");
  }
  if (listen(state.listenFd, 64) != 0) return fail("listen");
  if (getsockname(state.listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return fail("getsockname");
  }
  state.stopFd = eventfd(0, EFD_CLOEXEC);
  if (state.stopFd < 0) return fail("eventfd");
  state.port = ntohs(address.sin_port);
  // The thread captures State by reference; Stop and the destructor join it before State can go
  // away.
  state.thread = std::thread([&state] { state.Run(); });
  return true;
}

void RawServer::Stop() {
  State& state = *state_;
  // A no-op when no thread runs, so Stop may be called repeatedly or before any Start.
  if (!state.thread.joinable()) return;
  uint64_t one = 1;
  // Adds 1 to the eventfd counter, making stopFd readable for every poll in the thread.
  ssize_t written = write(state.stopFd, &one, sizeof one);
  (void)written;
  // Joining first ensures the thread no longer polls the descriptors closed next.
  state.thread.join();
  close(state.listenFd);
  close(state.stopFd);
  state.listenFd = state.stopFd = -1;
  state.port = 0;
}

bool RawServer::IsRunning() const { return state_->thread.joinable(); }

int RawServer::Port() const { return state_->port; }

std::string RawServer::Url(std::string_view path) const {
  // path is appended verbatim, so it needs its own leading "/".
  return "http://127.0.0.1:" + std::to_string(state_->port) + std::string(path);
}

std::vector<std::string> RawServer::ReceivedRequests() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Returns a copy taken under the lock, so the caller can use it while the thread keeps
  // recording.
  return state_->received;
}

void RawServer::ClearReceivedRequests() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->received.clear();
}

int RawServer::AcceptedConnections() const { return state_->accepted.load(); }

}  // namespace quorvane::testing
