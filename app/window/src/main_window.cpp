#include "quorvane/window/main_window.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <QClipboard>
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
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include "quorvane/job/download_job.h"
#include "quorvane/job/image_files.h"
#include "quorvane/job/pasted_notes.h"
#include "quorvane/job/progress_steps.h"
#include "quorvane/settings/job_choices.h"
#include "quorvane/settings/status_language.h"
#include "quorvane/site/pasted_address.h"
#include "quorvane/text/code_page.h"
#include "quorvane/version.h"
#include "quorvane/window/jobs.h"
#include "quorvane/window/qt_text.h"
#include "quorvane/window/settings_dialog.h"
#include "quorvane/window/settings_store.h"

namespace quorvane {
namespace {

constexpr int kClientWidth = 497;
constexpr int kClientHeight = 118;
// The designed outer frame, used for centring.
constexpr int kFrameWidth = 503;
constexpr int kFrameHeight = 153;
constexpr int kPartRightEdges[MainWindow::kStatusParts] = {150, 300, kClientWidth};
constexpr int kStatusBarHeight = 24;
constexpr int kProgressBarHeight = 3;

// The tool's icon, the same pictures the desktop entry names, in every size drawn. Read as PNG
// by name: a picture of unknown format would have Qt load every image format plugin to ask it.
QIcon ToolIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    QPixmap picture;
    if (picture.load(QString(":/quorvane/icons/%1.png").arg(size), "PNG")) icon.addPixmap(picture);
  }
  return icon;
}

QString FromPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

std::filesystem::path PicturesFolderOfTheDesktop() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return folder.isEmpty() ? std::filesystem::path()
                          : std::filesystem::path(QFile::encodeName(folder).toStdString());
}

QString Bytes(int64_t bytes) {
  if (bytes < 1024) return QString("%1 B").arg(bytes);
  if (bytes < (int64_t{1} << 20)) return QString("%1 KiB").arg(bytes / 1024.0, 0, 'f', 1);
  return QString("%1 MiB").arg(bytes / (1024.0 * 1024.0), 0, 'f', 1);
}

// A status part: shows its text cut with "…" when it is wider than the part, and then gives
// the whole text as tooltip and accessible description, so that it can still be read (and is
// read out whole by a screen reader). It may show a shorter text than its whole one; the whole
// one is then its tooltip and description too. Optionally clickable, with a hint added to the
// tooltip.
class StatusPartLabel : public QLabel {
 public:
  StatusPartLabel(const QString& text, QWidget* parent)
      : QLabel(parent), shown_(text), whole_(text) {
    setTextFormat(Qt::PlainText);  // a server's text is never read as markup
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setIndent(2);
    Refresh();
  }

  const QString& WholeText() const { return whole_; }
  void SetWholeText(const QString& text) { SetTexts(text, text); }
  void SetTexts(const QString& shown, const QString& whole) {
    shown_ = shown;
    whole_ = whole;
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
    const bool fits = metrics.horizontalAdvance(shown_) <= room;
    setText(fits ? shown_ : metrics.elidedText(shown_, Qt::ElideRight, room));
    const bool whole = fits && shown_ == whole_;
    QStringList tip;
    if (!whole) tip << whole_;
    if (!clickHint_.isEmpty()) tip << clickHint_;
    setToolTip(tip.join('\n'));
    setAccessibleDescription(whole ? QString() : whole_);
  }

  QString shown_;
  QString whole_;
  QString clickHint_;
  std::function<void()> onClick_;
};

StatusPartLabel* Part(QLabel* label) { return static_cast<StatusPartLabel*>(label); }

// Whether a job's text asks the user to sign in.
NoteQueue::Asks AsksOf(const Text& status) {
  return ReasonOfStatus(TextToUtf8(status)) == "sign_in_needed" ? NoteQueue::Asks::kSignIn
                                                                : NoteQueue::Asks::kOtherText;
}

}  // namespace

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
    if (index == 1) lastStatus_ = text;
    calls_->Run([&] { window_->SetStatusPart(index, text); });
  }
  void ShowProgress(const Progress& progress) override {
    calls_->Run([&] { window_->ShowJobProgress(progress); });
  }
  void JobEnded() {
    calls_->Run([&] {
      window_->JobFinished();
      window_->JobEnded(lastStatus_);
    });
  }

 protected:
  const std::shared_ptr<UiThreadCalls> calls_;
  MainWindow* const window_;
  Text lastStatus_;  // the worker's own, written and read on its thread
};

