#include "item_downloader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>

#include "quorvane/job/image_files.h"
#include "quorvane/job/media_fetch.h"
#include "quorvane/job/status_texts.h"
#include "quorvane/site/browser_headers.h"
#include "quorvane/site/file_type.h"
#include "quorvane/site/pasted_address.h"
#include "quorvane/web/http_session.h"

namespace quorvane {
namespace {

// Files above this size show their share received in part 1.
constexpr int64_t kShareShownAbove = int64_t{4} << 20;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// What one item's download left: its files, not yet named.
struct FetchedItem {
  std::unique_ptr<PendingFile> still;
  std::string extension;
  std::unique_ptr<PendingFile> motion;  // null when there is none or it failed
  MotionSaved motionState = MotionSaved::kNoMotion;
};

// The names an item got in the folder: the still's first; none when it could not be saved.
struct PublishedItem {
  std::vector<std::filesystem::path> paths;
  MotionSaved motion = MotionSaved::kNoMotion;
};

// The first of addresses that gives a whole, non-empty file (a picture for the first
// `originals`), in a new pending file; null when none does or the folder fails (recorded).
class FileFetch {
 public:
  FileFetch(HttpSession& session, const std::filesystem::path& folder, JobTally& tally)
      : session_(session), folder_(folder), tally_(tally) {}

  std::unique_ptr<PendingFile> FirstGood(const std::vector<std::string>& addresses,
                                         size_t originals, MediaFetchRequest request) {
    for (size_t i = 0; i < addresses.size(); ++i) {
      // Only the web's own schemes: a "file:" or "javascript:" address is never fetched.
      if (HostOfAddress(addresses[i]).empty()) continue;
      FileError error = FileError::kNone;
      std::unique_ptr<PendingFile> file = PendingFile::Create(folder_, &error);
      if (file == nullptr) {
        tally_.RecordFileError(error);
        return nullptr;
      }
      request.url = addresses[i];
      const MediaFetchResult result = FetchMediaToFile(session_, request, *file);
      if (result.outcome == MediaFetchOutcome::kFileError) {
        tally_.RecordFileError(file->Error());
        return nullptr;
      }
      if (result.outcome != MediaFetchOutcome::kComplete || file->Size() == 0) continue;
      if (i < originals && !IsPictureType(FileTypeOfBytes(file->FirstBytes()))) continue;
      return file;
    }
    return nullptr;
  }

 private:
  HttpSession& session_;
  const std::filesystem::path& folder_;
  JobTally& tally_;
};

// Items in the note's order take turns at the folder.
class Turns {
 public:
  void WaitFor(int32_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return turn_ == index; });
  }
  void Pass() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++turn_;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int32_t turn_ = 0;
};

class ItemDownloader {
 public:
  ItemDownloader(const std::vector<NoteItem>& items, const ItemDownloadSettings& settings,
                 JobTally& tally)
      : items_(items),
        settings_(settings),
        tally_(tally),
        count_(static_cast<int32_t>(items.size())) {
    base_.headerLines = BrowserMediaHeaderLines(settings.pageAddress);
    base_.timeoutMilliseconds =
        (settings.timeoutSeconds > 0 ? std::min(settings.timeoutSeconds, 2147483) : 30) * 1000;
    base_.proxy = settings.proxy;
  }

  void Run() {
    const int32_t threads = std::clamp(settings_.parallelDownloads, 1, std::max(count_, 1));
    RunOnThreads(
        threads, [this] { Work(); }, settings_.startThread);
  }

 private:
  // One thread's share: items claimed until none is left, over one kept-open session.
  void Work() {
    HttpSession session;
    for (std::optional<int32_t> index = ClaimItem(); index; index = ClaimItem()) {
      tally_.Status(StatusDownloading(*index + 1, count_));
      FetchedItem fetched = FetchItem(session, *index);
      turns_.WaitFor(*index);
      const PublishedItem published = PublishItem(fetched);
      Tally(published);
      turns_.Pass();
    }
  }

  std::optional<int32_t> ClaimItem() {
    const int32_t index = next_.fetch_add(1);
    if (index >= count_) return std::nullopt;
    return index;
  }

