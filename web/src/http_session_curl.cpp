// HttpSession on libcurl: one easy handle kept for the session's life, so libcurl keeps the
// connection open for the next request to the same host. The handle is set up as the page
// fetch's is (curl_handle.h); libcurl follows the redirects itself.
#include <curl/curl.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>

#include "curl_handle.h"
#include "header_lines.h"
#include "http_exchange.h"
#include "proxy_list.h"
#include "quorvane/web/http_session.h"
#include "socket_activity.h"
#include "trust_store.h"

namespace quorvane {
namespace {

using Clock = std::chrono::steady_clock;

int64_t ParseCount(std::string_view digits) {
  if (digits.empty() || digits.size() > 18) return -1;
  int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The head of a response from its lines (the status line first).
MediaHead MediaHeadOf(int statusCode, const std::vector<std::string>& lines) {
  MediaHead head;
  head.statusCode = statusCode;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (const auto contentLength = HeaderValueOf(line, "content-length")) {
      head.contentLength = ParseCount(*contentLength);
    } else if (const auto etag = HeaderValueOf(line, "etag")) {
      head.etag = std::string(*etag);
    } else if (const auto modified = HeaderValueOf(line, "last-modified")) {
      head.lastModified = std::string(*modified);
    } else if (const auto ranges = HeaderValueOf(line, "accept-ranges")) {
      head.acceptsByteRanges = *ranges == "bytes";
    } else if (const auto range = HeaderValueOf(line, "content-range")) {
      // "bytes <first>-<last>/<size>"
      if (range->substr(0, 6) == "bytes ") {
        const size_t dash = range->find('-', 6);
        if (dash != std::string_view::npos)
          head.rangeStart = ParseCount(range->substr(6, dash - 6));
      }
    }
  }
  return head;
}

struct Transfer : HeadReader {
  ResponseHeads& heads() override { return responseHeads; }

  CURL* handle = nullptr;
  ResponseHeads responseHeads;
  // The connection the transfer uses and the bytes it had received when last looked at.
  curl_socket_t socket = CURL_SOCKET_BAD;
  uint64_t received = 0;
  MediaSink* sink = nullptr;
  std::chrono::milliseconds limit{30000};
  Clock::time_point lastActivity = Clock::now();
  bool expired = false;

  MediaHead head;  // of the final response, once given to the sink
  bool headGiven = false;
  bool stopped = false;
  int64_t bodyBytes = 0;

  bool GiveHead() {
    if (headGiven) return true;
    headGiven = true;
    head = MediaHeadOf(responseHeads.finalStatus(), responseHeads.finalLines());
    if (!sink->OnHead(head)) {
      stopped = true;
      return false;
    }
    return true;
  }
};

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
  transfer.lastActivity = std::max(transfer.lastActivity, transfer.responseHeads.lastLine());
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

// The result once libcurl is done: no complete head of the server's is no response, whatever
// came from a proxy before (its "200 Connection established" is no answer of the server's).
MediaResult ResultOf(CURLcode code, Transfer& transfer) {
  MediaResult result;
  result.bodyBytes = transfer.bodyBytes;
  if (transfer.stopped) {
    result.outcome = MediaOutcome::kStopped;
    result.head = transfer.head;
  } else if (!transfer.responseHeads.finalComplete()) {
    result.outcome = MediaOutcome::kNoResponse;
  } else if (code != CURLE_OK) {
    result.outcome = MediaOutcome::kBroken;
    result.head =
        MediaHeadOf(transfer.responseHeads.finalStatus(), transfer.responseHeads.finalLines());
  } else {
    // An empty body: the sink still hears of the head.
    result.outcome = transfer.GiveHead() ? MediaOutcome::kComplete : MediaOutcome::kStopped;
    result.head = transfer.head;
  }
  return result;
}

}  // namespace

struct HttpSession::State {
  EasyHandle handle;
};

HttpSession::HttpSession() : state_(std::make_unique<State>()) {}
HttpSession::~HttpSession() = default;

MediaResult HttpSession::Get(const MediaRequest& request, MediaSink& sink) {
  MediaResult result;
  if (!StartHttpLibrary()) return result;
  if (state_->handle == nullptr) state_->handle.reset(curl_easy_init());
  if (state_->handle == nullptr) return result;
  // The connection cache lives in the handle and survives the reset; each request starts from
  // libcurl's defaults, so nothing of the previous request leaks into this one.
  curl_easy_reset(state_->handle.get());
  // A transfer that failed before it began (an address libcurl refuses, such as one with a line
  // break) leaves its receive buffer behind, and libcurl then refuses every later buffer size:
  // such a handle could never fetch again. A fresh one takes its place.
  if (curl_easy_setopt(state_->handle.get(), CURLOPT_BUFFERSIZE, kReceiveBufferBytes) != CURLE_OK) {
    state_->handle.reset(curl_easy_init());
    if (state_->handle == nullptr) return result;
  }
  CURL* const handle = state_->handle.get();

  std::vector<std::string> lines = request.headerLines;
  if (request.rangeStart >= 0) {
    lines.push_back("Range: bytes=" + std::to_string(request.rangeStart) + "-");
    if (!request.ifRange.empty()) lines.push_back("If-Range: " + request.ifRange);
  }
  // A value with a line break would smuggle a header of its own: such a line is not sent.
  const std::optional<HeaderList> headers = MakeHeaderList(lines, BrokenLines::kLeaveOut);
  if (!headers) return result;
  std::optional<std::string> proxy = std::string();
  if (!request.proxy.empty()) {
    const bool secure = request.url.size() >= 6 && (request.url[4] == 's' || request.url[4] == 'S');
    proxy = ProxyOption(ProxyListFor(Text(request.proxy), secure), secure ? "https" : "http");
    if (!proxy) return result;
  }

  Transfer transfer;
  transfer.handle = handle;
  transfer.sink = &sink;
  transfer.limit = std::chrono::milliseconds(
      request.timeoutMilliseconds > 0 ? request.timeoutMilliseconds : 30000);

  TrustStoreReference trust;
  bool ok = SetCommonOptions(handle, HttpVersion::k1_1, TunnelReplies::kHidden, &trust) &&
            ReadHeadsInto(handle, &transfer);
  const auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(handle, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, 10L);
  // Through a proxy, https goes through a tunnel and http as a plain proxied request.
  set(CURLOPT_PROXY, proxy->c_str());
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(transfer.limit.count()));
  set(CURLOPT_HTTPHEADER, headers->get());
  set(CURLOPT_WRITEFUNCTION, OnBodyBytes);
  set(CURLOPT_WRITEDATA, &transfer);
  set(CURLOPT_XFERINFOFUNCTION, OnProgress);
  set(CURLOPT_XFERINFODATA, &transfer);
  set(CURLOPT_NOPROGRESS, 0L);
  // Connections and name lookups are the process's, so the sessions of the next
  // job go on over the connections this one kept open.
  set(CURLOPT_SHARE, SharedMediaCache());

  if (ok) result = ResultOf(curl_easy_perform(handle), transfer);
  // The list goes with this call; the handle, kept for the next, must not point at it.
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
  return result;
}

}  // namespace quorvane
