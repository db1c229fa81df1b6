/*
 * Maps libcurl's result code, together with what the callbacks saw during the transfer, to the
 * step where it failed and to a cause. CauseOfTransfer first asks FailureOfTransfer, so a transfer
 * that counts as a success gets no cause even when libcurl reports an error.
 */
#include "curl_failure.h"

namespace quorvane {

WebFailure FailureOfTransfer(CURLcode result, const TransferProgress& progress) {
  if (progress.headersCame) {
    // Ending the transfer from the header callback makes libcurl report an error, so
    // endedAfterHeaders must count as success here.
    return result == CURLE_OK || progress.endedAfterHeaders ? WebFailure::kNone
                                                            : WebFailure::kBodyBroken;
  }
  if (result == CURLE_OK || progress.requestSent) return WebFailure::kNoResponse;
  return WebFailure::kSend;
}

TransferCause CauseOfTransfer(CURLcode result, const TransferProgress& progress) {
  // Example: a HEAD request ended after its head carries CURLE_WRITE_ERROR but gets kNone here.
  if (FailureOfTransfer(result, progress) == WebFailure::kNone) return TransferCause::kNone;
  // Checked before the switch: our inactivity abort arrives as CURLE_ABORTED_BY_CALLBACK, which
  // would otherwise fall to kNetwork.
  if (progress.limitRanOut || result == CURLE_OPERATION_TIMEDOUT) return TransferCause::kTimeout;
  switch (result) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return TransferCause::kTls;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY:
      return TransferCause::kProxy;
    case CURLE_COULDNT_CONNECT:
      // Through a proxy the only connection libcurl makes itself is the one to the proxy.
      return progress.throughProxy ? TransferCause::kProxy : TransferCause::kNetwork;
    default:
      return TransferCause::kNetwork;
  }
}

}  // namespace quorvane
