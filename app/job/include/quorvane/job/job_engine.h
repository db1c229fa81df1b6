// The job's entry points in one table, for a front end that loads the job from a library of its
// own when it first needs it: the window opens without mapping the HTTP library and the many
// libraries that come with it, and loads them at its first job. Each entry is the function of
// the same name; through the table they act on the job's own copies of the process-wide state
// (the HTTP library's set-up, the hidden temporary files, the fatal reporter).
#pragma once

#include "quorvane/job/download_job.h"
#include "quorvane/job/job_window.h"
#include "quorvane/text/fatal_error.h"

namespace quorvane {

struct JobEngine {
  bool (*initializeWebAccess)();
  DownloadSummary (*downloadImages)(JobWindow& window, const DownloadSettings& settings);
  void (*removeTemporaryFiles)();
  FatalReporter (*setFatalReporter)(FatalReporter reporter);
};

// The table of the functions linked into this binary.
const JobEngine& LinkedJobEngine();

// The name under which a library gives its table: extern "C" const JobEngine* <name>().
inline constexpr const char* kJobEngineEntry = "QuorvaneJobEngine";

}  // namespace quorvane
