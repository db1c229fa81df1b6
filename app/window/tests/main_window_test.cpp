// The window on Qt's offscreen platform: its look, its keys, its buttons, the worker services
// from another thread, 确定 running jobs against a real nginx, and the fatal report's box.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "quorvane/window/fatal_message_box.h"
#include "quorvane/job/image_files.h"
#include "quorvane/window/main_window.h"
#include "quorvane/window/qt_text.h"
#include "quorvane/testing/test_servers.h"
#include "quorvane/text/fatal_error.h"

namespace quorvane {
namespace {

namespace qt = quorvane::testing;
namespace fs = std::filesystem;
using apptest::FileContents;
using apptest::IsPictureName;
using apptest::NotePage;
using apptest::PictureBytes;
using apptest::PictureElement;

// One server serves the whole run. It holds two picture files of 50000 and 120000 bytes, and tests
// compare saved files against these bytes.
qt::NginxEnvironment* const nginx =
    qt::AddEnvironment(new qt::NginxEnvironment([](qt::NginxServer& server) {
      server.WriteFile("p/a", PictureBytes(50000, 11));
      server.WriteFile("p/b", PictureBytes(120000, 12));
      return qt::NginxConfig{};
    }));

std::string Host() { return "//127.0.0.1:" + std::to_string(nginx->server().HttpPort()); }

std::string Utf8(const QString& string) { return string.toUtf8().toStdString(); }

// Processes events until done() or the limit passes; true when done.
bool ProcessEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  // Polls in 20 ms event slices with a 2 ms sleep between them, so calls queued from worker
  // threads are delivered while done() is checked. Past the limit it returns false instead of
  // hanging.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

class MainWindowTest : public ::testing::Test {
 protected:
  // Fails early when the temporary run directory could not be made.
  void SetUp() override { ASSERT_FALSE(runDirectory_.Path().empty()); }

