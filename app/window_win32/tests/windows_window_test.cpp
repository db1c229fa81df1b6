// The Windows window under wine on a virtual X display, driven from outside by window_driver.exe
// (its status bar read with SB_GETTEXTW) against today's site served from loopback: it opens
// with "未开始"; an address typed and 确定 save the note byte for byte; Esc while a video is
// being saved leaves nothing in the folder; the settings dialog writes the INI file under the
// prefix's %APPDATA% and shows the settings again; its picture shows the Chinese texts; with
// the clipboard watch on, a copied address is saved once; several notes in one paste are saved
// in turn and counted; the sign-in text opens the settings when clicked; the progress bar moves
// while a video arrives; under an English locale the window speaks English.
//
// A Linux program of the Linux build, registered by the Windows build's ctest, which tells it
// where things are (see app/cli/tests/command_line_site_fixture.h for the first three):
//   QUORVANE_WINDOWS_PROGRAM    quorvane.exe
//   QUORVANE_WINE_RUN           scripts/wine-run.sh
//   QUORVANE_WINE_PREFIX        the tests' own wine prefix, with the font replacements below
//   QUORVANE_WINDOW_DRIVER      window_driver.exe
//   QUORVANE_WINDOW_SCREENSHOT  where the window's picture goes (a PNG, for a person to look at)
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "command_line_site_fixture.h"
#include "quorvane/settings/settings.h"
#include "x_session.h"

namespace quorvane::clitest {
namespace {

using apptest::Child;
using apptest::EnvironmentWith;
using apptest::VirtualDisplay;

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The display and the prefix's fonts, made once for all tests at the first one's start (after
// the site's names are mapped, so the wine server the set-up starts sees them too). The display
// stays until the process ends, after the wine server has been stopped.
struct WineDesktop {
  VirtualDisplay display;
  bool ready = false;
};

// The language a wine program sees: wine takes the user's display language from the locale,
// and C.UTF-8 gives English.
enum class WineLanguage { kChinese, kEnglish };

// The environment of every wine program here: the display, the language (Chinese unless told),
// the test's authority.
std::vector<std::string> WineEnvironment(const std::string& display,
                                         WineLanguage language = WineLanguage::kChinese) {
  const std::string lang = language == WineLanguage::kChinese ? "LANG=zh_CN.UTF-8" : "LANG=C.UTF-8";
  return EnvironmentWith({"DISPLAY=" + display, lang, "LC_ALL=", "LC_MESSAGES=",
                          "QUORVANE_TEST_CA_FILE=" + Site().server().CaCertificateFile(),
                          "WAYLAND_DISPLAY=", "QUORVANE_COOKIE="});
}

// Windows' UI fonts are not under wine: the window's font and the one wine links for CJK are
// replaced by WenQuanYi Micro Hei (Debian's fonts-wqy-microhei), in this prefix alone. With no
// window manager on the virtual display, wine draws the windows' frames itself (Managed "N"),
// so that the picture shows the caption.
constexpr const char* kPrefixSettings =
    "REGEDIT4\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"
    "\"Microsoft YaHei UI\"=\"WenQuanYi Micro Hei\"\r\n"
    "\"SimSun\"=\"WenQuanYi Micro Hei\"\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"
    "\"Managed\"=\"N\"\r\n";

WineDesktop& Desktop() {
  static WineDesktop desktop;
  static std::once_flag once;
  std::call_once(once, [] {
    if (!desktop.display.Start()) return;
    const qt::TempDirectory folder("quorvane-wine-prefix");
    const std::string file = folder.Path() + "/prefix.reg";
    if (!qt::WriteWholeFile(file, kPrefixSettings)) return;
    bool ok = false;
    // The first run makes the prefix (some 12 s, far more on a busy machine).
    apptest::RunCommand(
        {Setting("QUORVANE_WINE_RUN"), Setting("QUORVANE_WINE_PREFIX"), "regedit", "/S", file},
        WineEnvironment(desktop.display.Name()), &ok, 300s);
    // The caption's buttons are drawn with Marlett, which wine ships (fonts-wine) but does not
    // find by itself here: the prefix gets its own copy, as Windows has it in its Fonts folder.
    std::error_code copied;
    std::filesystem::copy_file("/usr/share/wine/fonts/marlett.ttf",
                               std::filesystem::path(Setting("QUORVANE_WINE_PREFIX")) /
                                   "drive_c/windows/Fonts/marlett.ttf",
                               std::filesystem::copy_options::overwrite_existing, copied);
    desktop.ready = ok && !copied;
  });
  return desktop;
}

// What the driver printed: its lines, and the value of each kind of line ("status 未开始").
struct DriverRun {
  bool ok = false;
  std::vector<std::string> lines;

  std::vector<std::string> All(const std::string& kind) const {
    std::vector<std::string> values;
    for (const std::string& line : lines) {
      if (line.rfind(kind + " ", 0) == 0) values.push_back(line.substr(kind.size() + 1));
      if (line == kind) values.push_back("");
    }
    return values;
  }
  std::string Last(const std::string& kind) const {
    const std::vector<std::string> values = All(kind);
    return values.empty() ? std::string("(none)") : values.back();
  }
  std::string Text() const {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }
};

// The settings file of the prefix's user (drive_c/users/<user>/AppData/Roaming).
std::vector<fs::path> SettingsFiles() {
  std::vector<fs::path> files;
  std::error_code ignored;
  for (const auto& user : fs::directory_iterator(
           fs::path(Setting("QUORVANE_WINE_PREFIX")) / "drive_c/users", ignored)) {
    const fs::path file = user.path() / "AppData/Roaming/quorvane/quorvane.ini";
    if (fs::exists(file)) files.push_back(file);
  }
  return files;
}

// A Linux path as a Windows program sees it (wine's Z: drive).
std::string WindowsPath(const fs::path& path) {
  std::string result = "Z:" + path.string();
  std::replace(result.begin(), result.end(), '/', '\\');
  return result;
}

class WindowsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Setting("QUORVANE_WINDOW_DRIVER").empty())
        << "QUORVANE_WINDOW_DRIVER is not set: the Windows build's ctest sets it";
    ASSERT_TRUE(Desktop().ready) << "no virtual display, or the wine prefix could not be made";
    // Each test starts from the default settings.
    for (const fs::path& file : SettingsFiles()) fs::remove(file);
    Site().server().TakeReceivedRequests(0, 50ms);
    StartWindow();
  }

