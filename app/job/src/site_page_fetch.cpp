// FetchNotePage: the site's pages with a browser's header lines and their redirects followed
// here, each answer read for the site's signals; any other address as it is, its redirects
// followed by the page fetch.
#include <string>
#include <vector>

#include "quorvane/job/download_job.h"
#include "quorvane/job/note_page.h"
#include "quorvane/site/browser_headers.h"
#include "quorvane/site/pasted_address.h"
#include "quorvane/site/site_signal.h"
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

// The header lines of a response as one text, for the site's signals.
std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    joined += line;
    joined += "\r\n";
  }
  return joined;
}

// What the site said with one answer: its status, its header lines, where a redirect leads, and
// the page of an answer that is no success (a 2xx page is read by the job, with its state).
SiteSignal SignalOf(const std::string& address, const PageResponse& response, bool redirect) {
  const std::string headerLines = JoinedLines(response.headerLines);
  SiteAnswer answer;
  answer.httpStatus = response.statusCode;
  answer.headerLines = headerLines;
  answer.address = address;
  if (redirect) {
    answer.location = response.location;
  } else if (!IsSuccess(response.statusCode)) {
    answer.page = response.bytes.View();
  }
  return ClassifySiteAnswer(answer);
}

NotePage FetchSitePage(const PastedAddress& pasted, const DownloadSettings& settings) {
  std::string address = pasted.address;
  const std::vector<std::string> headerLines = BrowserPageHeaderLines(settings.userAgent);
  // Cookies the site sets on the way travel on, as a browser's would.
  Text cookies = settings.cookies;
  PageResponse response;
  for (int hop = 0;; ++hop) {
    PageRequest request = RequestFor(address, settings);
    request.headerLines = headerLines;
    request.redirects = Redirects::kReturn;
    request.cookies = cookies;
    response = FetchPage(request);
    cookies = response.cookies;
    // A hop that could not be had at all, a short link's among them, fails for what failed: the
    // network is not the link.
    if (IsPageFetchFailure(ReasonOfFetch(response))) return PageOf(address, std::move(response));
    const bool redirect = IsRedirectStatus(response.statusCode) && !response.location.empty();
    const SiteSignal signal = SignalOf(address, response, redirect);
    if (signal != SiteSignal::kNone) {
      return Failed(address, response, ReasonOfSiteSignal(signal));
    }
    if (!redirect) break;
    const std::string next = ResolveLocation(address, response.location);
    if (next.empty() || hop >= kMostRedirects) {
      return Failed(address, response,
                    pasted.kind == PastedKind::kShortLink ? JobReason::kBadShortLink
                                                          : JobReason::kHttpStatus);
    }
    address = next;
  }

  const bool onNote = !NoteIdOfAddress(address).empty();
  if (pasted.kind == PastedKind::kShortLink && !onNote) {
    // The short link's host answered, and not with a way to a note.
    return Failed(address, response, JobReason::kBadShortLink);
  }
  if (pasted.kind == PastedKind::kNotePage && !onNote && IsSiteHost(HostOfAddress(address))) {
    // The site sends notes it will not show to its home page.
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
