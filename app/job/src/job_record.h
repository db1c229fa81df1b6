// The record of saved notes as one job uses it: the settings' open record, or the one at the
// settings' place, opened when the job first asks for it and closed with the job.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "quorvane/job/download_job.h"
#include "quorvane/job/saved_record.h"

namespace quorvane {

class JobRecord {
 public:
  explicit JobRecord(const DownloadSettings& settings) : settings_(settings) {}

  // The record; nullptr when none is kept (RecordPlace::kNone, *problem left empty) or when it
  // cannot be opened (*problem says where and why). Opened once: a failure is not tried again
  // within the job. Not thread-safe.
  SavedRecord* Get(std::string* problem);

  // Whether skip-saved skips the note: it is on, noteId is not empty and the record holds the
  // note with every file still there. False when the record cannot be opened (*problem set).
  bool SkipsNote(std::string_view noteId, std::string* problem);

 private:
  const DownloadSettings& settings_;
  bool tried_ = false;
  std::unique_ptr<SavedRecord> owned_;
  std::string problem_;
};

}  // namespace quorvane