  qt::TempDirectory runDirectory_{"quorvane-window"};
  // Members are initialised in declaration order, so runDirectory_ already holds its path here.
  const fs::path folder_ = ImageFolder(runDirectory_.Path());
};

TEST_F(MainWindowTest, CaptionIsTheToolsNameWithAFullWidthColon) {
  MainWindow window(runDirectory_.Path());
  // Checks the caption twice: as UTF-8 bytes from Qt, and on the next line as the bytes of the
  // program's Text after conversion. The colon's bytes differ between the two encodings.
  EXPECT_EQ(Utf8(window.windowTitle()), "Quorvane v1.0 by\xEF\xBC\x9ATessavel");
  EXPECT_EQ(FromQString(window.windowTitle()).View(), "Quorvane v1.0 by\xA3\xBATessavel");
}

TEST_F(MainWindowTest, ControlsSitAtTheirDesignedPlaces) {
  MainWindow window(runDirectory_.Path());
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  struct Row {
    const char* label;
    QWidget* control;
    QRect geometry;
    std::string text;
  };
  // Geometries are in the parent's pixels. The edit box, 清空 and 确定 share the row at y 24, with
  // gaps of 4 (320 to 324) and 3 (404 to 407).
  const Row rows[] = {
      {"edit box", window.EditBox(), QRect(24, 24, 296, 32), ""},
      {"清空", window.ClearButton(), QRect(324, 24, 80, 32), "清空"},
      {"确定", window.OkButton(), QRect(407, 24, 80, 32), "确定"},
      {"status bar", window.StatusBar(), QRect(0, 94, 497, 24), ""},
      // Parts, in the status bar's own coordinates: 150, 150 and the rest.
      {"part 0", window.StatusPart(0), QRect(0, 0, 150, 24), "下载状态："},
      {"part 1", window.StatusPart(1), QRect(150, 0, 150, 24), "未开始"},
      {"part 2", window.StatusPart(2), QRect(300, 0, 197, 24), "Ondrevale"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.control->geometry(), row.geometry);
    EXPECT_TRUE(row.control->isVisible());
    if (auto* edit = qobject_cast<QLineEdit*>(row.control)) {
      EXPECT_EQ(Utf8(edit->text()), row.text);
    } else if (auto* button = qobject_cast<QPushButton*>(row.control)) {
      EXPECT_EQ(Utf8(button->text()), row.text);
      EXPECT_TRUE(button->isEnabled());
    } else if (auto* label = qobject_cast<QLabel*>(row.control)) {
      EXPECT_EQ(Utf8(label->text()), row.text);
      EXPECT_TRUE(label->toolTip().isEmpty());
    }
  }
  // The window has a fixed size, so the status bar shows no size grip.
  EXPECT_FALSE(window.StatusBar()->isSizeGripEnabled());
  EXPECT_TRUE(window.StatusBar()->currentMessage().isEmpty());
}

TEST_F(MainWindowTest, FixedFrameWithoutMaximiseBoxOpenedCentred) {
  MainWindow window(runDirectory_.Path());
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // With size, minimum and maximum all equal, the window is pinned at 497 by 118.
  EXPECT_EQ(window.size(), QSize(497, 118));
  EXPECT_EQ(window.minimumSize(), QSize(497, 118));
  EXPECT_EQ(window.maximumSize(), QSize(497, 118));
  const Qt::WindowFlags flags = window.windowFlags();
  struct Row {
    const char* label;
    Qt::WindowType flag;
    bool expected;
  };
  const Row rows[] = {
      {"title bar", Qt::WindowTitleHint, true},
      {"system menu", Qt::WindowSystemMenuHint, true},
      {"minimise box", Qt::WindowMinimizeButtonHint, true},
      {"close box", Qt::WindowCloseButtonHint, true},
      {"maximise box", Qt::WindowMaximizeButtonHint, false},
      {"kept on top", Qt::WindowStaysOnTopHint, false},
      {"frameless", Qt::FramelessWindowHint, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(flags.testFlag(row.flag), row.expected);
  }
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The expected position centres a 503 by 153 box rather than the 497 by 118 size. On a 1920 by
  // 1080 screen at 0,0 this gives (708, 463).
  EXPECT_EQ(window.pos(), QPoint(screen.x() + (screen.width() - 503) / 2,
                                 screen.y() + (screen.height() - 153) / 2));
  // It can be moved.
  window.move(10, 20);
  EXPECT_EQ(window.pos(), QPoint(10, 20));
}

TEST_F(MainWindowTest, EscapeClosesFromEveryControl) {
  using ControlOf = QWidget* (*)(MainWindow&);
  struct Row {
    const char* label;
    ControlOf control;
  };
  const Row rows[] = {
      {"edit box", [](MainWindow& w) -> QWidget* { return w.EditBox(); }},
      {"清空", [](MainWindow& w) -> QWidget* { return w.ClearButton(); }},
      {"确定", [](MainWindow& w) -> QWidget* { return w.OkButton(); }},
      {"window", [](MainWindow& w) -> QWidget* { return &w; }},
  };
  // Each row gets a fresh window, since Escape hides the previous one.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    MainWindow window(runDirectory_.Path());
    window.ShowCentred();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* control = row.control(window);
    control->setFocus();
    // Typing first shows that Escape closes the window even with text in the edit box.
    QTest::keyClicks(window.EditBox(), "http://x/");
    QTest::keyClick(control, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
  }
}

TEST_F(MainWindowTest, EnterKeepsTheFocusAndStartsNothing) {
  MainWindow window(runDirectory_.Path());
  std::vector<std::string> statusSet;
  QObject::connect(&window, &MainWindow::StatusPartSet,
                   [&](int, const QString& text) { statusSet.push_back(Utf8(text)); });
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.EditBox()->setFocus();
  QTest::keyClicks(window.EditBox(), "abc");
  QTest::keyClick(window.EditBox(), Qt::Key_Return);
  QTest::keyClick(window.EditBox(), Qt::Key_Enter);
  EXPECT_EQ(QApplication::focusWidget(), window.EditBox());
  EXPECT_EQ(Utf8(window.EditBox()->text()), "abc");
  // Waits 100 ms so that any status change from a started job would have time to arrive.
  QTest::qWait(100);
  EXPECT_TRUE(statusSet.empty());
  EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, ClearEmptiesTheEditBox) {
  MainWindow window(runDirectory_.Path());
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::keyClicks(window.EditBox(), "https://www.xiaohongshu.com/explore/1 ");
  ASSERT_FALSE(window.EditBox()->text().isEmpty());
  QTest::mouseClick(window.ClearButton(), Qt::LeftButton);
  EXPECT_TRUE(window.EditBox()->text().isEmpty());
  EXPECT_EQ(Utf8(window.StatusPart(1)->text()), "未开始");
}

TEST_F(MainWindowTest, MakesTheImageFolderWhenCreated) {
  EXPECT_FALSE(fs::exists(folder_));
  { MainWindow window(runDirectory_.Path()); }
  EXPECT_TRUE(fs::is_directory(folder_));
  // An existing folder and its files stay as they are.
  ASSERT_TRUE(qt::WriteWholeFile((folder_ / "old.jpg").string(), "kept"));
  { MainWindow window(runDirectory_.Path()); }
  EXPECT_EQ(FileContents(folder_), (std::map<std::string, std::string>{{"old.jpg", "kept"}}));
  // A run directory where nothing can be made: the window opens all the same.
  MainWindow window(runDirectory_.Path() + "/missing/deeper");
  window.ShowCentred();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_FALSE(fs::exists(runDirectory_.Path() + "/missing"));
}

// The two services a worker uses, called from a thread of its own.
TEST_F(MainWindowTest, WorkerServicesRunOnTheUiThread) {
  MainWindow window(runDirectory_.Path());
  window.ShowCentred();
  window.EditBox()->setText(QString::fromUtf8("http://127.0.0.1/笔记 "));
  std::vector<std::pair<int, bool>> setOnUiThread;
  QObject::connect(&window, &MainWindow::StatusPartSet, [&](int index, const QString&) {
    // Records whether each update was delivered on the thread that owns the application.
    setOnUiThread.emplace_back(index, QThread::currentThread() == qApp->thread());
  });

  std::atomic<bool> finished = false;
  Text address;
  std::thread worker([&] {
    // The services object is made on the worker thread. Meanwhile the main thread keeps processing
    // events below, since these calls are served on the UI thread.
    std::unique_ptr<JobWindow> services = window.JobWindowForWorker();
    address = services->ReadAddress();
    services->SetStatusPart(1, apptest::FromUtf8("正在下载... 1/2"));
    services->SetStatusPart(0, apptest::FromUtf8("零"));
    services->SetStatusPart(2, apptest::FromUtf8("二"));
    // Indexes 3 and -1 lie outside the three parts. They must be ignored and emit no
    // StatusPartSet, since the expected list below holds only 1, 0, 2 and 1.
    services->SetStatusPart(3, apptest::FromUtf8("not a part"));
    services->SetStatusPart(-1, apptest::FromUtf8("not a part"));
    // The window's own entry points work from here too.
    window.SetStatusPart(1, apptest::FromUtf8("下载完毕"));
    finished = true;
  });
  EXPECT_TRUE(ProcessEventsUntil([&] { return finished.load(); }));
  worker.join();

  // The address comes back exactly as set, trailing space included.
  EXPECT_EQ(apptest::Utf8(address), "http://127.0.0.1/笔记 ");
  EXPECT_EQ(Utf8(window.StatusPart(0)->text()), "零");
  EXPECT_EQ(Utf8(window.StatusPart(1)->text()), "下载完毕");
  EXPECT_EQ(Utf8(window.StatusPart(2)->text()), "二");
  EXPECT_EQ(setOnUiThread,
            (std::vector<std::pair<int, bool>>{{1, true}, {0, true}, {2, true}, {1, true}}));
}

// A worker that outlives the window: its calls do nothing and it never waits forever.
TEST_F(MainWindowTest, WorkerServicesAfterTheWindowIsGone) {
  std::unique_ptr<JobWindow> services;
  {
    MainWindow window(runDirectory_.Path());
    window.EditBox()->setText("x");
    services = window.JobWindowForWorker();
  }
  std::thread worker([&] {
    // The window is already destroyed, so ReadAddress yields empty Text and SetStatusPart returns.
    // The join would hang if either call waited for a UI thread that no longer serves them.
    EXPECT_TRUE(services->ReadAddress().Empty());
    services->SetStatusPart(1, apptest::FromUtf8("下载完毕"));
  });
  worker.join();
}

class OkButtonTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Each test writes a note page that links both pictures.
    ASSERT_TRUE(nginx->server().WriteFile(
        "note.html",
        NotePage({PictureElement(Host() + "/p/a.jpg"), PictureElement(Host() + "/p/b.jpg")})));
    window_.ShowCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    QObject::connect(&window_, &MainWindow::StatusPartSet, [this](int index, const QString& text) {
      statusSet_.push_back(std::to_string(index) + ":" + Utf8(text));
    });
    // Types the page's full URL, so every test here starts with an address ready.
    QTest::keyClicks(window_.EditBox(),
                     QString::fromStdString(nginx->server().HttpUrl("/note.html")));
  }

