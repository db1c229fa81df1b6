// The note's page, fetched for the job: what was pasted read as the site's address, the site's
// pages fetched with a browser's header lines (the settings' agent, and the cookie) and their
// redirects followed here (to see where they lead: a short link to its note, a note to the
// verification page, the login, an error page or the home page), any other address fetched as
// it is by the page fetch, which follows its redirects itself.
//
// Each answer on the way is read for the site's signals by its codes (ClassifySiteAnswer of
// quorvane/site/site_signal.h: its status, header lines, the redirect's Location and the page of
// an answer that is no success); the first signal ends the fetch with its reason. A 2xx page's
// own signals (its state, placeholders) are read by the job, which reads the state anyway.
//
// The result is typed: why the page cannot be read (a JobReason), the page fetch's failed step
// and the status code, the address after the redirects, the bytes and the page text. The status
// bar's text for a failure is made from these (PageFailureStatus in status_texts.h).
#pragma once

#include <string>
#include <string_view>

#include "quorvane/job/job_outcome.h"
#include "quorvane/text/byte_set.h"
#include "quorvane/text/text.h"
#include "quorvane/web/web_failure.h"

namespace quorvane {

struct DownloadSettings;

struct NotePage {
  // kNone when a page arrived to be read; otherwise one of bad_address .. setup (a fetch on the
  // way failed: for a short link too, whose link then is not known to be bad), one of the
  // site's answers (verification .. note_missing), bad_short_link (the short link's host
  // answered with no way to a note) or http_status.
  JobReason failure = JobReason::kNone;
  // The page fetch's failed step (its numbered message); kNone when the fetch itself went
  // well, also when the site or the status made the page unusable.
  WebFailure fetchStep = WebFailure::kNone;
  // The last response's status code; 0 when none came.
  int statusCode = 0;
  std::string address{};  // after the site's redirects (UTF-8)
  Text text{};            // the page as text in code page 936, for the picture elements
  ByteSet bytes{};        // the page as received, for the state script
};

// Fetches the page of what was pasted (UTF-8). A page whose body broke off is no page: its
// failure is timeout or network, with fetchStep kBodyBroken and nothing of it kept. Touches no
// window and no file; safe on any thread, beside a running SaveNote.
NotePage FetchNotePage(std::string_view pastedUtf8, const DownloadSettings& settings);

}  // namespace quorvane
