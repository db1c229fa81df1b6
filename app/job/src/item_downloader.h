// The note's items on the state path: several threads take the chosen items in the note's order,
// each fetches its item into pending files over a session of its own, waits for the item's turn,
// publishes the still and its motion under one name (one stem, the motion's extension ".mp4"),
// sets their times, and tallies what came of it. Items are linked into the folder strictly in
// the note's order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "job_tally.h"
#include "note_items.h"
#include "quorvane/text/text.h"
#include "worker_threads.h"

namespace quorvane {

// One chosen item: what to fetch, and its 1-based place among the note's items.
struct ChosenItem {
  NoteItem item;
  int32_t place = 1;
};

// The file name (UTF-8, one path component ending in extension) of the item at a 1-based place
// for one attempt at publishing it: attempt 0 first, then 1, 2, ... each time a name was taken.
using ItemFileName = std::function<std::string(int32_t place, ItemKind kind,
                                               std::string_view extension, int32_t attempt)>;

// The modification time in Unix milliseconds for the files of the item at a 1-based place; no
// value: they keep the time they were written.
using ItemFileTime = std::function<std::optional<int64_t>(int32_t place)>;

struct ItemDownloadSettings {
  // Where the items go; no value when no folder is usable (every item then fails).
  std::optional<std::filesystem::path> folder;
  // The page's address, for the browser's header lines (Referer).
  std::string pageAddress;
  ItemFileName fileName;
  ItemFileTime fileTime;
  // The agent of those lines; empty: the built-in browser's (browser_headers.h).
  std::string userAgent;
  int32_t nameAttempts = 100;
  // The page fetch's proxy setting in UTF-8; empty: none.
  std::string proxy;
  // The inactivity limit in seconds; 0 or less: 30.
  int32_t timeoutSeconds = 0;
  // Items fetched at once (at least 1, at most one thread per item).
  int32_t parallelDownloads = 3;
  ThreadStarter startThread;
};

// Downloads every item, showing "正在下载... i/n" (i and n among the chosen items, and a big
// file's share) through the tally, and adds each item's outcome to it. Returns when every item
// has its outcome.
void DownloadItems(const std::vector<ChosenItem>& items, const ItemDownloadSettings& settings,
                   JobTally& tally);

// Sets the modification time of each of paths to when (nothing for no value); a file whose time
// cannot be set gives the tally a file_times_not_set warning.
void SetFileTimes(const std::vector<std::filesystem::path>& paths, std::optional<int64_t> when,
                  JobTally& tally);

}  // namespace quorvane
