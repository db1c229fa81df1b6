// MainWindow: the tool's one window (Qt Widgets). Client area 497 x 118 with a fixed frame
// (title bar, system menu, minimise and close boxes, no maximise box), captioned
// "Quorvane v1.0 by：Tessavel":
//   edit box 24,24 296x32 (empty), 清空 324,24 80x32, 确定 407,24 80x32, 设置 407,60 80x28,
//   status bar 0,94 497x24 with parts 150, 150 and the rest wide: "下载状态：", "未开始",
//   "Ondrevale"; no size grip. A part's text too wide for it is cut with "…" at the end and
//   shown whole as the part's tooltip and accessible description. The window carries the
//   tool's icon from its first paint on. Its own texts are Chinese as written here; installed
//   translations (English, window_language.h) replace them, and the job's status texts are shown in
//   the language of MainWindowOptions (status_language.h).
// Esc closes it from any control, like the close box. When made, it reads the settings and
// chooses the image folder: the settings' folder when one is set, else ChooseImageFolder (beside
// the program when that can be made and written, else "小红书" in the user's pictures folder,
// made when a job first needs it).
//
// 确定 with one address (or anything that is not several) starts one detached worker per click
// running DownloadImages, as always. With several notes in the edit box (SplitPastedNotes) the
// notes are queued and saved one after another by one worker; a later 确定 with several notes,
// and each note the clipboard watch notices, joins that queue (a note already waiting or saving
// is not queued again). While queued notes are saved, status part 1 shows the note and the item
// ("2/5 篇 3/9") with the job's whole text as its tooltip, and at the end counts the notes
// ("5 篇完成", "4 篇完成，1 篇失败", the failures' texts in the tooltip). 清空 clears the edit
// box. 设置 opens the settings dialog; what it gives is kept in the settings file and used by
// the jobs that start afterwards (cookie, proxy, agent, folder).
// While any job runs, a thin progress bar lies along the bottom of the status bar (the item and
// its bytes, the whole once known) without moving the parts; it hides when the last job ends.
// Once a job has ended, clicking status part 1 opens the image folder in the desktop's file
// manager, or the settings when the job's text asks the user to sign in ("需要登录…"); the
// tooltip says which.
// With 监视剪贴板 on, each newly copied text holding note addresses or share texts is queued, a
// note at most once while the window is open.
//
// The worker services ReadAddress, SetStatusPart and ShowProgress may be called from any thread;
// they are carried out on the UI thread and wait for it. After the window is destroyed they do
// nothing (ReadAddress gives the empty text).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "quorvane/job/job_window.h"
#include "quorvane/job/note_queue.h"
#include "quorvane/settings/language.h"
#include "quorvane/settings/settings.h"
#include "quorvane/text/text.h"
#include "quorvane/window/ui_thread_calls.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace quorvane {

class SettingsDialog;
struct JobEngine;

struct MainWindowOptions {
  // Where the settings are kept (settings_store.h); empty: none are read or kept.
  std::filesystem::path settingsFile{};
  // The language of the job's status texts.
  UiLanguage language = UiLanguage::kChinese;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kStatusParts = 3;

  // runDirectory: the program's folder, where the image folder is made when it can be.
  // picturesFolder: the user's pictures folder, for when it cannot; empty: the desktop's
  // (QStandardPaths).
  explicit MainWindow(std::filesystem::path runDirectory, std::filesystem::path picturesFolder = {},
                      MainWindowOptions options = {});
  ~MainWindow() override;

  // Places the outer frame at ((screen width - 503) / 2, (screen height - 153) / 2) of the
  // primary screen and shows the window.
  void ShowCentred();

  // Worker services; any thread.
  Text ReadAddress();
  void SetStatusPart(int32_t index, const Text& text);
  // The two services as the download job's window; stays safe to use after the window is gone.
  std::unique_ptr<JobWindow> JobWindowForWorker();
  // Runs functions on this window's UI thread, for the fatal report.
  std::shared_ptr<UiThreadCalls> UiCalls() const { return uiCalls_; }

