// The page fetch's exchange on libcurl: one easy handle per exchange, redirects followed here
// rather than by libcurl, so that the first request's target goes exactly as given, the policy
// on schemes and methods is ours and only the final response's header block is kept.
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "curl_failure.h"
#include "curl_handle.h"
#include "header_lines.h"
#include "http_exchange.h"
#include "receive_watch.h"
#include "redirect_policy.h"

namespace quorvane {
namespace {

using Clock = std::chrono::steady_clock;

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// ---- one request's progress, filled by libcurl's callbacks --------------------------------

// Room reserved up front for a body of announced length, at most this much: a length is a
// promise of the server, not a fact.
constexpr curl_off_t kMostReservedBody = curl_off_t{64} << 20;

struct HopProgress : HeadReader {
  HopProgress(CURL* easy, ReceiveWatch& sockets, int32_t limitMilliseconds)
      : handle(easy), watch(sockets), limit(limitMilliseconds), lastActivity(Clock::now()) {}

  ResponseHeads& heads() override { return responseHeads; }
  bool KeepGoingAfterLine() override {
    if (headersOnly && responseHeads.finalComplete()) {
      endedAfterHeaders = true;
      return false;  // ends the transfer (CURLE_WRITE_ERROR) before libcurl waits for a body
    }
    return true;
  }

  CURL* handle;
  ReceiveWatch& watch;
  std::chrono::milliseconds limit;
  Clock::time_point lastActivity;
  bool inactivityExpired = false;
  curl_off_t lastDownloaded = 0;
  curl_off_t lastUploaded = 0;

  // A HEAD request: its response has no body whatever its headers say, so the transfer ends
  // with the header block (endedAfterHeaders).
  bool headersOnly = false;
  bool endedAfterHeaders = false;
  ResponseHeads responseHeads;

  ByteSet body;
  bool bodyReserved = false;
};

size_t OnBodyBytes(char* data, size_t size, size_t count, void* user) {
  auto& hop = *static_cast<HopProgress*>(user);
  const size_t length = size * count;
  hop.lastActivity = Clock::now();
  if (!hop.bodyReserved) {
    // One allocation for the whole body instead of a copy at every doubling.
    hop.bodyReserved = true;
    curl_off_t announced = -1;
    if (curl_easy_getinfo(hop.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
        announced > 0) {
      hop.body.Reserve(std::min(announced, kMostReservedBody));
    }
  }
  hop.body.Append(std::string_view(data, length));
  return length;
}

// libcurl calls this at least once a second while a transfer runs; sending and receiving
// may each stay idle for at most the limit. Any byte received restarts it, whatever part of
// the response it belongs to.
int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto& hop = *static_cast<HopProgress*>(user);
  const Clock::time_point now = Clock::now();
  hop.lastActivity = std::max(hop.lastActivity, hop.responseHeads.lastLine());
  const bool arrived = hop.watch.AnyArrived();
  if (arrived || downloaded != hop.lastDownloaded || uploaded != hop.lastUploaded) {
    hop.lastDownloaded = downloaded;
    hop.lastUploaded = uploaded;
    hop.lastActivity = now;
    return 0;
  }
  if (hop.responseHeads.requestGoing() && now - hop.lastActivity >= hop.limit) {
    hop.inactivityExpired = true;
    return 1;  // ends the transfer with CURLE_ABORTED_BY_CALLBACK
  }
  return 0;
}

// ---- addresses ----------------------------------------------------------------------------

std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return {};
  CurlText owned(text);
  return std::string(owned.get());
}

UrlHandle ParseUrl(const std::string& address) {
  UrlHandle url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
    return nullptr;
  }
  return url;
}

// "scheme://host[:port]" with the port only when the address names one.
std::string OriginOf(CURLU* url) {
  std::string origin = UrlPart(url, CURLUPART_SCHEME) + "://" + UrlPart(url, CURLUPART_HOST);
  const std::string port = UrlPart(url, CURLUPART_PORT);
  if (!port.empty()) origin += ":" + port;
  return origin;
}

