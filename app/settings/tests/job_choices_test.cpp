// The settings a job follows: each choice of the settings dialog reaches the job's settings,
// the defaults keep the job's defaults, and what the dialog does not own stays as it was.
#include "quorvane/settings/job_choices.h"

#include <string>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Every dialog choice is set away from its default, and each must come out as the job's matching
// enum or value. imageFolder and timeoutSeconds are given values before the call, so finding them
// unchanged afterwards shows ApplyJobChoices leaves fields outside the dialog alone.
TEST(JobChoicesTest, EachChoiceReachesTheJob) {
  Settings chosen;
  chosen.userAgent = "Mozilla/5.0 (X11; Linux x86_64; rv:133.0) Gecko/20100101 Firefox/133.0";
  chosen.video = VideoChoice::kPreferH264;
  chosen.info = NoteInfo::kOn;
  chosen.nameTemplate = "{date}_{title}_{index}";
  chosen.folders = NoteFolders::kAuthorNote;
  chosen.skipSaved = SkipSaved::kOn;
  chosen.fileTimes = FileTimes::kPublish;

  DownloadSettings job;
  job.imageFolder = "/elsewhere";
  job.timeoutSeconds = 7;
  ApplyJobChoices(chosen, job);
  EXPECT_EQ(job.userAgent, chosen.userAgent);
  EXPECT_EQ(job.streamPreference, StreamPreference::kH264First);
  EXPECT_EQ(job.infoFiles, InfoFiles::kJsonAndText);
  // The template is checked by the fields it uses, not by its text: "{date}_{title}_{index}" uses
  // the title field and not the random one.
  EXPECT_TRUE(job.nameTemplate.Uses(NameField::kTitle));
  EXPECT_FALSE(job.nameTemplate.Uses(NameField::kRandom));
  EXPECT_EQ(job.folders, FolderLayout::kAuthorNote);
  EXPECT_EQ(job.alreadySaved, AlreadySaved::kSkip);
  EXPECT_EQ(job.fileTimes, FileTimeMode::kPublish);
  // Not the dialog's choices.
  EXPECT_EQ(job.imageFolder, "/elsewhere");
  EXPECT_EQ(job.timeoutSeconds, 7);

  // Back to the defaults: the job's own defaults again.
  ApplyJobChoices(Settings(), job);
  // The expected defaults come from a fresh DownloadSettings, so this part keeps holding if a job
  // default changes. The template is again checked only by use of the random field.
  const DownloadSettings defaults;
  EXPECT_EQ(job.userAgent, defaults.userAgent);
  EXPECT_EQ(job.streamPreference, defaults.streamPreference);
  EXPECT_EQ(job.infoFiles, defaults.infoFiles);
  EXPECT_TRUE(job.nameTemplate.Uses(NameField::kRandom));
  EXPECT_EQ(job.folders, defaults.folders);
  EXPECT_EQ(job.alreadySaved, defaults.alreadySaved);
  EXPECT_EQ(job.fileTimes, defaults.fileTimes);
}

// The first loop checks that each NoteFolders value maps to the FolderLayout of the same name. The
// second starts from an "{id}" template and gives texts that name an unknown field, have an
// unmatched brace, or are empty. Each must replace the template with the default one, which uses
// the random field and not id.
TEST(JobChoicesTest, EveryFolderLayoutAndAnUnreadableTemplate) {
  const struct {
    NoteFolders folders;
    FolderLayout layout;
  } layouts[] = {{NoteFolders::kNone, FolderLayout::kNone},
                 {NoteFolders::kAuthor, FolderLayout::kAuthor},
                 {NoteFolders::kNote, FolderLayout::kNote},
                 {NoteFolders::kAuthorNote, FolderLayout::kAuthorNote}};
  for (const auto& row : layouts) {
    SCOPED_TRACE(static_cast<int>(row.folders));
    Settings settings;
    settings.folders = row.folders;
    DownloadSettings job;
    ApplyJobChoices(settings, job);
    EXPECT_EQ(job.folders, row.layout);
  }
  for (const char* text : {"{nickname}", "{title", "title}", ""}) {
    SCOPED_TRACE(text);
    Settings settings;
    settings.nameTemplate = text;
    DownloadSettings job;
    job.nameTemplate = ParseNameTemplate("{id}").nameTemplate;
    ApplyJobChoices(settings, job);
    EXPECT_TRUE(job.nameTemplate.Uses(NameField::kRandom));
    EXPECT_FALSE(job.nameTemplate.Uses(NameField::kId));
  }
}

}  // namespace
}  // namespace quorvane
