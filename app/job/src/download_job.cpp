// The job in its steps: skip-saved's look into the record, the page (site_page_fetch.cpp), then
// the picture elements one after another, or the note's chosen items (item_downloader.cpp) in
// the note's folder with its info files, then the outcome, the record and the status.
#include "quorvane/job/download_job.h"

#include <system_error>

#include "item_downloader.h"
#include "job_record.h"
#include "job_tally.h"
#include "note_items.h"
#include "quorvane/job/note_info_files.h"
#include "quorvane/job/picture_fetch.h"
#include "quorvane/job/random_names.h"
#include "quorvane/job/safe_names.h"
#include "quorvane/regex/regex_object.h"
#include "quorvane/site/file_type.h"
#include "quorvane/site/note_state.h"
#include "quorvane/site/pasted_address.h"
#include "quorvane/site/site_signal.h"
#include "quorvane/text/code_page.h"

namespace quorvane {
namespace {

// The id a pasted text names when it is a note page's address; empty otherwise (a short link
// names none).
std::string NoteIdOfPasted(std::string_view pastedUtf8) {
  const PastedAddress pasted = ReadPastedText(pastedUtf8);
  return pasted.kind == PastedKind::kNotePage ? NoteIdOfAddress(pasted.address) : std::string();
}

// The words of a note's names from its page's state; fields the page lacks stay empty.
NoteNaming NamingOf(const NoteState& note, int32_t itemCount) {
  NoteNaming naming;
  naming.noteId = note.noteId;
  naming.title = note.words.title.value_or("");
  naming.authorNickname = note.words.authorNickname.value_or("");
  naming.authorId = note.words.authorUserId.value_or("");
  naming.publishMilliseconds = note.words.publishTimeMs;
  naming.itemCount = itemCount;
  return naming;
}

class Job {
 public:
  Job(JobWindow& window, const DownloadSettings& settings)
      : settings_(settings), tally_(window, summary_), record_(settings) {
    const std::filesystem::path runDirectory =
        settings.runDirectory.empty() ? RunDirectory() : settings.runDirectory;
    // Without a known run directory there is no image folder: nothing is saved anywhere else.
    if (!settings.imageFolder.empty()) {
      folder_ = settings.imageFolder;
    } else if (!runDirectory.empty()) {
      folder_ = ImageFolder(runDirectory);
    }
  }

  DownloadSummary Run(std::string_view pastedUtf8, const std::function<NotePage()>& fetchPage);

 private:
  // Whether skip-saved skips the note: the record holds it with every file there. Warns when
  // the record cannot be opened.
  bool Recorded(const std::string& noteId);
  Text DrawName() const { return settings_.drawName ? settings_.drawName() : RandomLetters(15, 2); }
  // The name of an item for one attempt, from the settings' template; {random} drawn afresh.
  std::string FileName(NoteNaming naming, int32_t place, ItemKind kind, std::string_view extension,
                       int32_t attempt) const;
  DownloadSummary Skip(const std::string& noteId);
  void ReadPage(const NotePage& page);
  void SaveElementPictures(RegexObject& matcher, int32_t count, const std::string& pageAddress);
  void SaveNoteItems(const NoteState& note, const std::string& pageAddress);
  // The note's folder under the image folder, made level by level (only inside an existing
  // image folder); no value, with the file error tallied, when it cannot be made.
  std::optional<std::filesystem::path> NoteFolder(const NoteNaming& naming);
  // Removes the folders this job made when nothing was saved into them.
  void RemoveEmptyFolders();
  void SaveInfoFiles(const std::filesystem::path& folder, const NoteState& note,
                     const std::string& pageAddress, std::optional<int64_t> time);
  void RecordNote(const std::filesystem::path& folder);
  // The reason from the counts and the file errors, the record for a note saved whole, and the
  // final status.
  void Finish();
  void EndWith(JobReason reason, const Text& status) {
    summary_.reason = reason;
    tally_.Status(status);
  }

