// An HTTP server of our own on 127.0.0.1:<free port> that misbehaves on command, chosen by the
// request's path, and serves many connections at once (a thread each), for fault and soak tests
// of whole download jobs. Every reply closes its connection. Bodies come from Bytes(seed, size),
// so a test knows the exact bytes any path sends.
//
// Paths (<seed> and <size> decimal; anything after them, such as "/p.jpg", is ignored, so an
// address can end in a segment of its choice):
//   a path given to Serve           that reply (exact match of the target, query included)
//   /bytes/<seed>/<size>            200, Content-Length, the bytes
//   /zero                           200, Content-Length: 0
//   /status/<code>                  that status, a short HTML body
//   /loop/<n>                       302 to /loop/<n+1>, for ever
//   /reset                          the request read, then a TCP reset (RST), nothing sent
//   /reset-mid/<seed>/<size>        the head and half the body, then a reset
//   /stall-head                     nothing sent until the stall ends, then close
//   /stall-mid/<seed>/<size>        the head and half the body, then stall, then close
//   /truncate/<seed>/<size>/<n>     a head announcing size bytes, the first n of them, close
//   /short-length/<seed>/<size>/<n> a head announcing n bytes, then all size bytes, close
//   /no-length/<seed>/<size>        no Content-Length: the bytes, then close (ends the body)
//   /trickle/<seed>/<size>/<ms>     the head, then the body 4 KiB at a time, <ms> apart
//   anything else                   404
// A stall ends at Stop(), when the client closes, or after the stall limit (default 60 s).
// RefusedPort() is a port that answers a connect with a reset; StalledConnectPort() one whose
// queue is full, so a connect there is never answered.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::testing {

class FaultServer {
 public:
  // size bytes, a different run for every seed, zero bytes and bytes above 0x7F among them.
  static std::string Bytes(uint32_t seed, size_t size);

  FaultServer();
  ~FaultServer();  // Stop()
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  // Binds 127.0.0.1 on free ports and starts. False with *error set on failure.
  bool Start(std::string* error);
  // Ends every stall and trickle, closes every connection and joins every thread.
  void Stop();

  // A fixed 200 reply (Content-Length, then the body) for target. Thread-safe.
  void Serve(const std::string& target, std::string body,
             std::vector<std::string> headerLines = {});
  void SetStallLimit(std::chrono::milliseconds limit);

  int Port() const;
  std::string Url(std::string_view path) const;  // "http://127.0.0.1:<port>" + path
  int RefusedPort() const;
  int StalledConnectPort() const;

  // The request heads received, oldest first (at most the last 10,000).
  std::vector<std::string> ReceivedHeads() const;
  void ClearReceivedHeads();
  // Connections accepted so far, and those still open.
  int AcceptedConnections() const;
  int OpenConnections() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quorvane::testing
