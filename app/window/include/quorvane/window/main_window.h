// MainWindow: the tool's one window (Qt Widgets). Client area 497 x 118 with a fixed frame
// (title bar, system menu, minimise and close boxes, no maximise box), captioned
// "Quorvane v1.0 by：Tessavel":
//   edit box 24,24 296x32 (empty), 清空 324,24 80x32, 确定 407,24 80x32,
//   status bar 0,94 497x24 with parts 150, 150 and the rest wide: "下载状态：", "未开始",
//   "Ondrevale"; no size grip. A part's text too wide for it is cut with "…" at the end and
//   shown whole as the part's tooltip and accessible description. The window carries the
//   tool's icon.
// Esc closes it from any control, like the close box. When made, it chooses the image folder
// (ChooseImageFolder: beside the program when that can be made and written, else "小红书" in
// the user's pictures folder, made when a job first needs it). 确定 starts one detached worker
// per click running DownloadImages; 清空 clears the edit box. Once a job has ended, clicking
// status part 1 opens the image folder in the desktop's file manager (its tooltip says so).
//
// The worker services ReadAddress and SetStatusPart may be called from any thread; they are
// carried out on the UI thread and wait for it. After the window is destroyed they do nothing
// (ReadAddress gives the empty text).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include <QWidget>

#include "quorvane/job/job_window.h"
#include "quorvane/window/ui_thread_calls.h"
#include "quorvane/text/text.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace quorvane {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kStatusParts = 3;

  // runDirectory: the program's folder, where the image folder is made when it can be.
  // picturesFolder: the user's pictures folder, for when it cannot; empty: the desktop's
  // (QStandardPaths).
  explicit MainWindow(std::filesystem::path runDirectory,
                      std::filesystem::path picturesFolder = {});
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
  // The whole text of a status part, as last set (the part may show it cut).
  QString StatusPartText(int index) const;
  // Called when a job has ended; any thread. Makes status part 1 open the image folder.
  void JobEnded();

  // The controls, for tests.
  QLineEdit* EditBox() const { return editBox_; }
  QPushButton* ClearButton() const { return clearButton_; }
  QPushButton* OkButton() const { return okButton_; }
  QStatusBar* StatusBar() const { return statusBar_; }
  QLabel* StatusPart(int index) const { return statusParts_[index]; }

 signals:
  // On the UI thread, after a status part's text was set.
  void StatusPartSet(int index, const QString& text);

 private:
  void Created(const std::filesystem::path& picturesFolder);
  void OkClicked();
  void OpenImageFolder();

  const std::filesystem::path runDirectory_;
  std::filesystem::path imageFolder_;
  // The image folder is in the pictures folder and made when a job first needs it.
  bool makeFolderWhenUsed_ = false;
  const std::shared_ptr<UiThreadCalls> uiCalls_;
  QLineEdit* editBox_;
  QPushButton* clearButton_;
  QPushButton* okButton_;
  QStatusBar* statusBar_;
  QLabel* statusParts_[kStatusParts];
};

}  // namespace quorvane