  // quorvane.exe copied into a folder of its own, so that its pictures go to 小红书 there,
  // started without arguments: the window.
  void StartWindow(WineLanguage language = WineLanguage::kChinese) {
    run_ = std::make_unique<qt::TempDirectory>("quorvane-window");
    const fs::path program = fs::path(run_->Path()) / "quorvane.exe";
    ASSERT_TRUE(fs::copy_file(Setting("QUORVANE_WINDOWS_PROGRAM"), program));
    window_ = std::make_unique<Child>();
    ASSERT_TRUE(window_->Start(
        {Setting("QUORVANE_WINE_RUN"), Setting("QUORVANE_WINE_PREFIX"), program.string()},
        WineEnvironment(Desktop().display.Name(), language), run_->Path()));
  }

  // The driver with these commands, to its end (at most limit).
  DriverRun Drive(std::vector<std::string> commands, std::chrono::seconds limit = 240s) {
    commands.insert(commands.begin(),
                    {Setting("QUORVANE_WINE_RUN"), Setting("QUORVANE_WINE_PREFIX"),
                     Setting("QUORVANE_WINDOW_DRIVER")});
    DriverRun run;
    const std::string out =
        apptest::RunCommand(commands, WineEnvironment(Desktop().display.Name()), &run.ok, limit);
    run.lines = Lines(out);
    for (std::string& line : run.lines) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    return run;
  }

  fs::path Pictures() const { return fs::path(run_->Path()) / "小红书"; }

