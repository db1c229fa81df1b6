// Saving the whole note, end to end against today's site served from loopback under the site's
// own host names over TLS: the info files checked field by field against the served page's
// state, names from templates, the author and note folders, the chosen items, the files'
// times, and the record of saved notes (skip-saved on a second run without a request for the
// media, a record that cannot be written).
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "job_fixtures.h"
#include "quorvane/job/download_job.h"
#include "quorvane/job/image_files.h"
#include "quorvane/job/safe_names.h"
#include "quorvane/job/saved_record.h"
#include "quorvane/site/note_state.h"
#include "quorvane/testing/test_servers.h"
#include "site_fixtures.h"

namespace quorvane {
namespace {

namespace qt = quorvane::testing;
namespace fs = std::filesystem;
using apptest::RecordingWindow;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// First, so that the host names are mapped before any other thread starts.
qt::SiteEnvironment* const site = qt::AddEnvironment(new qt::SiteEnvironment(apptest::ServeSite));

// The served notes' publish time (their state's "time"), 2025-12-12T19:46:40+08:00.
constexpr int64_t kPublished = 1765540000000;
// A note of the served picture note's items with words a file system refuses.
constexpr const char* kUnsafeNoteId = "6757d4e5000000000404c5d6";

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string PicturePage() { return ReadFile(fs::path(QUORVANE_NOTE_PAGES) / "picture-note.html"); }
std::string VideoPage() { return ReadFile(fs::path(QUORVANE_NOTE_PAGES) / "video-note.html"); }

// The note object of a served page's state, read here with a JSON library of its own: what the
// info files must agree with.
Json NoteOfPage(const std::string& page, const std::string& noteId) {
  const Json state = Json::parse(StateTextAsJson(FindStateScript(page)), nullptr, false);
  if (state.is_discarded()) return Json();
  return state["note"]["noteDetailMap"][noteId]["note"];
}

// The saved file's modification time in Unix milliseconds.
int64_t ModifiedMilliseconds(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return -1;
  return int64_t{status.st_mtim.tv_sec} * 1000 + status.st_mtim.tv_nsec / 1000000;
}

// The regular files below folder (paths relative to it, in UTF-8), sorted.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    if (entry.is_regular_file()) files.push_back(Utf8OfPath(fs::relative(entry.path(), folder)));
  }
  std::sort(files.begin(), files.end());
  return files;
}

class WholeNoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    ASSERT_TRUE(MakeDirectory(folder_));
    site->server().TakeReceivedRequests(0, 50ms);
  }

  // Today's settings but for the record, which is the test's own.
  DownloadSettings Settings() const {
    DownloadSettings settings;
    settings.imageFolder = folder_;
    settings.recordPlace = RecordPlace::kFile;
    settings.recordFile = record_;
    return settings;
  }

  DownloadSummary Run(const std::string& pasted, const DownloadSettings& settings) {
    RecordingWindow window(pasted);
    const DownloadSummary summary = DownloadImages(window, settings);
    statusLog_ = window.StatusLog();
    return summary;
  }

  std::string LastStatus() const { return statusLog_.empty() ? "" : statusLog_.back(); }

  // The requests nginx answered since the last look, "host/path" each (queries dropped).
  std::vector<std::string> Requests(size_t expected, std::chrono::milliseconds limit = 5s) {
    std::vector<std::string> seen;
    for (const auto& request : site->server().TakeReceivedRequests(expected, limit)) {
      seen.push_back(request.Header("host") + request.target.substr(0, request.target.find('?')));
    }
    return seen;
  }

  // The files' names relative to the image folder, in the summary's order.
  std::vector<std::string> Relative(const std::vector<fs::path>& files) const {
    std::vector<std::string> names;
    for (const fs::path& file : files) names.push_back(Utf8OfPath(fs::relative(file, folder_)));
    return names;
  }

  qt::TempDirectory temp_{"quorvane-whole"};
  const fs::path folder_ = fs::path(temp_.Path()) / "images";
  const fs::path record_ = fs::path(temp_.Path()) / "record" / "saved.sqlite";
  std::vector<std::string> statusLog_;
};

