// The record of saved notes ("--skip-saved", a setting): which notes were saved, when, where and
// as which files, so that a note is not downloaded twice. Kept in an SQLite database in the
// user's data folder, shared by every run of the program at once (the window and a command
// line): write-ahead logging, and a wait of several seconds for a lock before giving up, so
// that concurrent runs neither corrupt it nor fail for a moment's contention.
//
// The record never stops a download: a record that cannot be opened (damaged, read-only, in a
// folder that cannot be made) is reported as unavailable with its reason, and the job goes on
// without it, showing a warning. SQLite is an implementation detail behind SavedRecord (the
// Windows build compiles it from source): no header of it is needed to use this one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane/text/text.h"

namespace quorvane {

// One save of a note.
struct SavedNote {
  std::string noteId;
  std::string address;              // the note's address, may be empty
  std::filesystem::path folder;     // the folder its files went to
  int64_t savedAtMilliseconds = 0;  // when, in Unix milliseconds; 0 for now
};

enum class RecordOutcome {
  kWritten,
  kFailed,  // nothing of this save is in the record (the reason says why)
};

struct RecordWrite {
  RecordOutcome outcome = RecordOutcome::kFailed;
  std::string reason;  // for kFailed: SQLite's or the system's words (English)
};

// An open record. Every member may be called from any thread; calls are taken one at a time.
class SavedRecord {
 public:
  virtual ~SavedRecord() = default;

  // True only when the note is recorded with at least one file and every recorded file is
  // still a regular file at its place. False otherwise, also when the record cannot be read
  // just now (the note is then saved again, which is harmless).
  virtual bool IsSaved(std::string_view noteId) = 0;

  // Records a save of the note with its files in order (relative paths are taken from the
  // current directory and kept whole). A later save of the same note replaces the earlier
  // one's entry, files included. All or nothing: a failure leaves the record as it was.
  virtual RecordWrite Record(const SavedNote& note,
                             const std::vector<std::filesystem::path>& files) = 0;
};

enum class RecordState {
  kAvailable,
  kUnavailable,  // the download goes on without the record
};

struct OpenedRecord {
  RecordState state = RecordState::kUnavailable;
  std::unique_ptr<SavedRecord> record;  // set exactly when kAvailable
  std::string reason;                   // for kUnavailable: the path and what went wrong
};

// Opens the record at file, making its folder (with parents) and the database when missing.
// Never throws and never crashes on a file of any content. kUnavailable when the folder or
// file cannot be made or written (a read-only file or folder among them), the file is not a
// database or is damaged where opening reads it, it was made by a newer version of this
// program, or others hold its lock beyond the wait.
OpenedRecord OpenSavedRecord(const std::filesystem::path& file);

// Where the record lives: xdgDataHome/quorvane/saved.sqlite when xdgDataHome is an absolute
// path (a relative one is ignored, as the XDG base directory rules ask), else
// home/.local/share/quorvane/saved.sqlite; empty when home is empty too.
std::filesystem::path SavedRecordPath(std::string_view xdgDataHome, std::string_view home);

// Where the record lives on Windows: localAppData\quorvane\saved.sqlite when localAppData is
// an absolute path; empty otherwise.
std::filesystem::path WindowsSavedRecordPath(std::string_view localAppData);

// SavedRecordPath with $XDG_DATA_HOME and $HOME; on Windows WindowsSavedRecordPath with
// %LOCALAPPDATA%.
std::filesystem::path DefaultSavedRecordPath();

// The status texts of the record, in code page 936 like every status text.
Text StatusAlreadySaved();       // "已保存过": the note was skipped, its files are there
Text StatusRecordUnavailable();  // "保存记录无法写入": the note was saved, the record not
}  // namespace quorvane
