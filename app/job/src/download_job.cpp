// The job in its steps: the page (site_page_fetch.cpp), then the picture elements one after
// another, or the note's items (item_downloader.cpp), then the outcome and its status.
#include "quorvane/job/download_job.h"

#include "item_downloader.h"
#include "job_tally.h"
#include "note_items.h"
#include "quorvane/job/picture_fetch.h"
#include "quorvane/job/random_names.h"
#include "quorvane/regex/regex_object.h"
#include "quorvane/site/file_type.h"
#include "quorvane/site/note_state.h"
#include "quorvane/site/pasted_address.h"
#include "quorvane/text/code_page.h"

namespace quorvane {
namespace {

class Job {
 public:
  Job(JobWindow& window, const DownloadSettings& settings)
      : settings_(settings), tally_(window, summary_) {
    const std::filesystem::path runDirectory =
        settings.runDirectory.empty() ? RunDirectory() : settings.runDirectory;
    // Without a known run directory there is no image folder: nothing is saved anywhere else.
    if (!settings.imageFolder.empty()) {
      folder_ = settings.imageFolder;
    } else if (!runDirectory.empty()) {
      folder_ = ImageFolder(runDirectory);
    }
  }

  DownloadSummary Run(const NotePage& page);

 private:
  Text DrawName() const { return settings_.drawName ? settings_.drawName() : RandomLetters(15, 2); }
  void SaveElementPictures(RegexObject& matcher, int32_t count);
  void SaveNoteItems(const NoteState& note, const std::string& pageAddress);
  // The reason from the counts and the file errors, and its status.
  void Finish();
  void EndWith(JobReason reason, const Text& status) {
    summary_.reason = reason;
    tally_.Status(status);
  }

  const DownloadSettings& settings_;
  std::optional<std::filesystem::path> folder_;
  DownloadSummary summary_;
  JobTally tally_;
};

DownloadSummary Job::Run(const NotePage& page) {
  summary_.address = page.address;
  if (page.failure != JobReason::kNone) {
    EndWith(page.failure, PageFailureStatus(page));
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
    EndWith(JobReason::kNoteMissing, StatusNoteMissing());
    return summary_;
  }
  if (note.outcome == StateOutcome::kNoState) {
    EndWith(JobReason::kNoPictures, StatusNoPictures());
    return summary_;
  }
  summary_.noteId = note.noteId;
  summary_.noteType = note.type;
  SaveNoteItems(note, page.address);
  Finish();
  return summary_;
}

// The picture elements' layout: each picture whole in memory by the picture fetch, one after
// another, saved under a name no file had.
void Job::SaveElementPictures(RegexObject& matcher, int32_t count) {
  tally_.Status(StatusDownloadingStart());
  for (int32_t i = 1; i <= count; ++i) {
    tally_.Status(StatusDownloading(i, count));
    const Text pictureUrl = ConcatText(Text("http:"), matcher.GroupText(i, 1));
    bool wholeReply = false;
    const ByteSet bytes = HttpGetFile(pictureUrl, &wholeReply);
    // The file's type from its first bytes: a WebP saved as ".jpg" would be a wrong file.
    const std::string extension(ExtensionOf(FileTypeOfBytes(bytes.View())));
    SaveOutcome outcome = SaveOutcome::kFailed;
    std::filesystem::path path;
    for (int32_t attempt = 0; wholeReply && folder_ && attempt < settings_.nameAttempts;
         ++attempt) {
      // The names are ASCII letters, so their bytes are the same in every encoding.
      path = *folder_ / (std::string(DrawName().View()) + extension);
      FileError error = FileError::kNone;
      outcome = SaveNewFile(path, bytes.View(), &error);
      if (error != FileError::kNone) tally_.RecordFileError(error);
      if (outcome != SaveOutcome::kNameTaken) break;
    }
    if (outcome == SaveOutcome::kSaved) {
      tally_.Saved({path}, MotionSaved::kNoMotion);
    } else {
      tally_.Failed();
    }
  }
}

void Job::SaveNoteItems(const NoteState& note, const std::string& pageAddress) {
  const std::vector<NoteItem> items = ItemsOf(note);
  summary_.found = static_cast<int32_t>(items.size());
  if (items.empty()) return;
  tally_.Status(StatusDownloadingStart());
  DownloadItems(items,
                {.folder = folder_,
                 .pageAddress = pageAddress,
                 .drawName = [this] { return DrawName(); },
                 .nameAttempts = settings_.nameAttempts,
                 .proxy = TextToUtf8(settings_.proxy),
                 .timeoutSeconds = settings_.timeoutSeconds,
                 .parallelDownloads = settings_.parallelDownloads,
                 .startThread = settings_.startThread},
                tally_);
}

void Job::Finish() {
  // The threads are done: the summary is this thread's alone again.
  JobReason reason = JobReason::kNone;
  if (summary_.found == 0) {
    reason = JobReason::kNoPictures;
  } else if (summary_.fileError == FileError::kDiskFull) {
    reason = JobReason::kDiskFull;
  } else if (summary_.fileError == FileError::kNotWritable) {
    reason = JobReason::kFolder;
  } else if (summary_.failed > 0) {
    reason = JobReason::kItemsFailed;
  } else if (summary_.motionsFailed > 0) {
    reason = JobReason::kMotionsFailed;
  }
  EndWith(reason, FinalStatus(reason, summary_.saved, summary_.failed, summary_.motionsFailed));
}

}  // namespace

DownloadSummary SaveNotePage(JobWindow& window, const DownloadSettings& settings,
                             const NotePage& page) {
  return Job(window, settings).Run(page);
}

DownloadSummary DownloadImages(JobWindow& window, const DownloadSettings& settings) {
  // The window gives the edit box's text in code page 936; from here on it is UTF-8.
  const std::string pasted = TextToUtf8(window.ReadAddress());
  window.SetStatusPart(1, StatusFetchingPage());
  return SaveNotePage(window, settings, FetchNotePage(pasted, settings));
}

}  // namespace quorvane
