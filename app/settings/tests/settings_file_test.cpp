// The settings: their keys and words, the file's place, and the file itself, private to the
// user (mode 0600 in a folder of mode 0700) however it came to be.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "quorvane/settings/settings.h"
#include "quorvane/testing/loopback.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
namespace qt = quorvane::testing;

// Every field differs from its Settings() default, so a round trip that drops or swaps a field
// fails its equality check.
Settings EverySettingChanged() {
  Settings settings;
  settings.cookie = "a1=x; web_session=040069b3";
  settings.folder = "/home/user/图片/笔记";
  settings.proxy = "127.0.0.1:3128";
  settings.userAgent = "Mozilla/5.0 (X11; Linux x86_64) Firefox/140.0";
  settings.video = VideoChoice::kPreferH264;
  settings.clipboard = ClipboardWatch::kOn;
  settings.info = NoteInfo::kOn;
  settings.nameTemplate = "{date}_{title}_{index}";
  settings.folders = NoteFolders::kAuthorNote;
  settings.skipSaved = SkipSaved::kOn;
  settings.fileTimes = FileTimes::kPublish;
  return settings;
}

// Only permission bits are kept (the mask 07777 removes the file-type bits), so results compare
// directly with 0600 or 0700. On a failing stat, the path is reported and the zeroed struct yields
// 0.
mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// EntriesOfSettings gives exactly eleven keys in a fixed order. Choices become words
// ("prefer-h264", "author/note", "publish"), switches become "true" or "false", and the note
// choices sit in the note/ group. The defaults give empty text fields, with "best", "none" and
// "saved" for the choices.
TEST(SettingsTest, EveryKeyAndWordAsTheFileNamesThem) {
  EXPECT_EQ(EntriesOfSettings(EverySettingChanged()),
            (IniEntries{{"cookie", "a1=x; web_session=040069b3"},
                        {"folder", "/home/user/图片/笔记"},
                        {"proxy", "127.0.0.1:3128"},
                        {"user_agent", "Mozilla/5.0 (X11; Linux x86_64) Firefox/140.0"},
                        {"video", "prefer-h264"},
                        {"clipboard_watch", "true"},
                        {"note/info", "true"},
                        {"note/name", "{date}_{title}_{index}"},
                        {"note/folders", "author/note"},
                        {"note/skip_saved", "true"},
                        {"note/mtime", "publish"}}));
  EXPECT_EQ(EntriesOfSettings(Settings()), (IniEntries{{"cookie", ""},
                                                       {"folder", ""},
                                                       {"proxy", ""},
                                                       {"user_agent", ""},
                                                       {"video", "best"},
                                                       {"clipboard_watch", "false"},
                                                       {"note/info", "false"},
                                                       {"note/name", ""},
                                                       {"note/folders", "none"},
                                                       {"note/skip_saved", "false"},
                                                       {"note/mtime", "saved"}}));
}

// Each folder choice survives the trip through entries and back. Unknown words leave the default:
// "yes" for a switch, "by-date" for folders, and an empty mtime. The unknown key "surprise" is
// ignored, so the result equals Settings().
TEST(SettingsTest, EachChoiceComesBackAndUnknownWordsReadAsTheDefault) {
  for (const NoteFolders folders :
       {NoteFolders::kNone, NoteFolders::kAuthor, NoteFolders::kNote, NoteFolders::kAuthorNote}) {
    Settings settings;
    settings.folders = folders;
    EXPECT_EQ(SettingsOfEntries(EntriesOfSettings(settings)), settings);
  }
  EXPECT_EQ(SettingsOfEntries(EntriesOfSettings(EverySettingChanged())), EverySettingChanged());
  const Settings unknown = SettingsOfEntries({{"video", "fancy"},
                                              {"clipboard_watch", "yes"},
                                              {"note/folders", "by-date"},
                                              {"note/mtime", ""},
                                              {"surprise", "1"}});
  EXPECT_EQ(unknown, Settings());
}

