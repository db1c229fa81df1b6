/*
 * Tracks the sockets libcurl opens for a handle, with the kernel's received-byte count for each,
 * so that AnyArrived can tell whether any byte came since it last looked. The open and close
 * callbacks keep the list in step, so sockets opened before WatchSockets is set are never watched.
 */
#include "receive_watch.h"

#include <optional>

#include "socket_activity.h"

namespace quorvane {

void ReceiveWatch::Opened(curl_socket_t socket) {
  // A count that cannot be read starts at zero.
  sockets_.push_back({socket, BytesReceivedOn(socket).value_or(0)});
}

void ReceiveWatch::Closed(curl_socket_t socket) {
  std::erase_if(sockets_, [socket](const Watched& watched) { return watched.socket == socket; });
}

bool ReceiveWatch::AnyArrived() {
  bool arrived = false;
  for (Watched& watched : sockets_) {
    const std::optional<uint64_t> received = BytesReceivedOn(watched.socket);
    if (received && *received != watched.received) {
      watched.received = *received;
      arrived = true;
    }
  }
  return arrived;
}

curl_socket_t OnOpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address) {
  // Only connection sockets are made here. For any other purpose the callback returns
  // CURL_SOCKET_BAD, which libcurl takes as a failure to open one.
  if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKET_BAD;
  const curl_socket_t socket =
      OpenUninheritedSocket(address->family, address->socktype, address->protocol);
  if (socket != CURL_SOCKET_BAD) static_cast<ReceiveWatch*>(user)->Opened(socket);
  return socket;
}

int OnCloseSocket(void* user, curl_socket_t socket) {
  static_cast<ReceiveWatch*>(user)->Closed(socket);
  return CloseSocket(socket);
}

bool WatchSockets(CURL* handle, ReceiveWatch* watch) {
  return curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, watch) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, OnCloseSocket) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, watch) == CURLE_OK;
}

}  // namespace quorvane