  // Counts entries that exactly match the index:text form recorded in SetUp.
  size_t Count(const std::string& status) const {
    return std::count(statusSet_.begin(), statusSet_.end(), status);
  }

  // Base-class members are initialised first, so runDirectory_ already holds its path.
  MainWindow window_{runDirectory_.Path()};
  std::vector<std::string> statusSet_;
};

TEST_F(OkButtonTest, RunsAJobThatSavesEveryPicture) {
  QTest::mouseClick(window_.OkButton(), Qt::LeftButton);
  // The button stays enabled while a job runs.
  EXPECT_TRUE(window_.OkButton()->isEnabled());
  ASSERT_TRUE(ProcessEventsUntil([&] { return Count("1:下载完毕") == 1; }));
  // Lists the full sequence of part-1 texts, with the count of pictures done going 1/2 and then
  // 2/2.
  EXPECT_EQ(statusSet_,
            (std::vector<std::string>{"1:正在获取页面...", "1:正在下载...", "1:正在下载... 1/2",
                                      "1:正在下载... 2/2", "1:下载完毕"}));
  EXPECT_EQ(Utf8(window_.StatusPart(1)->text()), "下载完毕");
  std::multiset<std::string> saved;
  for (const auto& [name, bytes] : FileContents(folder_)) {
    EXPECT_TRUE(IsPictureName(name)) << name;
    saved.insert(bytes);
  }
  // A multiset compares the saved bytes whatever names were generated for the files.
  EXPECT_EQ(saved, (std::multiset<std::string>{PictureBytes(50000, 11), PictureBytes(120000, 12)}));
}

TEST_F(OkButtonTest, EveryClickStartsOneMoreJob) {
  QTest::mouseClick(window_.OkButton(), Qt::LeftButton);
  QTest::mouseClick(window_.OkButton(), Qt::LeftButton);
  QTest::mouseClick(window_.OkButton(), Qt::LeftButton);
  // Three clicks start three jobs, and each saves both pictures. Six files means their names never
  // collided.
  ASSERT_TRUE(ProcessEventsUntil([&] { return Count("1:下载完毕") == 3; }));
  EXPECT_EQ(Count("1:正在获取页面..."), 3u);
  EXPECT_EQ(FileContents(folder_).size(), 6u);
}

TEST_F(OkButtonTest, AnEmptyEditBoxSaysTheAddressCannotBeRead) {
  QTest::mouseClick(window_.ClearButton(), Qt::LeftButton);
  QTest::mouseClick(window_.OkButton(), Qt::LeftButton);
  // Waits for exactly two status updates: the start and the failure.
  ASSERT_TRUE(ProcessEventsUntil([&] { return statusSet_.size() == 2; }));
  EXPECT_EQ(statusSet_, (std::vector<std::string>{"1:正在获取页面...", "1:701 解析URL地址失败!"}));
  EXPECT_TRUE(FileContents(folder_).empty());
}

// A text too wide for its part is cut with "…" and readable whole in the tooltip and the
// accessible description; one that fits is shown as it is, with neither.
TEST_F(MainWindowTest, CutsATooWideStatusTextAndGivesItWholeInTheTooltip) {
  MainWindow window(runDirectory_.Path());
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  struct Row {
    const char* label;
    std::string text;
    bool cut;
  };
  const Row rows[] = {
      {"short", "下载完毕", false},
      {"long server text", "获取失败：418 I'm a teapot and this reason phrase goes on and on",
       true},
      {"numbered message with detail", "712 服务器未响应! (connection reset by peer)", true},
      {"markup stays text", "<b>701</b> 解析URL地址失败! <i>还有很多很多很多的字</i>", true},
      {"short again", "未找到图片", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    window.SetStatusPart(1, apptest::FromUtf8(row.text));
    QLabel* part = window.StatusPart(1);
    const QString whole = QString::fromStdString(row.text);
    EXPECT_EQ(window.StatusPartText(1), whole);
    // Plain text format keeps the tags in the markup row shown literally.
    EXPECT_EQ(part->textFormat(), Qt::PlainText);
    if (row.cut) {
      // 0x2026 is the ellipsis character. The visible text without it must be a prefix of the
      // whole text.
      EXPECT_TRUE(part->text().endsWith(QChar(0x2026))) << Utf8(part->text());
      EXPECT_TRUE(whole.startsWith(part->text().chopped(1)));
      EXPECT_EQ(part->toolTip(), whole);
      EXPECT_EQ(part->accessibleDescription(), whole);
    } else {
      EXPECT_EQ(part->text(), whole);
      EXPECT_TRUE(part->toolTip().isEmpty());
      EXPECT_TRUE(part->accessibleDescription().isEmpty());
    }
    // The shown text must fit within the label's content width minus its indent.
    const int room = part->contentsRect().width() - part->indent();
    EXPECT_LE(part->fontMetrics().horizontalAdvance(part->text()), room);
  }
}

TEST_F(MainWindowTest, CarriesTheToolsIconInEverySizeDrawn) {
  MainWindow window(runDirectory_.Path());
  const QIcon icon = window.windowIcon();
  ASSERT_FALSE(icon.isNull());
  // Each size must be present in the icon and must also come back at exactly that size when drawn.
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size));
  }
}