  // Every entry of the folder, hidden ones too.
  static std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
      names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
  }

  // The files of the note in the folder are the served ones, one of each expected type.
  void ExpectNoteFiles(const fs::path& folder, const std::string& noteId) {
    const std::map<std::string, std::string> expected = ExpectedFiles(noteId);
    std::map<std::string, std::string> saved;
    for (const std::string& file : FilesIn(folder)) {
      EXPECT_EQ(saved.count(fs::path(file).extension().string()), 0u) << file;
      saved[fs::path(file).extension().string()] = ReadFile(folder / file);
    }
    EXPECT_EQ(saved.size(), expected.size());
    for (const auto& [extension, bytes] : expected) {
      SCOPED_TRACE(extension);
      ASSERT_EQ(saved.count(extension), 1u);
      EXPECT_TRUE(saved.at(extension) == bytes);
    }
  }

  // The folder holds the files of these notes together, the served bytes each: as many files
  // as the notes have, and each note's every file among them.
  void ExpectNotesFiles(const fs::path& folder, const std::vector<std::string>& noteIds) {
    std::multiset<std::string> saved;
    for (const std::string& file : FilesIn(folder)) saved.insert(ReadFile(folder / file));
    size_t expectedCount = 0;
    for (const std::string& noteId : noteIds) {
      SCOPED_TRACE(noteId);
      for (const auto& [extension, bytes] : ExpectedFiles(noteId)) {
        ++expectedCount;
        EXPECT_EQ(saved.count(bytes), 1u) << extension;
      }
    }
    EXPECT_EQ(saved.size(), expectedCount);
  }

  // The requests the site received since the last call for pages of this note.
  static size_t PageRequestsFor(const std::string& noteId) {
    size_t count = 0;
    for (const auto& request : Site().server().TakeReceivedRequests(0, 2s)) {
      count += request.target.find(noteId) != std::string::npos;
    }
    return count;
  }

  // Closes the window and checks that the program ended well.
  void CloseWindow() {
    const DriverRun closed = Drive({"find", "30", "close", "wait-gone", "60"});
    EXPECT_EQ(closed.Last("window"), "gone") << closed.Text();
    EXPECT_EQ(window_->WaitForExit(60s), 0);
  }

  std::unique_ptr<qt::TempDirectory> run_;
  std::unique_ptr<Child> window_;
};

// The window opens, centred on the screen, with its caption, and part 1 reads 未开始.
TEST_F(WindowsWindowTest, AppearsNotStarted) {
  const DriverRun run = Drive({"find", "120", "status", "edit"});
  ASSERT_TRUE(run.ok) << run.Text();
  EXPECT_EQ(run.Last("caption").rfind("Quorvane v", 0), 0u) << run.Text();
  EXPECT_NE(run.Last("caption").find("by：Tessavel"), std::string::npos) << run.Text();
  EXPECT_EQ(run.Last("status"), "未开始");
  EXPECT_EQ(run.Last("edit"), "");
  EXPECT_TRUE(Entries(Pictures()).empty());
  // Centred on the screen's work area (to a pixel's rounding).
  std::istringstream frame(run.Last("frame")), work(run.Last("workarea"));
  long frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
  long workLeft = 0, workTop = 0, workRight = 0, workBottom = 0;
  frame >> frameLeft >> frameTop >> frameRight >> frameBottom;
  work >> workLeft >> workTop >> workRight >> workBottom;
  ASSERT_GT(frameRight - frameLeft, 0) << run.Text();
  ASSERT_GT(workRight - workLeft, 0) << run.Text();
  EXPECT_NEAR(frameLeft + frameRight, workLeft + workRight, 2) << run.Text();
  EXPECT_NEAR(frameTop + frameBottom, workTop + workBottom, 2) << run.Text();
  CloseWindow();
}

// An address typed and 确定: part 1 ends at 下载完毕 and the note's files are in 小红书 beside
// the program, byte for byte; a picture note and a video note, each in a window of its own.
TEST_F(WindowsWindowTest, SavesATypedNoteByteForByte) {
  const struct {
    const char* noteId;
    std::string address;
  } rows[] = {{apptest::kPictureNoteId, PictureNote()}, {apptest::kVideoNoteId, VideoNote()}};
  bool first = true;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.noteId);
    if (!first) StartWindow();
    first = false;
    const DriverRun run = Drive(
        {"find", "120", "type", row.address, "click", "ok", "wait-status", "下载完毕", "120"});
    EXPECT_TRUE(run.ok) << run.Text();
    EXPECT_EQ(run.Last("status"), "下载完毕") << run.Text();
    ExpectNoteFiles(Pictures(), row.noteId);
    // Nothing but the note's files: no temporary file stays.
    EXPECT_EQ(Entries(Pictures()), FilesIn(Pictures()));
    CloseWindow();
  }
}

