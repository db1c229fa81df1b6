// The window on Qt's offscreen platform with jobs against a loopback nginx: the settings dialog
// and the settings file, several notes in one paste saved in turn, a second 确定 that queues,
// the progress bar, the sign-in text that opens the settings, and the window in English.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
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
#include "quorvane/settings/settings.h"
#include "quorvane/testing/test_servers.h"
#include "quorvane/window/main_window.h"
#include "quorvane/window/settings_dialog.h"
#include "quorvane/window/window_language.h"

namespace quorvane {
namespace {

namespace qt = quorvane::testing;
namespace fs = std::filesystem;
using apptest::FileContents;
using apptest::NotePage;
using apptest::PictureBytes;
using apptest::PictureElement;
using namespace std::chrono_literals;

qt::NginxEnvironment* const nginx =
    qt::AddEnvironment(new qt::NginxEnvironment([](qt::NginxServer& server) {
      server.WriteFile("p/a", PictureBytes(50000, 11));
      server.WriteFile("p/b", PictureBytes(120000, 12));
      server.WriteFile("slow/big", PictureBytes(1 << 20, 13));
      return qt::NginxConfig{.serverDirectives =
                                 "location /slow/ { limit_rate 400k; }\n"
                                 "location = /gone.html { return 404; }\n"};
    }));

qt::TinyProxyEnvironment* const tinyproxy = qt::AddEnvironment(new qt::TinyProxyEnvironment());

std::string Host() { return "//127.0.0.1:" + std::to_string(nginx->server().HttpPort()); }
std::string Url(const std::string& path) { return nginx->server().HttpUrl(path); }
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

QPushButton* ButtonOfRole(QDialogButtonBox* buttons, QDialogButtonBox::ButtonRole role) {
  for (QAbstractButton* button : buttons->buttons()) {
    if (buttons->buttonRole(button) == role) return qobject_cast<QPushButton*>(button);
  }
  return nullptr;
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Opens file URLs in place of the desktop's file manager.
class FolderOpener : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened.push_back(url); }
};

class WindowFeaturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(nginx->server().WriteFile(
        "n1.html",
        NotePage({PictureElement(Host() + "/p/a.jpg"), PictureElement(Host() + "/p/b.jpg")})));
    ASSERT_TRUE(
        nginx->server().WriteFile("n2.html", NotePage({PictureElement(Host() + "/p/a.jpg")})));
    ASSERT_TRUE(
        nginx->server().WriteFile("n3.html", NotePage({PictureElement(Host() + "/p/b.jpg")})));
    ASSERT_TRUE(nginx->server().WriteFile("slow.html",
                                          NotePage({PictureElement(Host() + "/slow/big.jpg")})));
    nginx->server().TakeReceivedRequests(0, 50ms);
  }

  // Starts recording status part 1: its whole text and what it shows, at each change.
  void Record(MainWindow& window) {
    QObject::connect(&window, &MainWindow::StatusPartSet,
                     [this, &window](int index, const QString& text) {
                       if (index == 1)
                         partOne_.emplace_back(Utf8(window.StatusPart(1)->text()), Utf8(text));
                     });
  }
  bool Shown(const std::string& shown, const std::string& whole) const {
    return std::find(partOne_.begin(), partOne_.end(), std::make_pair(shown, whole)) !=
           partOne_.end();
  }
  // The note pages nginx was asked for, in order.
  std::vector<std::string> PagesAsked(size_t atLeast) {
    std::vector<std::string> pages;
    for (const auto& request : nginx->server().TakeReceivedRequests(atLeast, 10s)) {
      if (request.target.ends_with(".html")) pages.push_back(request.target);
    }
    return pages;
  }

  qt::TempDirectory runDirectory_{"quorvane-features"};
  const fs::path folder_ = ImageFolder(runDirectory_.Path());
  std::vector<std::pair<std::string, std::string>> partOne_;  // (shown, whole)
};

