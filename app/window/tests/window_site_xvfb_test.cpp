// The window in this process on a real X server (Xvfb) against today's site served from
// loopback under its own names: share texts pasted through the X clipboard, the clipboard
// watch (the clipboard set by xclip, another client, as a browser would), the cookie given in
// the settings dialog reaching the page fetch and nowhere else, the bytes in the progress bar,
// and the window in English and in Chinese as the locale asks, on screen (screenshots of the
// whole display go to the build folder: window-<language>.png, settings-<language>.png).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "quorvane/job/image_files.h"
#include "quorvane/settings/language.h"
#include "quorvane/settings/settings.h"
#include "quorvane/testing/test_servers.h"
#include "quorvane/window/main_window.h"
#include "quorvane/window/settings_dialog.h"
#include "quorvane/window/window_language.h"
#include "site_fixtures.h"
#include "x_session.h"

namespace quorvane {
namespace {

namespace qt = quorvane::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using apptest::FileContents;

// First, so that the host names are mapped before any other thread starts (Qt's among them).
qt::SiteEnvironment* const site =
    qt::AddEnvironment(new qt::SiteEnvironment([](qt::NginxServer& server) {
      qt::SiteConfig config = apptest::ServeSite(server);
      // A video that takes a few seconds to arrive.
      server.WriteFile("sns-video-bd.xhscdn.com/slow/video.mp4", apptest::Mp4Bytes(3 << 20, 41));
      config.hostDirectives["sns-video-bd.xhscdn.com"] += "location /slow/ { limit_rate 768k; }\n";
      return config;
    }));

// A virtual X display of the test's own and the application on it, once the names are mapped.
class DisplayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(display_.Start()) << "Xvfb did not start";
    ::setenv("DISPLAY", display_.Name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }
  const std::string& Name() const { return display_.Name(); }

 private:
  apptest::VirtualDisplay display_;
  int argc_ = 1;
  char name_[32] = "app_window_site_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};
DisplayEnvironment* const display = qt::AddEnvironment(new DisplayEnvironment());

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }
QString Q(const std::string& text) { return QString::fromUtf8(text.c_str()); }

bool ProcessEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}
void ProcessEventsFor(std::chrono::milliseconds time) {
  ProcessEventsUntil([] { return false; }, time);
}

std::string AccessibleName(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible != nullptr ? Utf8(accessible->text(QAccessible::Name)) : std::string();
}

QPushButton* AcceptButton(SettingsDialog* dialog) {
  for (QAbstractButton* button : dialog->Buttons()->buttons()) {
    if (dialog->Buttons()->buttonRole(button) == QDialogButtonBox::AcceptRole) {
      return qobject_cast<QPushButton*>(button);
    }
  }
  return nullptr;
}

// Another X client takes the clipboard with text, as a browser does when something is copied.
// xclip stays in the background serving it until the next owner takes over.
void CopyToTheClipboard(const std::string& text, const fs::path& scratch) {
  const fs::path file = scratch / "clipboard.txt";
  ASSERT_TRUE(qt::WriteWholeFile(file.string(), text));
  const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  apptest::Child xclip;
  ASSERT_TRUE(xclip.Start({"xclip", "-selection", "clipboard", "-i", file.string()},
                          apptest::EnvironmentWith({"DISPLAY=" + display->Name()}), "", devnull));
  EXPECT_EQ(xclip.WaitForExit(10s), 0);
  ::close(devnull);
}

// The whole display, as a person sees it.
void Screenshot(const std::string& name) {
  bool ok = false;
  apptest::RunCommand(
      {"import", "-window", "root", std::string(QUORVANE_SCREENSHOT_DIR) + "/" + name + ".png"},
      apptest::EnvironmentWith({"DISPLAY=" + display->Name()}), &ok);
  EXPECT_TRUE(ok) << name;
}

class WindowSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(runDirectory_.Path().empty());
    site->server().TakeReceivedRequests(0, 50ms);
  }

  // Starts recording every status part: what it shows and its whole text, at each change.
  void Record(MainWindow& window) {
    QObject::connect(&window, &MainWindow::StatusPartSet,
                     [this, &window](int index, const QString& text) {
                       shown_.push_back(Utf8(window.StatusPart(index)->text()));
                       shown_.push_back(Utf8(text));
                       shown_.push_back(Utf8(window.StatusPart(index)->toolTip()));
                     });
  }
  // The note pages and short links the site was asked for, "host/path" each, in order.
  std::vector<std::string> PagesAsked(size_t atLeast) {
    std::vector<std::string> pages;
    for (const auto& request : site->server().TakeReceivedRequests(atLeast, 20s)) {
      if (request.target.starts_with("/explore/") || request.target.starts_with("/m/")) {
        pages.push_back(request.Header("host") +
                        request.target.substr(0, request.target.find('?')));
      }
    }
    return pages;
  }

  qt::TempDirectory runDirectory_{"quorvane-window-site"};
  const fs::path folder_ = ImageFolder(runDirectory_.Path());
  std::vector<std::string> shown_;
};

std::string Page(const std::string& host, const std::string& noteId) {
  return host + "/explore/" + noteId;
}

// Three share texts, one a line, pasted from the X clipboard into the edit box: 确定 saves the
// three notes one after another, in the order pasted.
TEST_F(WindowSiteTest, ThreeShareTextsPastedAreSavedInOrder) {
  MainWindow window(runDirectory_.Path());
  Record(window);
  QSignalSpy done(&window, &MainWindow::QueuedNotesDone);
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::string pasted =
      apptest::ShareText(apptest::kShortLink) + "\n" +
      apptest::ShareText(apptest::NoteAddress("www.xiaohongshu.com", apptest::kVideoNoteId)) +
      "\n" + apptest::ShareText(apptest::NoteAddress("www.rednote.com", apptest::kPictureNoteId)) +
      "\n";
  CopyToTheClipboard(pasted, runDirectory_.Path());
  window.EditBox()->setFocus();
  QTest::keyClick(window.EditBox(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.EditBox()->text().count("http") == 3; }));
  QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return done.count() == 1; }));
  EXPECT_EQ(done.at(0).at(0).toInt(), 3);
  EXPECT_EQ(done.at(0).at(1).toInt(), 0);
  EXPECT_EQ(PagesAsked(14), (std::vector<std::string>{
                                "xhslink.com/m/7AbCdEfGh",
                                Page("www.xiaohongshu.com", apptest::kPictureNoteId),
                                Page("www.xiaohongshu.com", apptest::kVideoNoteId),
                                Page("www.rednote.com", apptest::kPictureNoteId),
                            }));
  EXPECT_EQ(FileContents(folder_).size(), 9u);  // 4 + the video + 4
  EXPECT_EQ(Utf8(window.StatusPart(1)->text()), "3 篇完成");
  // Part 1 told the note and the item while they came.
  const std::regex noteAndItem("[123]/3 篇 [1-3]/[13]");
  EXPECT_TRUE(std::any_of(shown_.begin(), shown_.end(), [&](const std::string& text) {
    return std::regex_match(text, noteAndItem);
  }));
}

// The progress bar tells the bytes of a file that takes a while, with its whole size.
TEST_F(WindowSiteTest, TheProgressBarTellsTheBytes) {
  const std::string page = apptest::VideoNotePageWithStream(
      "https://sns-video-bd.xhscdn.com/slow/video.mp4", apptest::kSlowVideoNoteId);
  ASSERT_TRUE(site->server().WriteFile(
      std::string("www.xiaohongshu.com/explore/") + apptest::kSlowVideoNoteId, page));
  MainWindow window(runDirectory_.Path());
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.EditBox()->setText(
      Q(apptest::NoteAddress("www.xiaohongshu.com", apptest::kSlowVideoNoteId)));
  QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  QProgressBar* bar = window.ProgressBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(ProcessEventsUntil(
      [&] { return bar->maximum() == 1000 && bar->value() > 0 && bar->value() < 1000; }));
  const std::string tip = Utf8(bar->toolTip());
  EXPECT_TRUE(tip.starts_with("1/1  ")) << tip;
  EXPECT_TRUE(tip.ends_with(" / 3.0 MiB")) << tip;
  EXPECT_TRUE(bar->isVisible());
  ASSERT_TRUE(ProcessEventsUntil([&] { return Utf8(window.StatusPart(1)->text()) == "下载完毕"; }));
  ASSERT_TRUE(ProcessEventsUntil([&] { return !bar->isVisible(); }));
}

