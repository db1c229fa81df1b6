/*
 * Serves scripted HTTP faults on loopback. One listening socket has an acceptor thread, which
 * hands each connection to a detached thread. That thread reads the request head, records it and
 * acts on its target, using either a reply registered with Serve or a command picked by the path.
 * Start also sets up a refused port and a port whose accept queue is kept full. All shared state
 * lives in State under one mutex. The condition variable changed cuts sleeps and stalls short at
 * Stop, and tells Stop when the last connection has closed. Stop shuts sockets down, joins the
 * acceptor and waits for openFds to empty before it closes the listeners.
 */
#include "quorvane/testing/fault_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace quorvane::testing {
namespace {

// A head still incomplete after this many bytes gets no reply; the connection is just closed.
constexpr size_t kMostHeadBytes = 64 * 1024;
// Beyond this count the oldest heads are dropped, so heads stays bounded in long runs.
constexpr size_t kMostHeadsKept = 10000;
constexpr size_t kTrickleChunk = 4096;

int ListenOn(int backlog, int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof where;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
      ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(where.sin_port);
  return fd;
}

// Starts a connect without waiting for it. The descriptor is kept only to take up a place in a
// listener's queue.
int ConnectNonBlocking(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);  // EINPROGRESS expected
  return fd;
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns writing to a closed peer
// into an error, reported as false, instead of SIGPIPE.
bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

// The numbers of a path after its command: "/bytes/7/100/p.jpg" -> {7, 100} (stops at the
// first segment that is no number).
std::vector<uint64_t> NumbersAfter(std::string_view path, std::string_view command) {
  std::vector<uint64_t> numbers;
  // The caller has already matched command with StartsWith, so the rest begins right after the
  // command.
  std::string_view rest = path.substr(command.size());
  while (!rest.empty() && rest.front() == '/') {
    rest.remove_prefix(1);
    const std::string_view segment = rest.substr(0, rest.find('/'));
    uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(segment.data(), segment.data() + segment.size(), value);
    // An empty segment, a character that is not a digit, or a value too large for 64 bits ends the
    // list. For example, "/bytes/7/x/9" gives {7}.
    if (error != std::errc() || end != segment.data() + segment.size() || segment.empty()) break;
    numbers.push_back(value);
    rest.remove_prefix(segment.size());
  }
  return numbers;
}

// Matches whole path segments only. "/reset" matches "/reset" and "/reset/..." but not
// "/reset-mid".
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix &&
         (text.size() == prefix.size() || text[prefix.size()] == '/');
}

// Every head ends with "Connection: close" and the blank line. Without a Content-Length line among
// lines, the body therefore ends only at the close.
std::string Head(std::string_view statusLine, const std::vector<std::string>& lines) {
  std::string head = "HTTP/1.1 " + std::string(statusLine) + "\r\n";
  for (const std::string& line : lines) head += line + "\r\n";
  head += "Connection: close\r\n\r\n";
  return head;
}

std::string LengthLine(uint64_t length) { return "Content-Length: " + std::to_string(length); }

}  // namespace

// Produces deterministic pseudo-random bytes. The seed is mixed into a 64-bit state, and each byte
// is bits 32 to 39 of the state after one xorshift step. The same seed and size always give the
// same bytes, so tests can compare what they received.
std::string FaultServer::Bytes(uint32_t seed, size_t size) {
  std::string bytes(size, '\0');
  uint64_t state = 0x9E3779B97F4A7C15ull ^ (uint64_t{seed} * 0xBF58476D1CE4E5B9ull);
  for (size_t i = 0; i < size; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    bytes[i] = static_cast<char>(state >> 32);
  }
  return bytes;
}

struct FaultServer::State {
  mutable std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  int listenFd = -1;
  int port = 0;
  // Found free in Start and closed again, so nothing listens there.
  int refusedPort = 0;
  int stalledListenFd = -1;
  int stalledPort = 0;
  // Client ends that fill the stalled port's queue; they stay open until Stop.
  std::vector<int> stalledFillers;
  std::thread acceptor;
  // Descriptors of connections still being served. Stop shuts them down to break blocking calls,
  // then waits until this set is empty.
  std::set<int> openFds;
  int accepted = 0;
  std::chrono::milliseconds stallLimit{60000};
  struct Reply {
    std::string body;
    std::vector<std::string> headerLines;
  };
  // Replies registered by Serve, keyed by the exact target including any query. They are looked up
  // before the path commands.
  std::map<std::string, Reply> served;
  std::deque<std::string> heads;

