#include "quorvane/job/download_job.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "quorvane/job/image_files.h"
#include "quorvane/job/media_fetch.h"
#include "quorvane/job/picture_fetch.h"
#include "quorvane/job/random_names.h"
#include "quorvane/regex/regex_object.h"
#include "quorvane/site/browser_headers.h"
#include "quorvane/site/file_type.h"
#include "quorvane/site/note_state.h"
#include "quorvane/site/original_picture.h"
#include "quorvane/site/pasted_address.h"
#include "quorvane/text/byte_set.h"
#include "quorvane/text/code_page.h"
#include "quorvane/web/http_session.h"
#include "quorvane/web/web_request.h"

namespace quorvane {
namespace {

constexpr int32_t kProgressPart = 1;
// The site's redirects followed by the job, as many as the page fetch would follow.
constexpr int kMostRedirects = 10;
// Files above this size show their share received in part 1.
constexpr int64_t kShareShownAbove = int64_t{4} << 20;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += "\r\n";
    joined += line;
  }
  return joined;
}

// The browser's header lines with the user's own agent in place of the built-in one.
std::vector<std::string> WithUserAgent(std::vector<std::string> lines, const std::string& agent) {
  std::string clean;
  for (const char c : agent) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  }
  if (clean.empty()) return lines;
  for (std::string& line : lines) {
    if (line.size() > 11 && (line[0] == 'U' || line[0] == 'u') &&
        line.compare(1, 10, "ser-Agent:") == 0) {
      line = "User-Agent: " + clean;
    }
  }
  return lines;
}

WebRequestOptions PageOptions(const DownloadSettings& settings, Text* statusText, ByteSet* bytes) {
  WebRequestOptions options;
  options.StatusText = statusText;
  options.ResponseBytes = bytes;
  options.ProxyAddress = settings.proxy;
  options.TimeoutSeconds = settings.timeoutSeconds;
  return options;
}

// An address that is not the site's goes to the page fetch exactly as pasted, which follows its
// redirects itself.
void FetchPlainPage(const Text& address, const DownloadSettings& settings, NotePage* page) {
  Text statusText;
  page->text = WebRequest(address, PageOptions(settings, &statusText, &page->bytes));
  page->address = TextToUtf8(address);
  page->failure = PageFailureStatus(page->text, statusText);
}

// The site's pages with a browser's header lines, redirects followed here so that the job sees
// where they lead: a short link to its note, a note to the verification page or the home page.
void FetchSitePage(const PastedAddress& pasted, const DownloadSettings& settings, NotePage* page) {
  Text cookies = settings.cookies;
  std::string address = pasted.address;
  Text statusText;
  for (int hop = 0;; ++hop) {
    Text location;
    statusText = Text();
    page->bytes = ByteSet();
    WebRequestOptions options = PageOptions(settings, &statusText, &page->bytes);
    options.ExtraHeaders =
        Text(JoinLines(WithUserAgent(BrowserPageHeaderLines(), settings.userAgent)));
    options.NoRedirect = true;
    options.RedirectLocation = &location;
    // Cookies the site sets on the way travel on, as a browser's would.
    options.RequestCookies = &cookies;
    page->text = WebRequest(Text(address), options);
    page->address = address;
    const int code = StatusCodeOf(statusText);
    if (code == 461 || IsVerificationAddress(address)) {
      page->failure = StatusVerificationNeeded();
      return;
    }
    const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
    if (!redirect || location.Empty()) break;
    const std::string next = ResolveLocation(address, location.View());
    if (next.empty() || hop >= kMostRedirects) {
      page->failure = pasted.kind == PastedKind::kShortLink ? StatusShortLinkInvalid()
                                                            : PageFailureStatus(Text(), statusText);
      return;
    }
    if (IsVerificationAddress(next)) {
      page->failure = StatusVerificationNeeded();
      return;
    }
    address = next;
  }

  const bool onNote = !NoteIdOfAddress(address).empty();
  if (pasted.kind == PastedKind::kShortLink && !onNote) {
    page->failure = StatusShortLinkInvalid();
    return;
  }
  if (pasted.kind == PastedKind::kNotePage && !onNote && IsSiteHost(HostOfAddress(address))) {
    // The site sends notes it will not show to its home page.
    page->failure = StatusNoteMissing();
    return;
  }
  const Text failure = PageFailureStatus(page->text, statusText);
  if (!failure.Empty()) {
    page->failure = StatusCodeOf(statusText) == 404 && onNote ? StatusNoteMissing() : failure;
  }
}

