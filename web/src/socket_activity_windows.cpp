// Windows keeps the count in the connection's TCP_INFO (BytesIn), read with SIO_TCP_INFO since
// Windows 10 1703. Where the call is missing (older systems, wine) there is no count, and the
// inactivity limit goes by what libcurl reports as received.
// The headers declare the call only for programs that require that version; this one asks at
// run time instead.
#undef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000003  // NTDDI_WIN10_RS2
// winsock2.h first: the others build on it.
#include <winsock2.h>

#include <mstcpip.h>
#include <ws2tcpip.h>

#include "socket_activity.h"

namespace quorvane {

std::optional<uint64_t> BytesReceivedOn(NativeSocket socket) {
  DWORD version = 0;
  TCP_INFO_v0 info{};
  DWORD length = 0;
  if (WSAIoctl(static_cast<SOCKET>(socket), SIO_TCP_INFO, &version, sizeof version, &info,
               sizeof info, &length, nullptr, nullptr) != 0 ||
      length < sizeof info) {
    return std::nullopt;
  }
  return info.BytesIn;
}

NativeSocket OpenUninheritedSocket(int family, int type, int protocol) {
  // Overlapped, as socket() makes them and as libcurl expects.
  return WSASocketW(family, type, protocol, nullptr, 0,
                    WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

int CloseSocket(NativeSocket socket) { return closesocket(static_cast<SOCKET>(socket)); }

}  // namespace quorvane
