/*
 * Each update to the shared summary runs under one mutex, so download threads may report at the
 * same time.
 */
#include "job_tally.h"

namespace quorvane {
namespace {
constexpr int32_t kProgressPart = 1;
}  // namespace

void JobTally::Status(const Text& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  summary_.status = text;
  // The window is updated under the lock, so texts reach part 1 in the order they are kept.
  window_.SetStatusPart(kProgressPart, text);
}

void JobTally::RecordFileError(FileError error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (summary_.fileError == FileError::kNone) summary_.fileError = error;
}

void JobTally::Saved(const std::vector<std::filesystem::path>& paths, MotionSaved motion) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++summary_.saved;
  summary_.files.insert(summary_.files.end(), paths.begin(), paths.end());
  // Only a failed motion is counted; kNoMotion and kSaved leave motionsFailed alone.
  if (motion == MotionSaved::kFailed) ++summary_.motionsFailed;
}

void JobTally::Failed() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++summary_.failed;
}

}  // namespace quorvane
