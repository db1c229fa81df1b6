/*
 * Runs the tool's one Win32 window: it makes and lays out the controls by DPI, reads the settings,
 * and turns 确定, the clipboard watch and the settings dialog into download jobs on detached worker
 * threads. A single address runs one job through WorkerWindow, while several pasted notes, or
 * copied ones, go to NoteQueue and one queue worker that takes them one at a time through
 * QueueWindow. Every worker call comes back to the window's thread through the shared UiCalls,
 * which runs it with SendMessage and stops running anything once the window closes. Status part 1
 * is owner-drawn from partOneShown_, cut to its room, with the whole text and the click action in
 * its tooltip.
 */
#include "quorvane/window_win32/main_window.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "quorvane/job/download_job.h"
#include "quorvane/job/image_files.h"
#include "quorvane/job/job_engine.h"
#include "quorvane/job/note_queue.h"
#include "quorvane/job/progress_steps.h"
#include "quorvane/job/pasted_notes.h"
#include "quorvane/settings/job_choices.h"
#include "quorvane/settings/settings.h"
#include "quorvane/settings/status_language.h"
#include "quorvane/settings/window_words.h"
#include "quorvane/site/pasted_address.h"
#include "quorvane/text/code_page.h"
#include "quorvane/version.h"
#include "quorvane/window_win32/status_fit.h"
#include "quorvane/window_win32/window_controls.h"
#include "settings_dialog.h"
#include "window_text.h"

namespace quorvane::win32 {
namespace {

// Sizes are in 96-DPI pixels and pass through Scaled with the window's DPI before use.
constexpr int kClientWidth = 497;
constexpr int kClientHeight = 118;
constexpr int kStatusParts = 3;
// Right edges of the three status parts: part 0 spans 0 to 150, part 1 spans 150 to 300, and part
// 2 takes the rest up to 497.
constexpr int kPartRightEdges[kStatusParts] = {150, 300, kClientWidth};
constexpr int kStatusBarTop = 94;
constexpr int kStatusBarHeight = 24;
// The progress bar covers the bottom 3 pixels of the status bar, so its top is at 94 + 24 - 3 =
// 115.
constexpr int kProgressBarHeight = 3;
// A part's text starts this far in (the status bar's own drawing does the same).
constexpr int kPartIndent = 4;
// There is no WS_THICKFRAME and no WS_MAXIMIZEBOX, so the size stays fixed. WS_CLIPCHILDREN keeps
// the frame's background from painting over the controls.
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// A closure from a worker, run on the window's thread: lParam is a const std::function<void()>*.
constexpr UINT kRunCall = WM_APP + 1;
// These subclass ids keep the status bar's own subclass and the Esc subclass apart on the same
// control.
constexpr UINT_PTR kStatusSubclass = 1;
constexpr UINT_PTR kEscapeSubclass = 2;

// Calls from the workers, carried out on the window's thread while they wait. Once the window is
// gone (Close) they do nothing.
class UiCalls {
 public:
  // Called once, on the thread that made the window; Run compares the calling thread with this
  // one.
  void Attach(HWND window) {
    const std::lock_guard<std::mutex> lock(mutex_);
    window_ = window;
    thread_ = GetCurrentThreadId();
  }
  // After this, Run returns without calling anything, so a worker that calls in while the window
  // is being destroyed gets no effect.
  void Close() {
    const std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  bool Closed() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
  }
  // On the window's own thread the call runs inline. From any other thread it goes through
  // kRunCall, and the worker blocks until Handle has run it. Since the worker waits, the
  // std::function and whatever the lambda captures by reference stay alive for the whole call.
  void Run(const std::function<void()>& call) {
    HWND window = nullptr;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (closed_ || window_ == nullptr) return;
      if (GetCurrentThreadId() == thread_) {
        window = nullptr;
      } else {
        window = window_;
      }
    }
    if (window == nullptr) {
      call();
      return;
    }
    // SendMessage waits for the window's thread; a destroyed window returns at once.
    SendMessageW(window, kRunCall, 0, reinterpret_cast<LPARAM>(&call));
  }