// What the dialog is given is kept in the settings file (mode 0600) and used: a later window
// reads it, the chosen folder takes the pictures and the page comes through the proxy. 清除 and
// 取消 change nothing kept.
TEST_F(WindowFeaturesTest, TheSettingsDialogKeepsWhatWasChosen) {
  qt::TempDirectory home("quorvane-home");
  const fs::path file = SettingsFilePath("", home.Path());
  const fs::path chosen = fs::path(home.Path()) / "图片" / "笔记";
  Settings expected;
  expected.cookie = "web_session=0400698e; a1=187d2";
  expected.folder = chosen.string();
  expected.proxy = tinyproxy->proxy().Address();
  expected.userAgent = "Mozilla/5.0 Firefox/140.0";
  expected.video = VideoChoice::kPreferH264;
  expected.info = NoteInfo::kOn;
  expected.nameTemplate = "{date}_{title}";
  expected.folders = NoteFolders::kAuthorNote;
  expected.skipSaved = SkipSaved::kOn;
  expected.fileTimes = FileTimes::kPublish;
  {
    MainWindow window(runDirectory_.Path(), {}, {.settingsFile = file});
    window.ShowCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.CurrentSettings(), Settings());
    QTest::mouseClick(window.SettingsButton(), Qt::LeftButton);
    SettingsDialog* dialog = window.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Utf8(dialog->windowTitle()), "设置");
    EXPECT_EQ(Utf8(dialog->ClearCookieButton()->text()), "清除");
    EXPECT_EQ(Utf8(dialog->ChooseFolderButton()->text()), "选择…");
    EXPECT_EQ(Utf8(dialog->ClipboardBox()->text()), "监视剪贴板");
    EXPECT_EQ(dialog->FolderBox()->placeholderText(), Q(folder_.string()));
    // A browser's cookie table, as copied.
    dialog->CookieBox()->setPlainText(
        "Name\tValue\tDomain\tPath\n"
        "web_session\t0400698e\t.xiaohongshu.com\t/\n"
        "a1\t187d2\t.xiaohongshu.com\t/\n");
    dialog->FolderBox()->setText(Q(chosen.string()));
    dialog->ProxyBox()->setText(Q(" " + tinyproxy->proxy().Address() + " "));
    dialog->AgentBox()->setText("Mozilla/5.0 Firefox/140.0");
    dialog->VideoBox()->setCurrentIndex(1);
    dialog->InfoBox()->setChecked(true);
    dialog->NameBox()->setText("{date}_{title}");
    dialog->FoldersBox()->setCurrentIndex(3);
    dialog->SkipSavedBox()->setChecked(true);
    dialog->PublishTimesBox()->setChecked(true);
    QTest::mouseClick(ButtonOfRole(dialog->Buttons(), QDialogButtonBox::AcceptRole),
                      Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.Dialog() == nullptr; }));
    EXPECT_EQ(window.CurrentSettings(), expected);
    EXPECT_EQ(window.ImageFolderInUse(), chosen);
    EXPECT_EQ(ModeOf(file), 0600u);
    Settings read;
    ASSERT_EQ(ReadSettingsFile(file, &read), SettingsRead::kRead);
    EXPECT_EQ(read, expected);

    // The next job saves into the chosen folder, made for it, its page through the proxy.
    QTest::keyClicks(window.EditBox(), Q(Url("/n2.html")));
    QTest::mouseClick(window.OkButton(), Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return FileContents(chosen).size() == 1; }));
    bool pageThroughTheProxy = false;
    for (const auto& request : nginx->server().TakeReceivedRequests(2, 10s)) {
      if (request.target == "/n2.html") pageThroughTheProxy = request.HasHeader("via");
    }
    EXPECT_TRUE(pageThroughTheProxy);
  }

  // A later window reads them; 清除 then 取消 keeps them.
  MainWindow window(runDirectory_.Path(), {}, {.settingsFile = file});
  EXPECT_EQ(window.CurrentSettings(), expected);
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  SettingsDialog* dialog = window.OpenSettings();
  EXPECT_EQ(Utf8(dialog->CookieBox()->toPlainText()), expected.cookie);
  EXPECT_EQ(dialog->FoldersBox()->currentIndex(), 3);
  QTest::mouseClick(dialog->ClearCookieButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog->CookieBox()->toPlainText().isEmpty());
  QTest::mouseClick(ButtonOfRole(dialog->Buttons(), QDialogButtonBox::RejectRole), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Dialog() == nullptr; }));
  EXPECT_EQ(window.CurrentSettings(), expected);
  // Opened again and given back with the cookie cleared, the cookie is gone from the file.
  dialog = window.OpenSettings();
  QTest::mouseClick(dialog->ClearCookieButton(), Qt::LeftButton);
  QTest::mouseClick(ButtonOfRole(dialog->Buttons(), QDialogButtonBox::AcceptRole), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window.Dialog() == nullptr; }));
  EXPECT_EQ(window.CurrentSettings().cookie, "");
  EXPECT_EQ(qt::ReadWholeFile(file.string()).find("web_session"), std::string::npos);
  EXPECT_EQ(ModeOf(file), 0600u);
}