// One job's state shared by its steps (and, on the state path, its download threads).
class Job {
 public:
  Job(JobWindow& window, const DownloadSettings& settings) : window_(window), settings_(settings) {
    const std::filesystem::path runDirectory =
        settings.runDirectory.empty() ? RunDirectory() : settings.runDirectory;
    folder_ = !settings.imageFolder.empty() ? settings.imageFolder : ImageFolder(runDirectory);
    // Without a known run directory there is no image folder: nothing is saved anywhere else.
    folderKnown_ = !settings.imageFolder.empty() || !runDirectory.empty();
  }

  DownloadSummary Run(const NotePage& page);

 private:
  void Status(const Text& text) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    summary_.status = text;
    window_.SetStatusPart(kProgressPart, text);
  }
  Text DrawName() const { return settings_.drawName ? settings_.drawName() : RandomLetters(15, 2); }

  void SaveElementPictures(RegexObject& matcher, int32_t count);
  void SaveNoteItems(const NoteState& note, const std::string& pageAddress);
  void RecordFileError(FileError error) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    if (summary_.fileError == FileError::kNone) summary_.fileError = error;
  }
  void Finish();

  JobWindow& window_;
  const DownloadSettings& settings_;
  std::filesystem::path folder_;
  bool folderKnown_ = false;
  std::mutex statusMutex_;
  DownloadSummary summary_;
};

DownloadSummary Job::Run(const NotePage& page) {
  summary_.address = page.address;
  if (!page.failure.Empty()) {
    Status(page.failure);
    return summary_;
  }
  summary_.pageFetched = true;

  RegexObject matcher;
  matcher.Create(kPicturePattern, page.text);
  const int32_t count = matcher.MatchCount();
  if (count > 0) {
    summary_.found = count;
    SaveElementPictures(matcher, count);
    Finish();
    return summary_;
  }

  const NoteState note = ReadNoteState(page.bytes.View(), NoteIdOfAddress(page.address));
  if (note.outcome == StateOutcome::kNoteMissing) {
    Status(StatusNoteMissing());
    return summary_;
  }
  if (note.outcome == StateOutcome::kNoState) {
    Status(StatusNoPictures());
    return summary_;
  }
  summary_.noteId = note.noteId;
  summary_.noteType = note.type;
  SaveNoteItems(note, page.address);
  Finish();
  return summary_;
}

void Job::SaveElementPictures(RegexObject& matcher, int32_t count) {
  Status(StatusDownloadingStart());
  for (int32_t i = 1; i <= count; ++i) {
    Status(StatusDownloading(i, count));
    window_.ShowProgress({i, count, 0, -1});
    const Text pictureUrl = ConcatText(Text("http:"), matcher.GroupText(i, 1));
    bool wholeReply = false;
    const ByteSet bytes = HttpGetFile(pictureUrl, &wholeReply);
    // The file's type from its first bytes: a WebP saved as ".jpg" would be a wrong file.
    const std::string extension(ExtensionOf(FileTypeOfBytes(bytes.View())));
    SaveOutcome outcome = SaveOutcome::kFailed;
    std::filesystem::path path;
    for (int32_t attempt = 0; wholeReply && folderKnown_ && attempt < settings_.nameAttempts;
         ++attempt) {
      // The names are ASCII letters, so their bytes are the same in every encoding.
      path = folder_ / (std::string(DrawName().View()) + extension);
      FileError error = FileError::kNone;
      outcome = SaveNewFile(path, bytes.View(), &error);
      if (error != FileError::kNone) RecordFileError(error);
      if (outcome != SaveOutcome::kNameTaken) break;
    }
    if (outcome == SaveOutcome::kSaved) {
      ++summary_.saved;
      summary_.files.push_back(path);
    } else {
      ++summary_.failed;
    }
  }
}

// ---- the state path -----------------------------------------------------------------------

// One thing the note shows: a picture (with a live photo's motion) or the video.
struct NoteItem {
  // Addresses to try in order; the first `originals` must give a picture to count.
  std::vector<std::string> addresses;
  size_t originals = 0;
  std::string unknownExtension = ".jpg";
  std::vector<std::string> motionAddresses;
};