// Scheme, host and port, the port filled in when the address leaves it to the scheme.
std::string EndpointOf(CURLU* url) {
  return UrlPart(url, CURLUPART_SCHEME) + "://" + UrlPart(url, CURLUPART_HOST) + ":" +
         UrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

// ---- one exchange ---------------------------------------------------------------------------

class Exchange {
 public:
  explicit Exchange(const ExchangePlan& plan) : plan_(plan) {}

  ExchangeOutcome Run();

 private:
  // Each set-up step returns false when libcurl refuses one of its options.
  bool SetUpSession();
  bool SetUpRequest(const std::string& url, const std::string& target, const std::string& method,
                    bool withBody);
  bool SetUpTimeouts();
  bool SetUpCredentials(bool toServer);
  bool SetUpCookies();
  bool SetUpRedirects();
  bool SetUpHeaders(bool firstRequest);
  ExchangeOutcome Fail(WebFailure failure) {
    ExchangeOutcome outcome;
    outcome.failure = failure;
    // A redirect that cannot be followed (a loop, another scheme, a target that is no
    // address) leaves no usable response: a fault of the way, not of the set-up.
    if (failure == WebFailure::kNoResponse) outcome.cause = TransferCause::kNetwork;
    return outcome;
  }

  template <typename Value>
  bool Set(CURLoption option, Value value) {
    return curl_easy_setopt(handle_.get(), option, value) == CURLE_OK;
  }

  const ExchangePlan& plan_;
  // Declared before the handle: libcurl closes the sockets it watches when the handle goes.
  ReceiveWatch sockets_;
  TrustStoreReference trust_;
  EasyHandle handle_;
  HeaderList headers_;
  std::unique_ptr<HopProgress> hop_;
  bool proxied_ = false;      // the current request goes to a proxy
  curl_off_t bodyBytes_ = 0;  // the size of the body the current request sends
};

bool Exchange::SetUpSession() {
  return SetCommonOptions(handle_.get(), plan_.http10 ? HttpVersion::k1_0 : HttpVersion::k1_1,
                          TunnelReplies::kShown, &trust_) &&
         WatchSockets(handle_.get(), &sockets_) && Set(CURLOPT_WRITEFUNCTION, OnBodyBytes) &&
         Set(CURLOPT_XFERINFOFUNCTION, OnProgress) && Set(CURLOPT_NOPROGRESS, 0L);
}

bool Exchange::SetUpRequest(const std::string& url, const std::string& target,
                            const std::string& method, bool withBody) {
  const UrlHandle parsed = ParseUrl(url);
  if (parsed == nullptr) return false;
  const std::string scheme = UrlPart(parsed.get(), CURLUPART_SCHEME);
  const bool secure = scheme == "https";
  // Each request takes its proxy by its own scheme: a redirect from http to https does not
  // go through a proxy listed for http only.
  const std::optional<std::string> proxy = ProxyOption(plan_.proxyList, scheme);
  if (!proxy) return false;
  const bool proxied = !proxy->empty();
  proxied_ = proxied;
  // libcurl copies string options.
  bool ok = Set(CURLOPT_URL, url.c_str()) && Set(CURLOPT_PROXY, proxy->c_str()) &&
            Set(CURLOPT_HTTPPROXYTUNNEL, proxied && secure ? 1L : 0L);
  // Through a proxy without a tunnel the request line carries the absolute address; libcurl
  // writes it itself only when it derives the target.
  std::string requestTarget = target;
  if (!requestTarget.empty() && proxied && !secure) {
    requestTarget = OriginOf(parsed.get()) + requestTarget;
  }
  ok = ok && Set(CURLOPT_REQUEST_TARGET,
                 requestTarget.empty() ? static_cast<const char*>(nullptr) : requestTarget.c_str());

  // Back to a plain GET first (setting any body makes libcurl's method POST, so the body goes
  // first), then the method and the body of this request.
  ok = ok && Set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{-1}) &&
       Set(CURLOPT_POSTFIELDS, static_cast<void*>(nullptr)) &&
       Set(CURLOPT_CUSTOMREQUEST, static_cast<char*>(nullptr)) && Set(CURLOPT_HTTPGET, 1L);
  const bool sendBody = withBody && (!plan_.body.empty() || method == "POST" || method == "PUT");
  bodyBytes_ = sendBody ? static_cast<curl_off_t>(plan_.body.size()) : 0;
  if (sendBody) {
    ok = ok && Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(plan_.body.size())) &&
         Set(CURLOPT_POSTFIELDS, plan_.body.data());
  }
  if (method != "GET" || sendBody) ok = ok && Set(CURLOPT_CUSTOMREQUEST, method.c_str());
  return ok;
}

