#include "quorvane/job/job_engine.h"

#include "quorvane/job/image_files.h"
#include "quorvane/web/web_request.h"

namespace quorvane {
namespace {

// DownloadImages has a default argument; the table takes the function with both.
DownloadSummary Download(JobWindow& window, const DownloadSettings& settings) {
  return DownloadImages(window, settings);
}

}  // namespace

const JobEngine& LinkedJobEngine() {
  static const JobEngine engine{&InitializeWebAccess, &Download, &RemoveTemporaryFiles,
                                &SetFatalReporter};
  return engine;
}

}  // namespace quorvane
