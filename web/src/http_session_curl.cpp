// HttpSession on libcurl: one easy handle kept for the session's life, so libcurl keeps the
// connection open for the next request to the same host.
#include <curl/curl.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>

#include "curl_transport_internal.h"
#include "header_lines.h"
#include "http_exchange.h"
#include "proxy_list.h"
#include "quorvane/web/http_session.h"
#include "socket_activity.h"
#include "trust_store.h"

namespace quorvane {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long kReceiveBufferBytes = 102400;

int64_t ParseCount(std::string_view digits) {
  if (digits.empty() || digits.size() > 18) return -1;
  int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

struct Transfer {
  CURL* handle = nullptr;
  // The connection the transfer uses and the bytes it had received when last looked at.
  curl_socket_t socket = CURL_SOCKET_BAD;
  uint64_t received = 0;
  MediaSink* sink = nullptr;
  std::chrono::milliseconds limit{30000};
  Clock::time_point lastActivity = Clock::now();
  bool expired = false;

  MediaHead head;  // of the block being received, then of the final response
  bool inBlock = false;
  bool blockDone = false;  // a complete block came (the last one is the final response's)
  bool headGiven = false;
  bool stopped = false;
  int64_t bodyBytes = 0;

  bool GiveHead() {
    if (headGiven) return true;
    headGiven = true;
    if (!sink->OnHead(head)) {
      stopped = true;
      return false;
    }
    return true;
  }
};

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  transfer.lastActivity = Clock::now();
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.substr(0, 5) == "HTTP/") {
    transfer.head = MediaHead();
    transfer.head.statusCode = StatusCodeOfLine(line);
    transfer.inBlock = true;
    transfer.blockDone = false;
  } else if (line.empty()) {
    if (transfer.inBlock) transfer.blockDone = true;
    transfer.inBlock = false;
  } else if (!transfer.inBlock) {
    // a trailer of a chunked body
  } else if (const auto contentLength = HeaderValueOf(line, "content-length")) {
    transfer.head.contentLength = ParseCount(*contentLength);
  } else if (const auto etag = HeaderValueOf(line, "etag")) {
    transfer.head.etag = std::string(*etag);
  } else if (const auto modified = HeaderValueOf(line, "last-modified")) {
    transfer.head.lastModified = std::string(*modified);
  } else if (const auto ranges = HeaderValueOf(line, "accept-ranges")) {
    transfer.head.acceptsByteRanges = *ranges == "bytes";
  } else if (const auto range = HeaderValueOf(line, "content-range")) {
    // "bytes <first>-<last>/<size>"
    if (range->substr(0, 6) == "bytes ") {
      const size_t dash = range->find('-', 6);
      if (dash != std::string_view::npos) {
        transfer.head.rangeStart = ParseCount(range->substr(6, dash - 6));
      }
    }
  }
  return length;
}

size_t OnBodyBytes(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  transfer.lastActivity = Clock::now();
  if (!transfer.GiveHead()) return 0;
  if (length == 0) return 0;
  if (!transfer.sink->OnBody(std::string_view(data, length))) {
    transfer.stopped = true;
    return 0;
  }
  transfer.bodyBytes += static_cast<int64_t>(length);
  return length;
}

// Any byte received restarts the inactivity limit: the kernel's count sees header lines and
// TLS records arriving byte by byte, before libcurl reports anything of them.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  const Clock::time_point now = Clock::now();
  curl_socket_t socket = CURL_SOCKET_BAD;
  if (curl_easy_getinfo(transfer.handle, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
      socket != CURL_SOCKET_BAD) {
    const std::optional<uint64_t> received = BytesReceivedOn(socket);
    if (received && (socket != transfer.socket || *received != transfer.received)) {
      if (socket == transfer.socket) transfer.lastActivity = now;
      transfer.socket = socket;
      transfer.received = *received;
    }
  }
  if (now - transfer.lastActivity >= transfer.limit) {
    transfer.expired = true;
    return 1;
  }
  return 0;
}