// The window of one queued note: the note as the address, status part 1 through the queue's
// display.
class QueueWindow : public WorkerWindow {
 public:
  QueueWindow(std::shared_ptr<UiThreadCalls> calls, MainWindow* window, Text note)
      : WorkerWindow(std::move(calls), window), note_(std::move(note)) {}

  Text ReadAddress() override { return note_; }
  void ShowProgress(const Progress& progress) override {
    calls_->Run([&] { window_->QueuedNoteProgress(progress); });
  }
  void SetStatusPart(int32_t index, const Text& text) override {
    if (index != 1) {
      WorkerWindow::SetStatusPart(index, text);
      return;
    }
    lastStatus_ = text;
    calls_->Run([&] { window_->QueuedNoteStatus(text); });
  }
  const Text& LastStatus() const { return lastStatus_; }

 private:
  const Text note_;
};

MainWindow::MainWindow(std::filesystem::path runDirectory, std::filesystem::path picturesFolder,
                       MainWindowOptions options)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      runDirectory_(std::move(runDirectory)),
      options_(std::move(options)),
      uiCalls_(UiThreadCalls::Create()) {
  setWindowTitle(QString::fromUtf8("Quorvane v%1 by：Tessavel").arg(QString::fromUtf8(kVersion)));
  setFixedSize(kClientWidth, kClientHeight);

  editBox_ = new QLineEdit(this);
  editBox_->setObjectName("编辑框1");
  editBox_->setGeometry(24, 24, 296, 32);

  clearButton_ = new QPushButton(tr("清空"), this);
  clearButton_->setObjectName("按钮2");
  clearButton_->setGeometry(324, 24, 80, 32);
  connect(clearButton_, &QPushButton::clicked, editBox_, &QLineEdit::clear);

  okButton_ = new QPushButton(tr("确定"), this);
  okButton_->setObjectName("按钮1");
  okButton_->setGeometry(407, 24, 80, 32);
  connect(okButton_, &QPushButton::clicked, this, &MainWindow::OkClicked);

  settingsButton_ = new QPushButton(tr("设置"), this);
  settingsButton_->setObjectName("按钮3");
  settingsButton_->setGeometry(407, 60, 80, 28);
  connect(settingsButton_, &QPushButton::clicked, this, &MainWindow::OpenSettings);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("状态条1");
  statusBar_->setSizeGripEnabled(false);
  statusBar_->setGeometry(0, 94, kClientWidth, kStatusBarHeight);
  const char* const initialTexts[kStatusParts] = {QT_TR_NOOP("下载状态："), QT_TR_NOOP("未开始"),
                                                  "Ondrevale"};
  int left = 0;
  for (int part = 0; part < kStatusParts; ++part) {
    // Placed by hand rather than through the status bar's layout, which would add spacing.
    auto* label = new StatusPartLabel(tr(initialTexts[part]), statusBar_);
    label->setGeometry(left, 0, kPartRightEdges[part] - left, kStatusBarHeight);
    left = kPartRightEdges[part];
    statusParts_[part] = label;
  }

  // Esc closes the window whichever control has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  settings_ = LoadSettings(options_.settingsFile);
  Created(picturesFolder.empty() ? PicturesFolderOfTheDesktop() : picturesFolder);
  WatchClipboard();
}

MainWindow::~MainWindow() { uiCalls_->Close(); }

void MainWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // The icon once the window shows: reading its pictures would delay the window's first look.
  if (!iconSet_) {
    iconSet_ = true;
    QTimer::singleShot(0, this, [this] { setWindowIcon(ToolIcon()); });
  }
}

const JobEngine* MainWindow::StartingJob() {
  // The job, and the HTTP library's process-wide set-up, once, on this thread before a job's
  // thread starts (not at start, where the window's first look would wait for them).
  const JobEngine* jobs = Jobs();
  if (jobs == nullptr) {
    SetPartOne(tr("无法加载下载部分"), tr("无法加载下载部分"));
    return nullptr;
  }
  jobs->initializeWebAccess();
  return jobs;
}