  const DownloadSettings& settings_;
  std::optional<std::filesystem::path> folder_;
  DownloadSummary summary_;
  JobTally tally_;
  JobRecord record_;
  // The folder the note's files went to, and the folders made for it (the deepest last).
  std::optional<std::filesystem::path> noteFolder_;
  std::vector<std::filesystem::path> madeFolders_;
  bool noneChosen_ = false;
  std::string lookedUp_;
};

bool Job::Recorded(const std::string& noteId) {
  // The pasted address's id, looked up already, is not looked up again once the page names it.
  if (noteId.empty() || noteId == lookedUp_) return false;
  lookedUp_ = noteId;
  std::string problem;
  const bool skipped = record_.SkipsNote(noteId, &problem);
  if (!problem.empty()) tally_.Warn(WarningKind::kRecordNotWritten, problem);
  return skipped;
}

DownloadSummary Job::Skip(const std::string& noteId) {
  summary_.noteId = noteId;
  EndWith(JobReason::kAlreadySaved, FinalStatus(JobReason::kAlreadySaved, 0, 0, 0));
  return summary_;
}

DownloadSummary Job::Run(std::string_view pastedUtf8, const std::function<NotePage()>& fetchPage) {
  // A note page's address names the note: a note saved before costs no request at all.
  const std::string pastedId = NoteIdOfPasted(pastedUtf8);
  if (Recorded(pastedId)) {
    summary_.address = ReadPastedText(pastedUtf8).address;
    return Skip(pastedId);
  }
  ReadPage(fetchPage());
  return summary_;
}

void Job::ReadPage(const NotePage& page) {
  summary_.address = page.address;
  if (page.failure != JobReason::kNone) {
    EndWith(page.failure, PageFailureStatus(page));
    return;
  }
  summary_.pageFetched = true;

  RegexObject matcher;
  matcher.Create(kPicturePattern, page.text);
  const int32_t count = matcher.MatchCount();
  if (count > 0) {
    summary_.found = count;
    SaveElementPictures(matcher, count, page.address);
    Finish();
    return;
  }

  const NoteState note = ReadNoteState(page.bytes.View(), NoteIdOfAddress(page.address));
  // The site's answer on the page itself, by its codes: a failure state (a note that is not
  // there among them), a note of placeholder pictures or the generic page (never saved), the
  // page of a note kept from this visitor.
  SiteAnswer onPage;
  onPage.httpStatus = page.statusCode;
  onPage.address = page.address;
  onPage.page = page.bytes.View();
  onPage.state = &note;
  const JobReason answer = ReasonOfSiteSignal(ClassifySiteAnswer(onPage));
  if (answer != JobReason::kNone) {
    EndWith(answer, SiteAnswerStatus(answer));
    return;
  }
  if (note.outcome == StateOutcome::kNoState) {
    EndWith(JobReason::kNoPictures, StatusNoPictures());
    return;
  }
  summary_.noteId = note.noteId;
  summary_.noteType = note.type;
  // A short link's note: its id is known only now, before any of its media is fetched.
  if (Recorded(note.noteId)) {
    Skip(note.noteId);
    return;
  }
  SaveNoteItems(note, page.address);
  Finish();
}

std::string Job::FileName(NoteNaming naming, int32_t place, ItemKind kind,
                          std::string_view extension, int32_t attempt) const {
  naming.index = place;
  naming.kind = kind;
  if (settings_.nameTemplate.Uses(NameField::kRandom)) {
    // The letters are ASCII, so their bytes are the same in every encoding.
    naming.random = std::string(DrawName().View());
  }
  return NoteFileName(settings_.nameTemplate, naming, extension, attempt);
}

std::optional<std::filesystem::path> Job::NoteFolder(const NoteNaming& naming) {
  if (!folder_) return std::nullopt;
  const std::filesystem::path relative = NoteFolderPath(settings_.folders, naming);
  std::filesystem::path folder = *folder_;
  std::error_code error;
  // Inside an existing image folder only: a missing one fails as it always did.
  if (!relative.empty() && std::filesystem::is_directory(folder, error)) {
    for (const std::filesystem::path& level : relative) {
      folder /= level;
      if (MakeDirectory(folder)) {
        madeFolders_.push_back(folder);
      } else if (!std::filesystem::is_directory(folder, error)) {
        tally_.RecordFileError(FileError::kNotWritable);
        return std::nullopt;
      }
    }
  }
  noteFolder_ = folder;
  return folder;
}

void Job::RemoveEmptyFolders() {
  if (!summary_.files.empty()) return;
  for (auto made = madeFolders_.rbegin(); made != madeFolders_.rend(); ++made) {
    std::error_code ignored;
    std::filesystem::remove(*made, ignored);  // an empty folder only
  }
}

// The picture elements' layout: each picture whole in memory by the picture fetch, one after
// another, saved under a name no file had.
void Job::SaveElementPictures(RegexObject& matcher, int32_t count, const std::string& pageAddress) {
  NoteNaming naming;
  naming.noteId = NoteIdOfAddress(pageAddress);
  naming.itemCount = count;
  const std::vector<int32_t> places = settings_.items.Select(count);
  if (places.empty()) {
    noneChosen_ = true;
    return;
  }
  const std::optional<std::filesystem::path> folder = NoteFolder(naming);
  tally_.Status(StatusDownloadingStart());
  const int32_t chosen = static_cast<int32_t>(places.size());
  for (int32_t i = 1; i <= chosen; ++i) {
    const int32_t place = places[static_cast<size_t>(i - 1)];
    tally_.Status(StatusDownloading(i, chosen));
    tally_.Progress({i, chosen, 0, -1});
    const Text pictureUrl = ConcatText(Text("http:"), matcher.GroupText(place, 1));
    bool wholeReply = false;
    const ByteSet bytes = HttpGetFile(pictureUrl, &wholeReply);
    // The file's type from its first bytes: a WebP saved as ".jpg" would be a wrong file.
    const std::string extension(ExtensionOf(FileTypeOfBytes(bytes.View())));
    SaveOutcome outcome = SaveOutcome::kFailed;
    std::filesystem::path path;
    for (int32_t attempt = 0; wholeReply && folder && attempt < settings_.nameAttempts; ++attempt) {
      path =
          *folder / PathFromUtf8(FileName(naming, place, ItemKind::kPicture, extension, attempt));
      FileError error = FileError::kNone;
      outcome = SaveNewFile(path, bytes.View(), &error);
      if (error != FileError::kNone) tally_.RecordFileError(error);
      if (outcome != SaveOutcome::kNameTaken) break;
    }
    // No publish time on this layout: the files keep the time they were written.
    if (outcome == SaveOutcome::kSaved) {
      tally_.Saved({path}, MotionSaved::kNoMotion);
    } else {
      tally_.Failed();
    }
  }
  RemoveEmptyFolders();
}

void Job::SaveNoteItems(const NoteState& note, const std::string& pageAddress) {
  const std::vector<NoteItem> items = ItemsOf(note, settings_.streamPreference);
  summary_.found = static_cast<int32_t>(items.size());
  if (items.empty()) return;
  const std::vector<int32_t> places = settings_.items.Select(summary_.found);
  if (places.empty()) {
    noneChosen_ = true;
    return;
  }
  std::vector<ChosenItem> chosen;
  chosen.reserve(places.size());
  for (const int32_t place : places)
    chosen.push_back({items[static_cast<size_t>(place - 1)], place});

  const NoteNaming naming = NamingOf(note, summary_.found);
  const std::optional<std::filesystem::path> folder = NoteFolder(naming);
  const std::optional<int64_t> publish = note.words.publishTimeMs;
  tally_.Status(StatusDownloadingStart());
  DownloadItems(chosen,
                {.folder = folder,
                 .pageAddress = pageAddress,
                 .fileName =
                     [this, &naming](int32_t place, ItemKind kind, std::string_view extension,
                                     int32_t attempt) {
                       return FileName(naming, place, kind, extension, attempt);
                     },
                 .fileTime =
                     [this, publish](int32_t place) {
                       return PlannedFileTime(settings_.fileTimes, publish, place);
                     },
                 .userAgent = settings_.userAgent,
                 .nameAttempts = settings_.nameAttempts,
                 .proxy = TextToUtf8(settings_.proxy),
                 .timeoutSeconds = settings_.timeoutSeconds,
                 .parallelDownloads = settings_.parallelDownloads,
                 .startThread = settings_.startThread},
                tally_);
  // The threads are done: the summary is this thread's alone again.
  if (folder && !summary_.files.empty() && settings_.infoFiles == InfoFiles::kJsonAndText) {
    SaveInfoFiles(*folder, note, pageAddress, PlannedFileTime(settings_.fileTimes, publish, 1));
  }
  RemoveEmptyFolders();
}

void Job::SaveInfoFiles(const std::filesystem::path& folder, const NoteState& note,
                        const std::string& pageAddress, std::optional<int64_t> time) {
  // Named after the note's id: whatever the media's names, the note's words are easy to find.
  const NoteInfoFiles info = SaveNoteInfoFiles(folder, note.noteId, note, pageAddress,
                                               summary_.files, settings_.nameAttempts);
  if (info.outcome != SaveOutcome::kSaved) {
    if (info.error != FileError::kNone) tally_.RecordFileError(info.error);
    tally_.Warn(WarningKind::kInfoFilesNotWritten,
                Utf8OfPath(folder) + (info.outcome == SaveOutcome::kNameTaken
                                          ? ": every name tried for the info files was taken"
                                          : ": the info files cannot be written there"));
    return;
  }
  summary_.infoFiles = {info.json, info.text};
  SetFileTimes(summary_.infoFiles, time, tally_);
}

void Job::RecordNote(const std::filesystem::path& folder) {
  std::string problem;
  SavedRecord* record = record_.Get(&problem);
  if (record == nullptr) {
    if (!problem.empty()) tally_.Warn(WarningKind::kRecordNotWritten, problem);
    return;
  }
  std::vector<std::filesystem::path> files = summary_.files;
  files.insert(files.end(), summary_.infoFiles.begin(), summary_.infoFiles.end());
  const RecordWrite written = record->Record(
      {.noteId = summary_.noteId, .address = summary_.address, .folder = folder}, files);
  if (written.outcome != RecordOutcome::kWritten) {
    tally_.Warn(WarningKind::kRecordNotWritten, written.reason);
  }
}

void Job::Finish() {
  JobReason reason = JobReason::kNone;
  if (summary_.found == 0) {
    reason = JobReason::kNoPictures;
  } else if (noneChosen_) {
    reason = JobReason::kNoChosenItems;
  } else if (summary_.fileError == FileError::kDiskFull) {
    reason = JobReason::kDiskFull;
  } else if (summary_.fileError == FileError::kNotWritable) {
    reason = JobReason::kFolder;
  } else if (summary_.failed > 0) {
    reason = JobReason::kItemsFailed;
  } else if (summary_.motionsFailed > 0) {
    reason = JobReason::kMotionsFailed;
  }
  // Only a note saved whole is recorded: one partly saved is tried again by skip-saved.
  if (reason == JobReason::kNone && !summary_.noteId.empty() && noteFolder_) {
    RecordNote(*noteFolder_);
  }
  std::optional<WarningKind> firstWarning;
  if (!summary_.warnings.empty()) firstWarning = summary_.warnings.front().kind;
  EndWith(reason, FinalStatus(reason, summary_.saved, summary_.failed, summary_.motionsFailed,
                              firstWarning));
}

}  // namespace

DownloadSummary SaveNote(JobWindow& window, const DownloadSettings& settings,
                         std::string_view pastedUtf8, const std::function<NotePage()>& fetchPage) {
  return Job(window, settings).Run(pastedUtf8, fetchPage);
}

bool SkippedBeforePage(std::string_view pastedUtf8, const DownloadSettings& settings) {
  std::string ignored;  // the job itself warns when the record cannot be opened
  return JobRecord(settings).SkipsNote(NoteIdOfPasted(pastedUtf8), &ignored);
}

DownloadSummary DownloadImages(JobWindow& window, const DownloadSettings& settings) {
  // The window gives the edit box's text in code page 936; from here on it is UTF-8.
  const std::string pasted = TextToUtf8(window.ReadAddress());
  return SaveNote(window, settings, pasted, [&] {
    window.SetStatusPart(1, StatusFetchingPage());
    return FetchNotePage(pasted, settings);
  });
}

}  // namespace quorvane
