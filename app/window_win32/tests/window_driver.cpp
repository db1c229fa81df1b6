// window_driver.exe: drives the Windows window from outside, as a user would, for the window's
// tests (a Linux test runs it under wine beside quorvane.exe). Its arguments are commands, run
// in order; what it reads it prints on standard output as UTF-8 lines "<what> <value>", and the
// first command that fails prints "error <why>" and ends it with status 1.
//
//   find SECONDS          waits for the main window (its class, visible); prints its caption,
//                         its frame and the screen's work area (left top right bottom)
//   status                prints status part 1 ("status <text>")
//   wait-status TEXT SECONDS   waits until part 1 holds TEXT; prints every text part 1 showed
//   wait-change SECONDS   waits until part 1 differs from what it shows now
//   type TEXT             sets the edit box's text
//   edit                  prints the edit box's text
//   copy TEXT             puts TEXT on the clipboard (CF_UNICODETEXT), as a copy in any program
//   button ok|clear|settings   prints the button's text ("button ok 确定")
//   click ok|clear|settings    presses the button (posted: a modal dialog may open)
//   click-status N        clicks the middle of status part N (0 to 2) with the left button
//   progress              prints the progress bar: "progress shown|hidden POS LOW HIGH"
//   wait-progress SECONDS waits until the progress bar is shown with its position strictly
//                         between its ends; prints every state it showed
//   wait-progress-hidden SECONDS   waits until the progress bar is hidden (the last job has
//                         ended: its final status text may show a moment before); prints it
//   escape                Esc pressed in the control that has the focus
//   close                 asks the window to close (WM_CLOSE)
//   wait-gone SECONDS     waits until the main window is gone
//   settings SECONDS      waits for the settings dialog (its class, owned by the window)
//   set ID VALUE          sets a settings control: an edit's text, a check box (0/1), a combo
//                         box's selected index
//   read                  prints every settings control ("control ID VALUE"; a combo box's
//                         index and text)
//   settings-ok SECONDS   presses the dialog's 确定 and waits until it is gone
//   screenshot FILE.bmp   takes the window's picture (32-bit BMP)
//   ink ok|clear|settings|statusN   counts the pixels of text in that part of the screenshot:
//                         inside its border, much darker than its background (statusN:
//                         status part N, 0 to 2)
//   glyphs TEXT           renders each character with the window's font and says whether it is
//                         a real glyph: ink, and not the bitmap of a character no font has
//   sleep MILLISECONDS
//
// Pointers in messages of the common controls are not carried between processes, so the status
// bar is read through a buffer in the window's process (VirtualAllocEx, ReadProcessMemory).
// windows.h first: the others build on it.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "quorvane/window_win32/window_controls.h"

namespace {

namespace win32 = quorvane::win32;
using namespace std::chrono_literals;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                      nullptr, nullptr);
  return result;
}

// One line on standard output, at once (the test reads it while the driver runs on).
void Say(const std::string& what, const std::wstring& value = L"") {
  std::string line = what;
  if (!value.empty()) {
    line.push_back(' ');
    line.append(Utf8(value));
  }
  // Line breaks inside a value would split it into lines of their own.
  for (size_t i = what.size(); i < line.size(); ++i) {
    if (line[i] == '\n') line[i] = ' ';
    if (line[i] == '\r') line[i] = ' ';
  }
  line += "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
}

std::wstring TextOf(HWND window) {
  const int length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = static_cast<int>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return text;
}