void MainWindow::Created(const std::filesystem::path& picturesFolder) {
  picturesFolder_ = picturesFolder;
  ChooseFolder();
}

void MainWindow::ChooseFolder() {
  if (!settings_.folder.empty()) {
    // The user's own folder, made when a job first needs it.
    imageFolder_ = std::filesystem::path(settings_.folder);
    makeFolderWhenUsed_ = true;
    return;
  }
  // Beside the program: made here, one level. An unknown run directory makes nothing there
  // (not a folder in the current directory).
  imageFolder_ = ChooseImageFolder(runDirectory_, picturesFolder_);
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

QString MainWindow::Localized(const Text& status) const {
  const QString text = ToQString(status);
  if (options_.language == UiLanguage::kChinese) return text;
  return QString::fromStdString(StatusInLanguage(Utf8(text), options_.language));
}

void MainWindow::SetStatusPart(int32_t index, const Text& text) {
  if (index < 0 || index >= kStatusParts) return;
  uiCalls_->Run([&] {
    const QString shown = index == 1 ? Localized(text) : ToQString(text);
    Part(statusParts_[index])->SetWholeText(shown);
    emit StatusPartSet(index, shown);
  });
}

void MainWindow::SetPartOne(const QString& shown, const QString& whole) {
  Part(statusParts_[1])->SetTexts(shown, whole);
  emit StatusPartSet(1, whole);
}

QString MainWindow::StatusPartText(int index) const {
  return Part(statusParts_[index])->WholeText();
}

void MainWindow::JobEnded(const Text& lastStatus) {
  uiCalls_->Run([&] { MakePartOneClickable(AsksOf(lastStatus)); });
}

void MainWindow::MakePartOneClickable(NoteQueue::Asks asks) {
  if (asks == NoteQueue::Asks::kSignIn) {
    Part(statusParts_[1])
        ->MakeClickable([this] { OpenSettings(); }, tr("单击打开设置，填写 Cookie"));
  } else {
    Part(statusParts_[1])
        ->MakeClickable([this] { OpenImageFolder(); },
                        tr("单击打开图片文件夹：") + FromPath(imageFolder_));
  }
}

void MainWindow::OpenImageFolder() {
  QDesktopServices::openUrl(QUrl::fromLocalFile(FromPath(imageFolder_)));
}

std::unique_ptr<JobWindow> MainWindow::JobWindowForWorker() {
  return std::make_unique<WorkerWindow>(uiCalls_, this);
}

// ---- settings -----------------------------------------------------------------------------

bool MainWindow::ApplySettings(const Settings& settings) {
  const bool folderChanged = settings.folder != settings_.folder;
  settings_ = settings;
  if (folderChanged) ChooseFolder();
  WatchClipboard();
  return options_.settingsFile.empty() || StoreSettings(options_.settingsFile, settings_);
}

SettingsDialog* MainWindow::Dialog() const { return dialog_.data(); }

SettingsDialog* MainWindow::OpenSettings() {
  if (dialog_ != nullptr) {
    dialog_->raise();
    dialog_->activateWindow();
    return dialog_;
  }
  // The folder a job would use without a folder of the user's own.
  const QString defaultFolder = settings_.folder.empty()
                                    ? FromPath(imageFolder_)
                                    : FromPath(ChooseImageFolder(runDirectory_, picturesFolder_));
  dialog_ = new SettingsDialog(settings_, defaultFolder, this);
  dialog_->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog_, &QDialog::accepted, this, [this] {
    if (!ApplySettings(dialog_->Chosen())) {
      SetPartOne(tr("无法保存设置"), tr("无法保存设置：") + FromPath(options_.settingsFile));
    }
  });
  dialog_->open();
  return dialog_;
}

// ---- the clipboard ------------------------------------------------------------------------

void MainWindow::WatchClipboard() {
  const bool wanted = settings_.clipboard == ClipboardWatch::kOn;
  if (wanted == watchingClipboard_) return;
  watchingClipboard_ = wanted;
  // Only copies from now on count (the clipboard's present text is not asked for: its owner
  // may be slow to answer).
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!wanted) {
    disconnect(clipboard, &QClipboard::dataChanged, this, nullptr);
    return;
  }
  connect(clipboard, &QClipboard::dataChanged, this,
          [this, clipboard] { ClipboardTextChanged(clipboard->text()); });
}

