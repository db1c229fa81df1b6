// DownloadImages: the whole work of the tool. Reads what the user pasted from the window,
// fetches the note page, finds the note's pictures (and videos) and saves each into the image
// folder, by default under a fresh random name. Progress and the outcome go to status part 1
// (the texts are in status_texts.h):
//   "正在获取页面..."                  while the page is fetched
//   "正在下载..." / "正在下载... i/n"  while the items are fetched ("... i/n p%" for a big file)
//   "下载完毕", or the counts of what failed, at the end
//   why nothing could be saved otherwise (no pictures, one of the site's answers read by its
//   codes, a dead short link, the page fetch's failure, a full disk or an unwritable folder).
// The outcome is also typed: DownloadSummary::reason (job_outcome.h), from which the final
// status text is made.
//
// Two ways to a note's pictures, on one fetched page:
//   - picture elements (the page layout the tool was first made for): each picture fetched
//     whole in memory by the picture fetch, one after another;
//   - otherwise the page's state script (today's note pages, desktop or mobile): each picture at
//     original quality (the page's display address when the original is refused), a live photo's
//     motion beside it, a video note's video (its streams in the settings' preference, a master
//     that stops answering continued from its backups); streamed into the folder, up to three at
//     once over kept-open connections, with the browser's header lines (the settings' agent) and
//     the page's origin as Referer, over https on the site's media hosts. A page that is one of
//     the site's answers (a failure state, placeholder pictures, its generic page) saves nothing.
// Addresses on the site's hosts are fetched with a browser's header lines and the job follows
// their redirects itself, to see where they lead; any other address is fetched as it is.
// An item is saved only when it came whole with a 2xx status and is not empty, under a name no
// file had (a taken name is drawn anew), linked into the folder in the note's order.
//
// Saving the whole note (each part off by default, so that a job with default settings saves
// as it always did: random 15-letter names, one folder, no other files):
//   - names from a template (note_names.h), for every item: a live photo's still and motion
//     share one stem, two items never get one name (an index or " (n)" decides), nothing that
//     exists is replaced;
//   - folders for the author and the note under the image folder (FolderLayout), made as
//     needed, each level only inside an existing image folder; folders this job made and left
//     empty (nothing saved) are removed again;
//   - only the chosen items (ItemSelection, 1-based places in the note's order): the others are
//     not fetched; "i/n" in the status counts the chosen ones;
//   - the note's info files (note_info_files.h) beside its media, named after the note's id,
//     when at least one item was saved, listing the saved files in order;
//   - the files' times set to the note's publish time, items a second apart (file_times.h); the
//     info files get the publish time itself;
//   - the record of saved notes (saved_record.h): a note read from its page's state whose every
//     chosen item was saved is recorded with its files (media, then info files), in every job
//     unless the record is switched off. A note only partly saved is not recorded, so that a
//     later run with skip-saved tries it again. A record that cannot be opened or written never
//     stops a job: the note is saved, and the summary carries a record_not_written warning
//     (job_outcome.h) whose status "保存记录无法写入" replaces "下载完毕".
//   - skip-saved: a note the record holds with every file still there is skipped ("已保存过",
//     reason already_saved) without fetching any of its media. When the pasted address names
//     the note's id (a note page's address) the record is asked before anything is fetched, so
//     not even the page is; otherwise (a short link, a share text with one) the page is fetched
//     to learn the id. The record knows notes, not items: a note saved with some items chosen
//     counts as saved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "quorvane/job/file_times.h"
#include "quorvane/job/image_files.h"
#include "quorvane/job/item_selection.h"
#include "quorvane/job/job_outcome.h"
#include "quorvane/job/job_window.h"
#include "quorvane/job/note_names.h"
#include "quorvane/job/note_page.h"
#include "quorvane/job/note_saving.h"
#include "quorvane/job/saved_record.h"
#include "quorvane/job/status_texts.h"
#include "quorvane/site/video_choice.h"
#include "quorvane/text/text.h"

