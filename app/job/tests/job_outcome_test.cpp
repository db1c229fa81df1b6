// The reasons a job ends with: one name each, machine-readable, and the page fetch's own
// failures told apart from the rest.
#include "quorvane/job/job_outcome.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvane {
namespace {

TEST(JobOutcomeTest, EachReasonHasItsOwnName) {
  const struct {
    JobReason reason;
    const char* name;
    bool pageFetchFailure;
  } rows[] = {
      {JobReason::kNone, "none", false},
      {JobReason::kNotANote, "not_a_note", false},
      {JobReason::kNotTheSite, "not_the_site", false},
      {JobReason::kBadAddress, "bad_address", true},
      {JobReason::kProxy, "proxy", true},
      {JobReason::kTls, "tls", true},
      {JobReason::kTimeout, "timeout", true},
      {JobReason::kNetwork, "network", true},
      {JobReason::kSetup, "setup", true},
      {JobReason::kVerification, "verification", false},
      {JobReason::kBadShortLink, "bad_short_link", false},
      {JobReason::kNoteMissing, "note_missing", false},
      {JobReason::kHttpStatus, "http_status", false},
      {JobReason::kNoPictures, "no_pictures", false},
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
    names.insert(std::string(ReasonName(row.reason)));
  }
  // The table above is the whole enumeration, each name once.
  EXPECT_EQ(names.size(), static_cast<size_t>(JobReason::kMotionsFailed) + 1);
}

}  // namespace
}  // namespace quorvane