// Esc while a video is being written into 小红书 (a big one, paced by nginx) closes the window
// and the program, and leaves nothing there: neither the partial video nor a hidden file.
TEST_F(WindowsWindowTest, EscWhileSavingLeavesNoFile) {
  const char* const noteId = apptest::kSlowVideoNoteId;
  ASSERT_TRUE(Site().server().WriteFile("sns-video-bd.xhscdn.com/paced/window.mp4",
                                        apptest::Mp4Bytes(48 << 20, 71)));
  ASSERT_TRUE(
      Site().server().WriteFile(std::string("www.xiaohongshu.com/explore/") + noteId,
                                apptest::VideoNotePageWithStream(
                                    "https://sns-video-bd.xhscdn.com/paced/window.mp4", noteId)));
  const DriverRun started =
      Drive({"find", "120", "type", apptest::NoteAddress("www.xiaohongshu.com", noteId), "click",
             "ok", "wait-change", "60"});
  ASSERT_TRUE(started.ok) << started.Text();
  // The video on its way: something of it in the folder.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (Entries(Pictures()).empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(Entries(Pictures()).empty()) << "the video was not being saved";
  std::this_thread::sleep_for(500ms);
  const DriverRun closed = Drive({"find", "30", "escape", "wait-gone", "60"});
  EXPECT_EQ(closed.Last("window"), "gone") << closed.Text();
  EXPECT_EQ(window_->WaitForExit(60s), 0);
  const std::set<std::string> left = Entries(Pictures());
  EXPECT_TRUE(left.empty()) << *left.begin();
}

// The settings dialog: values set and 确定 are in the INI file under the prefix's %APPDATA%,
// and the dialog opened again shows them.
TEST_F(WindowsWindowTest, SettingsRoundTrip) {
  const fs::path chosen = fs::path(run_->Path()) / "选的 文件夹";
  Settings wanted;
  wanted.cookie = "web_session=0400window5e7";
  wanted.folder = WindowsPath(chosen);
  wanted.proxy = "http://127.0.0.1:9";
  wanted.userAgent = "QuorvaneTest/1.0 (视窗)";
  wanted.video = VideoChoice::kPreferH264;
  wanted.clipboard = ClipboardWatch::kOff;
  wanted.info = NoteInfo::kOn;
  wanted.nameTemplate = "{title}_{index}";
  wanted.folders = NoteFolders::kNote;
  wanted.skipSaved = SkipSaved::kOn;
  wanted.fileTimes = FileTimes::kPublish;
  // The dialog's controls as set and as read back (combo boxes by index).
  const std::vector<std::pair<int, std::string>> controls = {{2001, wanted.cookie},
                                                             {2003, wanted.folder},
                                                             {2005, wanted.proxy},
                                                             {2006, wanted.userAgent},
                                                             {2007, "1"},
                                                             {2008, "0"},
                                                             {2009, "1"},
                                                             {2010, wanted.nameTemplate},
                                                             {2011, "2"},
                                                             {2012, "1"},
                                                             {2013, "1"}};
  std::vector<std::string> commands = {"find", "120", "click", "settings", "settings", "60"};
  for (const auto& [id, value] : controls) {
    commands.insert(commands.end(), {"set", std::to_string(id), value});
  }
  commands.insert(commands.end(), {"settings-ok", "30"});
  const DriverRun set = Drive(commands);
  ASSERT_TRUE(set.ok) << set.Text();
  EXPECT_EQ(set.Last("settings"), "closed") << set.Text();

  const std::vector<fs::path> files = SettingsFiles();
  ASSERT_EQ(files.size(), 1u) << "no quorvane.ini under the prefix's AppData/Roaming";
  Settings written;
  ASSERT_EQ(ReadSettingsFile(files[0], &written), SettingsRead::kRead);
  EXPECT_EQ(written.cookie, wanted.cookie);
  EXPECT_EQ(written.folder, wanted.folder);
  EXPECT_EQ(written.proxy, wanted.proxy);
  EXPECT_EQ(written.userAgent, wanted.userAgent);
  EXPECT_TRUE(written == wanted) << ReadFile(files[0]);

  const DriverRun read = Drive({"find", "60", "click", "settings", "settings", "60", "read"});
  ASSERT_TRUE(read.ok) << read.Text();
  std::map<std::string, std::string> shown;
  for (const std::string& control : read.All("control")) {
    const size_t space = control.find(' ');
    shown[control.substr(0, space)] = space == std::string::npos ? "" : control.substr(space + 1);
  }
  for (const auto& [id, value] : controls) {
    SCOPED_TRACE(id);
    // A combo box reads as its index and its item's text.
    const std::string& got = shown[std::to_string(id)];
    if (id == 2007 || id == 2011) {
      EXPECT_EQ(got.substr(0, got.find(' ')), value) << read.Text();
    } else {
      EXPECT_EQ(got, value) << read.Text();
    }
  }
}