// Opens file URLs in place of the desktop's file manager.
class FolderOpener : public QObject {
  Q_OBJECT
 public:
  // Records each URL handed to Open instead of launching anything.
  std::vector<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened.push_back(url); }
};

// Where the run directory cannot take the folder, the pictures folder does, made by the first
// job; afterwards a click on part 1 opens it.
TEST_F(MainWindowTest, SavesIntoThePicturesFolderWhenBesideTheProgramIsNoPlace) {
  ASSERT_TRUE(
      nginx->server().WriteFile("one.html", NotePage({PictureElement(Host() + "/p/a.jpg")})));
  qt::TempDirectory home("quorvane-home");
  const fs::path pictures = fs::path(home.Path()) / "Pictures";
  // The second argument is the fallback pictures directory. The run directory's missing child
  // cannot hold the image folder.
  MainWindow window(runDirectory_.Path() + "/missing", pictures);
  const fs::path chosen = ImageFolder(pictures);
  EXPECT_EQ(window.ImageFolderInUse(), chosen);
  EXPECT_FALSE(fs::exists(pictures));  // not before it is needed
  window.ShowCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  FolderOpener opener;
  // Routes file URLs to the slot named Open. That needs a real slot, hence Q_OBJECT and the moc
  // include at the end.
  QDesktopServices::setUrlHandler("file", &opener, "Open");
  // Before any job, a click on part 1 does nothing and there is no tooltip.
  QTest::mouseClick(window.StatusPart(1), Qt::LeftButton);
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_TRUE(window.StatusPart(1)->toolTip().isEmpty());

  QTest::keyClicks(window.EditBox(), QString::fromStdString(nginx->server().HttpUrl("/one.html")));
  QTest::mouseClick(window.OkButton(), Qt::LeftButton);
  // Part 1 gets its tooltip once a job has saved into the folder, so here it marks the end of the
  // job.
  ASSERT_TRUE(ProcessEventsUntil([&] { return !window.StatusPart(1)->toolTip().isEmpty(); }));
  EXPECT_EQ(Utf8(window.StatusPart(1)->text()), "下载完毕");
  const auto files = FileContents(chosen);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->second, PictureBytes(50000, 11));
  EXPECT_TRUE(IsPictureName(files.begin()->first));
  EXPECT_TRUE(Utf8(window.StatusPart(1)->toolTip()).starts_with("单击打开图片文件夹"));
  EXPECT_TRUE(window.StatusPart(1)->toolTip().endsWith(QString::fromStdString(chosen.string())));
  EXPECT_EQ(window.StatusPart(1)->cursor().shape(), Qt::PointingHandCursor);

  // A right click, and a click on part 0, must open nothing. Only the last left click on part 1
  // opens the folder, and only once.
  QTest::mouseClick(window.StatusPart(1), Qt::RightButton);
  QTest::mouseClick(window.StatusPart(0), Qt::LeftButton);
  QTest::mouseClick(window.StatusPart(1), Qt::LeftButton);
  QDesktopServices::unsetUrlHandler("file");
  EXPECT_EQ(opener.opened,
            std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(chosen.string()))});
}