 private:
  std::mutex mutex_;
  HWND window_ = nullptr;
  DWORD thread_ = 0;
  bool closed_ = false;
};

std::wstring PathText(const std::filesystem::path& path) { return path.wstring(); }

// Uses binary units with one decimal. For example, 1023 gives "1023 B", 1536 gives "1.5 KiB", and
// 3 << 20 (3145728) gives "3.0 MiB", which is the whole size the progress bar's tooltip ends with.
std::wstring Bytes(int64_t bytes) {
  wchar_t text[64];
  if (bytes < 1024) {
    swprintf(text, 64, L"%lld B", static_cast<long long>(bytes));
  } else if (bytes < (int64_t{1} << 20)) {
    swprintf(text, 64, L"%.1f KiB", static_cast<double>(bytes) / 1024.0);
  } else {
    swprintf(text, 64, L"%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return text;
}

// Whether a job's text asks the user to sign in.
NoteQueue::Asks AsksOf(const Text& status) {
  // Only the reason "sign_in_needed" turns a click on part 1 into opening the settings; every
  // other last status leaves the click opening the picture folder.
  return ReasonOfStatus(TextToUtf8(status)) == "sign_in_needed" ? NoteQueue::Asks::kSignIn
                                                                : NoteQueue::Asks::kOtherText;
}

// Declared early because the worker classes keep a plain pointer to the window, which is never
// deleted.
class MainWindow;

// The services a worker holds: the window's calls through UiCalls, on its thread.
class WorkerWindow : public JobWindow {
 public:
  // The UiCalls is shared with the window, so a worker holds it on its own rather than through the
  // window.
  WorkerWindow(std::shared_ptr<UiCalls> calls, MainWindow* window)
      : calls_(std::move(calls)), window_(window) {}
  Text ReadAddress() override;
  void SetStatusPart(int32_t index, const Text& text) override;
  void ShowProgress(const Progress& progress) override;
  void JobEnded();

 protected:
  const std::shared_ptr<UiCalls> calls_;
  MainWindow* const window_;
  // This is the last text the job put in part 1. JobEnded and the queue use it to decide what a
  // click on part 1 does.
  Text lastStatus_;  // the worker's own
};

// The window of one queued note: the note as the address, part 1 through the queue's display.
class QueueWindow : public WorkerWindow {
 public:
  // Each queued note gets its own QueueWindow on the queue worker's stack, for one download only.
  QueueWindow(std::shared_ptr<UiCalls> calls, MainWindow* window, Text note)
      : WorkerWindow(std::move(calls), window), note_(std::move(note)) {}
  // The job reads the queued note as its address, never the edit box, so typing in the box during
  // the queue has no effect on it.
  Text ReadAddress() override { return note_; }
  void SetStatusPart(int32_t index, const Text& text) override;
  void ShowProgress(const Progress& progress) override;
  const Text& LastStatus() const { return lastStatus_; }

 private:
  const Text note_;
};

// Every member other than the static procedures runs on the window's thread: workers reach it only
// through UiCalls, so its state needs no lock.
class MainWindow {
 public:
  explicit MainWindow(const MainWindowStart& start)
      : start_(start),
        instance_(static_cast<HINSTANCE>(start.instance)),
        calls_(std::make_shared<UiCalls>()) {}

  bool Create();
  int Run();

  // Worker services, on the window's thread.
  Text ReadAddress() const { return TextOfWide(TextOf(edit_)); }
  void SetStatusPart(int32_t index, const Text& text);
  void ShowJobProgress(const JobWindow::Progress& progress);
  void JobFinished();
  void JobEnded(const Text& lastStatus);
  bool TakeQueuedNote(std::string* note, DownloadSettings* settings, bool* makeFolder);
  void QueuedNoteStatus(const Text& text);
  void QueuedNoteProgress(const JobWindow::Progress& progress);
  void QueuedNoteSaved(bool saved, const Text& lastStatus);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK StatusBarProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR id, DWORD_PTR data);
  static LRESULT CALLBACK EscapeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR id, DWORD_PTR data);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  // The buffer has room for the terminating zero. It is then cut to the count GetWindowTextW
  // actually copied, which is 0 when the control has no text.
  static std::wstring TextOf(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
    return text;
  }
  std::wstring Word(std::string_view chinese) const {
    return win32::Word(chinese, start_.language);
  }
  // Status texts arrive in Chinese. For any other language they are put through StatusInLanguage
  // by way of UTF-8.
  std::wstring Localized(const Text& status) const {
    const std::wstring text = WideOfText(status);
    if (start_.language == UiLanguage::kChinese) return text;
    return Wide(StatusInLanguage(Utf8(text), start_.language));
  }

  void MakeControls();
  void Layout();
  void CentreOnWorkArea();
  void ChooseFolder();
  void SetPartOne(const std::wstring& shown, const std::wstring& whole);
  void RefreshPartOne();
  void MakePartOneClickable(NoteQueue::Asks asks);
  void PartOneClicked();
  void OpenImageFolder();
  void OpenSettings();
  void ApplySettings(const Settings& settings);
  void WatchClipboard();
  void ClipboardChanged();
  std::vector<std::string> NewNotes(const std::string& text);
  void OkClicked();
  DownloadSettings JobSettings() const;
  bool StartingJob();
  void JobStarted();
  void ShowTaskbarProgress();
  void QueueNotes(const std::vector<std::string>& notes);
  void StartQueueWorker();
  void ShowQueueStatus();
  void Closing();

  // The window's fields are written only on its own thread.
  const MainWindowStart start_;
  const HINSTANCE instance_;
  const std::shared_ptr<UiCalls> calls_;
  // Procedure sets this at WM_NCCREATE, before CreateWindowExW returns, so messages sent during
  // creation already see the handle.
  HWND window_ = nullptr;
  HWND edit_ = nullptr;
  // This stays null until MakeControls runs, and Procedure passes messages to DefWindowProcW until
  // then.
  HWND status_ = nullptr;
  HWND progress_ = nullptr;
  HWND tips_ = nullptr;
  HFONT font_ = nullptr;
  UINT dpi_ = 96;
  // The open settings dialog, or null when none is open. The dialog's closed callback clears it,
  // and Run routes Esc and dialog keys to it.
  HWND dialog_ = nullptr;
  ITaskbarList3* taskbar_ = nullptr;
  // This is the registered "TaskbarButtonCreated" message. Its value is known only at run time, so
  // Handle checks it before the switch.
  UINT taskbarCreated_ = 0;

  Settings settings_;
  std::filesystem::path imageFolder_;
  // When true, each job first creates the image folder with its parents on the worker's thread.
  bool makeFolderWhenUsed_ = false;
  bool webAccessReady_ = false;

  // Status part 1: the text it shows (drawn cut to its room), the whole one (its tooltip).
  std::wstring partOneShown_;
  std::wstring partOneWhole_;
  // What a click on part 1 does. It stays kNothing until the first job or queue ends, and then
  // StatusBarProcedure also shows a hand cursor over the part.
  enum class PartOneClick {
    kNothing,
    kOpenFolder,
    kOpenSettings
  } partOneClick_ = PartOneClick::kNothing;
  std::wstring partOneTip_;

  // Counts single jobs plus the queue worker as one job. The progress bar hides and the taskbar
  // button clears only when this comes back to 0.
  int runningJobs_ = 0;
  int64_t barValue_ = 0;
  // Holds the total steps and the value shown for the current note. The value only grows while the
  // total stays the same.
  int64_t barSteps_ = 0;  // 0: busy (marquee)
  bool watchingClipboard_ = false;
  // Holds the note ids, or addresses when no id is found, already saved or queued. The clipboard
  // watch and 确定 never save an entry in this set twice during the window's life.
  std::set<std::string> seenNotes_;

  NoteQueue queue_;
};

// ---- the workers' services -----------------------------------------------------------------

Text WorkerWindow::ReadAddress() {
  // The worker blocks until the window's thread has read the edit box. If the window has closed,
  // Run does nothing and the address stays empty.
  Text address;
  calls_->Run([&] { address = window_->ReadAddress(); });
  return address;
}

void WorkerWindow::SetStatusPart(int32_t index, const Text& text) {
  // Only part 1 counts as the job's last status; the other parts do not change it.
  if (index == 1) lastStatus_ = text;
  calls_->Run([&] { window_->SetStatusPart(index, text); });
}

void WorkerWindow::ShowProgress(const Progress& progress) {
  calls_->Run([&] { window_->ShowJobProgress(progress); });
}

void WorkerWindow::JobEnded() {
  // One call, so that ending the job and deciding the click on part 1 happen together on the
  // window's thread.
  calls_->Run([&] {
    window_->JobFinished();
    window_->JobEnded(lastStatus_);
  });
}

// Part 1 of a queued note goes to the queue's display, which shows the note's place in the queue,
// instead of being written straight to the status bar.
void QueueWindow::SetStatusPart(int32_t index, const Text& text) {
  if (index != 1) {
    WorkerWindow::SetStatusPart(index, text);
    return;
  }
  lastStatus_ = text;
  calls_->Run([&] { window_->QueuedNoteStatus(text); });
}

// Progress goes through the queue so that part 1 can show the note's item count next to its place
// in the queue.
void QueueWindow::ShowProgress(const Progress& progress) {
  calls_->Run([&] { window_->QueuedNoteProgress(progress); });
}

// ---- making the window -----------------------------------------------------------------------

bool MainWindow::Create() {
  // Registers the window class. A second RegisterClassExW of the same class in this process fails,
  // which makes Create fail.
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance_;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kMainWindowClass;
  // The icon resource, when the program has one (its first icon).
  windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  if (RegisterClassExW(&windowClass) == 0) return false;

  // The caption is the program's version between fixed words, and it is the same in every
  // language.
  const std::wstring caption = L"Quorvane v" + Wide(kVersion) + L" by：Tessavel";
  // Made on the primary monitor (its work area's corner), so that its DPI is that monitor's;
  // sized and centred once that is known.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  // The size here is only temporary. WS_EX_CONTROLPARENT lets IsDialogMessage move the Tab focus
  // through the controls. Passing this makes it reach Procedure at WM_NCCREATE.
  window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kMainWindowClass, caption.c_str(), kWindowStyle,
                            monitor.rcWork.left, monitor.rcWork.top, kClientWidth, kClientHeight,
                            nullptr, nullptr, instance_, this);
  if (window_ == nullptr) return false;
  // Attached before any job can start, so a worker always finds a window to send to.
  calls_->Attach(window_);
  // The DPI has to be known before MakeControls and Layout, since every place and the font are
  // scaled by it.
  dpi_ = DpiOfWindow(window_);
  MakeControls();
  Layout();
  CentreOnWorkArea();
  // The parts' texts once the parts are there (Layout).
  SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Word("下载状态：").c_str()));
  SendMessageW(status_, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(L"Ondrevale"));
  const std::wstring notStarted = Word("未开始");
  SetPartOne(notStarted, notStarted);

  // Settings are read before ChooseFolder and WatchClipboard, because both depend on
  // settings_.folder and settings_.clipboard.
  if (!start_.settingsFile.empty()) ReadSettingsFile(start_.settingsFile, &settings_);
  // Any folder in the settings wins; otherwise ChooseImageFolder chooses from the run and pictures
  // folders.
  ChooseFolder();
  WatchClipboard();
  // The taskbar button's COM object is made only when this message arrives in Handle. It arrives
  // again whenever the shell restarts.
  taskbarCreated_ = RegisterWindowMessageW(L"TaskbarButtonCreated");
  // Let the message through to a window that runs with more rights than the shell.
  ChangeWindowMessageFilterEx(window_, taskbarCreated_, MSGFLT_ALLOW, nullptr);
  ShowWindow(window_, start_.showCommand);
  UpdateWindow(window_);
  SetFocus(edit_);
  return true;
}

