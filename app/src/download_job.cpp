/*
 * Fetches the page at the window's address, finds picture addresses in it with kPicturePattern,
 * downloads each one and saves it under a new random name in the image folder. It returns counts
 * of pictures found, saved and failed. Each step, from fetching through every item to the final
 * result, is written to the same status part. A failed fetch or a page with no matches ends the
 * job early, and the summary then reports nothing saved.
 */
#include "quorvane/app/download_job.h"

#include <string>

#include "quorvane/app/image_files.h"
#include "quorvane/app/picture_fetch.h"
#include "quorvane/app/random_names.h"
#include "quorvane/regex/regex_object.h"
#include "quorvane/text/byte_set.h"
#include "quorvane/text/code_page.h"
#include "quorvane/web/web_request.h"

namespace quorvane {
namespace {

// Index of the status part that every progress and result text of this job replaces.
constexpr int32_t kProgressPart = 1;

}  // namespace

DownloadSummary DownloadImages(JobWindow& window, const DownloadSettings& settings) {
  DownloadSummary summary;
  RegexObject matcher;

  const Text pageAddress = window.ReadAddress();
  window.SetStatusPart(kProgressPart, StatusFetchingPage());
  // The address alone, and the status text to say why a page could not be had.
  Text statusText;
  WebRequestOptions options;
  options.StatusText = &statusText;
  const Text page = WebRequest(pageAddress, options);
  const Text failure = PageFailureStatus(page, statusText);
  if (!failure.Empty()) {
    window.SetStatusPart(kProgressPart, failure);
    return summary;
  }
  summary.pageFetched = true;

  matcher.Create(kPicturePattern, page);
  const int32_t count = matcher.MatchCount();
  // A negative match count is clamped, so found is zero, never below.
  summary.found = count > 0 ? count : 0;
  if (count < 1) {
    window.SetStatusPart(kProgressPart, StatusNoPictures());
    return summary;
  }
  window.SetStatusPart(kProgressPart, StatusDownloadingStart());

  const std::filesystem::path runDirectory =
      settings.runDirectory.empty() ? RunDirectory() : settings.runDirectory;
  const std::filesystem::path folder =
      settings.imageFolder.empty() ? ImageFolder(runDirectory) : settings.imageFolder;
  // Without a known run directory there is no image folder: nothing is saved anywhere else.
  const bool folderKnown = !settings.imageFolder.empty() || !runDirectory.empty();
  for (int32_t i = 1; i <= count; ++i) {
    window.SetStatusPart(kProgressPart, StatusDownloading(i, count));
    const Text pictureUrl = ConcatText(Text("http:"), matcher.GroupText(i, 1));
    bool wholeReply = false;
    const ByteSet bytes = HttpGetFile(pictureUrl, &wholeReply);
    SaveOutcome outcome = SaveOutcome::kFailed;
    // Runs only when the whole reply arrived and a folder is known; otherwise outcome stays
    // kFailed. A new name is drawn while the last one was taken, up to nameAttempts tries. A
    // nameAttempts of zero or less saves nothing.
    for (int32_t attempt = 0; wholeReply && folderKnown && attempt < settings.nameAttempts;
         ++attempt) {
      const Text name = settings.drawName ? settings.drawName() : RandomLetters(15, 2);
      // The names are ASCII letters, so their bytes are the same in every encoding.
      outcome = SaveNewFile(folder / (std::string(name.View()) + ".jpg"), bytes.View());
      if (outcome != SaveOutcome::kNameTaken) break;
    }
    if (outcome == SaveOutcome::kSaved) {
      ++summary.saved;
    } else {
      ++summary.failed;
    }
  }

  // With no failures the plain done text is shown; otherwise both counts are shown, even when none
  // were saved.
  if (summary.failed == 0) {
    window.SetStatusPart(kProgressPart, StatusDone());
  } else {
    window.SetStatusPart(kProgressPart, StatusCounts(summary.saved, summary.failed));
  }
  return summary;
}

}  // namespace quorvane
