// How much a connection has received, as the kernel counts it: every byte the peer sent,
// whether status line, header, body or TLS record, and whether or not the HTTP library has
// made anything of it yet.
#pragma once

#include <cstdint>
#include <optional>

namespace quorvane {

// The bytes received so far on a connected TCP socket; no value when the socket has no such
// count (not TCP, not connected, or a system without it).
std::optional<uint64_t> BytesReceivedOn(int socket);

}  // namespace quorvane
