// WebRequest and FetchPage: the request pipeline from the address to the captured response.
// Each step runs only when the one before it succeeded. WebRequest writes a failure's numbered
// message into the status text and gives the empty text; FetchPage returns it typed.
#include "quorvane/web/web_request.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "declared_charset.h"
#include "http_exchange.h"
#include "proxy_list.h"
#include "quorvane/text/code_page.h"
#include "quorvane/web/page_fetch.h"
#include "quorvane/web/web_failure.h"
#include "request_headers.h"
#include "response_capture.h"
#include "trusted_authorities.h"
#include "url_parts.h"

namespace quorvane {
namespace {

std::string Bytes(const Text& text) { return std::string(text.View()); }

// The head as the capture reads it: each line and "\r\n", then "\r\n".
Text JoinedHead(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined.append(line).append("\r\n");
  return Text(joined.append("\r\n"));
}

// What WebRequest and FetchPage hand to the exchange besides the address.
struct RequestPieces {
  int32_t method = 0;
  std::string body{};
  // After the default lines and the add-or-replace rule; no value: refused at the header step.
  std::optional<std::vector<Text>> headerLines{};
  Text proxyAddress{};
  BasicCredentials serverCredentials{};
  BasicCredentials proxyCredentials{};
  int32_t timeoutSeconds = 0;
  bool cookieEngine = false;
  bool followRedirects = true;
};

ExchangeOutcome Failed(WebFailure failure) {
  ExchangeOutcome outcome;
  outcome.failure = failure;
  if (failure == WebFailure::kSession) outcome.cause = TransferCause::kProxy;
  return outcome;
}

// The address cracked by the page fetch's rule, the plan made and the exchange run.
ExchangeOutcome Exchange(const Text& url, RequestPieces pieces) {
  if (!HttpLibrarySupportsHttp()) return Failed(WebFailure::kNoHttpSupport);
  const std::optional<UrlParts> address = CrackUrl(url);
  if (!address) return Failed(WebFailure::kBadAddress);

  ExchangePlan plan;
  plan.method = MethodName(pieces.method);
  const std::string target = RequestLineTarget(RequestPath(*address));
  plan.url = OriginOf(*address) + target;
  plan.requestTarget = target;
  if (!pieces.proxyAddress.Empty()) {
    // The session carries the list, made for the first address: one it cannot read fails as
    // the session does.
    plan.proxyList = ProxyListFor(pieces.proxyAddress, address->secure);
    if (!ChooseProxy(plan.proxyList, SchemeName(*address)).valid) {
      return Failed(WebFailure::kSession);
    }
  }
  plan.timeoutMilliseconds = TimeoutMilliseconds(pieces.timeoutSeconds);
  plan.serverCredentials = std::move(pieces.serverCredentials);
  plan.proxyCredentials = std::move(pieces.proxyCredentials);
  plan.cookieEngine = pieces.cookieEngine;
  plan.followRedirects = pieces.followRedirects;
  if (pieces.headerLines) {
    plan.headerLines->reserve(pieces.headerLines->size());
    for (const Text& line : *pieces.headerLines) plan.headerLines->push_back(Bytes(line));
  } else {
    plan.headerLines.reset();  // refused at the header step
  }
  plan.body = std::move(pieces.body);
  return RunExchange(plan);
}

}  // namespace

Text WebRequest(const Text& Url, const WebRequestOptions& options) {
  Text scratchStatus;
  Text& statusText = options.StatusText != nullptr ? *options.StatusText : scratchStatus;

  ExchangeOutcome outcome = Exchange(
      Url, {.method = options.Method,
            .body = Bytes(options.PostData),
            .headerLines = ApplyHeaderText(AssembleRequestHeaderText(
                options.ExtraHeaders, options.Method, options.RequestCookies)),
            .proxyAddress = options.ProxyAddress,
            .serverCredentials = {Bytes(options.UserName), Bytes(options.Password)},
            .proxyCredentials = {Bytes(options.ProxyUserName), Bytes(options.ProxyPassword)},
            .timeoutSeconds = options.TimeoutSeconds,
            .cookieEngine = options.RequestCookies != nullptr,
            .followRedirects = !options.NoRedirect});
  if (outcome.failure == WebFailure::kBodyBroken) {
    // The body broke off after the response began: go on with what came.
    statusText = WebFailureMessage(WebFailure::kBodyBroken);
  } else if (outcome.failure != WebFailure::kNone) {
    statusText = WebFailureMessage(outcome.failure);
    return Text();
  }
  if (!outcome.answered) return Text();

  CaptureResponse(JoinedHead(outcome.head),
                  CaptureTargets{.responseHeaders = options.ResponseHeaders,
                                 .statusText = &statusText,
                                 .responseCookies = options.ResponseCookies,
                                 .redirectLocation = options.RedirectLocation,
                                 .requestCookies = options.RequestCookies,
                                 .autoMergeCookies = options.AutoMergeCookies});
  if (options.ResponseBytes == nullptr) {
    // The page text takes the body's memory: a large page is never held twice.
    return PageTextOf(std::move(outcome.body));
  }
  Text page = PageTextOf(outcome.body.View());
  *options.ResponseBytes = std::move(outcome.body);
  return page;
}

PageResponse FetchPage(const PageRequest& request) {
  std::vector<Text> lines;
  lines.reserve(request.headerLines.size());
  for (const std::string& line : request.headerLines) lines.emplace_back(line);
  const Text* cookies = request.cookies ? &*request.cookies : nullptr;

  // The address goes to the page fetch's own rule, which reads code page 936.
  ExchangeOutcome outcome =
      Exchange(TextFromUtf8(request.url),
               {.headerLines = ApplyHeaderLines(AssembleRequestHeaderLines(lines, 0, cookies)),
                .proxyAddress = request.proxy,
                .timeoutSeconds = request.timeoutSeconds,
                .cookieEngine = cookies != nullptr,
                .followRedirects = request.redirects == Redirects::kFollow});

  PageResponse response;
  response.failure = outcome.failure;
  response.cause = outcome.cause;
  if (!outcome.answered) return response;
  response.statusCode = outcome.statusCode;
  // The location and the cookies by WebRequest's own capture, so that both read them alike.
  Text location;
  Text merged = cookies != nullptr ? *cookies : Text();
  CaptureResponse(JoinedHead(outcome.head),
                  CaptureTargets{.redirectLocation = &location,
                                 .requestCookies = cookies != nullptr ? &merged : nullptr});
  response.location = std::string(location.View());
  response.cookies = std::move(merged);
  if (!outcome.head.empty()) {
    response.headerLines.assign(std::make_move_iterator(outcome.head.begin() + 1),
                                std::make_move_iterator(outcome.head.end()));
  }
  response.text = PageTextOf(outcome.body.View());
  response.bytes = std::move(outcome.body);
  return response;
}

bool InitializeWebAccess() { return StartHttpLibrary(); }

void TrustExtraCertificateAuthorityForTesting(const std::string& pemFile) {
  std::string pem;
  if (!pemFile.empty()) {
    // The name is UTF-8: on Windows a narrow name would be read in the system's code page.
    std::ifstream file(std::filesystem::path(std::u8string(pemFile.begin(), pemFile.end())),
                       std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    pem = bytes.str();
  }
  SetExtraTrustedAuthorities(std::move(pem));
}

}  // namespace quorvane