  // Where this window's jobs save their pictures.
  const std::filesystem::path& ImageFolderInUse() const { return imageFolder_; }
  // The whole text of a status part, as last set (the part may show it shorter).
  QString StatusPartText(int index) const;
  // Called when a job has ended, with its last status text; any thread. Makes status part 1
  // open the image folder, or the settings when the text asks for a sign-in.
  void JobEnded(const Text& lastStatus = Text());

  // The settings in use.
  const Settings& CurrentSettings() const { return settings_; }
  // Uses the settings from now on and keeps them in the settings file; false when they could
  // not be kept (they are used all the same).
  bool ApplySettings(const Settings& settings);
  // Opens the settings dialog (window-modal, not blocking); the one open when it is already.
  SettingsDialog* OpenSettings();
  // Queues notes (UTF-8 as pasted) to be saved one after another; UI thread.
  void QueueNotes(const std::vector<std::string>& notes);
  // The clipboard watch's look at the clipboard's text; UI thread.
  void ClipboardTextChanged(const QString& text);

  // The controls, for tests.
  QLineEdit* EditBox() const { return editBox_; }
  QPushButton* ClearButton() const { return clearButton_; }
  QPushButton* OkButton() const { return okButton_; }
  QPushButton* SettingsButton() const { return settingsButton_; }
  QStatusBar* StatusBar() const { return statusBar_; }
  QLabel* StatusPart(int index) const { return statusParts_[index]; }
  // Null until the first job starts.
  QProgressBar* ProgressBar() const { return progressBar_; }
  // Null when the dialog is not open.
  SettingsDialog* Dialog() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 signals:
  // On the UI thread, after a status part's text was set (its whole text).
  void StatusPartSet(int index, const QString& text);
  // On the UI thread, when the queued notes have all been saved (or failed).
  void QueuedNotesDone(int saved, int failed);

 private:
  friend class WorkerWindow;
  friend class QueueWindow;

  void Created(const std::filesystem::path& picturesFolder);
  // The job for a job about to start, or null (and status part 1 says so) when it cannot be
  // loaded.
  const JobEngine* StartingJob();
  void ChooseFolder();
  void OkClicked();
  void OpenImageFolder();
  void WatchClipboard();
  // The notes of text that are note addresses or short links not seen before in this session,
  // now marked as seen.
  std::vector<std::string> NewNotes(const std::string& text);
  QString Localized(const Text& status) const;
  void SetPartOne(const QString& shown, const QString& whole);
  void MakePartOneClickable(NoteQueue::Asks asks);

  // A job starting and ending, for the progress bar; UI thread.
  void JobStarted();
  void JobFinished();
  void ShowJobProgress(const JobWindow::Progress& progress);

  // The queue; UI thread. Take gives the next note (false, and the end shown, when there is
  // none); NoteSaved counts the note that ran.
  bool TakeQueuedNote(std::string* note);
  void QueuedNoteStatus(const Text& text);
  void QueuedNoteProgress(const JobWindow::Progress& progress);
  void QueuedNoteSaved(bool saved, const Text& lastStatus);
  void ShowQueueStatus();
  void StartQueueWorker();

  const std::filesystem::path runDirectory_;
  const MainWindowOptions options_;
  Settings settings_;
  std::filesystem::path picturesFolder_;
  std::filesystem::path imageFolder_;
  // The image folder is made when a job first needs it (the pictures folder, the settings').
  bool makeFolderWhenUsed_ = false;
  const std::shared_ptr<UiThreadCalls> uiCalls_;
  QLineEdit* editBox_;
  QPushButton* clearButton_;
  QPushButton* okButton_;
  QPushButton* settingsButton_;
  QStatusBar* statusBar_;
  QLabel* statusParts_[kStatusParts];
  QProgressBar* progressBar_ = nullptr;
  QPointer<SettingsDialog> dialog_;  // null once it is closed (it deletes itself)
  int runningJobs_ = 0;
  bool iconSet_ = false;
  bool watchingClipboard_ = false;
  std::set<std::string> seenNotes_;  // note ids and short links, for the clipboard watch

  NoteQueue queue_;
};

}  // namespace quorvane