  void AcceptLoop();
  void ServeConnection(int fd);
  void Act(int fd, const std::string& target);
  // Waits until Stop, the client's close or the stall limit; true when stopping.
  bool Stall(int fd);
  // Pauses for duration but returns true as soon as stopping is set, so a caller can end its wait
  // early at Stop.
  bool Sleep(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, duration, [this] { return stopping; });
  }
};

FaultServer::FaultServer() : state_(std::make_unique<State>()) {}
FaultServer::~FaultServer() { Stop(); }

bool FaultServer::Start(std::string* error) {
  State& s = *state_;
  s.stopping = false;
  s.listenFd = ListenOn(512, &s.port);
  // A port bound and closed again: nothing listens there, so a connect gets a reset. Another
  // program could take it meanwhile; on loopback in a test run that is not seen in practice.
  const int refused = ListenOn(1, &s.refusedPort);
  if (refused >= 0) ::close(refused);
  // Backlog 0 on a socket nobody ever accepts on, so its queue fills.
  s.stalledListenFd = ListenOn(0, &s.stalledPort);
  if (s.listenFd < 0 || refused < 0 || s.stalledListenFd < 0) {
    *error = std::string("fault server: cannot listen: ") + std::strerror(errno);
    Stop();
    return false;
  }
  // Fill the stalled port's accept queue (it takes backlog + 1): later connects are dropped.
  for (int i = 0; i < 3; ++i) s.stalledFillers.push_back(ConnectNonBlocking(s.stalledPort));
  // The thread holds a reference to the State owned by state_, whose address does not change while
  // the server object exists.
  s.acceptor = std::thread([&s] { s.AcceptLoop(); });
  return true;
}

void FaultServer::Stop() {
  State& s = *state_;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Set under the mutex before notify_all, so no waiter misses it. shutdown rather than close
    // makes blocked recv and poll calls return, while each connection thread still owns and later
    // closes its own descriptor.
    s.stopping = true;
    for (const int fd : s.openFds) ::shutdown(fd, SHUT_RDWR);
  }
  s.changed.notify_all();
  // Makes the blocked accept4 return; the acceptor then sees stopping and exits.
  if (s.listenFd >= 0) ::shutdown(s.listenFd, SHUT_RDWR);
  if (s.acceptor.joinable()) s.acceptor.join();
  {
    // Connection threads are detached; each leaves openFds as its last act.
    std::unique_lock<std::mutex> lock(s.mutex);
    // Waits for the detached threads to remove themselves. Without this wait they could still use
    // State after the server is destroyed.
    s.changed.wait(lock, [&s] { return s.openFds.empty(); });
  }
  for (int* fd : {&s.listenFd, &s.stalledListenFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  for (const int fd : s.stalledFillers) {
    if (fd >= 0) ::close(fd);
  }
  s.stalledFillers.clear();
  s.port = 0;
}

void FaultServer::State::AcceptLoop() {
  for (;;) {
    // accept4 runs without the lock so that Stop can take it. The result is checked under the
    // lock, so a connection accepted during Stop is closed instead of served.
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    std::unique_lock<std::mutex> lock(mutex);
    if (stopping) {
      if (fd >= 0) ::close(fd);
      return;
    }
    if (fd < 0) {
      // These errors are temporary, so the loop retries after 10 ms. Any other error ends the
      // loop.
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      return;
    }
    ++accepted;
    // Registered under the same lock as the stopping check, so either Stop finds this descriptor
    // in openFds or the acceptor sees stopping.
    openFds.insert(fd);
    std::thread([this, fd] { ServeConnection(fd); }).detach();
  }
}

void FaultServer::State::ServeConnection(int fd) {
  std::string request;
  char buffer[4096];
  size_t end = std::string::npos;
  // Reads until the blank line that ends the head. It gives up after 10 s without data, when the
  // client closes, or once kMostHeadBytes have arrived without the blank line; in each of those
  // cases nothing is recorded or sent.
  while (end == std::string::npos && request.size() < kMostHeadBytes) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, 10000);
    if (polled <= 0) break;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<size_t>(got));
    end = request.find("\r\n\r\n");
  }
  if (end != std::string::npos) {
    // Cuts off anything after the head. Only the head is recorded, and no body is read.
    request.resize(end + 4);
    const size_t space = request.find(' ');
    const size_t space2 = request.find(' ', space + 1);
    // The target is the text between the first two spaces of the head; "GET /bytes/7/100 HTTP/1.1"
    // gives "/bytes/7/100". Without two spaces the target is empty, which matches no command and
    // gets the 404 reply unless Serve registered it.
    const std::string target = space == std::string::npos || space2 == std::string::npos
                                   ? std::string()
                                   : request.substr(space + 1, space2 - space - 1);
    {
      std::lock_guard<std::mutex> lock(mutex);
      heads.push_back(request);
      if (heads.size() > kMostHeadsKept) heads.pop_front();
    }
    Act(fd, target);
  }
  // Close, erase and notify all happen under the lock, so Stop's wait sees the set shrink. This is
  // the thread's last use of State.
  std::lock_guard<std::mutex> lock(mutex);
  ::close(fd);
  openFds.erase(fd);
  changed.notify_all();
}

