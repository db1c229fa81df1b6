// Linux keeps the count in the socket's TCP_INFO (tcpi_bytes_received, since Linux 4.1).
// glibc's <netinet/tcp.h> has an older tcp_info without it, so the kernel's header is used.
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>

#include "socket_activity.h"

namespace quorvane {

std::optional<uint64_t> BytesReceivedOn(NativeSocket socket) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
  // An older kernel fills in less; the count then is not there.
  if (length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
    return std::nullopt;
  }
  return info.tcpi_bytes_received;
}

NativeSocket OpenUninheritedSocket(int family, int type, int protocol) {
  return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

int CloseSocket(NativeSocket socket) { return ::close(socket); }

}  // namespace quorvane
