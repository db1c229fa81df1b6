// The Windows files service's own pieces, for its tests (image_files.h is the interface).
#pragma once

#include <filesystem>
#include <string_view>

#include "quorvane/job/image_files.h"

namespace quorvane::windows_files {

// What a save came to, and why when it failed (kNone otherwise).
struct SaveResult {
  SaveOutcome outcome = SaveOutcome::kFailed;
  FileError error = FileError::kNone;
};

// The files service's reading of a Windows error code (GetLastError()): a full disk or used-up
// quota, a folder that is missing or may not be written (also a read-only medium, a drive
// that is not there), or something else.
FileError FileErrorOf(unsigned long error);

// SaveNewFile's way: the bytes into a hidden temporary "." + name + ".<suffix>" beside path,
// which MoveFileExW then names path without replacing anything; the temporary is removed
// whenever it does not get the name.
SaveResult SaveThroughTemporary(const std::filesystem::path& path, std::string_view bytes);

// A further name of a pending file where the file system has no hard links: every byte of the
// open file source (read from its start) into copy, an open hidden temporary at copyPath, which
// then takes path as SaveThroughTemporary's does (never replacing anything). The caller closes
// and, unless saved, removes the copy. Handles are HANDLEs.
SaveResult CopyAndName(void* source, void* copy, const std::filesystem::path& copyPath,
                       const std::filesystem::path& path);

}  // namespace quorvane::windows_files