bool FaultServer::State::Stall(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + stallLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    // Checks every 50 ms. Sleep reports Stop; otherwise a non-blocking peek detects that the
    // client closed (0) or that the socket failed. Data the client sends is only peeked, not
    // consumed, so the stall goes on.
    if (Sleep(std::chrono::milliseconds(50))) return true;
    char probe;
    const ssize_t got = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return false;
  }
  // Reaching the limit returns false, the same as a client close.
  return false;
}

void FaultServer::State::Act(int fd, const std::string& target) {
  {
    std::unique_lock<std::mutex> lock(mutex);
    const auto found = served.find(target);
    if (found != served.end()) {
      // Copied so the lock can be released before a send that may block. This branch returns
      // without the half-close and drain at the end.
      const Reply reply = found->second;
      lock.unlock();
      std::vector<std::string> lines = reply.headerLines;
      lines.push_back(LengthLine(reply.body.size()));
      SendAll(fd, Head("200 OK", lines) + reply.body);
      return;
    }
  }
  const std::string path = target.substr(0, target.find('?'));
  // body gives Bytes(seed, size) from the first two numbers after the command, or nothing when
  // fewer than two are present. third gives the third number, or 0 when it is absent.
  const auto body = [&](std::string_view command) -> std::string {
    const std::vector<uint64_t> numbers = NumbersAfter(path, command);
    return numbers.size() >= 2 ? Bytes(static_cast<uint32_t>(numbers[0]), numbers[1])
                               : std::string();
  };
  const auto third = [&](std::string_view command) -> uint64_t {
    const std::vector<uint64_t> numbers = NumbersAfter(path, command);
    return numbers.size() >= 3 ? numbers[2] : 0;
  };

  // Commands are tried in this order on the path without its query. For example, "/bytes/7/100"
  // sends 100 bytes of seed 7 under a matching Content-Length.
  if (StartsWith(path, "/bytes")) {
    const std::string bytes = body("/bytes");
    SendAll(fd, Head("200 OK", {"Content-Type: image/jpeg", LengthLine(bytes.size())}) + bytes);
  } else if (StartsWith(path, "/zero")) {
    SendAll(fd, Head("200 OK", {"Content-Type: image/jpeg", LengthLine(0)}));
  } else if (StartsWith(path, "/status")) {
    const std::vector<uint64_t> numbers = NumbersAfter(path, "/status");
    // "/status/404" answers "404 Fault", and without a number the code is 500. Whatever number is
    // given goes into the status line as it is.
    const std::string code = numbers.empty() ? "500" : std::to_string(numbers[0]);
    const std::string page = "<html><body>" + code + "</body></html>";
    SendAll(fd, Head(code + " Fault", {"Content-Type: text/html", LengthLine(page.size())}) + page);
  } else if (StartsWith(path, "/loop")) {
    const std::vector<uint64_t> numbers = NumbersAfter(path, "/loop");
    // "/loop/N" redirects to "/loop/N+1", and "/loop" redirects to "/loop/1", so following the
    // redirects never reaches an end.
    const uint64_t next = (numbers.empty() ? 0 : numbers[0]) + 1;
    SendAll(fd, Head("302 Found", {"Location: /loop/" + std::to_string(next), LengthLine(0)}));
  } else if (StartsWith(path, "/reset") || StartsWith(path, "/reset-mid")) {
    if (StartsWith(path, "/reset-mid")) {
      const std::string bytes = body("/reset-mid");
      // The head announces the full length but only the first half of the body follows (50 of 100
      // bytes). A 20 ms pause then comes before the linger setting.
      SendAll(fd, Head("200 OK", {LengthLine(bytes.size())}) + bytes.substr(0, bytes.size() / 2));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const linger reset{1, 0};  // close with RST instead of FIN
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  } else if (StartsWith(path, "/stall-head")) {
    // "/stall-head" sends nothing at all until the stall ends.
    Stall(fd);
  } else if (StartsWith(path, "/stall-mid")) {
    const std::string bytes = body("/stall-mid");
    // Stalls only if the head and half the body were sent.
    if (SendAll(fd, Head("200 OK", {LengthLine(bytes.size())}) + bytes.substr(0, bytes.size() / 2)))
      Stall(fd);
  } else if (StartsWith(path, "/truncate")) {
    const std::string bytes = body("/truncate");
    // "/truncate/seed/size/n" announces size bytes but sends only the first n, with n clamped to
    // size. For example, "/truncate/1/100/30" sends 30 of 100 bytes.
    const size_t sent = std::min<size_t>(third("/truncate"), bytes.size());
    SendAll(fd, Head("200 OK", {LengthLine(bytes.size())}) + bytes.substr(0, sent));
  } else if (StartsWith(path, "/short-length")) {
    const std::string bytes = body("/short-length");
    // "/short-length/seed/size/n" announces n bytes but sends all size bytes. When n is below
    // size, the remainder arrives after the announced body.
    SendAll(fd, Head("200 OK", {LengthLine(third("/short-length"))}) + bytes);
  } else if (StartsWith(path, "/no-length")) {
    // No Content-Length line is sent, so the body ends only at the close.
    SendAll(fd, Head("200 OK", {}) + body("/no-length"));
  } else if (StartsWith(path, "/trickle")) {
    const std::string bytes = body("/trickle");
    // "/trickle/seed/size/ms" sends the head, then the body in pieces of kTrickleChunk bytes, each
    // after a pause of ms. Stop or a failed send ends it without the half-close below.
    const auto pause = std::chrono::milliseconds(third("/trickle"));
    if (!SendAll(fd, Head("200 OK", {LengthLine(bytes.size())}))) return;
    for (size_t at = 0; at < bytes.size(); at += kTrickleChunk) {
      if (Sleep(pause)) return;
      if (!SendAll(fd, std::string_view(bytes).substr(at, kTrickleChunk))) return;
    }
  } else {
    const std::string page = "<html><body>not found</body></html>";
    SendAll(fd, Head("404 Not Found", {"Content-Type: text/html", LengthLine(page.size())}) + page);
  }
  // Let the client read to the end before the close (a close with unread input would reset).
  ::shutdown(fd, SHUT_WR);
  char drain[512];
  // Drains the client's input for at most 100 polls of 20 ms each, about 2 s, and stops early when
  // the client closes or an error occurs. What is read is discarded.
  for (int i = 0; i < 100; ++i) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 20) <= 0) continue;
    if (::recv(fd, drain, sizeof drain, 0) <= 0) break;
  }
}

// Registers a 200 reply for one exact target, with a Content-Length line added when it is sent. A
// later call for the same target replaces the earlier reply.
void FaultServer::Serve(const std::string& target, std::string body,
                        std::vector<std::string> headerLines) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->served[target] = {std::move(body), std::move(headerLines)};
}

// Read when a stall begins, so a stall already under way keeps its old limit.
void FaultServer::SetStallLimit(std::chrono::milliseconds limit) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->stallLimit = limit;
}

int FaultServer::Port() const { return state_->port; }
std::string FaultServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + std::string(path);
}
int FaultServer::RefusedPort() const { return state_->refusedPort; }
int FaultServer::StalledConnectPort() const { return state_->stalledPort; }

// Returns a copy taken under the lock, oldest first.
std::vector<std::string> FaultServer::ReceivedHeads() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return {state_->heads.begin(), state_->heads.end()};
}
void FaultServer::ClearReceivedHeads() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->heads.clear();
}
// Counts every accepted connection, including those that sent no complete head and got no reply.
int FaultServer::AcceptedConnections() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->accepted;
}
// Connections whose threads have not yet closed their descriptor.
int FaultServer::OpenConnections() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return static_cast<int>(state_->openFds.size());
}

}  // namespace quorvane::testing
