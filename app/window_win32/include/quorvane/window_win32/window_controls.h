// The Windows window's names that its tests and helpers find it by: its window class, the
// identifiers of its controls (GetDlgItem) and those of its settings dialog. The window is one
// top-level window of class kMainWindowClass; the settings dialog is a top-level window owned
// by it, of class kSettingsDialogClass.
#pragma once

namespace quorvane::win32 {

inline constexpr wchar_t kMainWindowClass[] = L"QuorvaneWindow";
inline constexpr wchar_t kSettingsDialogClass[] = L"QuorvaneSettings";

// The main window's controls.
enum MainControl : int {
  kEditBox = 1001,         // 编辑框1: the address or share text
  kClearButton = 1002,     // 按钮2: 清空
  kOkButton = 1003,        // 按钮1: 确定
  kSettingsButton = 1004,  // 按钮3: 设置
  kStatusBar = 1005,       // 状态条1: three parts, read with SB_GETTEXTW
  kProgressBar = 1006,     // the thin bar along the status bar's bottom, shown while a job runs
};

// The settings dialog's controls.
enum SettingsControl : int {
  kCookieBox = 2001,
  kClearCookieButton = 2002,
  kFolderBox = 2003,
  kChooseFolderButton = 2004,
  kProxyBox = 2005,
  kAgentBox = 2006,
  kVideoBox = 2007,           // combo box: the best stream, or H.264 first
  kClipboardBox = 2008,       // check box: 监视剪贴板
  kInfoBox = 2009,            // check box: the note's words beside its media
  kNameBox = 2010,            // the file name template
  kFoldersBox = 2011,         // combo box: none, author, note, author/note
  kSkipSavedBox = 2012,       // check box
  kPublishTimesBox = 2013,    // check box: files take the note's publish time
  kSettingsOkButton = 1,      // IDOK: 确定
  kSettingsCancelButton = 2,  // IDCANCEL: 取消
};

}  // namespace quorvane::win32
