// The Windows window: the tool's one window in Win32 (no toolkit), the Linux window's twin
// (quorvane/window/main_window.h has the whole of its behaviour): client area 497 x 118 at 96
// DPI, scaled by the window's DPI, with a fixed frame (title bar, system menu, minimise and close
// boxes) centred on the primary monitor's work area, captioned "Quorvane v<version> by：Tessavel":
//   edit box 24,24 296x32, 清空 324,24 80x32, 确定 407,24 80x32, 设置 407,60 80x28, status bar
//   0,94 497x24 with parts ending at 150, 300 and 497: "下载状态：", "未开始", "Ondrevale";
// every control in the system's UI font. Its window class and control identifiers are in
// window_controls.h; status part 1 read with SB_GETTEXTW gives its whole text (not the one cut
// with "…" that may be drawn), and the whole text is the part's tooltip. Esc closes it from any
// control. The job runs on worker threads; their calls are carried out on the window's thread.
#pragma once

#include <filesystem>
#include <functional>

#include "quorvane/settings/language.h"

namespace quorvane::win32 {

struct MainWindowStart {
  void* instance = nullptr;  // the program's HINSTANCE
  int showCommand = 1;       // wWinMain's nShowCmd
  // Where the settings are kept (DefaultSettingsFile()); empty: none are read or kept.
  std::filesystem::path settingsFile{};
  UiLanguage language = UiLanguage::kChinese;
  // The program's folder, where the image folder is made when it can be, and the user's
  // pictures folder for when it cannot (ChooseImageFolder).
  std::filesystem::path runDirectory{};
  std::filesystem::path picturesFolder{};
  // Called once on the window's thread after the HTTP library is set up, before the first job
  // (the tests' hooks); may be empty.
  std::function<void()> afterWebAccess{};
};

// Opens the window and runs its messages until it is closed, then ends the process at once,
// whatever the jobs are doing: their hidden temporary files are removed first
// (RemoveTemporaryFiles), so that none is left in the picture folder. Never returns; exit status
// 0, or 1 when the window cannot be made.
[[noreturn]] void RunMainWindow(const MainWindowStart& start);

}  // namespace quorvane::win32
