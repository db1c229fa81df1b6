#include "quorvane/window/main_window.h"

#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUrl>

#include "quorvane/job/download_job.h"
#include "quorvane/job/image_files.h"
#include "quorvane/text/code_page.h"
#include "quorvane/version.h"
#include "quorvane/window/qt_text.h"

namespace quorvane {
namespace {

constexpr int kClientWidth = 497;
constexpr int kClientHeight = 118;
// The designed outer frame, used for centring.
constexpr int kFrameWidth = 503;
constexpr int kFrameHeight = 153;
constexpr int kPartRightEdges[MainWindow::kStatusParts] = {150, 300, kClientWidth};

QString Caption(const char* utf8) { return ToQString(TextFromUtf8(utf8)); }

// The tool's icon, the same pictures the desktop entry names, in every size drawn.
QIcon ToolIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QString(":/quorvane/icons/%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

QString FromPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

std::filesystem::path PicturesFolderOfTheDesktop() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return folder.isEmpty() ? std::filesystem::path()
                          : std::filesystem::path(QFile::encodeName(folder).toStdString());
}

// A status part: shows its text cut with "…" when it is wider than the part, and then gives
// the whole text as tooltip and accessible description, so that it can still be read (and is
// read out whole by a screen reader). Optionally clickable, with a hint added to the tooltip.
class StatusPartLabel : public QLabel {
 public:
  StatusPartLabel(const QString& text, QWidget* parent) : QLabel(parent), whole_(text) {
    setTextFormat(Qt::PlainText);  // a server's text is never read as markup
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setIndent(2);
    Refresh();
  }

  const QString& WholeText() const { return whole_; }
  void SetWholeText(const QString& text) {
    whole_ = text;
    Refresh();
  }
  // A click (left button, released inside the part) runs onClick; hint joins the tooltip.
  void MakeClickable(std::function<void()> onClick, const QString& hint) {
    onClick_ = std::move(onClick);
    clickHint_ = hint;
    setCursor(Qt::PointingHandCursor);
    Refresh();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Refresh();
  }
  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Refresh();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (onClick_ && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
      onClick_();
      return;
    }
    QLabel::mouseReleaseEvent(event);
  }

 private:
  void Refresh() {
    // The room QLabel gives left-aligned text: inside the frame, after the indent.
    const int room = contentsRect().width() - indent();
    const QFontMetrics metrics(font());
    const bool fits = metrics.horizontalAdvance(whole_) <= room;
    setText(fits ? whole_ : metrics.elidedText(whole_, Qt::ElideRight, room));
    QStringList tip;
    if (!fits) tip << whole_;
    if (!clickHint_.isEmpty()) tip << clickHint_;
    setToolTip(tip.join('\n'));
    setAccessibleDescription(fits ? QString() : whole_);
  }

  QString whole_;
  QString clickHint_;
  std::function<void()> onClick_;
};

// The services a worker holds. The window pointer is used only inside calls that run on the
// UI thread while the window exists (they are refused once it has closed its UiThreadCalls).
class WorkerWindow : public JobWindow {
 public:
  WorkerWindow(std::shared_ptr<UiThreadCalls> calls, MainWindow* window)
      : calls_(std::move(calls)), window_(window) {}

  Text ReadAddress() override {
    Text address;
    calls_->Run([&] { address = window_->ReadAddress(); });
    return address;
  }
  void SetStatusPart(int32_t index, const Text& text) override {
    calls_->Run([&] { window_->SetStatusPart(index, text); });
  }
  void JobEnded() {
    calls_->Run([&] { window_->JobEnded(); });
  }

 private:
  const std::shared_ptr<UiThreadCalls> calls_;
  MainWindow* const window_;
};

}  // namespace

