/*
 * Maps each JobReason to a fixed snake_case name and tells which reasons are failures of fetching
 * the page itself.
 */
#include "quorvane/job/job_outcome.h"

namespace quorvane {

std::string_view ReasonName(JobReason reason) {
  switch (reason) {
    case JobReason::kNone:
      return "none";
    case JobReason::kNotANote:
      return "not_a_note";
    case JobReason::kNotTheSite:
      return "not_the_site";
    case JobReason::kBadAddress:
      return "bad_address";
    case JobReason::kProxy:
      return "proxy";
    case JobReason::kTls:
      return "tls";
    case JobReason::kTimeout:
      return "timeout";
    case JobReason::kNetwork:
      return "network";
    case JobReason::kSetup:
      return "setup";
    case JobReason::kVerification:
      return "verification";
    case JobReason::kBadShortLink:
      return "bad_short_link";
    case JobReason::kNoteMissing:
      return "note_missing";
    case JobReason::kHttpStatus:
      return "http_status";
    case JobReason::kNoPictures:
      return "no_pictures";
    case JobReason::kDiskFull:
      return "disk_full";
    case JobReason::kFolder:
      return "folder";
    case JobReason::kItemsFailed:
      return "items_failed";
    case JobReason::kMotionsFailed:
      return "motions_failed";
  }
  // A value outside the listed enumerators falls through the switch and also reads as "none".
  return "none";
}

// True only for the six reasons about reaching the page; a missing note, a verification stop or
// any download or file reason is false.
bool IsPageFetchFailure(JobReason reason) {
  switch (reason) {
    case JobReason::kBadAddress:
    case JobReason::kProxy:
    case JobReason::kTls:
    case JobReason::kTimeout:
    case JobReason::kNetwork:
    case JobReason::kSetup:
      return true;
    default:
      return false;
  }
}

}  // namespace quorvane