// Memory in another window's process, for the messages whose pointers are not marshalled.
class RemoteBuffer {
 public:
  RemoteBuffer(HWND window, size_t size) : size_(size) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    process_ =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process_ != nullptr) {
      address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
  }
  ~RemoteBuffer() {
    if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  bool Ok() const { return address_ != nullptr; }
  LPARAM Address() const { return reinterpret_cast<LPARAM>(address_); }
  bool Read(void* into, size_t size) const {
    SIZE_T got = 0;
    return size <= size_ && ReadProcessMemory(process_, address_, into, size, &got) && got == size;
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  size_t size_ = 0;
};

class Driver {
 public:
  explicit Driver(std::vector<std::wstring> arguments) : arguments_(std::move(arguments)) {}

  int Run() {
    while (next_ < arguments_.size()) {
      const std::wstring command = arguments_[next_++];
      std::string error;
      if (!Do(command, &error)) {
        Say("error " + Utf8(command) + ": " + error);
        return 1;
      }
    }
    return 0;
  }

 private:
  // The next argument, or false at the end.
  bool Take(std::wstring* argument) {
    if (next_ >= arguments_.size()) return false;
    *argument = arguments_[next_++];
    return true;
  }
  bool TakeNumber(long* number) {
    std::wstring text;
    if (!Take(&text)) return false;
    wchar_t* end = nullptr;
    *number = std::wcstol(text.c_str(), &end, 10);
    return end != text.c_str() && *end == L'\0';
  }
  bool TakeSeconds(std::chrono::steady_clock::time_point* deadline) {
    long seconds = 0;
    if (!TakeNumber(&seconds)) return false;
    *deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    return true;
  }

  bool Do(const std::wstring& command, std::string* error) {
    std::chrono::steady_clock::time_point deadline;
    std::wstring text;
    long number = 0;
    if (command == L"find") {
      if (!TakeSeconds(&deadline)) return Usage(error);
      return Find(deadline, error);
    }
    if (command == L"sleep") {
      if (!TakeNumber(&number)) return Usage(error);
      std::this_thread::sleep_for(std::chrono::milliseconds(number));
      return true;
    }
    if (command == L"wait-gone") {
      if (!TakeSeconds(&deadline)) return Usage(error);
      while (IsWindow(main_) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
      }
      Say(IsWindow(main_) ? "window still-open" : "window gone");
      return true;
    }
    if (main_ == nullptr) {
      *error = "no window: find it first";
      return false;
    }
    if (command == L"status") {
      if (!Part1(&text, error)) return false;
      Say("status", text);
      return true;
    }
    if (command == L"wait-status") {
      std::wstring wanted;
      if (!Take(&wanted) || !TakeSeconds(&deadline)) return Usage(error);
      return WaitForStatus(
          [&](const std::wstring& shown) { return shown.find(wanted) != shown.npos; }, deadline,
          error);
    }
    if (command == L"wait-change") {
      if (!TakeSeconds(&deadline) || !Part1(&text, error)) return Usage(error);
      const std::wstring before = text;
      return WaitForStatus([&](const std::wstring& shown) { return shown != before; }, deadline,
                           error);
    }
    if (command == L"type") {
      if (!Take(&text)) return Usage(error);
      SendMessageW(Control(win32::kEditBox), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
      return true;
    }
    if (command == L"edit") {
      Say("edit", TextOf(Control(win32::kEditBox)));
      return true;
    }
    if (command == L"copy") {
      if (!Take(&text)) return Usage(error);
      return Copy(text, error);
    }
    if (command == L"button") {
      int id = 0;
      if (!Take(&text) || !ButtonId(text, &id)) return Usage(error);
      Say("button " + Utf8(text), TextOf(Control(id)));
      return true;
    }
    if (command == L"click-status") {
      if (!TakeNumber(&number) || number < 0 || number > 2) return Usage(error);
      return ClickStatusPart(static_cast<int>(number), error);
    }
    if (command == L"progress") {
      Say(ProgressState().Line());
      return true;
    }
    if (command == L"wait-progress") {
      if (!TakeSeconds(&deadline)) return Usage(error);
      return WaitForProgress(ProgressWanted::kBetweenItsEnds, deadline, error);
    }
    if (command == L"wait-progress-hidden") {
      if (!TakeSeconds(&deadline)) return Usage(error);
      return WaitForProgress(ProgressWanted::kHidden, deadline, error);
    }
    if (command == L"click") {
      int id = 0;
      if (!Take(&text) || !ButtonId(text, &id)) return Usage(error);
      return PostMessageW(Control(id), BM_CLICK, 0, 0) || Failed("BM_CLICK not posted", error);
    }
    if (command == L"escape") {
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      HWND focus = nullptr;
      if (GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info)) focus = info.hwndFocus;
      if (focus == nullptr) focus = Control(win32::kEditBox);
      // Posted as the keyboard's messages are, so the window's message loop sees them.
      const LPARAM down = 1 | (MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC) << 16);
      PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, down);
      PostMessageW(focus, WM_KEYUP, VK_ESCAPE, down | (1u << 30) | (1u << 31));
      return true;
    }
    if (command == L"close") {
      return PostMessageW(main_, WM_CLOSE, 0, 0) || Failed("WM_CLOSE not posted", error);
    }
    if (command == L"settings") {
      if (!TakeSeconds(&deadline)) return Usage(error);
      return FindSettings(deadline, error);
    }
    if (command == L"set") {
      std::wstring value;
      if (!TakeNumber(&number) || !Take(&value)) return Usage(error);
      return SetControl(static_cast<int>(number), value, error);
    }
    if (command == L"read") {
      if (settings_ == nullptr) return Failed("no settings dialog: find it first", error);
      for (int id = win32::kCookieBox; id <= win32::kPublishTimesBox; ++id) ReadControl(id);
      return true;
    }
    if (command == L"settings-ok") {
      if (!TakeSeconds(&deadline)) return Usage(error);
      if (settings_ == nullptr) return Failed("no settings dialog: find it first", error);
      PostMessageW(GetDlgItem(settings_, win32::kSettingsOkButton), BM_CLICK, 0, 0);
      while (IsWindow(settings_) && IsWindowVisible(settings_) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
      }
      const bool open = IsWindow(settings_) && IsWindowVisible(settings_);
      Say(open ? "settings still-open" : "settings closed");
      if (!open) settings_ = nullptr;
      return true;
    }
    if (command == L"screenshot") {
      if (!Take(&text)) return Usage(error);
      return Screenshot(text, error);
    }
    if (command == L"ink") {
      if (!Take(&text)) return Usage(error);
      return Ink(text, error);
    }
    if (command == L"glyphs") {
      if (!Take(&text)) return Usage(error);
      return Glyphs(text, error);
    }
    return Failed("unknown command", error);
  }

  static bool Usage(std::string* error) { return Failed("missing or wrong arguments", error); }
  static bool Failed(const char* why, std::string* error) {
    *error = why;
    return false;
  }

  static bool ButtonId(const std::wstring& name, int* id) {
    if (name == L"ok")
      *id = win32::kOkButton;
    else if (name == L"clear")
      *id = win32::kClearButton;
    else if (name == L"settings")
      *id = win32::kSettingsButton;
    else
      return false;
    return true;
  }

  HWND Control(int id) const { return GetDlgItem(main_, id); }

  bool Find(std::chrono::steady_clock::time_point deadline, std::string* error) {
    for (;;) {
      main_ = FindWindowW(win32::kMainWindowClass, nullptr);
      if (main_ != nullptr && IsWindowVisible(main_)) break;
      if (std::chrono::steady_clock::now() > deadline) {
        main_ = nullptr;
        return Failed("the window did not appear", error);
      }
      std::this_thread::sleep_for(100ms);
    }
    Say("caption", TextOf(main_));
    RECT frame{}, work{};
    GetWindowRect(main_, &frame);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const auto rect = [](const RECT& r) {
      return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
             " " + std::to_string(r.bottom);
    };
    Say("frame " + rect(frame));
    Say("workarea " + rect(work));
    return true;
  }

  // Status part 1 through the status bar's own messages: its length, then its text.
  bool Part1(std::wstring* text, std::string* error) const {
    HWND bar = Control(win32::kStatusBar);
    if (bar == nullptr) return Failed("no status bar", error);
    const LRESULT lengthAndType = SendMessageW(bar, SB_GETTEXTLENGTHW, 1, 0);
    const size_t length = LOWORD(lengthAndType);
    RemoteBuffer buffer(bar, (length + 1) * sizeof(wchar_t));
    if (!buffer.Ok()) return Failed("no memory in the window's process", error);
    const LRESULT got = SendMessageW(bar, SB_GETTEXTW, 1, buffer.Address());
    std::wstring result(length + 1, L'\0');
    if (!buffer.Read(result.data(), result.size() * sizeof(wchar_t))) {
      return Failed("the window's memory could not be read", error);
    }
    result.resize(std::min<size_t>(LOWORD(got), length));
    *text = result;
    return true;
  }

  // Polls part 1 until done(text) or the deadline; every text seen is printed, the last as
  // "status".
  template <typename Done>
  bool WaitForStatus(Done done, std::chrono::steady_clock::time_point deadline,
                     std::string* error) {
    std::wstring shown, last;
    for (;;) {
      if (!IsWindow(main_)) return Failed("the window went away", error);
      if (!Part1(&shown, error)) return false;
      if (shown != last) Say("seen", shown);
      last = shown;
      if (done(shown)) break;
      if (std::chrono::steady_clock::now() > deadline) {
        Say("status", shown);
        return Failed("part 1 did not show the text in time", error);
      }
      std::this_thread::sleep_for(50ms);
    }
    Say("status", shown);
    return true;
  }

  // The clipboard's text replaced, as a program's copy does: the window's clipboard listener
  // hears of it.
  bool Copy(const std::wstring& text, std::string* error) const {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return Failed("no memory for the clipboard", error);
    void* units = GlobalLock(memory);
    std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(units));
    GlobalUnlock(memory);
    // Another program may hold the clipboard a moment.
    bool opened = false;
    for (int attempt = 0; attempt < 50 && !opened; ++attempt) {
      opened = OpenClipboard(nullptr) != FALSE;
      if (!opened) std::this_thread::sleep_for(100ms);
    }
    if (!opened) {
      GlobalFree(memory);
      return Failed("the clipboard could not be opened", error);
    }
    EmptyClipboard();
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!set) {
      GlobalFree(memory);  // still ours: the clipboard did not take it
      return Failed("the clipboard did not take the text", error);
    }
    return true;
  }

  // A status part's rectangle in the status bar's client coordinates.
  bool StatusPartRect(int part, RECT* area, std::string* error) const {
    HWND bar = Control(win32::kStatusBar);
    RemoteBuffer buffer(bar, sizeof(RECT));
    if (!buffer.Ok() || !SendMessageW(bar, SB_GETRECT, part, buffer.Address()) ||
        !buffer.Read(area, sizeof *area)) {
      return Failed("the status part has no rectangle", error);
    }
    return true;
  }

  // The left button pressed and let go in the middle of the part, as the mouse would.
  bool ClickStatusPart(int part, std::string* error) const {
    RECT area{};
    if (!StatusPartRect(part, &area, error)) return false;
    HWND bar = Control(win32::kStatusBar);
    const LPARAM middle = MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    PostMessageW(bar, WM_MOUSEMOVE, 0, middle);
    PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    return PostMessageW(bar, WM_LBUTTONUP, 0, middle) || Failed("the click not posted", error);
  }

  struct Progress {
    bool shown = false;
    long position = 0, low = 0, high = 0;

    bool Between() const { return shown && low < position && position < high; }
    std::string Line() const {
      return std::string("progress ") + (shown ? "shown " : "hidden ") + std::to_string(position) +
             " " + std::to_string(low) + " " + std::to_string(high);
    }
    bool operator==(const Progress&) const = default;
  };

  // The progress bar as the user sees it (its range's ends need no pointer).
  Progress ProgressState() const {
    HWND bar = Control(win32::kProgressBar);
    Progress state;
    state.shown = bar != nullptr && IsWindowVisible(bar);
    state.position = static_cast<long>(SendMessageW(bar, PBM_GETPOS, 0, 0));
    state.low = static_cast<long>(SendMessageW(bar, PBM_GETRANGE, TRUE, 0));
    state.high = static_cast<long>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
    return state;
  }

  enum class ProgressWanted { kBetweenItsEnds, kHidden };

  bool WaitForProgress(ProgressWanted wanted, std::chrono::steady_clock::time_point deadline,
                       std::string* error) const {
    Progress last;
    bool first = true;
    for (;;) {
      if (!IsWindow(main_)) return Failed("the window went away", error);
      const Progress now = ProgressState();
      if (first || !(now == last)) Say(now.Line());
      first = false;
      last = now;
      if (wanted == ProgressWanted::kBetweenItsEnds ? now.Between() : !now.shown) return true;
      if (std::chrono::steady_clock::now() > deadline) {
        return Failed(wanted == ProgressWanted::kBetweenItsEnds
                          ? "the progress bar did not show a position between its ends"
                          : "the progress bar stayed shown",
                      error);
      }
      std::this_thread::sleep_for(20ms);
    }
  }

  bool FindSettings(std::chrono::steady_clock::time_point deadline, std::string* error) {
    for (;;) {
      HWND candidate = nullptr;
      while ((candidate = FindWindowExW(nullptr, candidate, win32::kSettingsDialogClass,
                                        nullptr)) != nullptr) {
        if (GetWindow(candidate, GW_OWNER) == main_ && IsWindowVisible(candidate)) {
          settings_ = candidate;
          Say("settings", TextOf(settings_));
          return true;
        }
      }
      if (std::chrono::steady_clock::now() > deadline) {
        return Failed("no settings dialog owned by the window", error);
      }
      std::this_thread::sleep_for(100ms);
    }
  }

  static std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
  }
  static bool IsCheckBox(HWND window) {
    const LONG type = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE;
  }

  bool SetControl(int id, const std::wstring& value, std::string* error) {
    if (settings_ == nullptr) return Failed("no settings dialog: find it first", error);
    HWND control = GetDlgItem(settings_, id);
    if (control == nullptr) return Failed("no such control in the settings dialog", error);
    const std::wstring type = ClassOf(control);
    if (_wcsicmp(type.c_str(), L"Button") == 0 && IsCheckBox(control)) {
      SendMessageW(control, BM_SETCHECK, value == L"1" ? BST_CHECKED : BST_UNCHECKED, 0);
      SendMessageW(settings_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(control));
    } else if (_wcsicmp(type.c_str(), L"ComboBox") == 0) {
      if (SendMessageW(control, CB_SETCURSEL, std::wcstol(value.c_str(), nullptr, 10), 0) ==
          CB_ERR) {
        return Failed("no such item in the combo box", error);
      }
      SendMessageW(settings_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(control));
    } else {
      SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
    }
    return true;
  }

  void ReadControl(int id) const {
    HWND control = GetDlgItem(settings_, id);
    const std::string name = "control " + std::to_string(id);
    if (control == nullptr) return Say(name + " absent");
    const std::wstring type = ClassOf(control);
    if (_wcsicmp(type.c_str(), L"Button") == 0) {
      if (!IsCheckBox(control)) return;  // a push button: nothing to read
      Say(name + (SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? " 1" : " 0"));
    } else if (_wcsicmp(type.c_str(), L"ComboBox") == 0) {
      const LRESULT index = SendMessageW(control, CB_GETCURSEL, 0, 0);
      Say(name + " " + std::to_string(index), TextOf(control));
    } else {
      Say(name, TextOf(control));
    }
  }

  // The window as the screen shows it: its window DC copied into a 32-bit top-down DIB (under
  // wine the window's surface holds its children too); PrintWindow when that gives a blank
  // picture.
  bool Screenshot(const std::wstring& file, std::string* error) {
    RECT frame{};
    GetWindowRect(main_, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    if (width <= 0 || height <= 0) return Failed("the window has no size", error);
    SetForegroundWindow(main_);
    RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::this_thread::sleep_for(500ms);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
      DeleteDC(memory);
      return Failed("no bitmap", error);
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    const auto blank = [&] {
      GdiFlush();
      for (int i = 1; i < width * height; ++i) {
        if ((pixels[i] & 0xFFFFFF) != (pixels[0] & 0xFFFFFF)) return false;
      }
      return true;
    };
    HDC windowDc = GetWindowDC(main_);
    BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    ReleaseDC(main_, windowDc);
    std::string how = "bitblt";
    if (blank()) {
      PrintWindow(main_, memory, 0);
      how = "printwindow";
    }
    GdiFlush();
    pixels_.assign(pixels, pixels + static_cast<size_t>(width) * height);
    // GDI leaves the fourth byte 0, which readers of a 32-bit BMP may take for transparency.
    for (uint32_t& pixel : pixels_) pixel |= 0xFF000000u;
    width_ = width;
    height_ = height;
    frame_ = frame;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);

    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;  // "BM"
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels_.size() * 4);
    HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return Failed("the picture could not be written", error);
    DWORD written = 0;
    const bool ok =
        WriteFile(out, &header, sizeof header, &written, nullptr) &&
        WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
        WriteFile(out, pixels_.data(), static_cast<DWORD>(pixels_.size() * 4), &written, nullptr);
    CloseHandle(out);
    if (!ok) return Failed("the picture could not be written", error);
    Say("screenshot " + std::to_string(width) + "x" + std::to_string(height) + " " + how);
    return true;
  }

  // The text's pixels in a control's rectangle (or a status part's) in the last screenshot.
  bool Ink(const std::wstring& what, std::string* error) {
    if (pixels_.empty()) return Failed("no screenshot taken", error);
    RECT area{};
    int id = 0;
    if (what.size() == 7 && what.rfind(L"status", 0) == 0 && what[6] >= L'0' && what[6] <= L'2') {
      if (!StatusPartRect(what[6] - L'0', &area, error)) return false;
      MapWindowPoints(Control(win32::kStatusBar), nullptr, reinterpret_cast<POINT*>(&area), 2);
    } else if (ButtonId(what, &id)) {
      GetWindowRect(Control(id), &area);
    } else {
      return Usage(error);
    }
    OffsetRect(&area, -frame_.left, -frame_.top);
    // Inside the border, whose lines are no text; the background is the area's commonest
    // colour, and ink is what is much darker than it (antialiased strokes count by their core).
    InflateRect(&area, -3, -3);
    const auto luma = [](uint32_t pixel) {
      return static_cast<int>(
          (299 * ((pixel >> 16) & 0xFF) + 587 * ((pixel >> 8) & 0xFF) + 114 * (pixel & 0xFF)) /
          1000);
    };
    std::map<uint32_t, long> colours;
    const auto each = [&](auto visit) {
      for (long y = std::max(0L, area.top); y < std::min<long>(height_, area.bottom); ++y) {
        for (long x = std::max(0L, area.left); x < std::min<long>(width_, area.right); ++x) {
          visit(pixels_[static_cast<size_t>(y) * width_ + x]);
        }
      }
    };
    each([&](uint32_t pixel) { ++colours[pixel]; });
    uint32_t background = 0;
    long most = -1;
    for (const auto& [colour, count] : colours) {
      if (count > most) background = colour, most = count;
    }
    long dark = 0, total = 0;
    each([&](uint32_t pixel) {
      dark += luma(pixel) < luma(background) - 80;
      ++total;
    });
    Say("ink " + Utf8(what) + " " + std::to_string(dark) + " " + std::to_string(total));
    return true;
  }

  // The window's font: the one its 确定 button uses when this process can read it, else the
  // system's UI font, which the window takes.
  static HFONT WindowFont(HWND button, LOGFONTW* chosen) {
    HFONT used = reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0));
    if (used != nullptr && GetObjectW(used, sizeof *chosen, chosen) == sizeof *chosen) {
      return CreateFontIndirectW(chosen);
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    *chosen = metrics.lfMessageFont;
    return CreateFontIndirectW(chosen);
  }

  // One character drawn black on white into a small bitmap: its pixels.
  static std::vector<uint32_t> Rendered(HDC memory, const uint32_t* bits, int size, wchar_t c) {
    RECT all{0, 0, size, size};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    TextOutW(memory, 2, 2, &c, 1);
    GdiFlush();
    return std::vector<uint32_t>(bits, bits + size * size);
  }

  bool Glyphs(const std::wstring& text, std::string* error) {
    LOGFONTW chosen{};
    HFONT font = WindowFont(Control(win32::kOkButton), &chosen);
    if (font == nullptr) return Failed("no font", error);
    const int size = 64;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HGDIOBJ oldFont = SelectObject(memory, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(memory, LF_FACESIZE, face);
    Say("font " + Utf8(chosen.lfFaceName) + " " + std::to_string(chosen.lfHeight) + " " +
        Utf8(face));
    // U+0378 is assigned to no character: every font lacks it, so it shows what a missing
    // glyph looks like in this font (a box, or nothing).
    const std::vector<uint32_t> missing =
        Rendered(memory, static_cast<const uint32_t*>(bits), size, L'\x0378');
    for (const wchar_t c : text) {
      const std::vector<uint32_t> drawn =
          Rendered(memory, static_cast<const uint32_t*>(bits), size, c);
      long ink = 0;
      for (const uint32_t pixel : drawn) ink += (pixel & 0xFF) < 128;
      const bool real = ink > 0 && drawn != missing;
      Say("glyph " + Utf8(std::wstring(1, c)) + " " + (real ? "real" : "missing") + " " +
          std::to_string(ink));
    }
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(memory);
    return true;
  }

  std::vector<std::wstring> arguments_;
  size_t next_ = 0;
  HWND main_ = nullptr;
  HWND settings_ = nullptr;
  std::vector<uint32_t> pixels_;  // the last screenshot, top-down
  int width_ = 0, height_ = 0;
  RECT frame_{};
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The screenshot in real pixels, as the window draws itself in them.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  std::vector<std::wstring> arguments(argv + 1, argv + argc);
  return Driver(std::move(arguments)).Run();
}
