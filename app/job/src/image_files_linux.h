// The two ways the Linux files service saves a new file, for tests that force the second.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "quorvane/job/image_files.h"

namespace quorvane::linux_files {

// An unnamed O_TMPFILE file open for reading and writing in a folder, or why there is none.
struct UnnamedFile {
  enum class State {
    kOpen,         // fd is open
    kUnsupported,  // the kernel or the file system has no unnamed files: take the named way
    kFailed,       // error says why
  };
  State state = State::kFailed;
  int fd = -1;
  FileError error = FileError::kOther;
};
UnnamedFile OpenUnnamedFile(const std::filesystem::path& folder);

// What a save came to, and why when it failed (kNone otherwise).
struct SaveResult {
  SaveOutcome outcome = SaveOutcome::kFailed;
  FileError error = FileError::kNone;
};

// Through an unnamed O_TMPFILE file linked in when complete. std::nullopt when the file
// system refuses unnamed files (the caller then takes the named way).
std::optional<SaveResult> SaveThroughUnnamedFile(const std::filesystem::path& path,
                                                 std::string_view bytes);

// Through a hidden ".<name>.XXXXXX" file renamed without replacing when complete.
SaveResult SaveThroughNamedTemporary(const std::filesystem::path& path, std::string_view bytes);

// For tests: called on the publishing thread right after PendingFile::Publish has linked a file
// under path, before Publish returns; an empty function (the default) for none. Lets a test do
// something at that exact moment, such as take the name a live photo's motion is to get.
void SetAfterPublishForTesting(std::function<void(const std::filesystem::path&)> observer);

}  // namespace quorvane::linux_files
