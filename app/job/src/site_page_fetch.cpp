// FetchNotePage: the site's pages with a browser's header lines and their redirects followed
// here; any other address as it is, its redirects followed by the page fetch.
#include <string>

#include "quorvane/job/download_job.h"
#include "quorvane/job/note_page.h"
#include "quorvane/site/browser_headers.h"
#include "quorvane/site/pasted_address.h"
#include "quorvane/web/page_fetch.h"
#include "quorvane/web/redirects.h"

namespace quorvane {
namespace {

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

// Why a fetch gave no page to read, in the job's terms; kNone when it gave one.
JobReason ReasonOfFetch(const PageResponse& response) {
  // 701, and 703 for an address the HTTP library refuses (a host name with a space).
  if (response.failure == WebFailure::kBadAddress || response.failure == WebFailure::kConnection) {
    return JobReason::kBadAddress;
  }
  switch (response.cause) {
    case TransferCause::kTimeout:
      return JobReason::kTimeout;
    case TransferCause::kTls:
      return JobReason::kTls;
    case TransferCause::kProxy:
      return JobReason::kProxy;
    case TransferCause::kNetwork:
      return JobReason::kNetwork;
    case TransferCause::kNone:
      break;
  }
  if (response.failure != WebFailure::kNone) return JobReason::kSetup;
  if (response.statusCode == 407) return JobReason::kProxy;  // the proxy wants credentials
  if (!IsSuccess(response.statusCode)) return JobReason::kHttpStatus;
  return JobReason::kNone;
}

// The page of one response: its bytes and text when it is one to read, otherwise why not.
NotePage PageOf(std::string address, PageResponse&& response) {
  NotePage page;
  page.address = std::move(address);
  page.statusCode = response.statusCode;
  page.failure = ReasonOfFetch(response);
  if (page.failure != JobReason::kNone) {
    page.fetchStep = response.failure;
    return page;
  }
  page.bytes = std::move(response.bytes);
  page.text = std::move(response.text);
  return page;
}

NotePage Failed(std::string address, const PageResponse& response, JobReason reason) {
  NotePage page;
  page.address = std::move(address);
  page.statusCode = response.statusCode;
  page.failure = reason;
  return page;
}

PageRequest RequestFor(std::string url, const DownloadSettings& settings) {
  return {
      .url = std::move(url), .proxy = settings.proxy, .timeoutSeconds = settings.timeoutSeconds};
}

NotePage FetchSitePage(const PastedAddress& pasted, const DownloadSettings& settings) {
  std::string address = pasted.address;
  // Cookies the site sets on the way travel on, as a browser's would.
  Text cookies = settings.cookies;
  PageResponse response;
  for (int hop = 0;; ++hop) {
    PageRequest request = RequestFor(address, settings);
    request.headerLines = BrowserPageHeaderLines();
    request.redirects = Redirects::kReturn;
    request.cookies = cookies;
    response = FetchPage(request);
    cookies = response.cookies;
    if (response.statusCode == 461 || IsVerificationAddress(address)) {
      return Failed(address, response, JobReason::kVerification);
    }
    if (!IsRedirectStatus(response.statusCode) || response.location.empty()) break;
    const std::string next = ResolveLocation(address, response.location);
    if (next.empty() || hop >= kMostRedirects) {
      return Failed(address, response,
                    pasted.kind == PastedKind::kShortLink ? JobReason::kBadShortLink
                                                          : JobReason::kHttpStatus);
    }
    if (IsVerificationAddress(next)) return Failed(address, response, JobReason::kVerification);
    address = next;
  }

  const bool onNote = !NoteIdOfAddress(address).empty();
  if (pasted.kind == PastedKind::kShortLink && !onNote) {
    return Failed(address, response, JobReason::kBadShortLink);
  }
  if (pasted.kind == PastedKind::kNotePage && !onNote && IsSiteHost(HostOfAddress(address))) {
    // The site sends notes it will not show to its home page.
    return Failed(address, response, JobReason::kNoteMissing);
  }
  if (response.statusCode == 404 && onNote) {
    return Failed(address, response, JobReason::kNoteMissing);
  }
  return PageOf(address, std::move(response));
}

}  // namespace

NotePage FetchNotePage(std::string_view pastedUtf8, const DownloadSettings& settings) {
  const PastedAddress pasted = ReadPastedText(pastedUtf8);
  if (pasted.kind != PastedKind::kOther) return FetchSitePage(pasted, settings);
  // Not the site's: the page fetch gets the text exactly as pasted and follows its redirects.
  return PageOf(pasted.address, FetchPage(RequestFor(pasted.address, settings)));
}

}  // namespace quorvane