// One cache of connections and name lookups for every session of the process. TLS sessions
// are not shared: libcurl 7.88 hands a shared session's certificate stack to OpenSSL while
// another transfer frees it (ThreadSanitizer sees the race), and kept-open connections make
// resumption rare anyway.
CURLSH* SharedMediaCache() {
  static std::mutex locks[CURL_LOCK_DATA_LAST];
  static CURLSH* const share = [] {
    CURLSH* made = curl_share_init();
    if (made == nullptr) return made;
    curl_share_setopt(
        made, CURLSHOPT_LOCKFUNC,
        +[](CURL*, curl_lock_data data, curl_lock_access, void*) { locks[data].lock(); });
    curl_share_setopt(
        made, CURLSHOPT_UNLOCKFUNC,
        +[](CURL*, curl_lock_data data, void*) { locks[data].unlock(); });
    curl_share_setopt(made, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(made, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    return made;
  }();
  return share;
}

}  // namespace

struct HttpSession::State {
  CURL* handle = nullptr;
  ~State() {
    if (handle != nullptr) curl_easy_cleanup(handle);
  }
};

HttpSession::HttpSession() : state_(std::make_unique<State>()) {}
HttpSession::~HttpSession() = default;

MediaResult HttpSession::Get(const MediaRequest& request, MediaSink& sink) {
  MediaResult result;
  if (!StartHttpLibrary()) return result;
  if (state_->handle == nullptr) state_->handle = curl_easy_init();
  if (state_->handle == nullptr) return result;
  // The connection cache lives in the handle and survives the reset; each request starts from
  // libcurl's defaults, so nothing of the previous request leaks into this one.
  curl_easy_reset(state_->handle);
  // A transfer that failed before it began (an address libcurl refuses, such as one with a line
  // break) leaves its receive buffer behind, and libcurl then refuses every later buffer size:
  // such a handle could never fetch again. A fresh one takes its place.
  if (curl_easy_setopt(state_->handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes) != CURLE_OK) {
    curl_easy_cleanup(state_->handle);
    state_->handle = curl_easy_init();
    if (state_->handle == nullptr) return result;
  }
  CURL* const handle = state_->handle;

  Transfer transfer;
  transfer.handle = handle;
  transfer.sink = &sink;
  transfer.limit = std::chrono::milliseconds(
      request.timeoutMilliseconds > 0 ? request.timeoutMilliseconds : 30000);

  std::vector<std::string> lines = request.headerLines;
  if (request.rangeStart >= 0) {
    lines.push_back("Range: bytes=" + std::to_string(request.rangeStart) + "-");
    if (!request.ifRange.empty()) lines.push_back("If-Range: " + request.ifRange);
  }
  curl_slist* headers = nullptr;
  bool ok = true;
  for (const std::string& line : LinesForLibrary(lines)) {
    // A value with a line break would smuggle a header of its own: such a line is not sent.
    if (line.find_first_of("\r\n") != std::string::npos) continue;
    curl_slist* longer = curl_slist_append(headers, line.c_str());
    if (longer == nullptr) {
      ok = false;
      break;
    }
    headers = longer;
  }
  std::string proxy;
  if (!request.proxy.empty()) {
    const bool secure = request.url.size() >= 6 && (request.url[4] == 's' || request.url[4] == 'S');
    const ProxyChoice choice =
        ChooseProxy(ProxyListFor(Text(request.proxy), secure), secure ? "https" : "http");
    if (!choice.valid) return result;
    if (choice.server) {
      proxy = "http://" + choice.server->host + ":" + std::to_string(choice.server->port);
    }
  }

  const auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(handle, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, 10L);
  set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
  set(CURLOPT_HTTP09_ALLOWED, 0L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_PROXY, proxy.c_str());
  set(CURLOPT_NOPROXY, "");
  // Through a proxy, https goes through a tunnel and http as a plain proxied request.
  set(CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(transfer.limit.count()));
  set(CURLOPT_HTTPHEADER, headers);
  set(CURLOPT_HEADERFUNCTION, OnHeaderLine);
  set(CURLOPT_HEADERDATA, &transfer);
  set(CURLOPT_WRITEFUNCTION, OnBodyBytes);
  set(CURLOPT_WRITEDATA, &transfer);
  set(CURLOPT_XFERINFOFUNCTION, OnProgress);
  set(CURLOPT_XFERINFODATA, &transfer);
  set(CURLOPT_NOPROGRESS, 0L);
  // Connections and name lookups are the process's, so the sessions of the next
  // job go on over the connections this one kept open.
  set(CURLOPT_SHARE, SharedMediaCache());
  TrustStoreReference trust;
  if (ok && !UseSharedTrustStore(handle, &trust)) {
    const std::string bundle = TrustedAuthoritiesBundle();
    curl_blob blob{const_cast<char*>(bundle.data()), bundle.size(), CURL_BLOB_COPY};
    if (!bundle.empty()) set(CURLOPT_CAINFO_BLOB, &blob);
  }

  if (ok) {
    const CURLcode code = curl_easy_perform(handle);
    result.bodyBytes = transfer.bodyBytes;
    if (transfer.stopped) {
      result.outcome = MediaOutcome::kStopped;
      result.head = transfer.head;
    } else if (!transfer.blockDone) {
      result.outcome = MediaOutcome::kNoResponse;
    } else {
      result.head = transfer.head;
      if (code == CURLE_OK) {
        // An empty body: the sink still hears of the head.
        if (!transfer.GiveHead()) {
          result.outcome = MediaOutcome::kStopped;
        } else {
          result.outcome = MediaOutcome::kComplete;
        }
      } else {
        result.outcome = MediaOutcome::kBroken;
      }
    }
  }
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
  curl_slist_free_all(headers);
  return result;
}

}  // namespace quorvane