// The fatal report from a worker: a modal critical box captioned "错误", on the UI thread.
TEST_F(MainWindowTest, FatalReportFromAWorkerShowsABoxOnTheUiThread) {
  MainWindow window(runDirectory_.Path());
  window.ShowCentred();
  InstallFatalMessageBox(window.UiCalls());
  struct Seen {
    std::string caption, text;
    bool critical = false, modal = false, onUiThread = false;
  } seen;
  QTimer closer;
  // Fires on the UI thread every 10 ms. It records the first modal message box it finds and
  // accepts it, so the worker's call can return.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = {Utf8(box->windowTitle()), Utf8(box->text()), box->icon() == QMessageBox::Critical,
            box->isModal(), QThread::currentThread() == qApp->thread()};
    box->accept();
  });
  closer.start(10);
  const Text report = FatalReportText(1, apptest::FromUtf8("数组成员引用下标超出定义范围"));
  std::atomic<bool> returned = false;
  std::thread worker([&] {
    // Returns only after the box has been closed, which the timer does.
    ShowFatalReport(report);
    returned = true;
  });
  EXPECT_TRUE(ProcessEventsUntil([&] { return returned.load(); }));
  worker.join();
  // Clears the reporter installed above so that later tests show no box.
  SetFatalReporter(nullptr);
  EXPECT_EQ(seen.caption, "错误");
  EXPECT_EQ(seen.text, apptest::Utf8(report));
  EXPECT_TRUE(seen.critical);
  EXPECT_TRUE(seen.modal);
  EXPECT_TRUE(seen.onUiThread);
}