// Three addresses in one paste (a line break and spaces between them): one note after another,
// in order, part 1 telling the note and the item, and at the end the count of notes.
TEST_F(WindowFeaturesTest, SeveralNotesInOnePasteAreSavedInTurn) {
  MainWindow window(runDirectory_.Path());
  Record(window);
  QSignalSpy done(&window, &MainWindow::QueuedNotesDone);
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.EditBox()->setText(Q(Url("/n1.html") + "\n" + Url("/n2.html") + "  " + Url("/n3.html")));
  QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return done.count() == 1; }));
  EXPECT_EQ(done.at(0).at(0).toInt(), 3);
  EXPECT_EQ(done.at(0).at(1).toInt(), 0);
  EXPECT_EQ(PagesAsked(7), (std::vector<std::string>{"/n1.html", "/n2.html", "/n3.html"}));
  EXPECT_EQ(FileContents(folder_).size(), 4u);

  EXPECT_EQ(Utf8(window.StatusPart(1)->text()), "3 篇完成");
  EXPECT_TRUE(Shown("1/3 篇", "1/3 篇：正在获取页面..."));
  EXPECT_TRUE(Shown("1/3 篇 2/2", "1/3 篇：正在下载... 2/2"));
  EXPECT_TRUE(Shown("2/3 篇 1/1", "2/3 篇：下载完毕"));
  EXPECT_TRUE(Shown("3/3 篇", "3/3 篇：正在获取页面..."));
  // The whole text is the tooltip whenever the part shows less.
  const QString tip = window.StatusPart(1)->toolTip();
  EXPECT_TRUE(Utf8(tip).starts_with("单击打开图片文件夹")) << Utf8(tip);
}

// A note that fails is counted and named with its text in the tooltip; the others are saved.
TEST_F(WindowFeaturesTest, FailedNotesAreCountedAndNamed) {
  MainWindow window(runDirectory_.Path());
  QSignalSpy done(&window, &MainWindow::QueuedNotesDone);
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.EditBox()->setText(Q(Url("/gone.html") + " " + Url("/n2.html")));
  QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return done.count() == 1; }));
  EXPECT_EQ(done.at(0).at(0).toInt(), 1);
  EXPECT_EQ(done.at(0).at(1).toInt(), 1);
  EXPECT_EQ(Utf8(window.StatusPart(1)->text()), "1 篇完成，1 篇失败");
  EXPECT_EQ(Utf8(window.StatusPartText(1)), "1 篇完成，1 篇失败\n1/2 篇：获取失败：404");
  EXPECT_NE(Utf8(window.StatusPart(1)->toolTip()).find("1/2 篇：获取失败：404"), std::string::npos);
  EXPECT_EQ(FileContents(folder_).size(), 1u);
}