const std::string& PictureNote() {
  static const std::string address =
      apptest::NoteAddress("www.xiaohongshu.com", apptest::kPictureNoteId);
  return address;
}

// The info files of the picture note, reached through a short link: every member as the page's
// state gives it, the address after the redirects, the saved files in the note's order; the
// plain text the same, line by line.
TEST_F(WholeNoteTest, InfoFilesAgreeWithThePagesStateFieldByField) {
  DownloadSettings settings = Settings();
  settings.infoFiles = InfoFiles::kJsonAndText;
  const DownloadSummary summary = Run(apptest::ShareText(apptest::kShortLink), settings);
  ASSERT_EQ(ReasonName(summary.reason), "none");
  ASSERT_EQ(summary.files.size(), 4u);
  EXPECT_TRUE(summary.warnings.empty());
  EXPECT_EQ(LastStatus(), "1:下载完毕");

  const std::string id = apptest::kPictureNoteId;
  ASSERT_EQ(summary.infoFiles,
            (std::vector<fs::path>{folder_ / (id + ".json"), folder_ / (id + ".txt")}));
  std::vector<std::string> names;
  for (const fs::path& file : summary.files) names.push_back(file.filename().string());

  const Json page = NoteOfPage(PicturePage(), id);
  ASSERT_TRUE(page.is_object());
  // The fixture's state has every word, so each member below is checked against it.
  ASSERT_EQ(page["time"], kPublished);
  ASSERT_EQ(page["lastUpdateTime"], kPublished);
  Json tags = Json::array();
  for (const Json& tag : page["tagList"]) tags.push_back(tag["name"]);
  ASSERT_EQ(tags.size(), 1u);

  const Json info = Json::parse(ReadFile(summary.infoFiles[0]), nullptr, false);
  ASSERT_TRUE(info.is_object());
  const struct {
    const char* pointer;
    Json expected;
  } rows[] = {
      {"/note_id", id},
      {"/address", PictureNote()},
      {"/type", page["type"]},
      {"/title", page["title"]},
      {"/description", page["desc"]},
      {"/tags", tags},
      {"/author/nickname", page["user"]["nickname"]},
      {"/author/user_id", page["user"]["userId"]},
      {"/published", "2025-12-12T19:46:40+08:00"},
      {"/updated", "2025-12-12T19:46:40+08:00"},
      {"/ip_location", page["ipLocation"]},
      {"/counts/likes", page["interactInfo"]["likedCount"]},
      {"/counts/collects", page["interactInfo"]["collectedCount"]},
      {"/counts/comments", page["interactInfo"]["commentCount"]},
      {"/counts/shares", page["interactInfo"]["shareCount"]},
      {"/files", names},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pointer);
    ASSERT_TRUE(info.contains(Json::json_pointer(row.pointer)));
    EXPECT_EQ(info.at(Json::json_pointer(row.pointer)), row.expected);
  }
  EXPECT_EQ(info.size(), 12u);  // nothing beyond the members above
  // The description keeps what looks like markup or a keyword inside the text.
  EXPECT_NE(info["description"].get<std::string>().find("undefined"), std::string::npos);

  const std::string text = ReadFile(summary.infoFiles[1]);
  const std::string expectedText =
      "笔记编号：" + id + "\n地址：" + PictureNote() + "\n类型：normal\n标题：" +
      page["title"].get<std::string>() + "\n标签：猫\n作者：小桔子\n作者编号：" +
      page["user"]["userId"].get<std::string>() +
      "\n发布时间：2025-12-12T19:46:40+08:00\n更新时间：2025-12-12T19:46:40+08:00\n"
      "IP 属地：上海\n点赞：1.2万\n收藏：3456\n评论：78\n分享：9\n文件：\n  " +
      names[0] + "\n  " + names[1] + "\n  " + names[2] + "\n  " + names[3] + "\n正文：\n" +
      page["desc"].get<std::string>() + "\n";
  EXPECT_EQ(text, expectedText);
  // Nothing else beside the media.
  EXPECT_EQ(apptest::FileNames(folder_).size(), 6u);
}

