// How much a connection has received, as the kernel counts it: every byte the peer sent,
// whether status line, header, body or TLS record, and whether or not the HTTP library has
// made anything of it yet. With the sockets the HTTP library's connections use, opened and
// closed here. socket_activity_linux.cpp (TCP_INFO) and socket_activity_windows.cpp
// (SIO_TCP_INFO, Windows 10 1703 and later) implement it.
#pragma once

#include <cstdint>
#include <optional>

namespace quorvane {

// A socket as the system names it: a descriptor on Linux, a SOCKET handle on Windows.
#if defined(_WIN32)
using NativeSocket = std::uintptr_t;
#else
using NativeSocket = int;
#endif

// The bytes received so far on a connected TCP socket; no value when the socket has no such
// count (not TCP, not connected, or a system without it: wine has none).
std::optional<uint64_t> BytesReceivedOn(NativeSocket socket);

// A new socket (as socket() makes it) that programs the process starts do not inherit; the
// system's invalid socket when it cannot be made.
NativeSocket OpenUninheritedSocket(int family, int type, int protocol);

// Closes a socket of OpenUninheritedSocket; 0 when done, as close() returns.
int CloseSocket(NativeSocket socket);

}  // namespace quorvane