// With 监视剪贴板 on, a note copied in another program is saved, once: copied again, or its
// share text copied, it is not saved a second time; other text is left alone. Off, nothing is.
TEST_F(WindowSiteTest, TheClipboardWatchSavesACopiedNoteOnce) {
  const std::string picture = apptest::NoteAddress("www.xiaohongshu.com", apptest::kPictureNoteId);
  const std::string video = apptest::NoteAddress("www.xiaohongshu.com", apptest::kVideoNoteId);
  MainWindow window(runDirectory_.Path());
  QSignalSpy done(&window, &MainWindow::QueuedNotesDone);
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  CopyToTheClipboard(video, runDirectory_.Path());
  ProcessEventsFor(1500ms);
  EXPECT_EQ(done.count(), 0);  // off by default

  Settings settings;
  settings.clipboard = ClipboardWatch::kOn;
  window.ApplySettings(settings);
  site->server().TakeReceivedRequests(0, 50ms);
  CopyToTheClipboard(picture, runDirectory_.Path());
  ASSERT_TRUE(ProcessEventsUntil([&] { return done.count() == 1; }));
  EXPECT_EQ(done.at(0).at(0).toInt(), 1);
  EXPECT_EQ(FileContents(folder_).size(), 4u);
  EXPECT_EQ(Utf8(window.StatusPart(1)->text()), "1 篇完成");

  // The same note again: as it was, as a share text, on rednote.com.
  for (const std::string& again :
       {picture, apptest::ShareText(picture),
        apptest::NoteAddress("www.rednote.com", apptest::kPictureNoteId), std::string("hello")}) {
    CopyToTheClipboard(again, runDirectory_.Path());
    ProcessEventsFor(700ms);
  }
  EXPECT_EQ(done.count(), 1);
  EXPECT_EQ(FileContents(folder_).size(), 4u);

  // Another note is saved.
  CopyToTheClipboard(apptest::ShareText(video), runDirectory_.Path());
  ASSERT_TRUE(ProcessEventsUntil([&] { return done.count() == 2; }));
  EXPECT_EQ(FileContents(folder_).size(), 5u);
  const std::vector<std::string> pages = PagesAsked(2);
  EXPECT_EQ(
      std::count(pages.begin(), pages.end(), Page("www.xiaohongshu.com", apptest::kPictureNoteId)),
      1);
  EXPECT_EQ(
      std::count(pages.begin(), pages.end(), Page("www.rednote.com", apptest::kPictureNoteId)), 0);
}

// The whole note's choices of the settings reach the window's jobs: the note's folder, names from
// the template and its words beside the media; H.264 first for a video.
TEST_F(WindowSiteTest, TheWholeNoteChoicesOfTheSettingsReachTheJob) {
  MainWindow window(runDirectory_.Path());
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Settings settings;
  settings.info = NoteInfo::kOn;
  settings.folders = NoteFolders::kNote;
  settings.nameTemplate = "{index}_{type}";
  window.ApplySettings(settings);
  window.EditBox()->setText(
      Q(apptest::NoteAddress("www.xiaohongshu.com", apptest::kPictureNoteId)));
  QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return Utf8(window.StatusPart(1)->text()) == "下载完毕"; }));
  const std::string note = "2025-12-12_周末的猫 🐱_" + std::string(apptest::kPictureNoteId);
  const std::string id = apptest::kPictureNoteId;
  EXPECT_EQ(apptest::FileNames(folder_), std::vector<std::string>{note});
  EXPECT_EQ(apptest::FileNames(folder_ / note),
            (std::vector<std::string>{"01_picture.jpg", "02_live.heic", "02_live.mp4",
                                      "03_picture.webp", id + ".json", id + ".txt"}));
}

