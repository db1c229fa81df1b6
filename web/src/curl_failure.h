// The one place where libcurl's result of a transfer becomes our failure step and its cause.
#pragma once

#include <curl/curl.h>

#include "quorvane/web/web_failure.h"

namespace quorvane {

// What was seen of one request while libcurl carried it out.
struct TransferProgress {
  // Connected (any tunnel open), and the request and its body written.
  bool requestSent = false;
  // The response's header block came complete.
  bool headersCame = false;
  // We ended the transfer ourselves right after the header block (a HEAD request).
  bool endedAfterHeaders = false;
  // We ended the transfer because nothing arrived within the inactivity limit.
  bool limitRanOut = false;
  // The request went to a proxy (plainly or through a tunnel).
  bool throughProxy = false;
};

// The failure step:
//   - with the header block come: kNone when the transfer ended well or we ended it after
//     the headers, otherwise kBodyBroken (the body broke off or fell silent);
//   - without it, once the whole request went out: kNoResponse (a receive timeout, a
//     connection closed before a response, a reply that is not HTTP; also CURLE_OK);
//   - before that: kSend (name resolution, connection, TLS handshake or certificate, proxy,
//     send, or the connect or send limit running out).
WebFailure FailureOfTransfer(CURLcode result, const TransferProgress& progress);

// Why, for a transfer whose FailureOfTransfer is not kNone (kNone otherwise): kTimeout when a
// limit ran out (libcurl's connect limit or our inactivity limit); kTls for the handshake and
// the certificate checks; kProxy when the proxy's name could not be resolved, the proxy failed
// as a proxy, or no connection to it could be made; kNetwork for everything else.
TransferCause CauseOfTransfer(CURLcode result, const TransferProgress& progress);

}  // namespace quorvane