// The window's picture shows the Chinese texts: each character of the window's words is a real
// glyph in the window's font (not the box of a character no font has), and the buttons and
// the three status parts hold dark text. Saved as a PNG for a person to look at.
TEST_F(WindowsWindowTest, ScreenshotShowsTheChineseTexts) {
  const qt::TempDirectory pictures("quorvane-window-picture");
  const std::string bitmap = pictures.Path() + "/window.bmp";
  const DriverRun run = Drive({"find", "120", "wait-status", "未开始", "60", "screenshot",
                               WindowsPath(bitmap), "ink", "ok", "ink", "clear", "ink", "settings",
                               "ink", "status0", "ink", "status1", "ink", "status2", "glyphs",
                               // The window's words, then a character no font has (U+E000,
                               // private use), which must read as missing: the check can fail.
                               "确定清空设置未开始下载状态\uE000"});
  ASSERT_TRUE(run.ok) << run.Text();
  const std::vector<std::string> glyphs = run.All("glyph");
  ASSERT_EQ(glyphs.size(), 14u) << run.Text();
  for (size_t i = 0; i < glyphs.size(); ++i) {
    SCOPED_TRACE(glyphs[i]);
    const bool windowWord = i + 1 < glyphs.size();
    EXPECT_EQ(glyphs[i].find(windowWord ? " real " : " missing "), glyphs[i].find(' '))
        << run.Text();
  }
  for (const std::string& ink : run.All("ink")) {
    SCOPED_TRACE(ink);
    std::istringstream numbers(ink);
    std::string what;
    long dark = 0, total = 0;
    numbers >> what >> dark >> total;
    // Text: two or three characters' strokes, not an empty face nor a black box.
    EXPECT_GT(dark, 15) << run.Text();
    EXPECT_LT(dark, total / 2) << run.Text();
  }
  const std::string png = Setting("QUORVANE_WINDOW_SCREENSHOT");
  if (!png.empty()) {
    bool ok = false;
    apptest::RunCommand({"convert", bitmap, png}, EnvironmentWith({}), &ok);
    EXPECT_TRUE(ok) << "the picture could not be made a PNG";
  }
  CloseWindow();
}

