// The user's settings a job follows beyond where it saves and how it reaches the site (the
// windows place the folder, cookie and proxy themselves): the agent, the video choice and the
// choices for saving the whole note. One mapping for every window.
//
//   note/info true      -> InfoFiles::kJsonAndText
//   note/name "{title}" -> that template; one the job cannot read (a file edited by hand) gives
//                          the random names, as an empty one does
//   note/folders        -> FolderLayout of the same name
//   note/skip_saved     -> AlreadySaved::kSkip
//   note/mtime publish  -> FileTimeMode::kPublish
//   video prefer-h264   -> StreamPreference::kH264First
#pragma once

#include "quorvane/job/download_job.h"
#include "quorvane/settings/settings.h"

namespace quorvane {

// Sets those fields of job from settings; the others stay as they are.
void ApplyJobChoices(const Settings& settings, DownloadSettings& job);

}  // namespace quorvane
