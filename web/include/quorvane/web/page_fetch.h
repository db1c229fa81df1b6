// FetchPage: a GET of one page with a typed result, for a caller that acts on what came back
// (the download job) rather than show it. The request goes out as WebRequest sends a GET with
// the same pieces: the address cracked by the same rule (701), the caller's header lines with
// the same default lines and the same add-or-replace rule, the same proxy list, cookie
// handling and limits, and the page text decoded the same way. Nothing of the result is made
// into text to be parsed again: the numbered message of a failure is WebFailureMessage(failure),
// made by whoever shows it.
//
// Runs on the calling thread; never throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quorvane/text/byte_set.h"
#include "quorvane/text/text.h"
#include "quorvane/web/web_failure.h"

namespace quorvane {

enum class Redirects {
  kFollow,  // followed as WebRequest follows them
  kReturn,  // a redirect response is the result (its Location in PageResponse::location)
};

struct PageRequest {
  // The absolute http or https address in UTF-8.
  std::string url{};
  // "Name: value" lines, before WebRequest's default lines (a default goes in only when no line
  // holds its probe); a later line of the same name replaces an earlier one, one with an empty
  // value removes it. A line with a CR or LF, no ":" or an empty name fails at the header
  // step (710).
  std::vector<std::string> headerLines{};
  Redirects redirects = Redirects::kFollow;
  // WebRequest's ProxyAddress; empty: no proxy.
  Text proxy{};
  // Given (also when empty): the cookie list sent on the Cookie line, and the cookies the
  // exchange's responses set travel on its later requests, as with WebRequest's RequestCookies.
  // No value: no cookie handling.
  std::optional<Text> cookies{};
  // Resolve, connect, send and receive limits; 0 or less means 30 seconds.
  int32_t timeoutSeconds = 0;
};

struct PageResponse {
  // kNone when the final response came whole; kBodyBroken when its head came and its body
  // broke off (bytes and text hold what came); otherwise the step that failed, with no
  // response.
  WebFailure failure = WebFailure::kNone;
  // What lay behind a failure of the transfer; kProxy also when a proxy refused the tunnel.
  TransferCause cause = TransferCause::kNone;
  // The final response's status code (the proxy's, when it refused the tunnel); 0 when no
  // response came.
  int statusCode = 0;
  // The final response's header lines without the status line, as they came.
  std::vector<std::string> headerLines;
  // The value of the final response's Location line, as WebRequest's RedirectLocation reads
  // it; empty without one.
  std::string location;
  // With PageRequest::cookies given: that list with the final response's cookies merged in,
  // as WebRequest leaves *RequestCookies. Empty otherwise.
  Text cookies;
  ByteSet bytes;  // the body as it came
  Text text;      // the page text, as WebRequest returns it (code page 936)
};

PageResponse FetchPage(const PageRequest& request);

}  // namespace quorvane