std::vector<std::string> MainWindow::NewNotes(const std::string& text) {
  std::vector<std::string> notes;
  for (std::string& note : SplitPastedNotes(text)) {
    const PastedAddress pasted = ReadPastedText(note);
    if (pasted.kind != PastedKind::kNotePage && pasted.kind != PastedKind::kShortLink) continue;
    // The note by its id, a short link by itself.
    const std::string id = NoteIdOfAddress(pasted.address);
    if (seenNotes_.insert(id.empty() ? pasted.address : id).second) {
      notes.push_back(std::move(note));
    }
  }
  return notes;
}

void MainWindow::ClipboardTextChanged(const QString& text) {
  const std::vector<std::string> notes = NewNotes(Utf8(text));
  if (!notes.empty()) QueueNotes(notes);
}

// ---- jobs and their progress --------------------------------------------------------------

void MainWindow::JobStarted() {
  ++runningJobs_;
  if (progressBar_ == nullptr) {
    progressBar_ = new QProgressBar(statusBar_);
    progressBar_->setObjectName("进度条1");
    progressBar_->setTextVisible(false);
    // A line along the status bar's bottom edge, over the parts' frames, not moving them.
    progressBar_->setGeometry(0, kStatusBarHeight - kProgressBarHeight, kClientWidth,
                              kProgressBarHeight);
    progressBar_->setStyleSheet(
        "QProgressBar { border: 0; background: transparent; }"
        "QProgressBar::chunk { background: palette(highlight); }");
  }
  progressBar_->setRange(0, 0);  // busy until the items are known
  progressBar_->setToolTip(QString());
  progressBar_->raise();
  progressBar_->show();
}

void MainWindow::JobFinished() {
  runningJobs_ = std::max(runningJobs_ - 1, 0);
  if (runningJobs_ == 0 && progressBar_ != nullptr) progressBar_->hide();
}

void MainWindow::ShowJobProgress(const JobWindow::Progress& progress) {
  if (progressBar_ == nullptr || progress.items <= 0) return;
  const auto [done, steps] = StepsOfProgress(progress);
  // Items of several downloads at once report in turn: the bar never goes back within a note.
  if (progressBar_->maximum() != steps) {
    progressBar_->setRange(0, static_cast<int>(steps));
    progressBar_->setValue(static_cast<int>(done));
  } else if (done > progressBar_->value()) {
    progressBar_->setValue(static_cast<int>(done));
  }
  QString tip = QString("%1/%2").arg(progress.item).arg(progress.items);
  if (progress.bytes > 0 || progress.wholeBytes > 0) {
    tip += "  " + Bytes(progress.bytes);
    if (progress.wholeBytes > 0) tip += " / " + Bytes(progress.wholeBytes);
  }
  progressBar_->setToolTip(tip);
  progressBar_->setAccessibleDescription(tip);
}

void MainWindow::OkClicked() {
  const std::string pasted = Utf8(editBox_->text());
  const std::vector<std::string> notes = SplitPastedNotes(pasted);
  // Notes saved this way are not saved again when the clipboard watch sees them copied.
  NewNotes(pasted);
  if (notes.size() > 1) {
    QueueNotes(notes);
    return;
  }
  auto window = std::make_shared<WorkerWindow>(uiCalls_, this);
  DownloadSettings settings{.runDirectory = runDirectory_, .imageFolder = imageFolder_};
  ApplyJobChoices(settings_, settings);
  const std::string cookie = settings_.cookie;
  const std::string proxy = settings_.proxy;
  const bool makeFolder = makeFolderWhenUsed_;
  const JobEngine* jobs = StartingJob();
  if (jobs == nullptr) return;
  // The window's part first: the job's thread then finds it done.
  JobStarted();
  try {
    std::thread([jobs, window, settings, cookie, proxy, makeFolder]() mutable {
      // Converted here, off the UI thread: the first conversion builds its tables.
      settings.cookies = TextFromUtf8(cookie);
      settings.proxy = TextFromUtf8(proxy);
      // The pictures folder may not exist yet in a fresh home; beside the program the
      // folder was made at start and is not made again.
      if (makeFolder) MakeFolderWithParents(settings.imageFolder);
      jobs->downloadImages(*window, settings);
      window->JobEnded();
    }).detach();
  } catch (const std::system_error&) {
    // A thread that cannot start is not reported: nothing happens for this click.
    JobFinished();
  }
}