bool Exchange::SetUpTimeouts() {
  return Set(CURLOPT_CONNECTTIMEOUT_MS, long{plan_.timeoutMilliseconds});
}

bool Exchange::SetUpCredentials(bool toServer) {
  bool ok = true;
  if (toServer && plan_.serverCredentials.Usable()) {
    ok = Set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC)) &&
         Set(CURLOPT_USERNAME, plan_.serverCredentials.user.c_str()) &&
         Set(CURLOPT_PASSWORD, plan_.serverCredentials.password.c_str());
  } else {
    ok = Set(CURLOPT_USERNAME, static_cast<char*>(nullptr)) &&
         Set(CURLOPT_PASSWORD, static_cast<char*>(nullptr));
  }
  if (ok && plan_.proxyCredentials.Usable()) {
    ok = Set(CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)) &&
         Set(CURLOPT_PROXYUSERNAME, plan_.proxyCredentials.user.c_str()) &&
         Set(CURLOPT_PROXYPASSWORD, plan_.proxyCredentials.password.c_str());
  }
  return ok;
}

bool Exchange::SetUpCookies() {
  // An empty file name starts libcurl's cookie engine without reading anything. (WinHTTP's
  // option for this also switches on certificate revocation checks; libcurl over OpenSSL has
  // no cheap counterpart, so that side is left out.)
  return !plan_.cookieEngine || Set(CURLOPT_COOKIEFILE, "");
}

bool Exchange::SetUpRedirects() { return Set(CURLOPT_FOLLOWLOCATION, 0L); }

bool Exchange::SetUpHeaders(bool firstRequest) {
  std::vector<std::string> lines = *plan_.headerLines;
  std::string cookieLine;
  if (!firstRequest && plan_.cookieEngine) {
    // Cookies set by earlier responses of this exchange travel on this request: let libcurl
    // put ours on the same Cookie line as those, rather than send two lines.
    for (auto line = lines.begin(); line != lines.end(); ++line) {
      if (const std::optional<std::string_view> value = HeaderValueOf(*line, "cookie")) {
        cookieLine = std::string(*value);
        lines.erase(line);
        break;
      }
    }
  }
  // The lines were checked when the plan was made: a broken one cannot be here.
  std::optional<HeaderList> list = MakeHeaderList(lines, BrokenLines::kRefuse);
  if (!list) return false;
  headers_ = std::move(*list);
  return Set(CURLOPT_HTTPHEADER, headers_.get()) &&
         Set(CURLOPT_COOKIE,
             cookieLine.empty() ? static_cast<const char*>(nullptr) : cookieLine.c_str());
}

