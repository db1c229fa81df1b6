// Why a job (or, on the command line, a note) ended as it did: one value for each way, each with
// a machine-readable name (the command line's --json "reason") and one meaning. The status bar's
// texts are made from these values where they are shown (status_texts.h); nothing reads a
// status text back.
//
// The whole table, in the order a job decides (the first that applies wins):
//   name               when
//   none               every item of the note was saved
//   not_a_note         command line: a site address that is no note page or short link (not
//                      fetched)
//   not_the_site       command line: not an address of the site at all (not fetched)
//   bad_address        the address cannot be read as an http or https address (701, 703)
//   proxy              the proxy setting cannot be read, the proxy cannot be reached, refused the
//                      tunnel or answered 407
//   tls                the TLS handshake failed or the server's certificate is not trusted
//   timeout            a limit ran out: connecting, sending, or nothing received for too long
//                      (also when the page's body stopped coming)
//   network            the name, the connection, a reset, a reply that is not HTTP, a body cut
//                      off, a redirect that cannot be followed (a loop, another scheme)
//   setup              the HTTP library could not set the request up (700, 702, 704 to 710)
// The site's answers on the way to the note and on its page, read by their codes
// (ClassifySiteAnswer of quorvane/site/site_signal.h), each named as SiteSignalName names it:
//   verification       the site asks for its verification (status 461 or 471, its captcha page,
//                      a note of placeholder pictures or its generic page instead of the note)
//   login_required     the note needs a signed-in visitor (a redirect to /login)
//   note_not_viewable  the site keeps the note from this visitor for now (300031)
//   ip_blocked         the visitor's address is blocked for now (300012)
//   too_frequent       too many requests too close together (300013)
//   account_abnormal   the account of the cookie is held by the site (300011)
//   link_expired       a stale or mismatched xsec_token: the link must be copied again (300017)
//   note_missing       the note is deleted, private, or the site sends it to its home page
// And then:
//   bad_short_link     a short link whose host answered, with no way to a note (a short link
//                      that cannot be fetched at all ends with the fetch's reason above)
//   http_status        the page answered with a status that is no success (e.g. 404, 500)
//   already_saved      skipped (skip-saved): the record of saved notes holds the note and every
//                      file it recorded is still there; nothing of the note's media is fetched,
//                      and not even its page when the pasted address names the note's id
//   no_pictures        the page holds no picture elements and no note state with items
//   no_chosen_items    the note has items, but none at the places chosen ("--items 5" on a note
//                      of three)
//   disk_full          the disk or the quota is full (what was saved before stays)
//   folder             the image folder is missing, read-only or not ours to write
//   items_failed       some items could not be had (the others are saved)
//   motions_failed     every picture saved, but some live photos without their motion
#pragma once

#include <string>
#include <string_view>

#include "quorvane/site/site_signal.h"

namespace quorvane {

enum class JobReason {
  kNone,
  kNotANote,
  kNotTheSite,
  kBadAddress,
  kProxy,
  kTls,
  kTimeout,
  kNetwork,
  kSetup,
  kVerification,
  kLoginRequired,
  kNoteNotViewable,
  kIpBlocked,
  kTooFrequent,
  kAccountAbnormal,
  kLinkExpired,
  kNoteMissing,
  kBadShortLink,
  kHttpStatus,
  kAlreadySaved,
  kNoPictures,
  kNoChosenItems,
  kDiskFull,
  kFolder,
  kItemsFailed,
  kMotionsFailed,
};

// The name in the table above ("none", "timeout", ...); a reason of the site's answers has the
// name SiteSignalName gives its signal.
std::string_view ReasonName(JobReason reason);

// Whether a note that ended for this reason counts as done: none, or already_saved (its files
// are there from an earlier run). The command line's "ok" and its exit status.
bool IsSuccess(JobReason reason);

// The reason a job ends with for one of the site's answers: verification .. note_missing;
// kNone for SiteSignal::kNone.
JobReason ReasonOfSiteSignal(SiteSignal signal);

// Whether the reason is a failure of the page fetch itself (bad_address to setup): the page
// could not be had, for a reason of the network or the request rather than of the site.
bool IsPageFetchFailure(JobReason reason);

// What went wrong beside a note that was saved all the same: the note's reason is not changed by
// it. Each has a machine-readable name (the command line's --json "warnings").
//   name                    when
//   record_not_written      the record of saved notes could not be opened, read or written: the
//                           note is saved but not recorded (and skip-saved could not look)
//   info_files_not_written  the note's info files could not be written beside its media
//   file_times_not_set      a saved file's modification time could not be set (--mtime publish)
enum class WarningKind {
  kRecordNotWritten,
  kInfoFilesNotWritten,
  kFileTimesNotSet,
};

// The name in the table above.
std::string_view WarningName(WarningKind kind);

struct JobWarning {
  WarningKind kind = WarningKind::kRecordNotWritten;
  std::string detail;  // what went wrong in the system's or SQLite's words (UTF-8, English)
};

}  // namespace quorvane