std::vector<NoteItem> ItemsOf(const NoteState& note) {
  std::vector<NoteItem> items;
  const bool video = note.hasVideo && note.type == "video";
  if (video) {
    // The video stands for the note; its cover is not saved separately.
    NoteItem item;
    const std::string original = OriginalVideoAddress(note.video.originVideoKey);
    if (!original.empty()) item.addresses.push_back(original);
    for (const std::string& address : note.video.streamAddresses) {
      if (std::find(item.addresses.begin(), item.addresses.end(), address) ==
          item.addresses.end()) {
        item.addresses.push_back(address);
      }
    }
    item.unknownExtension = ".mp4";
    items.push_back(std::move(item));
    return items;
  }
  for (const NotePicture& picture : note.pictures) {
    NoteItem item;
    for (const std::string& display : picture.displayAddresses) {
      const std::string original = OriginalPictureAddress(display);
      if (!original.empty()) {
        item.addresses.push_back(original);
        item.originals = 1;
        break;
      }
    }
    for (const std::string& display : picture.displayAddresses) {
      if (std::find(item.addresses.begin(), item.addresses.end(), display) ==
          item.addresses.end()) {
        item.addresses.push_back(display);
      }
    }
    item.motionAddresses = picture.motionAddresses;
    items.push_back(std::move(item));
  }
  return items;
}

// What one item's download left: its files, not yet named.
struct FetchedItem {
  std::unique_ptr<PendingFile> file;
  std::string extension;
  std::unique_ptr<PendingFile> motion;  // null when there is none or it failed
  bool motionFailed = false;
  FileError fileError = FileError::kNone;
};

// Fetches the first address of addresses that gives a whole, non-empty file (a picture for the
// first `originals`) into a new pending file.
std::unique_ptr<PendingFile> FetchFirstGood(HttpSession& session,
                                            const std::filesystem::path& folder,
                                            const std::vector<std::string>& addresses,
                                            size_t originals, MediaFetchRequest request,
                                            FileError* fileError) {
  for (size_t i = 0; i < addresses.size(); ++i) {
    // Only the web's own schemes: a "file:" or "javascript:" address is never fetched.
    if (HostOfAddress(addresses[i]).empty()) continue;
    std::unique_ptr<PendingFile> file = PendingFile::Create(folder, fileError);
    if (file == nullptr) return nullptr;
    request.url = addresses[i];
    const MediaFetchResult result = FetchMediaToFile(session, request, *file);
    if (result.outcome == MediaFetchOutcome::kFileError) {
      *fileError = file->Error();
      return nullptr;
    }
    if (result.outcome != MediaFetchOutcome::kComplete || file->Size() == 0) continue;
    if (i < originals && !IsPictureType(FileTypeOfBytes(file->FirstBytes()))) continue;
    return file;
  }
  return nullptr;
}