// While notes are saved, a second 确定 with several notes queues them behind (a note waiting or
// saving is not queued twice); one address alone still starts a job of its own at once.
TEST_F(WindowFeaturesTest, ASecondOkQueuesWhileNotesAreSaved) {
  MainWindow window(runDirectory_.Path());
  Record(window);
  QSignalSpy done(&window, &MainWindow::QueuedNotesDone);
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.EditBox()->setText(Q(Url("/slow.html") + "\n" + Url("/n1.html")));
  QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  window.EditBox()->setText(Q(Url("/slow.html") + "\n" + Url("/n1.html") + "\n" + Url("/n2.html")));
  QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  // One address alone: its own job beside the queue, as 确定 always did.
  window.EditBox()->setText(Q(Url("/n3.html")));
  QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return done.count() == 1; }));
  EXPECT_EQ(done.at(0).at(0).toInt(), 3);
  EXPECT_EQ(done.at(0).at(1).toInt(), 0);
  ASSERT_TRUE(ProcessEventsUntil([&] { return FileContents(folder_).size() == 5; }));
  std::vector<std::string> pages = PagesAsked(8);
  // n3 ran beside the queue, so only the queue's order is fixed.
  const auto n3 = std::find(pages.begin(), pages.end(), "/n3.html");
  ASSERT_NE(n3, pages.end());
  pages.erase(n3);
  EXPECT_EQ(pages, (std::vector<std::string>{"/slow.html", "/n1.html", "/n2.html"}));
  EXPECT_TRUE(Shown("正在获取页面...", "正在获取页面..."));  // the single job's own text
  EXPECT_TRUE(Shown("3/3 篇", "3/3 篇：正在获取页面..."));
}

// A thin bar along the bottom of the status bar while a job runs, the parts where they were;
// its tooltip tells the item (the bytes are the site tests' matter: pages of picture elements
// fetch each picture whole); hidden once the job ends.
TEST_F(WindowFeaturesTest, AProgressBarWhileAJobRuns) {
  MainWindow window(runDirectory_.Path());
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.ProgressBar(), nullptr);
  QTest::keyClicks(window.EditBox(), Q(Url("/slow.html")));
  QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  QProgressBar* bar = window.ProgressBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->parentWidget(), window.StatusBar());
  EXPECT_EQ(bar->geometry(), QRect(0, 21, 497, 3));
  EXPECT_FALSE(bar->isTextVisible());
  ASSERT_TRUE(ProcessEventsUntil([&] { return bar->maximum() == 1000; }));
  EXPECT_EQ(Utf8(bar->toolTip()), "1/1");
  // The parts stay where they were.
  EXPECT_EQ(window.StatusPart(0)->geometry(), QRect(0, 0, 150, 24));
  EXPECT_EQ(window.StatusPart(1)->geometry(), QRect(150, 0, 150, 24));
  EXPECT_EQ(window.StatusPart(2)->geometry(), QRect(300, 0, 197, 24));
  ASSERT_TRUE(ProcessEventsUntil([&] { return Utf8(window.StatusPart(1)->text()) == "下载完毕"; }));
  ASSERT_TRUE(ProcessEventsUntil([&] { return !bar->isVisible(); }));
}

// A job that ends asking for a sign-in makes status part 1 open the settings, not the folder.
TEST_F(WindowFeaturesTest, ASignInTextOpensTheSettings) {
  MainWindow window(runDirectory_.Path());
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const Text text = apptest::FromUtf8("需要登录（请设置 Cookie）");
  std::unique_ptr<JobWindow> services = window.JobWindowForWorker();
  std::thread worker([&] { services->SetStatusPart(1, text); });
  ASSERT_TRUE(
      ProcessEventsUntil([&] { return window.StatusPartText(1) == Q(apptest::Utf8(text)); }));
  worker.join();
  window.JobEnded(text);
  EXPECT_NE(Utf8(window.StatusPart(1)->toolTip()).find("单击打开设置"), std::string::npos);
  FolderOpener opener;
  QDesktopServices::setUrlHandler("file", &opener, "Open");
  QTest::mouseClick(window.StatusPart(1), Qt::LeftButton);
  QDesktopServices::unsetUrlHandler("file");
  EXPECT_TRUE(opener.opened.empty());
  ASSERT_NE(window.Dialog(), nullptr);
  EXPECT_TRUE(window.Dialog()->isVisible());
  EXPECT_TRUE(window.isVisible());
}

