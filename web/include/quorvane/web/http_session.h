// HttpSession: GET requests that hand the body to the caller piece by piece as it arrives,
// over one connection kept open from request to request of the same host (HTTP/1.1 keep-alive).
// For pictures and videos that go straight to a file: nothing is held whole in memory.
//
// One session serves one thread at a time; make one per worker. Never throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct MediaRequest {
  std::string url{};                       // absolute http:// or https:// address
  std::vector<std::string> headerLines{};  // "Name: value", sent in this order; no other defaults
  // Connect limit, and inactivity limit while the request goes out and the response comes in:
  // any byte received restarts it. 0 or less: 30 s.
  int32_t timeoutMilliseconds = 30000;
  // When 0 or more: "Range: bytes=<rangeStart>-", with "If-Range: <ifRange>" when ifRange is
  // not empty (so a changed file comes whole with 200 instead of a wrong piece).
  int64_t rangeStart = -1;
  std::string ifRange{};
  // The page fetch's proxy setting (its ProxyAddress, same syntax, the entry chosen by the
  // address's scheme the same way); empty: none. The environment's proxy variables are never
  // read. A setting that cannot be read gives kNoResponse.
  std::string proxy{};
  // Redirects (http and https targets only, at most 10) are followed.
};

// The final response's head, after any redirects.
struct MediaHead {
  int statusCode = 0;
  int64_t contentLength = -1;  // -1 when not announced
  std::string etag;            // the ETag value as sent, quotes kept; empty without one
  std::string lastModified;
  bool acceptsByteRanges = false;  // "Accept-Ranges: bytes"
  int64_t rangeStart = -1;         // of a 206 answer's Content-Range; -1 otherwise
};

// Receives one response. Return false from either call to end the transfer at once.
class MediaSink {
 public:
  virtual ~MediaSink() = default;
  // Once, before the first body piece (also for an empty body).
  virtual bool OnHead(const MediaHead& head) = 0;
  virtual bool OnBody(std::string_view piece) = 0;
};

enum class MediaOutcome {
  kComplete,    // the whole response came (any status)
  kBroken,      // the head came, the body broke off or fell silent
  kNoResponse,  // no head came: the address, name, connection, TLS or a silent server failed
  kStopped,     // the sink ended the transfer
};

struct MediaResult {
  MediaOutcome outcome = MediaOutcome::kNoResponse;
  MediaHead head;         // valid unless kNoResponse
  int64_t bodyBytes = 0;  // bytes handed to OnBody
};

class HttpSession {
 public:
  HttpSession();
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  MediaResult Get(const MediaRequest& request, MediaSink& sink);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quorvane
