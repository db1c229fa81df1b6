#include "quorvane/job/job_outcome.h"

namespace quorvane {
namespace {

// The one table of the site's answers: each signal's reason, named by its signal's name.
struct SignalReason {
  SiteSignal signal;
  JobReason reason;
};
constexpr SignalReason kSignalReasons[] = {
    {SiteSignal::kVerification, JobReason::kVerification},
    {SiteSignal::kLoginRequired, JobReason::kLoginRequired},
    {SiteSignal::kNoteNotViewable, JobReason::kNoteNotViewable},
    {SiteSignal::kIpBlocked, JobReason::kIpBlocked},
    {SiteSignal::kTooFrequent, JobReason::kTooFrequent},
    {SiteSignal::kAccountAbnormal, JobReason::kAccountAbnormal},
    {SiteSignal::kLinkExpired, JobReason::kLinkExpired},
    {SiteSignal::kNoteMissing, JobReason::kNoteMissing},
};

}  // namespace

JobReason ReasonOfSiteSignal(SiteSignal signal) {
  for (const SignalReason& row : kSignalReasons) {
    if (row.signal == signal) return row.reason;
  }
  return JobReason::kNone;
}

std::string_view ReasonName(JobReason reason) {
  for (const SignalReason& row : kSignalReasons) {
    if (row.reason == reason) return SiteSignalName(row.signal);
  }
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
    case JobReason::kBadShortLink:
      return "bad_short_link";
    case JobReason::kHttpStatus:
      return "http_status";
    case JobReason::kAlreadySaved:
      return "already_saved";
    case JobReason::kNoPictures:
      return "no_pictures";
    case JobReason::kNoChosenItems:
      return "no_chosen_items";
    case JobReason::kDiskFull:
      return "disk_full";
    case JobReason::kFolder:
      return "folder";
    case JobReason::kItemsFailed:
      return "items_failed";
    case JobReason::kMotionsFailed:
      return "motions_failed";
    default:
      break;  // the site's answers, named above
  }
  return "none";
}

bool IsSuccess(JobReason reason) {
  return reason == JobReason::kNone || reason == JobReason::kAlreadySaved;
}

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

std::string_view WarningName(WarningKind kind) {
  switch (kind) {
    case WarningKind::kRecordNotWritten:
      return "record_not_written";
    case WarningKind::kInfoFilesNotWritten:
      return "info_files_not_written";
    case WarningKind::kFileTimesNotSet:
      return "file_times_not_set";
  }
  return "record_not_written";
}

}  // namespace quorvane