// The video note's page lacks tags, counts, its IP location and a last update: they are left
// out, not invented.
TEST_F(WholeNoteTest, InfoFilesLeaveOutWhatThePageLacks) {
  DownloadSettings settings = Settings();
  settings.infoFiles = InfoFiles::kJsonAndText;
  const DownloadSummary summary =
      Run(apptest::NoteAddress("www.xiaohongshu.com", apptest::kVideoNoteId), settings);
  ASSERT_EQ(ReasonName(summary.reason), "none");
  ASSERT_EQ(summary.infoFiles.size(), 2u);
  const Json page = NoteOfPage(VideoPage(), apptest::kVideoNoteId);
  ASSERT_TRUE(page.is_object());
  for (const char* absent : {"tagList", "interactInfo", "ipLocation", "lastUpdateTime"}) {
    ASSERT_FALSE(page.contains(absent)) << absent;
  }
  const Json info = Json::parse(ReadFile(summary.infoFiles[0]), nullptr, false);
  std::vector<std::string> keys;
  for (const auto& [key, value] : info.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"address", "author", "description", "files", "note_id",
                                            "published", "title", "type"}));
  EXPECT_EQ(info["type"], "video");
  EXPECT_EQ(info["title"], page["title"]);
  EXPECT_EQ(info["files"], Json::array({summary.files.at(0).filename().string()}));
  const std::string text = ReadFile(summary.infoFiles[1]);
  for (const char* label : {"标签：", "点赞：", "IP 属地：", "更新时间："}) {
    EXPECT_EQ(text.find(label), std::string::npos) << label;
  }
}

// Names from the template's fields and the author/note folders: a live photo's still and
// motion share their stem, and a second save of the note beside the first gets new names and
// replaces nothing.
TEST_F(WholeNoteTest, FoldersAndNamesFromTheNotesWords) {
  DownloadSettings settings = Settings();
  settings.folders = FolderLayout::kAuthorNote;
  settings.nameTemplate = ParseNameTemplate("{date}_{time}_{title}_{index}_{type}").nameTemplate;
  const DownloadSummary first = Run(PictureNote(), settings);
  ASSERT_EQ(ReasonName(first.reason), "none");
  const std::string note = "小桔子_5f0000000000000001c0ffee/2025-12-12_周末的猫 🐱_" +
                           std::string(apptest::kPictureNoteId) + "/";
  const std::string stem = note + "2025-12-12_19-46-40_周末的猫 🐱_";
  EXPECT_EQ(Relative(first.files),
            (std::vector<std::string>{stem + "01_picture.jpg", stem + "02_live.heic",
                                      stem + "02_live.mp4", stem + "03_picture.webp"}));
  const apptest::ServedPictureNote& served = apptest::PictureNoteFiles();
  EXPECT_TRUE(ReadFile(folder_ / PathFromUtf8(stem + "02_live.mp4")) == served.motion2);

  const DownloadSummary second = Run(PictureNote(), settings);
  ASSERT_EQ(ReasonName(second.reason), "none");
  EXPECT_EQ(Relative(second.files),
            (std::vector<std::string>{stem + "01_picture (2).jpg", stem + "02_live (2).heic",
                                      stem + "02_live (2).mp4", stem + "03_picture (2).webp"}));
  EXPECT_EQ(FilesBelow(folder_).size(), 8u);
  EXPECT_TRUE(ReadFile(folder_ / PathFromUtf8(stem + "01_picture.jpg")) == served.original1);

  // A template without {index}: the index is added, so that the items never share a name.
  fs::remove_all(folder_);
  ASSERT_TRUE(MakeDirectory(folder_));
  settings.folders = FolderLayout::kAuthor;
  settings.nameTemplate = ParseNameTemplate("{author}-{id}").nameTemplate;
  const DownloadSummary plain = Run(PictureNote(), settings);
  const std::string author =
      "小桔子_5f0000000000000001c0ffee/小桔子-" + std::string(apptest::kPictureNoteId);
  EXPECT_EQ(Relative(plain.files),
            (std::vector<std::string>{author + "_01.jpg", author + "_02.heic", author + "_02.mp4",
                                      author + "_03.webp"}));
}

