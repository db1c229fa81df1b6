/*
 * Builds the settings dialog, a top-level window whose SettingsDialog object is created by
 * OpenSettingsDialog and deleted by Procedure on WM_NCDESTROY. Create makes the window, then
 * MakeControls builds the controls in a fixed order, and Layout places them from tables given at
 * 96 DPI. Layout runs again on each DPI change. On OK, Chosen reads every control back into a copy
 * of the starting Settings before Close destroys the window. The owner stays disabled from Create
 * until Close or WM_DESTROY re-enables it, and the start's callbacks are read only from copies,
 * since the object dies with its window.
 */
#include "settings_dialog.h"

#include <commctrl.h>
#include <shobjidl.h>
#include <windowsx.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quorvane/settings/cookie_line.h"
#include "quorvane/text/ascii.h"
#include "quorvane/window_win32/window_controls.h"
#include "window_text.h"

namespace quorvane::win32 {
namespace {

// Client size at 96 DPI; FrameFor scales it and adds the frame.
constexpr int kClientWidth = 522;
constexpr int kClientHeight = 554;
// Passed as the id of labels and the group box: Make gives them no control id and records labels
// in labels_.
constexpr int kStatic = -1;

// A control's place at 96 DPI.
struct Place {
  int id;  // kStatic for labels (found through labels_)
  int x, y, width, height;
};

// GetWindowTextW returns the count it copied (0 on failure), so the string is cut to that and an
// empty or failed read gives "".
std::wstring TextOfControl(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
  return text;
}

// The trimmed span is returned as a string of its own.
std::string Trimmed(const std::string& text) { return std::string(TrimAsciiSpaces(text)); }

// Owns the dialog window's state; its lifetime ends with the window, not with any caller.
class SettingsDialog {
 public:
  explicit SettingsDialog(const SettingsDialogStart& start) : start_(start) {}

