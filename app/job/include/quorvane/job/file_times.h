// The modification times of a note's saved files ("--mtime"): as written (today's behaviour) or
// the note's publish time, items a second apart in the note's order, so that sorting a folder
// by time keeps each note's order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quorvane {

enum class FileTimeMode {
  kWritten,  // "download": the files keep the time they were written
  kPublish,  // "publish": the note's publish time
};

// "download" or "publish" (exactly so); std::nullopt for anything else.
std::optional<FileTimeMode> ParseFileTimeMode(std::string_view text);

// The time, in Unix milliseconds, for the files of the item at 1-based place index in the note:
// the publish time plus index - 1 seconds (by the place in the note, not among the chosen items,
// so an item gets the same time whichever items are chosen; a live photo's still and motion
// share their item's time). std::nullopt for kWritten or an unknown publish time: the files are
// left as they are.
std::optional<int64_t> PlannedFileTime(FileTimeMode mode,
                                       std::optional<int64_t> publishMilliseconds, int32_t index);

// Sets the modification time of the file at path (to the millisecond where the file system
// keeps it, else rounded down by it). False when it cannot be set, also for a time outside the
// years 1900..2399, which the system's file clock may not reach.
bool SetFileModificationTime(const std::filesystem::path& path, int64_t unixMilliseconds);

}  // namespace quorvane