// A note whose words a file system refuses: folders and names made safe, the words kept in its
// info files as the page has them.
TEST_F(WholeNoteTest, FoldersAndNamesAreMadeSafe) {
  std::string page = PicturePage();
  const auto replace = [&page](const std::string& from, const std::string& to) {
    for (size_t at = page.find(from); at != std::string::npos;
         at = page.find(from, at + to.size())) {
      page.replace(at, from.size(), to);
    }
  };
  replace("\"title\":\"周末的猫 🐱\"", "\"title\":\"上\\u002F下: 猫? \\\"好\\\" <1>|*. \"");
  replace("\"nickname\":\"小桔子\"", "\"nickname\":\"CON\"");
  replace(apptest::kPictureNoteId, kUnsafeNoteId);
  ASSERT_TRUE(
      site->server().WriteFile(std::string("www.xiaohongshu.com/explore/") + kUnsafeNoteId, page));

  DownloadSettings settings = Settings();
  settings.folders = FolderLayout::kAuthorNote;
  settings.infoFiles = InfoFiles::kJsonAndText;
  settings.nameTemplate = ParseNameTemplate("{author}_{title}").nameTemplate;
  const DownloadSummary summary =
      Run(apptest::NoteAddress("www.xiaohongshu.com", kUnsafeNoteId), settings);
  ASSERT_EQ(ReasonName(summary.reason), "none");
  const std::string note = "CON_5f0000000000000001c0ffee/2025-12-12_上_下_ 猫_ _好_ _1___" +
                           std::string("_") + kUnsafeNoteId + "/";
  const std::string stem = note + "CON_上_下_ 猫_ _好_ _1___";
  EXPECT_EQ(Relative(summary.files),
            (std::vector<std::string>{stem + "_01.jpg", stem + "_02.heic", stem + "_02.mp4",
                                      stem + "_03.webp"}));
  ASSERT_EQ(summary.infoFiles.size(), 2u);
  const Json info = Json::parse(ReadFile(summary.infoFiles[0]), nullptr, false);
  EXPECT_EQ(info["title"], "上/下: 猫? \"好\" <1>|*. ");
  EXPECT_EQ(info["author"]["nickname"], "CON");
}

// Only the chosen items are fetched and saved, each under its place in the note; the status
// counts the chosen ones. Places beyond the note choose nothing, and nothing is fetched.
TEST_F(WholeNoteTest, OnlyTheChosenItemsAreFetched) {
  DownloadSettings settings = Settings();
  settings.items = ParseItemSelection("3, 1").selection;
  settings.nameTemplate = ParseNameTemplate("{index}").nameTemplate;
  settings.folders = FolderLayout::kNote;
  const DownloadSummary summary = Run(PictureNote(), settings);
  EXPECT_EQ(ReasonName(summary.reason), "none");
  EXPECT_EQ(summary.found, 3);
  EXPECT_EQ(summary.saved, 2);
  const std::string note = "2025-12-12_周末的猫 🐱_" + std::string(apptest::kPictureNoteId) + "/";
  EXPECT_EQ(Relative(summary.files), (std::vector<std::string>{note + "01.jpg", note + "03.webp"}));
  const apptest::ServedPictureNote& served = apptest::PictureNoteFiles();
  EXPECT_TRUE(ReadFile(summary.files.at(1)) == served.display3);
  EXPECT_NE(std::find(statusLog_.begin(), statusLog_.end(), "1:正在下载... 2/2"), statusLog_.end());

  std::vector<std::string> requests = Requests(4, 2s);
  std::sort(requests.begin(), requests.end());
  EXPECT_EQ(requests, (std::vector<std::string>{
                          apptest::PictureOriginalFile(1), apptest::PictureOriginalFile(3),
                          apptest::PictureDisplayFile(3),
                          "www.xiaohongshu.com/explore/" + std::string(apptest::kPictureNoteId)}));

  settings.items = ParseItemSelection("4-").selection;
  const DownloadSummary none = Run(PictureNote(), settings);
  EXPECT_EQ(ReasonName(none.reason), "no_chosen_items");
  EXPECT_EQ(LastStatus(), "1:笔记中没有所选的项");
  EXPECT_EQ(none.found, 3);
  EXPECT_EQ(none.saved, 0);
  EXPECT_EQ(Requests(1, 1s), std::vector<std::string>{"www.xiaohongshu.com/explore/" +
                                                      std::string(apptest::kPictureNoteId)});
  EXPECT_EQ(FilesBelow(folder_).size(), 2u);
}