// FatalError on a worker: the box is shown on the UI thread, and once it is closed the process
// ends with exit code -1.
TEST_F(MainWindowTest, FatalErrorOnAWorkerEndsTheProgramAfterTheBox) {
  // The threadsafe style runs the test binary again for the death test, so the child starts its
  // own application and threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        MainWindow window(runDirectory_.Path());
        window.ShowCentred();
        InstallFatalMessageBox(window.UiCalls());
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          // Only the box titled 错误 counts. The line it prints to stderr is what the pattern below
          // matches.
          if (box == nullptr || Utf8(box->windowTitle()) != "错误") return;
          std::fprintf(stderr, "box shown: %s\n", Utf8(box->text()).c_str());
          box->accept();
        });
        closer.start(10);
        std::thread([] {
          // Must end the process with code -1, which ExitedWithCode sees as 255 (-1 taken modulo
          // 256).
          FatalError(1, apptest::FromUtf8("数组成员引用下标超出定义范围"));
        }).detach();
        ProcessEventsUntil([] { return false; }, std::chrono::seconds(60));
        std::_Exit(0);  // not reached when the report ends the process
      },
      ::testing::ExitedWithCode(255), "box shown: 运行时出错!");
}

}  // namespace
}  // namespace quorvane

#include "main_window_test.moc"

// The application is made once for all tests, after InitGoogleTest has removed its own flags from
// argc and argv.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
