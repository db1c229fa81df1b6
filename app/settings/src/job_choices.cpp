/*
 * Turns the user's saved Settings into the choices for one download job. Each settings enum maps
 * onto the job's own enum, and the user agent is copied as is. The name template is parsed here,
 * so a bad template never reaches the job.
 */
#include "quorvane/settings/job_choices.h"

namespace quorvane {
namespace {

// Maps each folder choice onto the job layout of the same kind. kNone, or any value the switch
// does not list, falls through to FolderLayout::kNone.
FolderLayout LayoutOf(NoteFolders folders) {
  switch (folders) {
    case NoteFolders::kAuthor:
      return FolderLayout::kAuthor;
    case NoteFolders::kNote:
      return FolderLayout::kNote;
    case NoteFolders::kAuthorNote:
      return FolderLayout::kAuthorNote;
    case NoteFolders::kNone:
      break;
  }
  return FolderLayout::kNone;
}

}  // namespace

void ApplyJobChoices(const Settings& settings, DownloadSettings& job) {
  job.userAgent = settings.userAgent;
  job.streamPreference = settings.video == VideoChoice::kPreferH264 ? StreamPreference::kH264First
                                                                    : StreamPreference::kBestFirst;
  job.infoFiles = settings.info == NoteInfo::kOn ? InfoFiles::kJsonAndText : InfoFiles::kNone;
  // The default template is set first, so an empty setting, or one whose parse reports any error,
  // leaves the default rather than a template left over from an earlier job.
  job.nameTemplate = NameTemplate();
  if (!settings.nameTemplate.empty()) {
    const NameTemplateParse parsed = ParseNameTemplate(settings.nameTemplate);
    if (parsed.error == NameTemplateError::kNone) job.nameTemplate = parsed.nameTemplate;
  }
  job.folders = LayoutOf(settings.folders);
  job.alreadySaved = settings.skipSaved == SkipSaved::kOn ? AlreadySaved::kSkip
                                                         : AlreadySaved::kSaveAgain;
  job.fileTimes = settings.fileTimes == FileTimes::kPublish ? FileTimeMode::kPublish
                                                            : FileTimeMode::kWritten;
}

}  // namespace quorvane