// --mtime publish: each item's files at the note's publish time plus a second per place in the
// note (a live photo's two files alike), the info files at the publish time; unchosen places
// keep their seconds.
TEST_F(WholeNoteTest, FileTimesFromThePublishTime) {
  DownloadSettings settings = Settings();
  settings.fileTimes = FileTimeMode::kPublish;
  settings.infoFiles = InfoFiles::kJsonAndText;
  const DownloadSummary summary = Run(PictureNote(), settings);
  ASSERT_EQ(summary.files.size(), 4u);
  const int64_t expected[] = {kPublished, kPublished + 1000, kPublished + 1000, kPublished + 2000};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(summary.files[i].string());
    EXPECT_EQ(ModifiedMilliseconds(summary.files[i]), expected[i]);
  }
  ASSERT_EQ(summary.infoFiles.size(), 2u);
  for (const fs::path& file : summary.infoFiles) EXPECT_EQ(ModifiedMilliseconds(file), kPublished);
  EXPECT_TRUE(summary.warnings.empty());

  fs::remove_all(folder_);
  ASSERT_TRUE(MakeDirectory(folder_));
  settings.items = ParseItemSelection("3").selection;
  settings.infoFiles = InfoFiles::kNone;
  const DownloadSummary third = Run(PictureNote(), settings);
  ASSERT_EQ(third.files.size(), 1u);
  EXPECT_EQ(ModifiedMilliseconds(third.files[0]), kPublished + 2000);

  // By default the files keep the time they were written.
  fs::remove_all(folder_);
  ASSERT_TRUE(MakeDirectory(folder_));
  const auto before = std::chrono::system_clock::now() - 1s;
  const DownloadSummary written = Run(PictureNote(), Settings());
  ASSERT_EQ(written.files.size(), 4u);
  const int64_t since =
      std::chrono::duration_cast<std::chrono::milliseconds>(before.time_since_epoch()).count();
  for (const fs::path& file : written.files) EXPECT_GE(ModifiedMilliseconds(file), since);
}