// The clipboard watch, switched on in the settings dialog: a note's address copied in another
// program is saved without 确定 (part 1 ends with the queue's "1 篇完成", the files are there);
// the same note copied again is not fetched again.
TEST_F(WindowsWindowTest, ClipboardWatchSavesACopiedNoteOnce) {
  const DriverRun copied =
      Drive({"find", "120", "click", "settings", "settings", "60", "set", std::to_string(2008), "1",
             "settings-ok", "30", "copy", PictureNote(), "wait-status", "1 篇完成", "120"});
  ASSERT_TRUE(copied.ok) << copied.Text();
  EXPECT_EQ(copied.Last("status"), "1 篇完成") << copied.Text();
  ExpectNoteFiles(Pictures(), apptest::kPictureNoteId);
  EXPECT_EQ(Entries(Pictures()), FilesIn(Pictures()));
  EXPECT_GE(PageRequestsFor(apptest::kPictureNoteId), 1u);

  const std::set<std::string> before = Entries(Pictures());
  const DriverRun again = Drive({"find", "30", "copy", PictureNote(), "sleep", "3000", "status"});
  ASSERT_TRUE(again.ok) << again.Text();
  EXPECT_EQ(again.Last("status"), "1 篇完成") << again.Text();
  EXPECT_EQ(PageRequestsFor(apptest::kPictureNoteId), 0u);
  EXPECT_EQ(Entries(Pictures()), before);
  ExpectNoteFiles(Pictures(), apptest::kPictureNoteId);
  CloseWindow();
}

// With the watch off (the default), a copied address saves nothing: part 1 stays 未开始, the
// site is not asked, the folder stays empty.
TEST_F(WindowsWindowTest, ClipboardWatchOffSavesNothing) {
  const DriverRun run = Drive({"find", "120", "copy", PictureNote(), "sleep", "3000", "status"});
  ASSERT_TRUE(run.ok) << run.Text();
  EXPECT_EQ(run.Last("status"), "未开始") << run.Text();
  EXPECT_EQ(PageRequestsFor(apptest::kPictureNoteId), 0u);
  EXPECT_TRUE(Entries(Pictures()).empty());
  CloseWindow();
}

// Two notes on two lines and 确定: saved in turn, part 1 counting them ("1/2 篇", "2/2 篇"),
// then the queue's total; a note the site does not have is counted as failed, and the note
// after it is still saved. (A note that fails at once may show its count for less than the
// driver's look: only the counts of notes that take a while to save must be seen.)
TEST_F(WindowsWindowTest, SeveralNotesInOnePasteAreSavedInTurn) {
  const struct {
    const char* label;
    std::vector<std::string> notes;
    const char* ending;
    std::vector<std::string> saved;
    std::vector<std::string> counts;
  } rows[] = {
      {"two notes",
       {PictureNote(), VideoNote()},
       "2 篇完成",
       {apptest::kPictureNoteId, apptest::kVideoNoteId},
       {"1/2 篇", "2/2 篇"}},
      {"one the site does not have, then one it has",
       {apptest::NoteAddress("www.xiaohongshu.com", apptest::kMissingNoteId), PictureNote()},
       "1 篇完成，1 篇失败",
       {apptest::kPictureNoteId},
       {"2/2 篇"}},
  };
  bool first = true;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    if (!first) StartWindow();
    first = false;
    const DriverRun run = Drive({"find", "120", "type", row.notes[0] + "\r\n" + row.notes[1],
                                 "click", "ok", "wait-status", "篇完成", "180"});
    EXPECT_TRUE(run.ok) << run.Text();
    EXPECT_EQ(run.Last("status"), row.ending) << run.Text();
    const std::vector<std::string> seen = run.All("seen");
    for (const std::string& count : row.counts) {
      EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                              [&](const std::string& text) { return text.rfind(count, 0) == 0; }))
          << count << "\n"
          << run.Text();
    }
    ExpectNotesFiles(Pictures(), row.saved);
    EXPECT_EQ(Entries(Pictures()), FilesIn(Pictures()));
    CloseWindow();
  }
}

// A note the site answers with its sign-in redirect ends with part 1 asking for a cookie;
// clicking part 1 then opens the settings dialog, where the cookie goes.
TEST_F(WindowsWindowTest, SignInTextOpensTheSettings) {
  std::string address;
  for (const apptest::ServedAnswer& answer : apptest::ServedSiteAnswers()) {
    if (std::string(answer.reason) == "login_required" && address.empty()) {
      address = answer.pasted;
    }
  }
  ASSERT_FALSE(address.empty()) << "the site serves no note that needs signing in";
  const DriverRun run = Drive({"find", "120", "type", address, "click", "ok", "wait-status",
                               "需要登录", "120", "click-status", "1", "settings", "30"});
  EXPECT_TRUE(run.ok) << run.Text();
  EXPECT_EQ(run.Last("status"), "需要登录(请设置 Cookie)") << run.Text();
  EXPECT_NE(run.Last("settings"), "(none)") << run.Text();
  EXPECT_TRUE(Entries(Pictures()).empty());
  CloseWindow();
}

