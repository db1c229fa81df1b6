#include "quorvane/testing/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

namespace quorvane::testing {
namespace {

// Port 0 lets bind pick any free port; larger values wrap through the uint16_t cast.
sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Blocking connect; on failure the socket is closed and -1 returned, so no descriptor leaks.
int ConnectLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address = LoopbackAddress(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Clamps to 0 once the deadline has passed, because a negative poll timeout would block without
// limit.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

// Binds to port 0 so the kernel chooses, reads the choice back with getsockname, then closes the
// socket; 0 means failure. The port is only free at that moment, so another process may bind it
// before the caller does.
int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// A limit of 0 makes exactly one attempt: the first connect fails, then now is already past the
// deadline.
bool WaitForLoopbackPort(int port, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int fd = ConnectLoopback(port);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string ExchangeOnLoopback(int port, std::string_view request, std::chrono::milliseconds limit,
                               bool closeAfterSending) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int fd = ConnectLoopback(port);
  if (fd < 0) return {};
  size_t sent = 0;
  while (sent < request.size()) {
    pollfd waiting{fd, POLLOUT, 0};
    // A timeout or poll error ends sending early; whatever reply arrives is still read.
    if (poll(&waiting, 1, MillisecondsLeft(deadline)) <= 0) break;
    // MSG_NOSIGNAL turns a peer that closed early into an error return instead of SIGPIPE.
    ssize_t written = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    sent += static_cast<size_t>(written);
  }
  // Half-closes the write side so a server reading to end of stream sees the request end, while
  // the reply can still be read.
  if (closeAfterSending) shutdown(fd, SHUT_WR);
  std::string received;
  char buffer[16384];
  // Ends on peer close (recv returns 0), error or deadline; the caller cannot tell which ended it.
  for (;;) {
    pollfd waiting{fd, POLLIN, 0};
    int ready = poll(&waiting, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    received.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return received;
}

// mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable NUL-terminated copy; on
// failure path_ stays empty.
TempDirectory::TempDirectory(std::string_view namePrefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = (base && *base ? std::string(base) : std::string("/tmp")) + "/" +
                        std::string(namePrefix) + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

TempDirectory::~TempDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Errors are swallowed so the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::error_code error;
  std::filesystem::path file(path);
  // A failure to create parents is not reported here; it shows up when opening the file fails.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close so a failed final flush also counts as failure.
  return static_cast<bool>(out);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file and an empty file both give an empty string.
  if (!in) return {};
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace quorvane::testing
