// The site's answers that stand between a user and a note, each named, from what the job sees of
// one page fetch. The site's codes decide, never its wording (rednote's pages follow the
// browser's language); the only texts read are the two the site is known by: the page text
// "当前笔记暂时无法浏览" and the generic title "小红书 - 你的生活兴趣社区".
//
// The rules, first match wins (the one table of them is ClassifySiteAnswer's source):
//   1. HTTP 461 or 471, or a Verifytype / Verifyuuid header line        -> kVerification
//   2. the redirect's Location, then the answer's address, on a site host:
//        /website-login/captcha, or verifyBiz=461 in the query          -> kVerification
//        error_code=<code> in the query, a code the site names          -> that code's signal
//        /login                                                          -> kLoginRequired
//        /404/… or /website-login/error with no code it names           -> kNoteMissing
//   3. the page's state: an errorCode the site names                    -> that code's signal
//      serverRequestInfo.state "fail", or the note entry empty           -> kNoteMissing
//   4. a found note with a picture on the placeholder host
//      (picasso-static.xiaohongshu.com/fe-platform/…)                    -> kVerification
//   5. no note found: the page text 当前笔记暂时无法浏览                -> kNoteNotViewable
//      the title is exactly 小红书 - 你的生活兴趣社区                    -> kVerification
//      the state says the note is not there (StateOutcome::kNoteMissing) -> kNoteMissing
//      HTTP 404 on a note page's address                                -> kNoteMissing
//   6. anything else                                                     -> kNone
// A redirect (a Location given) is read by rules 1 and 2 only: its body is no page the visitor
// sees. A note that needs a signed-in visitor shows itself by the redirect to /login.
// Codes: 300011 kAccountAbnormal, 300012 kIpBlocked, 300013 kTooFrequent, 300017 kLinkExpired,
// 300031 kNoteNotViewable, -510000 and -510001 kNoteMissing.
#pragma once

#include <cstdint>
#include <string_view>

#include "quorvane/site/note_state.h"

namespace quorvane {

enum class SiteSignal {
  kNone,             // nothing stands in the way: the note, or a page that is no answer of the site
  kLoginRequired,    // the note needs a signed-in visitor (a redirect to /login?redirectPath=…)
  kNoteNotViewable,  // the site keeps the note from this visitor for now (300031)
  kNoteMissing,      // deleted, private, or no such note (-510000, -510001, a failed state)
  kIpBlocked,        // 300012
  kTooFrequent,      // 300013
  kAccountAbnormal,  // 300011: the cookie's account
  kLinkExpired,      // 300017: a stale or mismatched xsec_token; the link must be copied again
  kVerification,     // the site wants a human check first; placeholders count as this too
};

// The signal of one of the site's codes (error_code= of a redirect, errorCode of a state);
// kNone for a code the site's table does not name (0 among them).
SiteSignal SiteSignalOfErrorCode(std::int64_t code);

// A short, stable ASCII name of a signal for logs and machine-read reports: "none",
// "login_required", "note_not_viewable", "note_missing", "ip_blocked", "too_frequent",
// "account_abnormal", "link_expired", "verification".
std::string_view SiteSignalName(SiteSignal signal);

// What the job saw of one fetch. Every member may be empty; views must outlive the call.
struct SiteAnswer {
  int httpStatus = 0;  // 0 when no status came
  // The answer's header lines ("Name: value", separated by CR LF or LF; a status line among them
  // is ignored), or a single line such as "Verifytype: 102". Names are matched in any case.
  std::string_view headerLines;
  std::string_view address;   // the address the answer came from
  std::string_view location;  // a redirect's Location as sent (resolved against address here)
  std::string_view page;      // the body as received (UTF-8)
  // The page's state when the job has read it (ReadNoteState); null: read here from page.
  const NoteState* state = nullptr;
};

// The signal of one answer by the rules above. Never throws; time linear in the answer's size.
SiteSignal ClassifySiteAnswer(const SiteAnswer& answer);

// Whether a picture address is one of the site's placeholder images
// (picasso-static.xiaohongshu.com with a path under /fe-platform/, any scheme and letter case of
// the host): a blocked fetch shows these in place of the note's pictures.
bool IsPlaceholderPicture(std::string_view address);

}  // namespace quorvane
