/*
 * Hands a job its saved-notes record, preferring an already open record from the settings, and
 * decides whether skip-saved skips a note.
 */
#include "job_record.h"

namespace quorvane {

SavedRecord* JobRecord::Get(std::string* problem) {
  if (settings_.openRecord != nullptr) return settings_.openRecord.get();
  if (settings_.recordPlace == RecordPlace::kNone) return nullptr;
  // The open is tried once; a failure's reason stays in problem_ and is handed out again on every
  // later call.
  if (!tried_) {
    tried_ = true;
    OpenedRecord opened =
        OpenSavedRecord(settings_.recordPlace == RecordPlace::kFile ? settings_.recordFile
                                                                    : DefaultSavedRecordPath());
    owned_ = std::move(opened.record);
    problem_ = std::move(opened.reason);
  }
  if (owned_ == nullptr) *problem = problem_;
  return owned_.get();
}

bool JobRecord::SkipsNote(std::string_view noteId, std::string* problem) {
  if (settings_.alreadySaved != AlreadySaved::kSkip || noteId.empty()) return false;
  SavedRecord* record = Get(problem);
  return record != nullptr && record->IsSaved(noteId);
}

}  // namespace quorvane