// With the English translation installed and English status texts, every text of the window
// and its dialog is English; read through the accessibility interface as a screen reader
// would. Without it (the existing tests), the Chinese ones stay as they are.
TEST_F(WindowFeaturesTest, EnglishWindowAndDialog) {
  const std::unique_ptr<QTranslator> english = InstallWindowTranslation(UiLanguage::kEnglish);
  ASSERT_NE(english, nullptr);
  EXPECT_EQ(InstallWindowTranslation(UiLanguage::kChinese), nullptr);
  MainWindow window(runDirectory_.Path(), {}, {.language = UiLanguage::kEnglish});
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const auto name = [](QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? Utf8(accessible->text(QAccessible::Name)) : std::string();
  };
  EXPECT_EQ(name(window.ClearButton()), "Clear");
  EXPECT_EQ(name(window.OkButton()), "OK");
  EXPECT_EQ(name(window.SettingsButton()), "Settings");
  EXPECT_EQ(name(window.StatusPart(0)), "Status:");
  EXPECT_EQ(name(window.StatusPart(1)), "Not started");
  EXPECT_EQ(name(window.StatusPart(2)), "Ondrevale");

  QTest::keyClicks(window.EditBox(), Q(Url("/gone.html")));
  QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !window.StatusPart(1)->toolTip().isEmpty(); }));
  EXPECT_EQ(name(window.StatusPart(1)), "Fetch failed: 404");
  EXPECT_TRUE(
      Utf8(window.StatusPart(1)->toolTip()).starts_with("Click to open the picture folder"));

  window.EditBox()->setText(Q(Url("/n2.html") + " " + Url("/gone.html")));
  QSignalSpy done(&window, &MainWindow::QueuedNotesDone);
  QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  ASSERT_TRUE(ProcessEventsUntil([&] { return done.count() == 1; }));
  EXPECT_EQ(Utf8(window.StatusPart(1)->text()), "Notes done: 1, failed: 1");
  EXPECT_EQ(Utf8(window.StatusPartText(1)),
            "Notes done: 1, failed: 1\nNote 2/2: Fetch failed: 404");

  SettingsDialog* dialog = window.OpenSettings();
  EXPECT_EQ(Utf8(dialog->windowTitle()), "Settings");
  EXPECT_EQ(name(dialog->ClearCookieButton()), "Clear");
  EXPECT_EQ(name(dialog->ChooseFolderButton()), "Choose…");
  EXPECT_EQ(name(dialog->ClipboardBox()), "Watch the clipboard");
  EXPECT_EQ(Utf8(dialog->VideoBox()->itemText(0)), "Best quality");
  EXPECT_EQ(name(ButtonOfRole(dialog->Buttons(), QDialogButtonBox::AcceptRole)), "OK");
  EXPECT_EQ(name(ButtonOfRole(dialog->Buttons(), QDialogButtonBox::RejectRole)), "Cancel");
  // No Chinese character is left anywhere in the dialog's labels and buttons.
  for (QWidget* child : dialog->findChildren<QWidget*>()) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(child)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(child)) text = button->text();
    for (const QChar c : text) EXPECT_LT(c.unicode(), 0x2E80) << Utf8(text);
  }
  dialog->reject();
}

}  // namespace
}  // namespace quorvane

#include "window_features_test.moc"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