void Job::SaveNoteItems(const NoteState& note, const std::string& pageAddress) {
  const std::vector<NoteItem> items = ItemsOf(note);
  const int32_t count = static_cast<int32_t>(items.size());
  summary_.found = count;
  if (count == 0) {
    Status(StatusNoPictures());
    return;
  }
  Status(StatusDownloadingStart());

  MediaFetchRequest base;
  base.headerLines = WithUserAgent(BrowserMediaHeaderLines(pageAddress), settings_.userAgent);
  base.timeoutMilliseconds =
      (settings_.timeoutSeconds > 0 ? std::min(settings_.timeoutSeconds, 2147483) : 30) * 1000;
  base.proxy = TextToUtf8(settings_.proxy);

  std::atomic<int32_t> next{0};
  // Items are linked into the folder in the note's order: each waits for its turn.
  std::mutex turnMutex;
  std::condition_variable turnChanged;
  int32_t turn = 0;
  std::mutex progressMutex;
  auto lastShown = std::chrono::steady_clock::now() - kProgressInterval;

  const auto work = [&] {
    HttpSession session;
    for (;;) {
      const int32_t index = next.fetch_add(1);
      if (index >= count) return;
      const NoteItem& item = items[static_cast<size_t>(index)];
      Status(StatusDownloading(index + 1, count));
      window_.ShowProgress({index + 1, count, 0, -1});
      MediaFetchRequest request = base;
      request.progress = [&, index](int64_t bytes, int64_t whole) {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> lock(progressMutex);
        if (now - lastShown < kProgressInterval) return;
        lastShown = now;
        window_.ShowProgress({index + 1, count, bytes, whole});
        if (whole > kShareShownAbove) {
          Status(
              StatusDownloadingShare(index + 1, count, static_cast<int32_t>(bytes * 100 / whole)));
        }
      };

      FetchedItem fetched;
      if (folderKnown_) {
        fetched.file = FetchFirstGood(session, folder_, item.addresses, item.originals, request,
                                      &fetched.fileError);
      }
      if (fetched.file != nullptr) {
        fetched.extension = std::string(
            ExtensionOf(FileTypeOfBytes(fetched.file->FirstBytes()), item.unknownExtension));
        if (!item.motionAddresses.empty()) {
          fetched.motion = FetchFirstGood(session, folder_, item.motionAddresses, 0, request,
                                          &fetched.fileError);
          fetched.motionFailed = fetched.motion == nullptr;
        }
      }
      if (fetched.fileError != FileError::kNone) RecordFileError(fetched.fileError);

      std::unique_lock<std::mutex> lock(turnMutex);
      turnChanged.wait(lock, [&] { return turn == index; });
      bool saved = false;
      std::vector<std::filesystem::path> paths;
      for (int32_t attempt = 0; fetched.file != nullptr && attempt < settings_.nameAttempts;
           ++attempt) {
        const std::string name(DrawName().View());
        const std::filesystem::path path = folder_ / (name + fetched.extension);
        // A live photo's two files share one name: the motion's must be free as well.
        const std::filesystem::path motionPath = folder_ / (name + ".mp4");
        std::error_code ignored;
        if (fetched.motion != nullptr && std::filesystem::exists(motionPath, ignored)) continue;
        const SaveOutcome outcome = fetched.file->Publish(path);
        if (outcome == SaveOutcome::kNameTaken) continue;
        if (outcome != SaveOutcome::kSaved) {
          RecordFileError(fetched.file->Error());
          break;
        }
        paths.push_back(path);
        saved = true;
        if (fetched.motion != nullptr) {
          const SaveOutcome motionOutcome = fetched.motion->Publish(motionPath);
          if (motionOutcome == SaveOutcome::kNameTaken) {
            // Taken since the look: name the pair anew, the still included.
            std::filesystem::remove(path, ignored);
            paths.clear();
            saved = false;
            continue;
          }
          if (motionOutcome == SaveOutcome::kSaved) {
            paths.push_back(motionPath);
          } else {
            RecordFileError(fetched.motion->Error());
            fetched.motionFailed = true;
          }
        }
        break;
      }
      {
        std::lock_guard<std::mutex> statusLock(statusMutex_);
        if (saved) {
          ++summary_.saved;
          summary_.files.insert(summary_.files.end(), paths.begin(), paths.end());
          if (fetched.motionFailed) ++summary_.motionsFailed;
        } else {
          ++summary_.failed;
        }
      }
      ++turn;
      turnChanged.notify_all();
    }
  };

  const int32_t threads = std::clamp(settings_.parallelDownloads, 1, std::max(count, 1));
  std::vector<std::thread> workers;
  for (int32_t i = 1; i < threads; ++i) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
}

void Job::Finish() {
  if (summary_.fileError == FileError::kDiskFull) {
    Status(StatusDiskFull());
  } else if (summary_.fileError == FileError::kNotWritable) {
    Status(StatusFolderNotWritable());
  } else if (summary_.failed > 0) {
    Status(StatusCounts(summary_.saved, summary_.failed));
  } else if (summary_.motionsFailed > 0) {
    Status(StatusMotionsFailed(summary_.motionsFailed));
  } else {
    Status(StatusDone());
  }
}

}  // namespace

NotePage FetchNotePage(const Text& pasted, const DownloadSettings& settings) {
  NotePage page;
  const PastedAddress site = ReadPastedText(TextToUtf8(pasted));
  if (site.kind == PastedKind::kOther) {
    FetchPlainPage(pasted, settings, &page);
  } else {
    FetchSitePage(site, settings, &page);
  }
  return page;
}

DownloadSummary SaveNotePage(JobWindow& window, const DownloadSettings& settings,
                             const NotePage& page) {
  return Job(window, settings).Run(page);
}

DownloadSummary DownloadImages(JobWindow& window, const DownloadSettings& settings) {
  const Text pasted = window.ReadAddress();
  window.SetStatusPart(kProgressPart, StatusFetchingPage());
  return SaveNotePage(window, settings, FetchNotePage(pasted, settings));
}

}  // namespace quorvane