// SettingsFilePath takes the values of XDG_CONFIG_HOME and HOME as arguments. An absolute config
// folder is used as given. An empty or relative one falls back to home/.config. Without an
// absolute home, the result is the empty path.
TEST(SettingsTest, TheFilesPlace) {
  struct Row {
    const char* label;
    const char* config;
    const char* home;
    const char* file;
  };
  const Row rows[] = {
      {"XDG_CONFIG_HOME", "/x/conf", "/home/u", "/x/conf/quorvane/quorvane.conf"},
      {"unset", "", "/home/u", "/home/u/.config/quorvane/quorvane.conf"},
      {"relative XDG_CONFIG_HOME is ignored", "conf", "/home/u",
       "/home/u/.config/quorvane/quorvane.conf"},
      {"no home either", "", "", ""},
      {"relative home", "", "home", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(SettingsFilePath(row.config, row.home), fs::path(row.file));
  }
}

// Only an absolute APPDATA value gives a file, named quorvane.ini rather than quorvane.conf; a
// relative or empty value gives the empty path.
TEST(SettingsTest, TheFilesPlaceOnWindows) {
  EXPECT_EQ(WindowsSettingsFilePath("/users/u/AppData/Roaming"),
            fs::path("/users/u/AppData/Roaming/quorvane/quorvane.ini"));
  EXPECT_EQ(WindowsSettingsFilePath("AppData"), fs::path());
  EXPECT_EQ(WindowsSettingsFilePath(""), fs::path());
}

// Members are initialised in declaration order, so home_ exists before file_ is derived from it.
// The empty config argument puts the file at home/.config/quorvane/quorvane.conf inside a fresh
// temporary home for each test.
class SettingsFileTest : public ::testing::Test {
 protected:
  qt::TempDirectory home_{"quorvane-settings"};
  const fs::path file_ = SettingsFilePath("", home_.Path());
};

TEST_F(SettingsFileTest, WrittenPrivatelyAndReadBack) {
  ASSERT_TRUE(WriteSettingsFile(file_, EverySettingChanged()));
  EXPECT_EQ(ModeOf(file_), 0600u);
  EXPECT_EQ(ModeOf(file_.parent_path()), 0700u);
  Settings read;
  EXPECT_EQ(ReadSettingsFile(file_, &read), SettingsRead::kRead);
  EXPECT_EQ(read, EverySettingChanged());
  // Nothing else is left beside it.
  size_t files = 0;
  // Counting the folder's entries catches any temporary or backup file left behind by the write.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(file_.parent_path())) ++files;
  EXPECT_EQ(files, 1u);
}

// A file another program made readable by others becomes private again once written, and keys
// this module does not know stay in it.
TEST_F(SettingsFileTest, RewritingKeepsOtherKeysAndMakesTheFilePrivate) {
  // The folder is made first because here the file is written directly, not through
  // WriteSettingsFile.
  fs::create_directories(file_.parent_path());
  ASSERT_TRUE(qt::WriteWholeFile(file_.string(),
                                 "[General]\ncookie=old\nwindow_place=@Rect(1 2 3 4)\n"
                                 "[later]\nthing=kept\n"));
  // Mode 0644 stands for a file left readable by others; the write must bring it back to 0600.
  fs::permissions(file_, fs::perms(0644));
  Settings settings;
  settings.cookie = "new=1";
  ASSERT_TRUE(WriteSettingsFile(file_, settings));
  EXPECT_EQ(ModeOf(file_), 0600u);
  const std::string text = qt::ReadWholeFile(file_.string());
  EXPECT_NE(text.find("thing=kept"), std::string::npos) << text;
  EXPECT_NE(text.find("cookie=\"new=1\""), std::string::npos) << text;
  EXPECT_EQ(text.find("cookie=old"), std::string::npos) << text;
  // QSettings' own types this module cannot read are not kept (it could not write them back).
  EXPECT_EQ(text.find("Rect"), std::string::npos) << text;
}

// On a missing file, PrepareSettingsFile creates an empty file at 0600 in a 0700 folder. On an
// existing file it keeps the contents and only tightens the mode.
TEST_F(SettingsFileTest, PreparedForAnotherWriter) {
  ASSERT_TRUE(PrepareSettingsFile(file_));
  EXPECT_EQ(ModeOf(file_), 0600u);
  EXPECT_EQ(ModeOf(file_.parent_path()), 0700u);
  EXPECT_EQ(fs::file_size(file_), 0u);
  // An existing file keeps its text and loses the others' access.
  ASSERT_TRUE(qt::WriteWholeFile(file_.string(), "cookie=a=1\n"));
  fs::permissions(file_, fs::perms(0664));
  ASSERT_TRUE(PrepareSettingsFile(file_));
  EXPECT_EQ(ModeOf(file_), 0600u);
  EXPECT_EQ(qt::ReadWholeFile(file_.string()), "cookie=a=1\n");
}

// ReadSettingsFile resets its output to the defaults even when it fails, which is why read is
// first filled with changed settings. The return value tells a missing file from one that cannot
// be read.
TEST_F(SettingsFileTest, MissingAndUnreadableFilesGiveTheDefaults) {
  Settings read = EverySettingChanged();
  EXPECT_EQ(ReadSettingsFile(file_, &read), SettingsRead::kMissing);
  EXPECT_EQ(read, Settings());
  // A folder where the file should be cannot be read as one.
  fs::create_directories(file_);
  read = EverySettingChanged();
  EXPECT_EQ(ReadSettingsFile(file_, &read), SettingsRead::kUnreadable);
  EXPECT_EQ(read, Settings());
  EXPECT_FALSE(WriteSettingsFile(file_, EverySettingChanged()));
  EXPECT_TRUE(fs::is_directory(file_));
}

}  // namespace
}  // namespace quorvane
