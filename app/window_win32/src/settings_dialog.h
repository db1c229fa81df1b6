// The settings dialog of the Windows window, opened by 设置: a top-level window of class
// kSettingsDialogClass owned by the main window, which is disabled while it is open (as the
// Linux dialog is window-modal). Its controls (window_controls.h) and texts are the Linux
// dialog's: the cookie (a multi-line box, 清除 and a note on where to copy it from), the picture
// folder (with 选择…, a folder picker), the proxy, the user agent, the video choice, 监视剪贴板
// and the choices for saving the whole note; 确定 and 取消 (Esc). 确定 gives the chosen settings
// (the cookie made one Cookie line by NormalizeCookie, texts trimmed of blanks) to accepted,
// then the dialog closes; either way closed is called once it is gone.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "quorvane/settings/language.h"
#include "quorvane/settings/settings.h"

namespace quorvane::win32 {

struct SettingsDialogStart {
  HINSTANCE instance = nullptr;
  HWND owner = nullptr;
  Settings settings{};
  // Where pictures go when no folder is chosen (the folder box's hint).
  std::wstring defaultFolder{};
  UiLanguage language = UiLanguage::kChinese;
  std::function<void(const Settings&)> accepted{};
  std::function<void()> closed{};
};

// Opens the dialog centred on its owner and gives its window; null when it cannot be made.
HWND OpenSettingsDialog(const SettingsDialogStart& start);

// The system's UI font (the message font of the non-client metrics) at dpi; the caller deletes
// it. Falls back to the default GUI font's face when the metrics cannot be read.
HFONT UiFontForDpi(UINT dpi);

// The window's DPI (96 where the system cannot say).
UINT DpiOfWindow(HWND window);

// value, given at 96 DPI, at dpi.
inline int Scaled(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

}  // namespace quorvane::win32