// ---- the queue ----------------------------------------------------------------------------

void MainWindow::QueueNotes(const std::vector<std::string>& notes) {
  if (queue_.Add(notes) == NoteQueue::Next::kStartWorker) StartQueueWorker();
  if (queue_.WorkerRunning()) ShowQueueStatus();
}

void MainWindow::StartQueueWorker() {
  const std::shared_ptr<UiThreadCalls> calls = uiCalls_;
  MainWindow* const window = this;
  const JobEngine* jobs = StartingJob();
  if (jobs == nullptr) return;
  queue_.WorkerStarted();
  JobStarted();
  try {
    std::thread([calls, window, jobs] {
      for (;;) {
        std::string note;
        DownloadSettings settings;
        std::string cookie, proxy;
        bool makeFolder = false;
        bool taken = false;
        calls->Run([&] {
          taken = window->TakeQueuedNote(&note);
          settings = {.runDirectory = window->runDirectory_, .imageFolder = window->imageFolder_};
          ApplyJobChoices(window->settings_, settings);
          cookie = window->settings_.cookie;
          proxy = window->settings_.proxy;
          makeFolder = window->makeFolderWhenUsed_;
        });
        if (!taken) return;
        settings.cookies = TextFromUtf8(cookie);
        settings.proxy = TextFromUtf8(proxy);
        if (makeFolder) MakeFolderWithParents(settings.imageFolder);
        QueueWindow jobWindow(calls, window, TextFromUtf8(note));
        const bool saved = EveryItemSaved(jobs->downloadImages(jobWindow, settings));
        calls->Run([&] { window->QueuedNoteSaved(saved, jobWindow.LastStatus()); });
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread: the notes wait for the next 确定 or copy.
    queue_.WorkerCouldNotStart();
    JobFinished();
  }
}

bool MainWindow::TakeQueuedNote(std::string* note) {
  std::optional<std::string> next = queue_.Take();
  if (!next) {
    JobFinished();
    const NoteQueue::Outcome ended = queue_.Ended();
    const QString shown = ended.failed == 0
                              ? tr("%1 篇完成").arg(ended.saved)
                              : tr("%1 篇完成，%2 篇失败").arg(ended.saved).arg(ended.failed);
    QStringList whole{shown};
    for (const NoteQueue::Failure& failure : ended.failures) {
      whole << tr("%1/%2 篇：%3")
                   .arg(failure.index)
                   .arg(failure.total)
                   .arg(QString::fromStdString(failure.status));
    }
    SetPartOne(shown, whole.join(QChar(u'\n')));
    MakePartOneClickable(ended.asks);
    emit QueuedNotesDone(ended.saved, ended.failed);
    return false;
  }
  *note = std::move(*next);
  if (progressBar_ != nullptr) progressBar_->setRange(0, 0);  // the next note's items to come
  return true;
}

void MainWindow::QueuedNoteProgress(const JobWindow::Progress& progress) {
  if (progress.items > 0) {
    queue_.Progress(progress.item, progress.items);
    ShowQueueStatus();
  }
  ShowJobProgress(progress);
}

void MainWindow::QueuedNoteStatus(const Text& text) {
  queue_.Status(Utf8(Localized(text)));
  ShowQueueStatus();
}

void MainWindow::ShowQueueStatus() {
  const NoteQueue::Showing now = queue_.Now();
  QString shown = tr("%1/%2 篇").arg(now.index).arg(now.total);
  if (now.items > 0) shown += QString(" %1/%2").arg(now.item).arg(now.items);
  SetPartOne(shown, tr("%1/%2 篇：%3")
                        .arg(now.index)
                        .arg(now.total)
                        .arg(QString::fromStdString(now.status)));
}

void MainWindow::QueuedNoteSaved(bool saved, const Text& lastStatus) {
  queue_.Saved(saved ? NoteQueue::Result::kSaved : NoteQueue::Result::kFailed,
               Utf8(Localized(lastStatus)), AsksOf(lastStatus));
}

}  // namespace quorvane