// The cookie given in the settings dialog goes with the page fetch, and shows nowhere in the
// status bar (texts, tooltips) while the job runs and after.
TEST_F(WindowSiteTest, TheCookieFromTheDialogReachesThePageFetchAndNothingElse) {
  qt::TempDirectory home("quorvane-home");
  MainWindow window(runDirectory_.Path(), {}, {.settingsFile = SettingsFilePath("", home.Path())});
  Record(window);
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::mouseClick(window.SettingsButton(), Qt::LeftButton);
  ASSERT_NE(window.Dialog(), nullptr);
  window.Dialog()->CookieBox()->setPlainText("Cookie: web_session=0400secret698e; a1=187d2\n");
  QTest::mouseClick(AcceptButton(window.Dialog()), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Dialog() == nullptr; }));

  QTest::keyClicks(window.EditBox(),
                   Q(apptest::NoteAddress("www.xiaohongshu.com", apptest::kPictureNoteId)));
  QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !window.StatusPart(1)->toolTip().isEmpty(); }));
  EXPECT_EQ(Utf8(window.StatusPart(1)->text()), "下载完毕");
  bool pageSeen = false;
  for (const auto& request : site->server().TakeReceivedRequests(5, 20s)) {
    if (!request.target.starts_with("/explore/")) continue;
    pageSeen = true;
    EXPECT_EQ(request.Header("cookie"), "web_session=0400secret698e; a1=187d2");
  }
  EXPECT_TRUE(pageSeen);
  ASSERT_FALSE(shown_.empty());
  for (const std::string& text : shown_) EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  for (int part = 0; part < MainWindow::kStatusParts; ++part) {
    EXPECT_EQ(Utf8(window.StatusPart(part)->toolTip()).find("secret"), std::string::npos);
    EXPECT_EQ(Utf8(window.StatusPartText(part)).find("secret"), std::string::npos);
  }
}

// The locale decides: LANG=en_US.UTF-8 gives the English window, its dialog and status texts;
// LANG=zh_CN.UTF-8 the Chinese ones, as written. Read through the accessibility interface and
// photographed.
TEST_F(WindowSiteTest, TheWindowSpeaksTheLocalesLanguage) {
  struct Row {
    const char* lang;
    const char* file;
    std::vector<std::string> names;  // 清空, 确定, 设置, part 0, part 1 before a job
    std::string missing;             // part 1 after a job on a missing note
    std::string dialogTitle;
  };
  const Row rows[] = {
      {"en_US.UTF-8",
       "en",
       {"Clear", "OK", "Settings", "Status:", "Not started"},
       "Note missing or hidden",
       "Settings"},
      {"zh_CN.UTF-8",
       "zh",
       {"清空", "确定", "设置", "下载状态：", "未开始"},
       "笔记不存在或不可见",
       "设置"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lang);
    ::setenv("LANG", row.lang, 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    const UiLanguage language = LanguageOfEnvironment();
    const std::unique_ptr<QTranslator> translation = InstallWindowTranslation(language);
    MainWindow window(runDirectory_.Path(), {}, {.language = language});
    window.ShowCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ((std::vector<std::string>{
                  AccessibleName(window.ClearButton()), AccessibleName(window.OkButton()),
                  AccessibleName(window.SettingsButton()), AccessibleName(window.StatusPart(0)),
                  AccessibleName(window.StatusPart(1))}),
              row.names);
    window.EditBox()->setText(
        Q(apptest::NoteAddress("www.xiaohongshu.com", apptest::kMissingNoteId)));
    QTest::mouseClick(window.OkButton(), Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !window.StatusPart(1)->toolTip().isEmpty(); }));
    EXPECT_EQ(AccessibleName(window.StatusPart(1)), row.missing);
    ProcessEventsFor(300ms);  // painted
    Screenshot(std::string("window-") + row.file);

    SettingsDialog* dialog = window.OpenSettings();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(Utf8(dialog->windowTitle()), row.dialogTitle);
    ProcessEventsFor(300ms);
    Screenshot(std::string("settings-") + row.file);
    dialog->reject();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.Dialog() == nullptr; }));
  }
  ::unsetenv("LANG");
}

}  // namespace
}  // namespace quorvane