// Skip-saved: the note's address names its id, so a second run asks the site for nothing; a
// short link costs its page but no media. A note whose recorded file is gone is saved again.
TEST_F(WholeNoteTest, SkipSavedFetchesNothingOfANoteSavedBefore) {
  DownloadSettings settings = Settings();
  settings.alreadySaved = AlreadySaved::kSkip;
  settings.infoFiles = InfoFiles::kJsonAndText;
  const DownloadSummary first = Run(PictureNote(), settings);
  ASSERT_EQ(ReasonName(first.reason), "none");
  ASSERT_EQ(first.files.size(), 4u);
  EXPECT_EQ(Requests(6).size(), 6u);  // the page, four media, the refused original
  const std::vector<std::string> saved = FilesBelow(folder_);

  const DownloadSummary again = Run(PictureNote(), settings);
  EXPECT_EQ(ReasonName(again.reason), "already_saved");
  EXPECT_EQ(statusLog_, std::vector<std::string>{"1:已保存过"});
  EXPECT_EQ(again.noteId, apptest::kPictureNoteId);
  EXPECT_EQ(again.saved, 0);
  EXPECT_TRUE(again.files.empty());
  EXPECT_TRUE(again.infoFiles.empty());
  EXPECT_TRUE(again.warnings.empty());
  EXPECT_EQ(Requests(0, 500ms), std::vector<std::string>{});
  EXPECT_EQ(FilesBelow(folder_), saved);

  const DownloadSummary shortLink = Run(apptest::ShareText(apptest::kShortLink), settings);
  EXPECT_EQ(ReasonName(shortLink.reason), "already_saved");
  EXPECT_EQ(LastStatus(), "1:已保存过");
  EXPECT_EQ(shortLink.address, PictureNote());
  EXPECT_EQ(Requests(2, 1s), (std::vector<std::string>{"xhslink.com/m/7AbCdEfGh",
                                                       "www.xiaohongshu.com/explore/" +
                                                           std::string(apptest::kPictureNoteId)}));
  EXPECT_EQ(FilesBelow(folder_), saved);

  // Without skip-saved the note is saved again, as always.
  DownloadSettings always = settings;
  always.alreadySaved = AlreadySaved::kSaveAgain;
  EXPECT_EQ(Run(PictureNote(), always).saved, 3);
  EXPECT_EQ(FilesBelow(folder_).size(), saved.size() + 6);

  // The last save is the one recorded: one of its files gone, the note is saved once more.
  const DownloadSummary last = Run(PictureNote(), always);
  ASSERT_EQ(last.files.size(), 4u);
  site->server().TakeReceivedRequests(0, 200ms);
  ASSERT_TRUE(fs::remove(last.infoFiles.at(1)));
  const DownloadSummary resaved = Run(PictureNote(), settings);
  EXPECT_EQ(ReasonName(resaved.reason), "none");
  EXPECT_EQ(resaved.saved, 3);
  EXPECT_EQ(Requests(6).size(), 6u);
}

