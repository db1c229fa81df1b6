// DownloadImages: the whole work of the tool. Reads what the user pasted from the window,
// fetches the note page, finds the note's pictures (and videos) and saves each into the image
// folder under a fresh random name. Progress and the outcome go to status part 1 (the texts
// are in status_texts.h):
//   "正在获取页面..."                  while the page is fetched
//   "正在下载..." / "正在下载... i/n"  while the items are fetched ("... i/n p%" for a big file)
//   "下载完毕", or the counts of what failed, at the end
//   why nothing could be saved otherwise (no pictures, a missing note, the site's verification,
//   a dead short link, the page fetch's failure, a full disk or an unwritable folder).
// The outcome is also typed: DownloadSummary::reason (job_outcome.h), from which the final
// status text is made.
//
// Two ways to a note's pictures, on one fetched page:
//   - picture elements (the page layout the tool was first made for): each picture fetched
//     whole in memory by the picture fetch, one after another;
//   - otherwise the page's state script (today's note pages): each picture at original quality
//     (the page's display address when the original is refused), a live photo's motion beside
//     it, a video note's video; streamed into the folder, up to three at once over kept-open
//     connections, with the browser's header lines and the page's origin as Referer.
// Addresses on the site's hosts are fetched with a browser's header lines and the job follows
// their redirects itself, to see where they lead; any other address is fetched as it is.
// An item is saved only when it came whole with a 2xx status and is not empty, under a name no
// file had (a taken name is drawn anew), linked into the folder in the note's order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "quorvane/job/image_files.h"
#include "quorvane/job/job_outcome.h"
#include "quorvane/job/job_window.h"
#include "quorvane/job/note_page.h"
#include "quorvane/job/status_texts.h"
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
  // Draws a file name without extension; empty: RandomLetters(15, 2).
  std::function<Text()> drawName{};
  // How many names are drawn for one picture before it counts as a failure.
  int32_t nameAttempts = 100;
  // The page fetch's proxy list (its own syntax, "host:port"); empty: no proxy. Today's
  // pictures and videos go through the proxy the list gives for their scheme.
  Text proxy{};
  // Cookies for the site's pages ("a=1; b=2"); empty: none.
  Text cookies{};
  // The page fetch's limits in seconds; 0 or less: 30. Also the inactivity limit of downloads.
  int32_t timeoutSeconds = 0;
  // Items fetched at once on the state path (the site limits clients that open many).
  int32_t parallelDownloads = 3;
  // Starts one of those download threads; empty: std::thread. When a thread cannot be started
  // (std::system_error, as a starter of a test may throw) the items are fetched by the threads
  // there are, at least the job's own: the job never ends the process for want of a thread.
  std::function<std::thread(std::function<void()>)> startThread{};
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
  FileError fileError = FileError::kNone;    // the first failure to write into the folder
  Text status;                               // the last text set in part 1
};

DownloadSummary DownloadImages(JobWindow& window, const DownloadSettings& settings = {});

// DownloadImages in its two steps, for a caller that fetches the next note's page while this
// note's items download (the command line). DownloadImages is ReadAddress (code page 936, made
// UTF-8 here), the status "正在获取页面...", then
// SaveNotePage(window, settings, FetchNotePage(pasted, settings)) (note_page.h).
// The rest of the job on a fetched page: the failure, or the note's items saved.
DownloadSummary SaveNotePage(JobWindow& window, const DownloadSettings& settings,
                             const NotePage& page);

}  // namespace quorvane
