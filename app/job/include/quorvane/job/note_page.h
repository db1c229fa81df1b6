// The note's page, fetched for the job: what was pasted read as the site's address, the site's
// pages fetched with a browser's header lines and their redirects followed here (to see where
// they lead: a short link to its note, a note to the verification page or the home page), any
// other address fetched as it is by the page fetch, which follows its redirects itself.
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
  // kNone when a page arrived to be read; otherwise one of bad_address .. setup (the fetch
  // failed), verification, bad_short_link, note_missing or http_status.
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
// window and no file; safe on any thread, beside a running SaveNotePage.
NotePage FetchNotePage(std::string_view pastedUtf8, const DownloadSettings& settings);

}  // namespace quorvane