ExchangeOutcome Exchange::Run() {
  if (!HttpLibrarySupportsHttp()) return Fail(WebFailure::kNoHttpSupport);
  handle_.reset(curl_easy_init());
  if (!handle_ || !SetUpSession()) return Fail(WebFailure::kSession);

  const UrlHandle first = ParseUrl(plan_.url);
  if (first == nullptr) return Fail(WebFailure::kConnection);
  const std::string firstEndpoint = EndpointOf(first.get());

  std::string url = plan_.url;
  std::string method = plan_.method;
  bool withBody = true;
  if (!SetUpRequest(url, plan_.requestTarget, method, withBody)) {
    return Fail(WebFailure::kRequest);
  }
  if (!SetUpTimeouts()) return Fail(WebFailure::kTimeouts);
  if (!SetUpCredentials(true)) return Fail(WebFailure::kCredentials);
  if (!SetUpCookies()) return Fail(WebFailure::kCookies);
  if (!SetUpRedirects()) return Fail(WebFailure::kRedirects);
  if (!plan_.headerLines || !SetUpHeaders(true)) return Fail(WebFailure::kHeaders);

  for (int redirects = 0;; ++redirects) {
    hop_ = std::make_unique<HopProgress>(handle_.get(), sockets_, plan_.timeoutMilliseconds);
    HopProgress& hop = *hop_;
    // Not CURLOPT_NOBODY: that would also keep libcurl from sending a body with HEAD.
    hop.headersOnly = method == "HEAD";
    if (!ReadHeadsInto(handle_.get(), &hop) || !Set(CURLOPT_WRITEDATA, &hop) ||
        !Set(CURLOPT_XFERINFODATA, &hop)) {
      return Fail(redirects == 0 ? WebFailure::kSession : WebFailure::kNoResponse);
    }
    const CURLcode result = curl_easy_perform(handle_.get());

    curl_off_t uploaded = 0;
    curl_easy_getinfo(handle_.get(), CURLINFO_SIZE_UPLOAD_T, &uploaded);
    ResponseHeads& heads = hop.responseHeads;
    const TransferProgress progress{.requestSent = heads.requestGoing() && uploaded >= bodyBytes_,
                                    .headersCame = heads.finalComplete(),
                                    .endedAfterHeaders = hop.endedAfterHeaders,
                                    .limitRanOut = hop.inactivityExpired,
                                    .throughProxy = proxied_};
    const WebFailure failure = FailureOfTransfer(result, progress);
    const TransferCause cause = CauseOfTransfer(result, progress);
    ExchangeOutcome outcome;
    if (heads.finalComplete()) {
      outcome.failure = failure;
      outcome.cause = cause;
      outcome.answered = true;
      outcome.statusCode = heads.finalStatus();
      outcome.head = heads.TakeFinalLines();
      outcome.body = std::move(hop.body);
      if (failure != WebFailure::kNone) return outcome;
    } else if (!heads.requestGoing() && heads.tunnelComplete() &&
               (heads.tunnelStatus() < 200 || heads.tunnelStatus() > 299)) {
      // The proxy would not open the tunnel; its reply is the answer, as with a plain request.
      outcome.cause = TransferCause::kProxy;
      outcome.answered = true;
      outcome.statusCode = heads.tunnelStatus();
      outcome.head = heads.TakeTunnelLines();
      return outcome;
    } else if (redirects == 0) {
      outcome.failure = failure;
      outcome.cause = cause;
      return outcome;
    } else {
      // A later request follows a redirect while the first response is being received: the
      // first request went out and was answered, so whatever stops this one (no connection,
      // a certificate not trusted) leaves the server's response unusable, as the eleventh
      // redirect does.
      outcome.failure = WebFailure::kNoResponse;
      outcome.cause = cause;
      return outcome;
    }

    if (!plan_.followRedirects || !IsRedirectStatus(outcome.statusCode)) return outcome;
    const std::string location(LocationOf(outcome.head).value_or(""));
    if (location.empty()) return outcome;  // a redirect status without a target is final
    // The current address; setting the location on it resolves the location against it.
    const UrlHandle address = ParseUrl(url);
    if (address == nullptr) return Fail(WebFailure::kNoResponse);
    const std::string currentScheme = UrlPart(address.get(), CURLUPART_SCHEME);
    if (curl_url_set(address.get(), CURLUPART_URL, location.c_str(),
                     CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK) {
      return Fail(WebFailure::kNoResponse);
    }
    const std::string next = UrlPart(address.get(), CURLUPART_URL);
    switch (DecideRedirect(currentScheme, UrlPart(address.get(), CURLUPART_SCHEME), redirects)) {
      case RedirectStep::kStop:
        return outcome;
      case RedirectStep::kFail:
        return Fail(WebFailure::kNoResponse);
      case RedirectStep::kFollow:
        break;
    }
    const std::string nextMethod = MethodAfterRedirect(method, outcome.statusCode);
    if (nextMethod != method) withBody = false;  // the body goes with the method it was for
    method = nextMethod;
    url = next;
    if (!SetUpRequest(url, std::string(), method, withBody) ||
        !SetUpCredentials(EndpointOf(address.get()) == firstEndpoint) || !SetUpHeaders(false)) {
      return Fail(WebFailure::kNoResponse);
    }
  }
}

}  // namespace

ExchangeOutcome RunExchange(const ExchangePlan& plan) { return Exchange(plan).Run(); }

}  // namespace quorvane
