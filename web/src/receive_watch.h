// The connections of a handle and the bytes each has received, as the kernel counts them.
// libcurl reports body bytes only, and header bytes only once a whole line has come; the
// kernel's count also sees a status line or a header line arriving byte by byte, and TLS
// records that do not yet make up a whole piece of either. Any byte restarts an inactivity
// limit.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <vector>

namespace quorvane {

class ReceiveWatch {
 public:
  void Opened(curl_socket_t socket);
  void Closed(curl_socket_t socket);
  // Whether any byte arrived on any of them since the last call.
  bool AnyArrived();

 private:
  struct Watched {
    curl_socket_t socket;
    uint64_t received;
  };
  std::vector<Watched> sockets_;
};

// libcurl's socket callbacks, with a ReceiveWatch as their data: the handle's connections are
// opened (not inherited by child processes) and closed here, so the watch knows them.
curl_socket_t OnOpenSocket(void* watch, curlsocktype purpose, curl_sockaddr* address);
int OnCloseSocket(void* watch, curl_socket_t socket);

// Sets both callbacks on handle with watch as their data; false when libcurl refuses one.
bool WatchSockets(CURL* handle, ReceiveWatch* watch);

}  // namespace quorvane