// A record that cannot be opened or written never stops a note: it is saved, and a warning
// says the record could not be written (the status too). Skip-saved cannot look, so it saves.
TEST_F(WholeNoteTest, ARecordThatCannotBeWrittenLeavesAWarning) {
  const fs::path garbage = fs::path(temp_.Path()) / "garbage.sqlite";
  ASSERT_TRUE(qt::WriteWholeFile(garbage.string(), std::string(8192, 'x')));
  // A read-only record: a record made, then its folder mounted read-only (in this test's own
  // mount namespace, which SiteEnvironment entered), since the tests run as root.
  const fs::path readOnlyFolder = fs::path(temp_.Path()) / "read-only";
  const fs::path readOnly = readOnlyFolder / "saved.sqlite";
  {
    OpenedRecord made = OpenSavedRecord(readOnly);
    ASSERT_EQ(made.state, RecordState::kAvailable) << made.reason;
  }
  ASSERT_EQ(::mount(readOnlyFolder.c_str(), readOnlyFolder.c_str(), nullptr, MS_BIND, nullptr), 0);
  ASSERT_EQ(
      ::mount(nullptr, readOnlyFolder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
      0);
  const std::string recordBytes = ReadFile(readOnly);

  const struct {
    const char* label;
    fs::path record;
    AlreadySaved alreadySaved;
  } rows[] = {
      {"damaged", garbage, AlreadySaved::kSaveAgain},
      {"read-only", readOnly, AlreadySaved::kSaveAgain},
      {"read-only, skip-saved", readOnly, AlreadySaved::kSkip},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    DownloadSettings settings = Settings();
    settings.recordFile = row.record;
    settings.alreadySaved = row.alreadySaved;
    for (int run = 0; run < 2; ++run) {
      const DownloadSummary summary = Run(PictureNote(), settings);
      EXPECT_EQ(ReasonName(summary.reason), "none");
      EXPECT_EQ(summary.saved, 3);
      EXPECT_EQ(summary.files.size(), 4u);
      ASSERT_EQ(summary.warnings.size(), 1u);
      EXPECT_EQ(WarningName(summary.warnings[0].kind), "record_not_written");
      EXPECT_EQ(summary.warnings[0].detail.rfind(row.record.string() + ": ", 0), 0u)
          << summary.warnings[0].detail;
      EXPECT_EQ(LastStatus(), "1:保存记录无法写入");
    }
  }
  EXPECT_EQ(ReadFile(readOnly), recordBytes);
  EXPECT_EQ(ReadFile(garbage), std::string(8192, 'x'));
  ::umount2(readOnlyFolder.c_str(), MNT_DETACH);
}

// With today's settings a note is saved as always (random 15-letter names, one folder, no other
// file) and recorded in the user's data folder (here the test's own: job_fixtures.h); a note
// only partly saved is not recorded, and no record at all is kept when it is switched off.
TEST_F(WholeNoteTest, TodaysSettingsRecordEveryNoteSavedWhole) {
  const fs::path userRecord = DefaultSavedRecordPath();
  ASSERT_FALSE(userRecord.empty());
  ASSERT_NE(Utf8OfPath(userRecord).find("quorvane-data"), std::string::npos) << userRecord;

  const std::string video = apptest::NoteAddress("www.xiaohongshu.com", apptest::kVideoNoteId);
  const DownloadSummary summary = Run(video, {.imageFolder = folder_});
  ASSERT_EQ(ReasonName(summary.reason), "none");
  ASSERT_EQ(summary.files.size(), 1u);
  EXPECT_EQ(summary.files[0].parent_path(), folder_);
  const std::string name = summary.files[0].filename().string();
  EXPECT_TRUE(apptest::IsPictureName(name.substr(0, 15) + ".jpg")) << name;
  EXPECT_EQ(name.substr(15), ".mp4");
  EXPECT_EQ(apptest::FileNames(folder_), std::vector<std::string>{name});
  EXPECT_TRUE(summary.infoFiles.empty());
  EXPECT_TRUE(summary.warnings.empty());
  {
    OpenedRecord opened = OpenSavedRecord(userRecord);
    ASSERT_EQ(opened.state, RecordState::kAvailable) << opened.reason;
    EXPECT_TRUE(opened.record->IsSaved(apptest::kVideoNoteId));
    EXPECT_FALSE(opened.record->IsSaved(apptest::kPictureNoteId));
  }

  // Partly saved: not recorded, so that skip-saved tries it again.
  const std::string display3 = apptest::PictureNoteFiles().display3;
  apptest::RemoveFile(site->server(), apptest::PictureDisplayFile(3));
  const DownloadSummary partly = Run(PictureNote(), Settings());
  apptest::ServeFile(site->server(), apptest::PictureDisplayFile(3), display3);
  EXPECT_EQ(ReasonName(partly.reason), "items_failed");
  {
    OpenedRecord opened = OpenSavedRecord(record_);
    ASSERT_EQ(opened.state, RecordState::kAvailable) << opened.reason;
    EXPECT_FALSE(opened.record->IsSaved(apptest::kPictureNoteId));
  }

  // Switched off: nothing recorded anywhere, and skip-saved skips nothing.
  const fs::path unused = fs::path(temp_.Path()) / "unused" / "saved.sqlite";
  DownloadSettings off = Settings();
  off.recordPlace = RecordPlace::kNone;
  off.recordFile = unused;
  off.alreadySaved = AlreadySaved::kSkip;
  for (int run = 0; run < 2; ++run) {
    const DownloadSummary saved = Run(PictureNote(), off);
    EXPECT_EQ(ReasonName(saved.reason), "none");
    EXPECT_TRUE(saved.warnings.empty());
  }
  EXPECT_FALSE(fs::exists(unused.parent_path()));
}

}  // namespace
}  // namespace quorvane