// Every control starts at 0,0 at 10 x 10, and Layout sets the real places.
void MainWindow::MakeControls() {
  const auto make = [&](const wchar_t* className, const std::wstring& text, DWORD style, int id,
                        DWORD extended = 0) {
    return CreateWindowExW(extended, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0,
                           10, 10, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           instance_, nullptr);
  };
  // ES_AUTOHSCROLL lets a long address or share text scroll in the one-line box instead of
  // stopping at its width.
  edit_ = make(WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, kEditBox, WS_EX_CLIENTEDGE);
  make(WC_BUTTONW, Word("清空"), WS_TABSTOP | BS_PUSHBUTTON, kClearButton);
  make(WC_BUTTONW, Word("确定"), WS_TABSTOP | BS_PUSHBUTTON, kOkButton);
  make(WC_BUTTONW, Word("设置"), WS_TABSTOP | BS_PUSHBUTTON, kSettingsButton);
  // Placed by hand (no parent alignment), below the progress bar, no size grip.
  status_ = make(STATUSCLASSNAMEW, L"",
                 CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | WS_CLIPSIBLINGS, kStatusBar);
  // The progress bar has no WS_VISIBLE: it stays hidden until JobStarted. It is raised above the
  // status bar, whose WS_CLIPSIBLINGS keeps it from painting over the bar.
  progress_ = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD, 0, 0, 10, 10, window_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kProgressBar)),
                              instance_, nullptr);
  SetWindowPos(progress_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowSubclass(status_, StatusBarProcedure, kStatusSubclass,
                    reinterpret_cast<DWORD_PTR>(this));
  // The Esc subclass goes on each of the five controls that can take the focus or a key.
  for (const int id : {kEditBox, kClearButton, kOkButton, kSettingsButton, kStatusBar}) {
    SetWindowSubclass(GetDlgItem(window_, id), EscapeProcedure, kEscapeSubclass,
                      reinterpret_cast<DWORD_PTR>(this));
  }

  tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                          WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
  // Several lines (the queue's failures).
  SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, 600);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // TTF_SUBCLASS lets the tooltip see the mouse over the status bar on its own. Tool 1's rectangle
  // is set in Layout, once part 1 has its place.
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = status_;
  tool.uId = 1;
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // The progress bar's tool is known by its handle (TTF_IDISHWND), so it covers the whole bar. Its
  // text is set in ShowJobProgress.
  tool.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(progress_);
  SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void MainWindow::Layout() {
  struct Place {
    int id, x, y, width, height;
  };
  static constexpr Place kPlaces[] = {
      {kEditBox, 24, 24, 296, 32},
      {kClearButton, 324, 24, 80, 32},
      {kOkButton, 407, 24, 80, 32},
      {kSettingsButton, 407, 60, 80, 28},
      {kStatusBar, 0, kStatusBarTop, kClientWidth, kStatusBarHeight},
      {kProgressBar, 0, kStatusBarTop + kStatusBarHeight - kProgressBarHeight, kClientWidth,
       kProgressBarHeight},
  };
  // The old font is deleted only after every control and the tooltip have been given the new one,
  // so that no control is left with a deleted font.
  HFONT old = font_;
  font_ = UiFontForDpi(dpi_);
  for (const Place& at : kPlaces) {
    HWND control = GetDlgItem(window_, at.id);
    SetWindowPos(control, nullptr, Scaled(at.x, dpi_), Scaled(at.y, dpi_), Scaled(at.width, dpi_),
                 Scaled(at.height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  // The tooltip gets the UI font too, so the whole texts it shows match the status bar.
  SendMessageW(tips_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  if (old != nullptr) DeleteObject(old);
  int edges[kStatusParts];
  // The part edges are scaled like every other place, so the parts keep their share of the
  // 497-pixel bar at any DPI.
  for (int part = 0; part < kStatusParts; ++part) edges[part] = Scaled(kPartRightEdges[part], dpi_);
  SendMessageW(status_, SB_SETPARTS, kStatusParts, reinterpret_cast<LPARAM>(edges));
  // The tooltip of part 1 covers its rectangle.
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = status_;
  tool.uId = 1;
  // Part 1's rectangle changes with the DPI, so the tooltip's area has to follow it after every
  // Layout.
  SendMessageW(status_, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&tool.rect));
  SendMessageW(tips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  // RefreshPartOne is needed because the room has changed, so whether the text is cut, and so the
  // tooltip, may have changed too.
  RefreshPartOne();
}

void MainWindow::CentreOnWorkArea() {
  // The frame is grown from the scaled client size with this DPI's borders and caption. Worked
  // example: in a 1920-wide work area starting at 0, a frame 515 wide is placed at left (1920 -
  // 515) / 2 = 702.
  RECT frame{0, 0, Scaled(kClientWidth, dpi_), Scaled(kClientHeight, dpi_)};
  AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, WS_EX_CONTROLPARENT, dpi_);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& area = monitor.rcWork;
  SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::ChooseFolder() {
  // A folder of the user's own is always made when used, because nothing else makes sure it
  // exists.
  if (!settings_.folder.empty()) {
    imageFolder_ = std::filesystem::path(Wide(settings_.folder));
    makeFolderWhenUsed_ = true;
    return;
  }
  imageFolder_ = ChooseImageFolder(start_.runDirectory, start_.picturesFolder);
  // When there is no run folder, or the chosen folder is not the image folder of the run folder,
  // the folder is made at each job's start.
  makeFolderWhenUsed_ =
      start_.runDirectory.empty() || imageFolder_ != ImageFolder(start_.runDirectory);
}

// ---- status part 1 ---------------------------------------------------------------------------

void MainWindow::SetPartOne(const std::wstring& shown, const std::wstring& whole) {
  // The shown text is drawn in part 1, and the whole text is read with SB_GETTEXTW and shown in
  // the tooltip when it differs. The queue's summary, for example, shows one line but keeps every
  // failure in the whole text.
  partOneShown_ = shown;
  partOneWhole_ = whole;
  // Owner-drawn: the status bar keeps no text of its own for it (SB_GETTEXTW is answered by
  // StatusBarProcedure with the whole text).
  SendMessageW(status_, SB_SETTEXTW, 1 | SBT_OWNERDRAW, 0);
  RefreshPartOne();
}

void MainWindow::RefreshPartOne() {
  // The tooltip: the whole text when the part shows less, and what a click does.
  RECT part{};
  // The room is the part's width less the indent on both sides, which matches the area WM_DRAWITEM
  // draws into.
  SendMessageW(status_, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
  const int room = part.right - part.left - 2 * Scaled(kPartIndent, dpi_);
  bool cut = false;
  if (HDC context = GetDC(status_)) {
    const HGDIOBJ previous = SelectObject(context, font_);
    SIZE size{};
    GetTextExtentPoint32W(context, partOneShown_.c_str(), static_cast<int>(partOneShown_.size()),
                          &size);
    cut = size.cx > room;
    SelectObject(context, previous);
    ReleaseDC(status_, context);
  }
  std::wstring tip;
  // The whole text goes in the tooltip only when the drawing loses something. After that, on its
  // own line, comes what a click does.
  if (cut || partOneShown_ != partOneWhole_) tip = partOneWhole_;
  if (!partOneTip_.empty()) tip += (tip.empty() ? L"" : L"\n") + partOneTip_;
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = status_;
  tool.uId = 1;
  tool.lpszText = tip.data();
  SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  // Repaints part 1 so that the owner draw picks up the new text.
  InvalidateRect(status_, &part, TRUE);
}

void MainWindow::SetStatusPart(int32_t index, const Text& text) {
  // Indexes outside 0 to 2 from a job are ignored.
  if (index < 0 || index >= kStatusParts) return;
  if (index == 1) {
    // Part 1 from a single job shows the same text it keeps whole; only the drawing may cut it.
    const std::wstring shown = Localized(text);
    SetPartOne(shown, shown);
    return;
  }
  // Parts 0 and 2 are not owner-drawn: the status bar keeps and draws their text itself.
  SendMessageW(status_, SB_SETTEXTW, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(WideOfText(text).c_str()));
}

// Called when a single job ends; the queue decides its own click from all of its notes in
// TakeQueuedNote.
void MainWindow::JobEnded(const Text& lastStatus) { MakePartOneClickable(AsksOf(lastStatus)); }

void MainWindow::MakePartOneClickable(NoteQueue::Asks asks) {
  if (asks == NoteQueue::Asks::kSignIn) {
    partOneClick_ = PartOneClick::kOpenSettings;
    // A job that ended needing a sign-in makes a click on part 1 open the settings to fill in a
    // cookie. Otherwise a click opens the picture folder, whose path is shown in the tooltip.
    partOneTip_ = Word("单击打开设置，填写 Cookie");
  } else {
    partOneClick_ = PartOneClick::kOpenFolder;
    partOneTip_ = Word("单击打开图片文件夹：") + PathText(imageFolder_);
  }
  RefreshPartOne();
}

void MainWindow::PartOneClicked() {
  // A click does nothing while partOneClick_ is still kNothing.
  if (partOneClick_ == PartOneClick::kOpenSettings) OpenSettings();
  if (partOneClick_ == PartOneClick::kOpenFolder) OpenImageFolder();
}

void MainWindow::OpenImageFolder() {
  // The shell opens the folder in whatever program is registered for it.
  ShellExecuteW(window_, L"open", PathText(imageFolder_).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// ---- settings --------------------------------------------------------------------------------

void MainWindow::OpenSettings() {
  // Only one dialog at a time: asking again brings the open one forward.
  if (dialog_ != nullptr) {
    SetForegroundWindow(dialog_);
    return;
  }
  // The folder a job would use without a folder of the user's own.
  const std::filesystem::path defaultFolder =
      settings_.folder.empty() ? imageFolder_
                               : ChooseImageFolder(start_.runDirectory, start_.picturesFolder);
  SettingsDialogStart dialog{.instance = instance_,
                             .owner = window_,
                             .settings = settings_,
                             .defaultFolder = PathText(defaultFolder),
                             .language = start_.language};
  // These callbacks capture this, and the window outlives every dialog because the MainWindow is
  // never deleted.
  dialog.accepted = [this](const Settings& chosen) { ApplySettings(chosen); };
  dialog.closed = [this] { dialog_ = nullptr; };
  dialog_ = OpenSettingsDialog(dialog);
}

void MainWindow::ApplySettings(const Settings& settings) {
  // The folder is chosen again only when it changed. Otherwise makeFolderWhenUsed_ and
  // imageFolder_ stay as they are.
  const bool folderChanged = settings.folder != settings_.folder;
  settings_ = settings;
  if (folderChanged) ChooseFolder();
  // Adds or removes the clipboard listener whenever the setting has changed.
  WatchClipboard();
  // With no settings file, nothing is written. A failed write shows a short text in part 1 and
  // puts the file's path in the tooltip.
  if (start_.settingsFile.empty() || WriteSettingsFile(start_.settingsFile, settings_)) return;
  SetPartOne(Word("无法保存设置"), Word("无法保存设置：") + PathText(start_.settingsFile));
}

// ---- the clipboard ---------------------------------------------------------------------------

void MainWindow::WatchClipboard() {
  // Adding or removing the listener again is skipped when the watch is already as wanted.
  const bool wanted = settings_.clipboard == ClipboardWatch::kOn;
  if (wanted == watchingClipboard_) return;
  // Only copies from now on count.
  watchingClipboard_ = wanted ? AddClipboardFormatListener(window_) != FALSE
                              : !RemoveClipboardFormatListener(window_);
}

void MainWindow::ClipboardChanged() {
  // Only Unicode text counts. If another program is holding the clipboard open, OpenClipboard
  // fails and this copy is passed over.
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(window_)) return;
  std::wstring text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = units;
      GlobalUnlock(data);
    }
  }
  // The clipboard is closed before the notes are parsed and queued, so other programs are not kept
  // waiting.
  CloseClipboard();
  // Even one new note goes through the queue, so a copy made during a running queue joins it
  // instead of starting a second worker.
  const std::vector<std::string> notes = NewNotes(Utf8(text));
  if (!notes.empty()) QueueNotes(notes);
}

// Splits the text into pasted notes and keeps those that are a note page or a short link not seen
// before. A note met again under another host, or as a share text, gives the same id and is
// dropped, while "hello" is neither kind and is passed over.
std::vector<std::string> MainWindow::NewNotes(const std::string& text) {
  std::vector<std::string> notes;
  for (std::string& note : SplitPastedNotes(text)) {
    const PastedAddress pasted = ReadPastedText(note);
    if (pasted.kind != PastedKind::kNotePage && pasted.kind != PastedKind::kShortLink) continue;
    const std::string id = NoteIdOfAddress(pasted.address);
    // The address is the key when no id can be read from it, as can be the case for a short link.
    if (seenNotes_.insert(id.empty() ? pasted.address : id).second) {
      notes.push_back(std::move(note));
    }
  }
  return notes;
}

// ---- jobs and their progress -----------------------------------------------------------------

bool MainWindow::StartingJob() {
  // The HTTP library's process-wide set-up once, on this thread before a job's thread starts.
  if (!webAccessReady_) {
    // The flag is set first, so the set-up happens once even if afterWebAccess starts a job.
    webAccessReady_ = true;
    LinkedJobEngine().initializeWebAccess();
    if (start_.afterWebAccess) start_.afterWebAccess();
  }
  return true;
}

DownloadSettings MainWindow::JobSettings() const {
  // Each job gets its own copy, taken when it starts. Settings changed later reach only jobs that
  // start after the change.
  DownloadSettings settings{.runDirectory = start_.runDirectory, .imageFolder = imageFolder_};
  ApplyJobChoices(settings_, settings);
  return settings;
}

void MainWindow::JobStarted() {
  // Every job starts busy, with a marquee, until its first progress gives a number of steps.
  ++runningJobs_;
  barSteps_ = 0;
  barValue_ = 0;
  // Busy until the items are known.
  SetWindowLongPtrW(progress_, GWL_STYLE, GetWindowLongPtrW(progress_, GWL_STYLE) | PBS_MARQUEE);
  SendMessageW(progress_, PBM_SETMARQUEE, TRUE, 30);
  ShowWindow(progress_, SW_SHOWNA);
  // The bar is raised over the status bar again each time it is shown.
  SetWindowPos(progress_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowTaskbarProgress();
}

void MainWindow::JobFinished() {
  // The count is clamped at 0, so an extra finish never leaves it negative.
  runningJobs_ = std::max(runningJobs_ - 1, 0);
  if (runningJobs_ == 0) {
    SendMessageW(progress_, PBM_SETMARQUEE, FALSE, 0);
    ShowWindow(progress_, SW_HIDE);
  }
  ShowTaskbarProgress();
}

void MainWindow::ShowTaskbarProgress() {
  if (taskbar_ == nullptr) return;
  // Failures are ignored: the bar on the button is a nicety.
  if (runningJobs_ == 0) {
    // Nothing is running, so the button has no bar. When a job runs with no steps yet, the bar is
    // indeterminate; with steps, it shows the same value as the window's bar.
    taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
  } else if (barSteps_ == 0) {
    taskbar_->SetProgressState(window_, TBPF_INDETERMINATE);
  } else {
    taskbar_->SetProgressState(window_, TBPF_NORMAL);
    taskbar_->SetProgressValue(window_, static_cast<ULONGLONG>(barValue_),
                               static_cast<ULONGLONG>(barSteps_));
  }
}

void MainWindow::ShowJobProgress(const JobWindow::Progress& progress) {
  // Progress that comes after every job has finished is dropped, and so is progress that gives no
  // steps.
  if (runningJobs_ == 0) return;
  const ProgressSteps steps = StepsOfProgress(progress);
  if (steps.steps == 0) return;
  // Items of several downloads at once report in turn: the bar never goes back within a note.
  if (barSteps_ != steps.steps) {
    if (barSteps_ == 0) {
      SendMessageW(progress_, PBM_SETMARQUEE, FALSE, 0);
      SetWindowLongPtrW(progress_, GWL_STYLE,
                        GetWindowLongPtrW(progress_, GWL_STYLE) & ~LONG_PTR{PBS_MARQUEE});
    }
    barSteps_ = steps.steps;
    barValue_ = steps.done;
    // PBM_SETRANGE32 sets the range 0 to barSteps_. The tests wait for a maximum of 1000 with a
    // value between 0 and 1000.
    SendMessageW(progress_, PBM_SETRANGE32, 0, static_cast<LPARAM>(barSteps_));
  } else if (steps.done > barValue_) {
    barValue_ = steps.done;
  }
  SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(barValue_), 0);
  // The tooltip gives the item and the count, then the bytes when any are known. Example: "1/1
  // 1.5 MiB / 3.0 MiB" for the slow video halfway through.
  std::wstring tip = std::to_wstring(progress.item) + L"/" + std::to_wstring(progress.items);
  if (progress.bytes > 0 || progress.wholeBytes > 0) {
    tip += L"  " + Bytes(progress.bytes);
    if (progress.wholeBytes > 0) tip += L" / " + Bytes(progress.wholeBytes);
  }
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(progress_);
  tool.lpszText = tip.data();
  SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  ShowTaskbarProgress();
}

void MainWindow::OkClicked() {
  // The edit box is read here on the window's thread. A single job reads it again through
  // WorkerWindow::ReadAddress.
  const std::string pasted = Utf8(TextOf(edit_));
  const std::vector<std::string> notes = SplitPastedNotes(pasted);
  // Notes saved this way are not saved again when the clipboard watch sees them copied.
  NewNotes(pasted);
  // Two or more lines go to the queue. One line, or none, runs as a single job.
  if (notes.size() > 1) {
    QueueNotes(notes);
    return;
  }
  auto worker = std::make_shared<WorkerWindow>(calls_, this);
  DownloadSettings settings = JobSettings();
  // Cookie and proxy are copied as plain strings into the thread and turned into Text there. The
  // worker holds the WorkerWindow through its shared_ptr until the thread ends.
  const std::string cookie = settings_.cookie;
  const std::string proxy = settings_.proxy;
  const bool makeFolder = makeFolderWhenUsed_;
  // JobStarted comes before the thread exists, so the count is already up when the first progress
  // arrives.
  if (!StartingJob()) return;
  JobStarted();
  try {
    std::thread([worker, settings, cookie, proxy, makeFolder]() mutable {
      settings.cookies = TextFromUtf8(cookie);
      settings.proxy = TextFromUtf8(proxy);
      if (makeFolder) MakeFolderWithParents(settings.imageFolder);
      // The download runs on the worker, which calls back through the WorkerWindow into the
      // window's thread. JobEnded is its last call.
      LinkedJobEngine().downloadImages(*worker, settings);
      worker->JobEnded();
    }).detach();
  } catch (const std::system_error&) {
    // If the thread cannot be made, the job's start is undone, so the bar does not stay busy.
    JobFinished();
  }
}

// ---- the queue -------------------------------------------------------------------------------

void MainWindow::QueueNotes(const std::vector<std::string>& notes) {
  // Only Add's answer starts a worker, so notes added while the queue runs join the running
  // worker.
  if (queue_.Add(notes) == NoteQueue::Next::kStartWorker) StartQueueWorker();
  if (queue_.WorkerRunning()) ShowQueueStatus();
}

void MainWindow::StartQueueWorker() {
  // The queue worker counts as one running job for its whole life, however many notes it saves.
  if (!StartingJob()) return;
  queue_.WorkerStarted();
  JobStarted();
  const std::shared_ptr<UiCalls> calls = calls_;
  MainWindow* const window = this;
  try {
    // The thread captures the shared UiCalls and the window pointer. The window is never deleted,
    // and after Close Run does nothing.
    std::thread([calls, window] {
      for (;;) {
        std::string note;
        DownloadSettings settings;
        bool makeFolder = false;
        // taken starts false, so once the window is closed and Run skips the call, the worker
        // leaves its loop.
        bool taken = false;
        calls->Run([&] { taken = window->TakeQueuedNote(&note, &settings, &makeFolder); });
        if (!taken) return;
        if (makeFolder) MakeFolderWithParents(settings.imageFolder);
        QueueWindow jobWindow(calls, window, TextFromUtf8(note));
        // A note counts as saved only when the engine's result says every item was saved.
        const bool saved = EveryItemSaved(LinkedJobEngine().downloadImages(jobWindow, settings));
        // The outcome and the last status reach the queue before the next note is taken, in that
        // order on the window's thread.
        calls->Run([&] { window->QueuedNoteSaved(saved, jobWindow.LastStatus()); });
      }
    }).detach();
  } catch (const std::system_error&) {
    queue_.WorkerCouldNotStart();
    JobFinished();
  }
}

bool MainWindow::TakeQueuedNote(std::string* note, DownloadSettings* settings, bool* makeFolder) {
  // When no note is left, the worker is finished: its job count goes, and part 1 shows the queue's
  // outcome.
  std::optional<std::string> next = queue_.Take();
  if (!next) {
    JobFinished();
    const NoteQueue::Outcome ended = queue_.Ended();
    // Example: 2 saved and 1 failed shows "2 篇完成，1 篇失败". Each failure then adds a line such as
    // "3/3 篇：<status>" to the whole text, which only the tooltip shows.
    const std::wstring shown =
        ended.failed == 0
            ? Wide(WithNumbers(WindowWordInLanguage("%1 篇完成", start_.language),
                               {std::to_string(ended.saved)}))
            : Wide(WithNumbers(WindowWordInLanguage("%1 篇完成，%2 篇失败", start_.language),
                               {std::to_string(ended.saved), std::to_string(ended.failed)}));
    std::wstring whole = shown;
    for (const NoteQueue::Failure& failure : ended.failures) {
      whole += L"\n" + Wide(WithNumbers(WindowWordInLanguage("%1/%2 篇：%3", start_.language),
                                         {std::to_string(failure.index),
                                          std::to_string(failure.total), failure.status}));
    }
    SetPartOne(shown, whole);
    // The queue's Outcome decides the click: ended.asks is kSignIn when the queue says so, and
    // otherwise a click opens the folder.
    MakePartOneClickable(ended.asks);
    return false;
  }
  *note = std::move(*next);
  *settings = JobSettings();
  // The cookie and proxy are read at each note, so settings changed during a queue reach the notes
  // that follow.
  settings->cookies = TextFromUtf8(settings_.cookie);
  settings->proxy = TextFromUtf8(settings_.proxy);
  *makeFolder = makeFolderWhenUsed_;
  // The next note's items are still to come: busy again.
  barSteps_ = 0;
  barValue_ = 0;
  SetWindowLongPtrW(progress_, GWL_STYLE, GetWindowLongPtrW(progress_, GWL_STYLE) | PBS_MARQUEE);
  SendMessageW(progress_, PBM_SETMARQUEE, TRUE, 30);
  ShowTaskbarProgress();
  return true;
}

void MainWindow::QueuedNoteProgress(const JobWindow::Progress& progress) {
  // Only progress that knows its item count updates the queue's item count; every report still
  // reaches the bar.
  if (progress.items > 0) {
    queue_.Progress(progress.item, progress.items);
    ShowQueueStatus();
  }
  ShowJobProgress(progress);
}

void MainWindow::QueuedNoteStatus(const Text& text) {
  // The status is stored in the window's language, so the failures listed at the end read the same
  // as part 1 did.
  queue_.Status(Utf8(Localized(text)));
  ShowQueueStatus();
}

void MainWindow::ShowQueueStatus() {
  // Example: the second note of three, on item 1 of 4, shows "2/3 篇 1/4". The whole text "2/3
  // 篇：<status>" goes into the tooltip.
  const NoteQueue::Showing now = queue_.Now();
  const std::string index = std::to_string(now.index);
  const std::string total = std::to_string(now.total);
  std::wstring shown =
      Wide(WithNumbers(WindowWordInLanguage("%1/%2 篇", start_.language), {index, total}));
  if (now.items > 0) {
    shown += L" " + std::to_wstring(now.item) + L"/" + std::to_wstring(now.items);
  }
  SetPartOne(shown, Wide(WithNumbers(WindowWordInLanguage("%1/%2 篇：%3", start_.language),
                                     {index, total, now.status})));
}

void MainWindow::QueuedNoteSaved(bool saved, const Text& lastStatus) {
  // Both the localized status and what it asks for are given to the queue, which keeps them for
  // the final summary and the click.
  queue_.Saved(saved ? NoteQueue::Result::kSaved : NoteQueue::Result::kFailed,
               Utf8(Localized(lastStatus)), AsksOf(lastStatus));
}

// ---- messages --------------------------------------------------------------------------------

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE comes before CreateWindowExW returns, so the MainWindow pointer has to be stored
  // from lpCreateParams here.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Until its controls are made, the window's messages are the system's.
  if (self == nullptr || (self->status_ == nullptr && message != kRunCall)) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::StatusBarProcedure(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<MainWindow*>(data);
  // The part index is in the low word of wParam; for SB_GETTEXTW the high word carries flags.
  const bool partOne = LOWORD(wParam) == 1;
  switch (message) {
    case SB_GETTEXTLENGTHW:
      // The length reported is the shown text's, which is also what SB_GETTEXTW copies below.
      if (partOne) return MAKELRESULT(self->partOneShown_.size(), 0);
      break;
    case SB_GETTEXTW:
      // The text part 1 shows, whole: the status bar itself keeps none for an owner-drawn part.
      if (partOne) {
        if (lParam != 0) {
          auto* buffer = reinterpret_cast<wchar_t*>(lParam);
          std::copy(self->partOneShown_.begin(), self->partOneShown_.end(), buffer);
          buffer[self->partOneShown_.size()] = L'\0';
        }
        return MAKELRESULT(self->partOneShown_.size(), 0);
      }
      break;
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA:
      // The ANSI forms get 0 for part 1, so no ANSI text is ever given for it.
      if (partOne) return 0;
      break;
    case WM_SETCURSOR:
      // The hand cursor appears only when a click on part 1 does something and the pointer is
      // inside part 1. Otherwise the status bar sets the cursor itself.
      if (self->partOneClick_ != PartOneClick::kNothing && LOWORD(lParam) == HTCLIENT) {
        POINT point{};
        GetCursorPos(&point);
        ScreenToClient(window, &point);
        RECT part{};
        SendMessageW(window, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
        if (PtInRect(&part, point)) {
          SetCursor(LoadCursorW(nullptr, IDC_HAND));
          return TRUE;
        }
      }
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::EscapeProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  // Esc sent straight to a control (not through the message loop) closes the window too.
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
    PostMessageW(reinterpret_cast<MainWindow*>(data)->window_, WM_CLOSE, 0, 0);
    return 0;
  }
  // Tells the dialog manager the control wants Esc, so IsDialogMessage lets the key through to the
  // control instead of turning it into a command.
  if (message == WM_GETDLGCODE && lParam != 0 &&
      reinterpret_cast<const MSG*>(lParam)->message == WM_KEYDOWN &&
      reinterpret_cast<const MSG*>(lParam)->wParam == VK_ESCAPE) {
    return DLGC_WANTMESSAGE;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

void MainWindow::Closing() {
  // Close comes first, so that any worker calling in from now on runs nothing. A call already
  // waiting in SendMessage is checked again in Handle.
  calls_->Close();
  if (taskbar_ != nullptr) {
    taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
    taskbar_->Release();
    taskbar_ = nullptr;
  }
  // The listener is removed only when it was added.
  if (watchingClipboard_) RemoveClipboardFormatListener(window_);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // taskbarCreated_ is 0 when registration failed, and message 0 must not be mistaken for it.
  if (message == taskbarCreated_ && taskbarCreated_ != 0) {
    if (taskbar_ == nullptr &&
        SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&taskbar_)))) {
      // An object whose HrInit fails is released and never used. ShowTaskbarProgress then does
      // nothing until the shell sends the message again.
      if (FAILED(taskbar_->HrInit())) {
        taskbar_->Release();
        taskbar_ = nullptr;
      }
    }
    ShowTaskbarProgress();
    return 0;
  }
  switch (message) {
    case kRunCall:
      // The std::function lives on the sending worker's stack, which is still blocked in
      // SendMessageW.
      if (!calls_->Closed()) (*reinterpret_cast<const std::function<void()>*>(lParam))();
      return 0;
    case WM_COMMAND:
      // Notifications from controls other than a click go to the default procedure. Clicks, and
      // commands sent without a control handle, are handled by id.
      if (HIWORD(wParam) != BN_CLICKED && lParam != 0) break;
      switch (LOWORD(wParam)) {
        case kClearButton:
          SetWindowTextW(edit_, L"");
          return 0;
        case kOkButton:
          OkClicked();
          return 0;
        case kSettingsButton:
          OpenSettings();
          return 0;
        case IDCANCEL:  // Esc, through IsDialogMessage
          PostMessageW(window_, WM_CLOSE, 0, 0);
          return 0;
        default:
          return 0;
      }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Only a click on part 1 acts; clicks on parts 0 and 2 do nothing.
      if (header->hwndFrom == status_ && header->code == NM_CLICK &&
          reinterpret_cast<const NMMOUSE*>(lParam)->dwItemSpec == 1) {
        PartOneClicked();
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Only part 1 is owner-drawn, so every other WM_DRAWITEM goes to the default procedure.
      if (item->hwndItem != status_ || item->itemID != 1) break;
      RECT room = item->rcItem;
      // The indent less one pixel on each side lines the drawn text up with the status bar's own
      // parts.
      room.left += Scaled(kPartIndent, dpi_) - 1;
      room.right -= Scaled(kPartIndent, dpi_) - 1;
      const HGDIOBJ previous = SelectObject(item->hDC, font_);
      // wchar_t and char16_t are both UTF-16 on Windows, so the units are copied unit for unit
      // into ElideToWidth's string.
      const std::u16string whole(partOneShown_.begin(), partOneShown_.end());
      const std::u16string shown =
          ElideToWidth(whole, room.right - room.left, [&](std::u16string_view text) {
            SIZE size{};
            GetTextExtentPoint32W(item->hDC, reinterpret_cast<const wchar_t*>(text.data()),
                                  static_cast<int>(text.size()), &size);
            return static_cast<int>(size.cx);
          });
      SetBkMode(item->hDC, TRANSPARENT);
      SetTextColor(item->hDC, GetSysColor(COLOR_BTNTEXT));
      // First line only: a whole text of several lines is the tooltip's.
      const std::wstring line(reinterpret_cast<const wchar_t*>(shown.data()), shown.size());
      DrawTextW(item->hDC, line.c_str(), static_cast<int>(line.size()), &room,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(item->hDC, previous);
      return TRUE;
    }
    case WM_CLIPBOARDUPDATE:
      ClipboardChanged();
      return 0;
    case WM_DPICHANGED: {
      // The window takes the new DPI and the rectangle the system suggests, then places, scales
      // and refonts every control again.
      dpi_ = HIWORD(wParam);
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    case WM_SETTINGCHANGE:
      // The UI font comes from the non-client metrics, so a change there needs a new font and a
      // new layout.
      if (wParam == SPI_SETNONCLIENTMETRICS) Layout();
      break;
    case WM_CLOSE:
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      Closing();
      // PostQuitMessage(0) ends Run's loop with exit status 0.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

int MainWindow::Run() {
  MSG message{};
  BOOL got = 0;
  // GetMessageW returns -1 on failure, and Run then gives exit status 1.
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1) {
    // Keys go by the top-level window of the control that has the focus, so Esc works from any
    // control of the window or of the dialog.
    HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && root != nullptr) {
      // Esc from any control: the main window closes, the dialog cancels.
      if (root == window_) {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        continue;
      }
      if (root == dialog_) {
        // Esc in the dialog is sent as its 取消 button's command.
        PostMessageW(dialog_, WM_COMMAND, kSettingsCancelButton, 0);
        continue;
      }
    }
    // IsDialogMessageW gives Tab, Enter and Esc their dialog meaning for the window and the dialog
    // only.
    if (root != nullptr && (root == window_ || root == dialog_) &&
        IsDialogMessageW(root, &message)) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The result is WM_QUIT's wParam, which is 0 after PostQuitMessage(0), or 1 when GetMessageW
  // failed.
  return got == -1 ? 1 : static_cast<int>(message.wParam);
}

}  // namespace

// Sets up the controls and COM, makes the window, runs it, and ends the process with Run's status.
void RunMainWindow(const MainWindowStart& start) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  // This registers the common control classes the window uses: the edit box and buttons, the
  // status bar and tooltips, and the progress bar.
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS;
  InitCommonControlsEx(&controls);
  // The folder picker and the taskbar button's progress are COM objects of this thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

  // Lives until the process ends (the workers may still hold it).
  auto* window = new MainWindow(start);
  // If the window cannot be made, the process ends with status 1 and no message loop runs.
  if (!window->Create()) std::_Exit(1);
  const int exitCode = window->Run();

  // The window is gone: end at once, whatever the workers are doing. Their hidden temporary
  // files are removed first (an open one goes once the process has ended), since _Exit runs no
  // destructor.
  LinkedJobEngine().removeTemporaryFiles();
  // _Exit ends the process without running destructors, so detached workers are stopped where they
  // are.
  std::_Exit(exitCode);
}

}  // namespace quorvane::win32
