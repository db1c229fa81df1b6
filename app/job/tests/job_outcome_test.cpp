// The reasons a job ends with: one name each, machine-readable, and the page fetch's own
// failures told apart from the rest.
#include "quorvane/job/job_outcome.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

namespace quorvane {
namespace {

TEST(JobOutcomeTest, EachReasonHasItsOwnName) {
  const struct {
    JobReason reason;
    const char* name;
    bool pageFetchFailure;
    bool success = false;
  } rows[] = {
      {JobReason::kNone, "none", false, true},
      {JobReason::kNotANote, "not_a_note", false},
      {JobReason::kNotTheSite, "not_the_site", false},
      {JobReason::kBadAddress, "bad_address", true},
      {JobReason::kProxy, "proxy", true},
      {JobReason::kTls, "tls", true},
      {JobReason::kTimeout, "timeout", true},
      {JobReason::kNetwork, "network", true},
      {JobReason::kSetup, "setup", true},
      {JobReason::kVerification, "verification", false},
      {JobReason::kLoginRequired, "login_required", false},
      {JobReason::kNoteNotViewable, "note_not_viewable", false},
      {JobReason::kIpBlocked, "ip_blocked", false},
      {JobReason::kTooFrequent, "too_frequent", false},
      {JobReason::kAccountAbnormal, "account_abnormal", false},
      {JobReason::kLinkExpired, "link_expired", false},
      {JobReason::kNoteMissing, "note_missing", false},
      {JobReason::kBadShortLink, "bad_short_link", false},
      {JobReason::kHttpStatus, "http_status", false},
      {JobReason::kAlreadySaved, "already_saved", false, true},
      {JobReason::kNoPictures, "no_pictures", false},
      {JobReason::kNoChosenItems, "no_chosen_items", false},
      {JobReason::kDiskFull, "disk_full", false},
      {JobReason::kFolder, "folder", false},
      {JobReason::kItemsFailed, "items_failed", false},
      {JobReason::kMotionsFailed, "motions_failed", false},
  };
  std::set<std::string> names;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ReasonName(row.reason), row.name);
    EXPECT_EQ(IsPageFetchFailure(row.reason), row.pageFetchFailure);
    EXPECT_EQ(IsSuccess(row.reason), row.success);
    names.insert(std::string(ReasonName(row.reason)));
  }
  // The table above is the whole enumeration, each name once.
  EXPECT_EQ(names.size(), static_cast<size_t>(JobReason::kMotionsFailed) + 1);
}

TEST(JobOutcomeTest, EachWarningHasItsOwnName) {
  const struct {
    WarningKind kind;
    const char* name;
  } rows[] = {
      {WarningKind::kRecordNotWritten, "record_not_written"},
      {WarningKind::kInfoFilesNotWritten, "info_files_not_written"},
      {WarningKind::kFileTimesNotSet, "file_times_not_set"},
  };
  std::set<std::string> names;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WarningName(row.kind), row.name);
    names.insert(std::string(WarningName(row.kind)));
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(WarningKind::kFileTimesNotSet) + 1);
}

// Each of the site's answers ends a job with a reason of its own, named as the site's signal is
// named: one table, so the two names never part.
TEST(JobOutcomeTest, EachSiteSignalHasItsOwnReasonUnderItsOwnName) {
  const struct {
    SiteSignal signal;
    JobReason reason;
  } rows[] = {
      {SiteSignal::kNone, JobReason::kNone},
      {SiteSignal::kLoginRequired, JobReason::kLoginRequired},
      {SiteSignal::kNoteNotViewable, JobReason::kNoteNotViewable},
      {SiteSignal::kNoteMissing, JobReason::kNoteMissing},
      {SiteSignal::kIpBlocked, JobReason::kIpBlocked},
      {SiteSignal::kTooFrequent, JobReason::kTooFrequent},
      {SiteSignal::kAccountAbnormal, JobReason::kAccountAbnormal},
      {SiteSignal::kLinkExpired, JobReason::kLinkExpired},
      {SiteSignal::kVerification, JobReason::kVerification},
  };
  std::set<JobReason> reasons;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(SiteSignalName(row.signal)));
    EXPECT_EQ(ReasonOfSiteSignal(row.signal), row.reason);
    EXPECT_EQ(ReasonName(row.reason), SiteSignalName(row.signal));
    EXPECT_FALSE(IsPageFetchFailure(row.reason));
    reasons.insert(row.reason);
  }
  EXPECT_EQ(reasons.size(), std::size(rows));
}

}  // namespace
}  // namespace quorvane