  // Messages that come before WM_NCCREATE find no pointer in GWLP_USERDATA and go to
  // DefWindowProcW.
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* dialog =
          static_cast<SettingsDialog*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      dialog->window_ = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dialog));
    }
    // Read back on every message, including WM_NCCREATE itself, right after it is stored.
    auto* dialog = reinterpret_cast<SettingsDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (dialog == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = dialog->Handle(message, wParam, lParam);
    // The pointer is cleared first so that no later message reaches the deleted object. closed is
    // copied out because delete destroys start_, and it is called last, after the dialog is gone.
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      const std::function<void()> closed = dialog->start_.closed;
      delete dialog;
      if (closed) closed();
    }
    return result;
  }

  // The dialog's window, or null (the dialog is then gone or never shown).
  HWND Create() {
    // The caption and every control text go through Word, so one language choice covers the whole
    // dialog.
    const std::wstring title = Word("设置", start_.language);
    // Not WS_CLIPCHILDREN: the group box draws no background of its own.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD extended = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    // WM_NCCREATE sets window_; a creation that fails after it destroys (and deletes) the
    // dialog, so nothing of it is touched then.
    HWND made = CreateWindowExW(extended, kSettingsDialogClass, title.c_str(), style, 0, 0, 100,
                                100, start_.owner, nullptr, start_.instance, this);
    // Beyond this point window_ equals made and the object is alive.
    if (made == nullptr) return nullptr;
    // The DPI must be known before Layout scales anything.
    dpi_ = DpiOfWindow(window_);
    MakeControls();
    Layout();
    CentreOnOwner();
    EnableWindow(start_.owner, FALSE);
    ShowWindow(window_, SW_SHOW);
    // The cookie box gets the focus because it is made first among the inputs.
    SetFocus(Control(kCookieBox));
    return made;
  }

 private:
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  HWND Make(const wchar_t* className, const std::wstring& text, DWORD style, int id,
            DWORD extended = 0) {
    HWND control = CreateWindowExW(
        extended, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window_,
        id == kStatic ? nullptr : reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        start_.instance, nullptr);
    // Only id-less controls are recorded, in creation order, which is the order Layout's kLabels
    // table follows.
    if (id == kStatic) labels_.push_back(control);
    return control;
  }

  // A cue starting with '{' is a template placeholder such as "{random}" and is shown as is; any
  // other cue is a window word and is translated.
  HWND MakeEdit(int id, const std::string& text, std::string_view cueChinese) {
    HWND edit = Make(WC_EDITW, Wide(text), WS_TABSTOP | ES_AUTOHSCROLL, id, WS_EX_CLIENTEDGE);
    if (!cueChinese.empty()) {
      const std::wstring cue =
          cueChinese.front() == '{' ? Wide(cueChinese) : Word(cueChinese, start_.language);
      SendMessageW(edit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(cue.c_str()));
    }
    return edit;
  }

  HWND MakeCheck(int id, std::string_view chinese, bool checked) {
    HWND box = Make(WC_BUTTONW, Word(chinese, start_.language), WS_TABSTOP | BS_AUTOCHECKBOX, id);
    Button_SetCheck(box, checked ? BST_CHECKED : BST_UNCHECKED);
    return box;
  }

  // selected is an index into items; Chosen maps the index back the same way.
  HWND MakeCombo(int id, std::initializer_list<std::string_view> items, int selected) {
    HWND combo = Make(WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, id);
    for (const std::string_view item : items) {
      const std::wstring text = Word(item, start_.language);
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    return combo;
  }

  void MakeLabel(std::string_view chinese) {
    Make(WC_STATICW, Word(chinese, start_.language), SS_LEFT | SS_NOPREFIX, kStatic);
  }

  void AddTip(HWND control, const std::wstring& text) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId the control's handle, and TTF_SUBCLASS lets the tooltip watch that
    // control's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }

  void MakeControls() {
    const Settings& settings = start_.settings;
    const UiLanguage language = start_.language;
    // Labels first, in the order Layout places them.
    MakeLabel("Cookie：");
    // The second label is the long note under the cookie box; kLabels gives it a 312x100 area.
    MakeLabel(
        "在浏览器中登录 www.xiaohongshu.com，按 F12 打开开发者工具：在“网络”中选中笔记页面的请求，"
        "复制请求标头里的 Cookie；或在“应用”→“Cookie”中全选并复制整张表。粘贴到这里即可。");
    MakeLabel("图片文件夹：");
    MakeLabel("代理：");
    MakeLabel("浏览器标识：");
    MakeLabel("视频：");
    MakeLabel("文件名：");
    MakeLabel("子文件夹：");
    // Made through Make with kStatic, so it lands in labels_. pop_back removes it again, keeping
    // labels_ at the eight labels that kLabels places, and Layout places group_ on its own.
    group_ = Make(WC_BUTTONW, Word("整篇笔记", language), BS_GROUPBOX, kStatic);
    labels_.pop_back();

    Make(WC_EDITW, Wide(settings.cookie),
         WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, kCookieBox,
         WS_EX_CLIENTEDGE);
    Make(WC_BUTTONW, Word("清除", language), WS_TABSTOP | BS_PUSHBUTTON, kClearCookieButton);
    // No cue is passed here; the next line sets the default folder, an untranslated path, as the
    // cue.
    MakeEdit(kFolderBox, settings.folder, {});
    SendMessageW(Control(kFolderBox), EM_SETCUEBANNER, TRUE,
                 reinterpret_cast<LPARAM>(start_.defaultFolder.c_str()));
    Make(WC_BUTTONW, Word("选择…", language), WS_TABSTOP | BS_PUSHBUTTON, kChooseFolderButton);
    MakeEdit(kProxyBox, settings.proxy, "不用代理（例如 127.0.0.1:8080）");
    MakeEdit(kAgentBox, settings.userAgent, "留空则用内置的浏览器标识");
    // Index 1 means prefer H.264, mirroring Chosen.
    MakeCombo(kVideoBox, {"最高画质", "优先 H.264"},
              settings.video == VideoChoice::kPreferH264 ? 1 : 0);
    MakeCheck(kClipboardBox, "监视剪贴板", settings.clipboard == ClipboardWatch::kOn);
    MakeCheck(kInfoBox, "保存笔记的文字（JSON 和文本）", settings.info == NoteInfo::kOn);
    MakeEdit(kNameBox, settings.nameTemplate, "{random}");
    // Item order must match the NoteFolders values 0 to 3, since the enum is used as the index
    // here and cast back in Chosen.
    MakeCombo(kFoldersBox, {"不分文件夹", "按作者", "按笔记", "按作者再按笔记"},
              static_cast<int>(settings.folders));
    MakeCheck(kSkipSavedBox, "跳过已保存过的笔记", settings.skipSaved == SkipSaved::kOn);
    MakeCheck(kPublishTimesBox, "文件时间设为笔记的发布时间",
              settings.fileTimes == FileTimes::kPublish);
    Make(WC_BUTTONW, Word("确定", language), WS_TABSTOP | BS_DEFPUSHBUTTON, kSettingsOkButton);
    Make(WC_BUTTONW, Word("取消", language), WS_TABSTOP | BS_PUSHBUTTON, kSettingsCancelButton);

    // Owned by the dialog window, so it is destroyed with it.
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                            nullptr, start_.instance, nullptr);
    AddTip(Control(kClipboardBox),
           Word("复制的笔记链接或分享文字自动下载，同一篇只下载一次", language));
    AddTip(Control(kNameBox),
           L"{id} {title} {author} {author_id} {date} {time} {index} {type} {random}");
  }

  // Runs at creation and on every WM_DPICHANGED. For example, at 144 DPI the cookie box at x 110
  // moves to MulDiv(110, 144, 96) = 165.
  void Layout() {
    // Labels in the order MakeControls made them.
    static constexpr Place kLabels[] = {
        {kStatic, 12, 14, 92, 20},  {kStatic, 110, 90, 312, 100}, {kStatic, 12, 198, 92, 20},
        {kStatic, 12, 228, 92, 20}, {kStatic, 12, 258, 92, 20},   {kStatic, 12, 288, 92, 20},
        {kStatic, 24, 398, 84, 20}, {kStatic, 24, 428, 84, 20},
    };
    // The combo boxes' height of 200 is the height of the open drop-down list, not of the closed
    // box.
    static constexpr Place kControls[] = {
        {kCookieBox, 110, 12, 400, 72},
        {kClearCookieButton, 430, 90, 80, 26},
        {kFolderBox, 110, 196, 312, 24},
        {kChooseFolderButton, 430, 196, 80, 24},
        {kProxyBox, 110, 226, 400, 24},
        {kAgentBox, 110, 256, 400, 24},
        {kVideoBox, 110, 286, 200, 200},
        {kClipboardBox, 110, 316, 400, 22},
        {kInfoBox, 110, 368, 390, 22},
        {kNameBox, 110, 396, 390, 24},
        {kFoldersBox, 110, 426, 200, 200},
        {kSkipSavedBox, 110, 456, 390, 22},
        {kPublishTimesBox, 110, 478, 390, 22},
        {kSettingsOkButton, 340, 514, 80, 28},
        {kSettingsCancelButton, 430, 514, 80, 28},
    };
    // Each layout makes a font for the current DPI and frees the one before it; WM_DESTROY frees
    // the last.
    if (font_ != nullptr) DeleteObject(font_);
    font_ = UiFontForDpi(dpi_);
    const auto place = [&](HWND control, const Place& at) {
      MoveWindow(control, Scaled(at.x, dpi_), Scaled(at.y, dpi_), Scaled(at.width, dpi_),
                 Scaled(at.height, dpi_), TRUE);
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    };
    // Stops at the shorter of the two, so an extra label stays unplaced rather than reading past
    // the table.
    for (size_t i = 0; i < labels_.size() && i < std::size(kLabels); ++i) {
      place(labels_[i], kLabels[i]);
    }
    for (const Place& at : kControls) place(Control(at.id), at);
    // The group box frames the settings below y 346 (the name, folders and the two checks at 368
    // to 478).
    place(group_, {kStatic, 12, 346, 498, 160});
    SendMessageW(tips_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }

  RECT FrameFor(UINT dpi) const {
    // At 120 DPI this gives MulDiv(522, 120, 96) = 653 by MulDiv(554, 120, 96) = 693, before the
    // caption and borders are added for the window's own styles.
    RECT frame{0, 0, Scaled(kClientWidth, dpi), Scaled(kClientHeight, dpi)};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)),
                             dpi);
    return frame;
  }

  void CentreOnOwner() {
    RECT owner{};
    GetWindowRect(start_.owner, &owner);
    const RECT frame = FrameFor(dpi_);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centre of the owner's frame, minus half the dialog.
    int x = (owner.left + owner.right - width) / 2;
    int y = (owner.top + owner.bottom - height) / 2;
    // Kept on the owner's monitor's work area.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(start_.owner, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
      // The min keeps the right edge inside and the max keeps the left edge inside, with the left
      // winning when the dialog is wider than the work area. For example, with work area left 0,
      // right 1000, width 600 and x 700: min gives 400, and max keeps 400.
      x = std::max<int>(monitor.rcWork.left, std::min<int>(x, monitor.rcWork.right - width));
      y = std::max<int>(monitor.rcWork.top, std::min<int>(y, monitor.rcWork.bottom - height));
    }
    SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  Settings Chosen() const {
    // Starts from the settings it was opened with, so fields without a control pass through
    // unchanged.
    Settings settings = start_.settings;
    settings.cookie = NormalizeCookie(Utf8(TextOfControl(Control(kCookieBox))));
    settings.folder = Trimmed(Utf8(TextOfControl(Control(kFolderBox))));
    settings.proxy = Trimmed(Utf8(TextOfControl(Control(kProxyBox))));
    settings.userAgent = Trimmed(Utf8(TextOfControl(Control(kAgentBox))));
    // Any index other than 1, including CB_ERR when nothing is selected, gives kBest.
    settings.video = SendMessageW(Control(kVideoBox), CB_GETCURSEL, 0, 0) == 1
                         ? VideoChoice::kPreferH264
                         : VideoChoice::kBest;
    const auto checked = [&](int id) { return Button_GetCheck(Control(id)) == BST_CHECKED; };
    settings.clipboard = checked(kClipboardBox) ? ClipboardWatch::kOn : ClipboardWatch::kOff;
    settings.info = checked(kInfoBox) ? NoteInfo::kOn : NoteInfo::kOff;
    settings.nameTemplate = Trimmed(Utf8(TextOfControl(Control(kNameBox))));
    const LRESULT folders = SendMessageW(Control(kFoldersBox), CB_GETCURSEL, 0, 0);
    // CB_ERR (-1) or an index beyond 3 falls back to kNone.
    settings.folders =
        folders >= 0 && folders <= 3 ? static_cast<NoteFolders>(folders) : NoteFolders::kNone;
    settings.skipSaved = checked(kSkipSavedBox) ? SkipSaved::kOn : SkipSaved::kOff;
    settings.fileTimes = checked(kPublishTimesBox) ? FileTimes::kPublish : FileTimes::kSaved;
    return settings;
  }

  void ChooseFolder() {
    IFileOpenDialog* picker = nullptr;
    // If the picker cannot be created (for example, when COM is not initialised on this thread),
    // the button does nothing.
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&picker)))) {
      return;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    picker->GetOptions(&options);
    picker->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    const std::wstring title = Word("选择图片文件夹", start_.language);
    picker->SetTitle(title.c_str());
    // The picker opens at the typed folder, else at the default. A path the shell cannot parse
    // leaves it at its own start.
    std::wstring start = TextOfControl(Control(kFolderBox));
    if (start.empty()) start = start_.defaultFolder;
    IShellItem* folder = nullptr;
    if (!start.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
      picker->SetFolder(folder);
      folder->Release();
    }
    IShellItem* chosen = nullptr;
    // Cancelling makes Show fail, leaving the box as it was.
    if (SUCCEEDED(picker->Show(window_)) && SUCCEEDED(picker->GetResult(&chosen))) {
      wchar_t* path = nullptr;
      if (SUCCEEDED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        SetWindowTextW(Control(kFolderBox), path);
        CoTaskMemFree(path);
      }
      chosen->Release();
    }
    picker->Release();
  }

  // DestroyWindow leads to WM_NCDESTROY, which deletes this object, so a caller must touch no
  // member after Close.
  void Close() {
    // The owner first, so that it takes the activation back rather than another program.
    EnableWindow(start_.owner, TRUE);
    SetActiveWindow(start_.owner);
    DestroyWindow(window_);
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_COMMAND:
        switch (LOWORD(wParam)) {
          case kSettingsOkButton: {
            // Read before Close, while the controls still exist. accepted is copied because start_
            // is deleted inside Close.
            const Settings chosen = Chosen();
            const std::function<void(const Settings&)> accepted = start_.accepted;
            Close();
            if (accepted) accepted(chosen);
            return 0;
          }
          case kSettingsCancelButton:
            Close();
            return 0;
          case kClearCookieButton:
            SetWindowTextW(Control(kCookieBox), L"");
            return 0;
          case kChooseFolderButton:
            ChooseFolder();
            return 0;
          default:
            break;
        }
        break;
      case WM_CLOSE:
        Close();
        return 0;
      case WM_DPICHANGED: {
        // The high word holds the new DPI. The suggested rectangle in lParam already has the size
        // for that DPI.
        dpi_ = HIWORD(wParam);
        Layout();
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_DESTROY:
        // Covers destruction by a path other than Close, so the owner is never left disabled.
        if (IsWindowEnabled(start_.owner) == FALSE) EnableWindow(start_.owner, TRUE);
        if (font_ != nullptr) {
          DeleteObject(font_);
          font_ = nullptr;
        }
        return 0;
      default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
  }

  // A copy of the caller's start: its callbacks and settings are used after OpenSettingsDialog has
  // returned.
  SettingsDialogStart start_;
  HWND window_ = nullptr;
  HWND group_ = nullptr;
  HWND tips_ = nullptr;
  // The eight labels in creation order; the group box is not among them.
  std::vector<HWND> labels_;
  HFONT font_ = nullptr;
  // Stays 96 until Create reads the window's DPI.
  UINT dpi_ = 96;
};

void RegisterDialogClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = SettingsDialog::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kSettingsDialogClass;
  // Runs on each opening, so a later registration finds the class already there.
  RegisterClassExW(&windowClass);  // fails harmlessly when it is registered already
}

}  // namespace

HFONT UiFontForDpi(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // The message font at the given DPI, so it scales with the window's monitor.
  if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // Nine points at dpi: at 96 DPI, -MulDiv(9, 96, 72) = -12, where the negative height means
  // character height in pixels.
  font.lfHeight = -MulDiv(9, static_cast<int>(dpi), 72);
  return CreateFontIndirectW(&font);
}

UINT DpiOfWindow(HWND window) {
  // 0 is what GetDpiForWindow gives for a handle that is not a valid window.
  const UINT dpi = GetDpiForWindow(window);
  return dpi == 0 ? 96 : dpi;
}

HWND OpenSettingsDialog(const SettingsDialogStart& start) {
  // Registered on each call; see RegisterDialogClass.
  RegisterDialogClass(start.instance);
  // Deleted with its window (WM_NCDESTROY).
  auto* dialog = new SettingsDialog(start);
  return dialog->Create();
}

}  // namespace quorvane::win32