namespace quorvane {

// The picture-element pattern; group 1 is the address without "http:" and without the
// character before "jp" (so "//host/a.jpg" gives "//host/a").
inline constexpr const char* kPicturePattern =
    R"(<i class="img" style="background-image:url\((.*?).jpg?)";

struct DownloadSettings {
  // Where the image folder "小红书" is; empty: the program's own folder (RunDirectory()).
  std::filesystem::path runDirectory{};
  // The image folder itself; when not empty it is used instead of runDirectory / "小红书".
  std::filesystem::path imageFolder{};
  // Draws the letters of {random} (without extension); empty: RandomLetters(15, 2).
  std::function<Text()> drawName{};
  // How many names are tried for one picture before it counts as a failure.
  int32_t nameAttempts = 100;
  // The page fetch's proxy list (its own syntax, "host:port"); empty: no proxy. Today's
  // pictures and videos go through the proxy the list gives for their scheme.
  Text proxy{};
  // Cookies for the site's pages and short links ("a=1; b=2"); empty: none.
  Text cookies{};
  // The agent the site's pages, short links and media are asked with (ASCII); empty, or one
  // that cannot go on a header line (IsUsableUserAgent): the built-in browser's. The browser
  // header lines around it follow it (browser_headers.h).
  std::string userAgent{};
  // Which of a video note's streams is tried first (video_choice.h).
  StreamPreference streamPreference = StreamPreference::kBestFirst;
  // The page fetch's limits in seconds; 0 or less: 30. Also the inactivity limit of downloads.
  int32_t timeoutSeconds = 0;
  // Items fetched at once on the state path (the site limits clients that open many).
  int32_t parallelDownloads = 3;
  // Starts one of those download threads; empty: std::thread. When a thread cannot be started
  // (std::system_error, as a starter of a test may throw) the items are fetched by the threads
  // there are, at least the job's own: the job never ends the process for want of a thread.
  std::function<std::thread(std::function<void()>)> startThread{};

  // Saving the whole note; every default keeps today's behaviour (see the top of this file).
  // The saved files' names; the default is "{random}", drawName's letters.
  NameTemplate nameTemplate{};
  // The folders a note's files go in under the image folder.
  FolderLayout folders = FolderLayout::kNone;
  // The items of each note to save; the default holds every item.
  ItemSelection items{};
  // The saved files' modification times.
  FileTimeMode fileTimes = FileTimeMode::kWritten;
  InfoFiles infoFiles = InfoFiles::kNone;
  AlreadySaved alreadySaved = AlreadySaved::kSaveAgain;
  // The record of saved notes: where it is kept, or an open one to use instead. A job opens the
  // record of recordPlace when it first needs it (at the end of a saved note, or before the page
  // for skip-saved) and closes it when it ends; a caller running many jobs may open one record
  // and share it here (recordPlace and recordFile are then not read). Tests point it elsewhere
  // than the user's data folder.
  RecordPlace recordPlace = RecordPlace::kUserDataFolder;
  std::filesystem::path recordFile{};  // for RecordPlace::kFile
  std::shared_ptr<SavedRecord> openRecord{};
};

struct DownloadSummary {
  // Why the job ended as it did; status is made from it.
  JobReason reason = JobReason::kNone;
  bool pageFetched = false;  // a 2xx page arrived whole
  int32_t found = 0;         // items in the page (picture elements, pictures or a video)
  int32_t saved = 0;
  int32_t failed = 0;
  int32_t motionsFailed = 0;  // live photos saved without their motion
  std::string address;        // the page's address after the site's redirects (UTF-8)
  std::string noteId;         // the note's id from the page state; empty on the element path
  std::string noteType;       // "normal", "video", ...; empty on the element path
  std::vector<std::filesystem::path> files;  // what was saved, in the note's order
  // The note's info files (its JSON, then its plain text) when they were written.
  std::vector<std::filesystem::path> infoFiles;
  FileError fileError = FileError::kNone;  // the first failure to write into the folder
  // What went wrong beside a note saved all the same, in the order it happened, each kind once.
  std::vector<JobWarning> warnings;
  Text status;  // the last text set in part 1
};

// Whether the job saved the whole note: a page was read, it had items, and every item (and
// every live photo's motion) was saved with no file error (the outcome's reason is kNone).
inline bool EveryItemSaved(const DownloadSummary& summary) {
  return summary.reason == JobReason::kNone;
}

DownloadSummary DownloadImages(JobWindow& window, const DownloadSettings& settings = {});

// DownloadImages without the window's address, for a caller that fetches the next note's page
// while this note's items download (the command line): the job for what was pasted (UTF-8),
// with its page from fetchPage (FetchNotePage, note_page.h), called at most once and only when
// the page is needed: not for a note skip-saved skips by the id its pasted address names.
// DownloadImages is ReadAddress (code page 936, made UTF-8 here), then SaveNote with a
// fetchPage that shows "正在获取页面..." and fetches the page.
DownloadSummary SaveNote(JobWindow& window, const DownloadSettings& settings,
                         std::string_view pastedUtf8, const std::function<NotePage()>& fetchPage);

// Whether SaveNote would skip the pasted note before fetching its page: skip-saved is on, the
// pasted text is a note page's address naming the note's id, and the record holds that note
// with every file still there. A caller fetching pages ahead fetches none for such a note.
bool SkippedBeforePage(std::string_view pastedUtf8, const DownloadSettings& settings);

}  // namespace quorvane