// While a video arrives (paced by nginx) the progress bar is shown with its position between
// its ends; before the job and after it the bar is hidden.
TEST_F(WindowsWindowTest, ProgressBarWhileAVideoArrives) {
  const char* const noteId = apptest::kSlowVideoNoteId;
  // Some 4 s at the paced rate: long enough to be seen mid-way.
  const std::string video = apptest::Mp4Bytes(16 << 20, 72);
  ASSERT_TRUE(Site().server().WriteFile("sns-video-bd.xhscdn.com/paced/progress.mp4", video));
  ASSERT_TRUE(
      Site().server().WriteFile(std::string("www.xiaohongshu.com/explore/") + noteId,
                                apptest::VideoNotePageWithStream(
                                    "https://sns-video-bd.xhscdn.com/paced/progress.mp4", noteId)));
  const DriverRun run =
      Drive({"find", "120", "progress", "type", apptest::NoteAddress("www.xiaohongshu.com", noteId),
             "click", "ok", "wait-progress", "60", "wait-status", "下载完毕", "120",
             "wait-progress-hidden", "30"});
  ASSERT_TRUE(run.ok) << run.Text();
  const std::vector<std::string> states = run.All("progress");
  ASSERT_GE(states.size(), 3u) << run.Text();
  EXPECT_EQ(states.front().rfind("hidden ", 0), 0u) << run.Text();
  EXPECT_EQ(states.back().rfind("hidden ", 0), 0u) << run.Text();
  // Some state while the video arrived: shown, low < position < high.
  bool midWay = false;
  for (const std::string& state : states) {
    std::istringstream fields(state);
    std::string shown;
    long position = 0, low = 0, high = 0;
    fields >> shown >> position >> low >> high;
    midWay = midWay || (shown == "shown" && low < position && position < high);
  }
  EXPECT_TRUE(midWay) << run.Text();
  bool savedVideo = false;
  for (const std::string& file : FilesIn(Pictures())) {
    if (fs::path(file).extension() == ".mp4") savedVideo = ReadFile(Pictures() / file) == video;
  }
  EXPECT_TRUE(savedVideo) << "the video was not saved whole";
  CloseWindow();
}

// In English (wine's language under LANG=C.UTF-8) the window speaks English: part 1, the
// buttons and the end of a saved note.
TEST_F(WindowsWindowTest, SpeaksEnglishInAnEnglishSession) {
  CloseWindow();  // the Chinese window of SetUp
  StartWindow(WineLanguage::kEnglish);
  const DriverRun run = Drive({"find", "120", "wait-status", "Not started", "60", "button", "clear",
                               "button", "ok", "button", "settings", "type", PictureNote(), "click",
                               "ok", "wait-status", "Done", "120"});
  EXPECT_TRUE(run.ok) << run.Text();
  const std::vector<std::string> seen = run.All("seen");
  ASSERT_FALSE(seen.empty()) << run.Text();
  EXPECT_EQ(seen.front(), "Not started") << run.Text();
  EXPECT_EQ(run.Last("status"), "Done") << run.Text();
  const std::map<std::string, std::string> buttons = {
      {"clear", "Clear"}, {"ok", "OK"}, {"settings", "Settings"}};
  std::map<std::string, std::string> shown;
  for (const std::string& button : run.All("button")) {
    const size_t space = button.find(' ');
    shown[button.substr(0, space)] = space == std::string::npos ? "" : button.substr(space + 1);
  }
  EXPECT_EQ(shown, buttons) << run.Text();
  ExpectNoteFiles(Pictures(), apptest::kPictureNoteId);
  CloseWindow();
}

}  // namespace
}  // namespace quorvane::clitest
