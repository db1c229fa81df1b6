// The whole note's choices that are neither a name nor a list (note_names.h, item_selection.h,
// file_times.h hold those): whether the info files are written, what a note saved before gets,
// and where the record of saved notes is kept. Plain enums for DownloadSettings (download_job.h),
// the command line and the window's settings alike.
#pragma once

namespace quorvane {

// Whether each saved note gets its info files (a JSON and a plain-text file) beside its media.
enum class InfoFiles {
  kNone,         // today's behaviour: the media alone
  kJsonAndText,  // "--info"
};

// What a note the record of saved notes already holds gets.
enum class AlreadySaved {
  kSaveAgain,  // today's behaviour: saved again beside the earlier files
  kSkip,       // "--skip-saved": skipped while every file of its last save is still there
};

// Where the record of saved notes is kept.
enum class RecordPlace {
  kUserDataFolder,  // DefaultSavedRecordPath(): ~/.local/share/quorvane/saved.sqlite
  kFile,            // DownloadSettings::recordFile ("--record FILE")
  kNone,            // no record ("--no-record"): nothing recorded, skip-saved skips nothing
};

}  // namespace quorvane
