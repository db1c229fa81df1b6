// Why a job (or, on the command line, a note) ended as it did: one value for each way, each with
// a machine-readable name (the command line's --json "reason") and one meaning. The status bar's
// texts are made from these values where they are shown (status_texts.h); nothing reads a
// status text back.
//
// The whole table, in the order a job decides (the first that applies wins):
//   name             when
//   none             every item of the note was saved
//   not_a_note       command line: a site address that is no note page or short link (not fetched)
//   not_the_site     command line: not an address of the site at all (not fetched)
//   bad_address      the address cannot be read as an http or https address (701, 703)
//   proxy            the proxy setting cannot be read, the proxy cannot be reached, refused the
//                    tunnel or answered 407
//   tls              the TLS handshake failed or the server's certificate is not trusted
//   timeout          a limit ran out: connecting, sending, or nothing received for too long
//                    (also when the page's body stopped coming)
//   network          the name, the connection, a reset, a reply that is not HTTP, a body cut
//                    off, a redirect that cannot be followed (a loop, another scheme)
//   setup            the HTTP library could not set the request up (700, 702, 704 to 710)
//   verification     the site asks for its verification (status 461 or its captcha page)
//   bad_short_link   a short link that leads to no note
//   note_missing     the note is deleted, private, or the site sends it to its home page
//   http_status      the page answered with a status that is no success (e.g. 404, 500)
//   no_pictures      the page holds no picture elements and no note state with items
//   disk_full        the disk or the quota is full (what was saved before stays)
//   folder           the image folder is missing, read-only or not ours to write
//   items_failed     some items could not be had (the others are saved)
//   motions_failed   every picture saved, but some live photos without their motion
#pragma once

#include <string_view>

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
  kBadShortLink,
  kNoteMissing,
  kHttpStatus,
  kNoPictures,
  kDiskFull,
  kFolder,
  kItemsFailed,
  kMotionsFailed,
};

// The name in the table above ("none", "timeout", ...).
std::string_view ReasonName(JobReason reason);

// Whether the reason is a failure of the page fetch itself (bad_address to setup): the page
// could not be had, for a reason of the network or the request rather than of the site.
bool IsPageFetchFailure(JobReason reason);

}  // namespace quorvane
