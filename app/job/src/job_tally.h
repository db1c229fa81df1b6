// What a job has done so far, shared by its steps and its download threads: the status text it
// last showed, the counts, the saved files in the note's order and the first file error. Every
// call may come from any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

#include "quorvane/job/download_job.h"
#include "quorvane/job/job_window.h"

namespace quorvane {

// Whether a saved item's live-photo motion came with it.
enum class MotionSaved { kNoMotion, kSaved, kFailed };

class JobTally {
 public:
  JobTally(JobWindow& window, DownloadSummary& summary) : window_(window), summary_(summary) {}

  // Sets part 1 of the status bar and keeps the text as the job's last.
  void Status(const Text& text);
  void Progress(const JobWindow::Progress& progress) { window_.ShowProgress(progress); }
  // Keeps the first error of a write into the folder; later ones are dropped.
  void RecordFileError(FileError error);
  // An item saved under these paths (the still first), or one that could not be saved.
  void Saved(const std::vector<std::filesystem::path>& paths, MotionSaved motion);
  void Failed();

 private:
  JobWindow& window_;
  std::mutex mutex_;
  DownloadSummary& summary_;
};

}  // namespace quorvane