  FetchedItem FetchItem(HttpSession& session, int32_t index) {
    FetchedItem fetched;
    if (!settings_.folder) return fetched;
    const NoteItem& item = items_[static_cast<size_t>(index)];
    MediaFetchRequest request = base_;
    request.progress = [this, index](int64_t bytes, int64_t whole) {
      ShowProgress(index, bytes, whole);
    };
    FileFetch files(session, *settings_.folder, tally_);
    fetched.still = files.FirstGood(item.addresses, item.originals, request);
    if (fetched.still == nullptr) return fetched;
    fetched.extension = std::string(
        ExtensionOf(FileTypeOfBytes(fetched.still->FirstBytes()), item.unknownExtension));
    if (!item.motionAddresses.empty()) {
      fetched.motion = files.FirstGood(item.motionAddresses, 0, request);
      fetched.motionState = fetched.motion != nullptr ? MotionSaved::kSaved : MotionSaved::kFailed;
    }
    return fetched;
  }

  // A few times a second at most, across the threads.
  void ShowProgress(int32_t index, int64_t bytes, int64_t whole) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(progressMutex_);
    if (now - lastShown_ < kProgressInterval) return;
    lastShown_ = now;
    tally_.Progress({index + 1, count_, bytes, whole});
    if (whole > kShareShownAbove) {
      tally_.Status(
          StatusDownloadingShare(index + 1, count_, static_cast<int32_t>(bytes * 100 / whole)));
    }
  }

  // Names the still, and a live photo's motion beside it under the same name. A name is drawn
  // until the still gets one that is free and, for a live photo, the motion's is free as well.
  // When the motion's name is taken after the still got its own, the pair is named anew: the
  // still's new name is linked before its old one goes, since a file that never had a name of
  // its own (O_TMPFILE) cannot be named again once its only name is gone.
  PublishedItem PublishItem(FetchedItem& fetched) {
    PublishedItem published;
    if (fetched.still == nullptr) return published;
    std::optional<std::filesystem::path> still;
    std::optional<std::filesystem::path> motion;
    for (int32_t attempt = 0; attempt < settings_.nameAttempts; ++attempt) {
      // The names are ASCII letters, so their bytes are the same in every encoding.
      const std::string name(settings_.drawName().View());
      const std::filesystem::path path = *settings_.folder / (name + fetched.extension);
      const std::filesystem::path motionPath = *settings_.folder / (name + ".mp4");
      std::error_code ignored;
      if (fetched.motion != nullptr && std::filesystem::exists(motionPath, ignored)) continue;
      const SaveOutcome outcome = fetched.still->Publish(path);
      if (outcome == SaveOutcome::kNameTaken) continue;
      if (outcome != SaveOutcome::kSaved) {
        tally_.RecordFileError(fetched.still->Error());
        break;
      }
      if (still) std::filesystem::remove(*still, ignored);
      still = path;
      if (fetched.motion == nullptr) break;
      const SaveOutcome motionOutcome = fetched.motion->Publish(motionPath);
      if (motionOutcome == SaveOutcome::kNameTaken) continue;  // taken since the look
      if (motionOutcome == SaveOutcome::kSaved) {
        motion = motionPath;
      } else {
        tally_.RecordFileError(fetched.motion->Error());
      }
      break;
    }
    if (!still) return published;
    published.paths.push_back(*still);
    if (motion) published.paths.push_back(*motion);
    published.motion = fetched.motionState == MotionSaved::kNoMotion ? MotionSaved::kNoMotion
                       : motion                                      ? MotionSaved::kSaved
                                                                     : MotionSaved::kFailed;
    return published;
  }

  void Tally(const PublishedItem& published) {
    if (published.paths.empty()) {
      tally_.Failed();
    } else {
      tally_.Saved(published.paths, published.motion);
    }
  }

  const std::vector<NoteItem>& items_;
  const ItemDownloadSettings& settings_;
  JobTally& tally_;
  const int32_t count_;
  MediaFetchRequest base_;
  std::atomic<int32_t> next_{0};
  Turns turns_;
  std::mutex progressMutex_;
  std::chrono::steady_clock::time_point lastShown_ =
      std::chrono::steady_clock::now() - kProgressInterval;
};

}  // namespace

void DownloadItems(const std::vector<NoteItem>& items, const ItemDownloadSettings& settings,
                   JobTally& tally) {
  ItemDownloader(items, settings, tally).Run();
}

}  // namespace quorvane
