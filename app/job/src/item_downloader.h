// The note's items on the state path: several threads take items in the note's order, each
// fetches its item into pending files over a session of its own, waits for the item's turn,
// publishes the still and its motion under one fresh name, and tallies what came of it. Items
// are linked into the folder strictly in the note's order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "job_tally.h"
#include "note_items.h"
#include "quorvane/text/text.h"
#include "worker_threads.h"

namespace quorvane {

struct ItemDownloadSettings {
  // Where the items go; no value when no image folder is known (every item then fails).
  std::optional<std::filesystem::path> folder;
  // The page's address, for the browser's header lines (Referer).
  std::string pageAddress;
  // Draws a file name without extension.
  std::function<Text()> drawName;
  int32_t nameAttempts = 100;
  // The page fetch's proxy setting in UTF-8; empty: none.
  std::string proxy;
  // The inactivity limit in seconds; 0 or less: 30.
  int32_t timeoutSeconds = 0;
  // Items fetched at once (at least 1, at most one thread per item).
  int32_t parallelDownloads = 3;
  ThreadStarter startThread;
};

// Downloads every item, showing "正在下载... i/n" (and a big file's share) through the tally,
// and adds each item's outcome to it. Returns when every item has its outcome.
void DownloadItems(const std::vector<NoteItem>& items, const ItemDownloadSettings& settings,
                   JobTally& tally);

}  // namespace quorvane
