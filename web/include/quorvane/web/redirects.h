// Which responses redirect, and how many redirects are followed in a row: one list for the page
// fetch, which follows redirects itself, and for the job, which follows the site's own to see
// where a short link or a note leads.
#pragma once

namespace quorvane {

// At most this many redirects are followed for one request.
inline constexpr int kMostRedirects = 10;

// 301, 302, 303, 307 and 308 redirect (when the response has a Location line).
bool IsRedirectStatus(int status);

}  // namespace quorvane