MainWindow::MainWindow(std::filesystem::path runDirectory, std::filesystem::path picturesFolder)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      runDirectory_(std::move(runDirectory)),
      uiCalls_(UiThreadCalls::Create()) {
  const std::string caption = std::string("Quorvane v") + kVersion + " by：Tessavel";
  setWindowTitle(Caption(caption.c_str()));
  setFixedSize(kClientWidth, kClientHeight);
  setWindowIcon(ToolIcon());

  editBox_ = new QLineEdit(this);
  editBox_->setObjectName("编辑框1");
  editBox_->setGeometry(24, 24, 296, 32);

  clearButton_ = new QPushButton(Caption("清空"), this);
  clearButton_->setObjectName("按钮2");
  clearButton_->setGeometry(324, 24, 80, 32);
  connect(clearButton_, &QPushButton::clicked, editBox_, &QLineEdit::clear);

  okButton_ = new QPushButton(Caption("确定"), this);
  okButton_->setObjectName("按钮1");
  okButton_->setGeometry(407, 24, 80, 32);
  connect(okButton_, &QPushButton::clicked, this, &MainWindow::OkClicked);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("状态条1");
  statusBar_->setSizeGripEnabled(false);
  statusBar_->setGeometry(0, 94, kClientWidth, 24);
  const char* const initialTexts[kStatusParts] = {"下载状态：", "未开始", "Ondrevale"};
  int left = 0;
  for (int part = 0; part < kStatusParts; ++part) {
    // Placed by hand rather than through the status bar's layout, which would add spacing.
    auto* label = new StatusPartLabel(Caption(initialTexts[part]), statusBar_);
    label->setGeometry(left, 0, kPartRightEdges[part] - left, 24);
    left = kPartRightEdges[part];
    statusParts_[part] = label;
  }

  // Esc closes the window whichever control has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  Created(picturesFolder.empty() ? PicturesFolderOfTheDesktop() : picturesFolder);
}

MainWindow::~MainWindow() { uiCalls_->Close(); }

void MainWindow::Created(const std::filesystem::path& picturesFolder) {
  // Beside the program: made here, one level. An unknown run directory makes nothing there
  // (not a folder in the current directory).
  imageFolder_ = ChooseImageFolder(runDirectory_, picturesFolder);
  makeFolderWhenUsed_ = runDirectory_.empty() || imageFolder_ != ImageFolder(runDirectory_);
}

void MainWindow::ShowCentred() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->geometry();
    // move() places the outer frame; C++ division truncates toward zero like the formula.
    move(area.x() + (area.width() - kFrameWidth) / 2,
         area.y() + (area.height() - kFrameHeight) / 2);
  }
  show();
}

Text MainWindow::ReadAddress() {
  Text address;
  uiCalls_->Run([&] { address = FromQString(editBox_->text()); });
  return address;
}

void MainWindow::SetStatusPart(int32_t index, const Text& text) {
  if (index < 0 || index >= kStatusParts) return;
  uiCalls_->Run([&] {
    const QString shown = ToQString(text);
    static_cast<StatusPartLabel*>(statusParts_[index])->SetWholeText(shown);
    emit StatusPartSet(index, shown);
  });
}

QString MainWindow::StatusPartText(int index) const {
  return static_cast<const StatusPartLabel*>(statusParts_[index])->WholeText();
}

void MainWindow::JobEnded() {
  uiCalls_->Run([&] {
    static_cast<StatusPartLabel*>(statusParts_[1])
        ->MakeClickable([this] { OpenImageFolder(); },
                        Caption("单击打开图片文件夹：") + FromPath(imageFolder_));
  });
}

void MainWindow::OpenImageFolder() {
  QDesktopServices::openUrl(QUrl::fromLocalFile(FromPath(imageFolder_)));
}

std::unique_ptr<JobWindow> MainWindow::JobWindowForWorker() {
  return std::make_unique<WorkerWindow>(uiCalls_, this);
}

void MainWindow::OkClicked() {
  auto window = std::make_shared<WorkerWindow>(uiCalls_, this);
  DownloadSettings settings{.runDirectory = runDirectory_, .imageFolder = imageFolder_};
  const bool makeFolder = makeFolderWhenUsed_;
  try {
    std::thread([window, settings, makeFolder] {
      // The pictures folder may not exist yet in a fresh home; beside the program the
      // folder was made at start and is not made again.
      if (makeFolder) MakeFolderWithParents(settings.imageFolder);
      DownloadImages(*window, settings);
      window->JobEnded();
    }).detach();
  } catch (const std::system_error&) {
    // A thread that cannot start is not reported: nothing happens for this click.
  }
}

}  // namespace quorvane
