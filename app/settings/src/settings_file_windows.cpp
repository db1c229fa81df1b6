// The settings file on Windows: under the user's own application data folder, whose access
// list keeps it from other users; replaced whole through a new file beside it.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include "quorvane/settings/settings.h"

namespace quorvane {
namespace {

// The whole file; false when it exists but cannot be read (*missing tells the other case).
bool ReadWhole(const std::filesystem::path& file, std::string* text, bool* missing) {
  std::error_code error;
  *missing = !std::filesystem::exists(file, error) && !error;
  if (*missing) return false;
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return false;
  text->assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  // Reaching end of file sets failbit, not badbit, so only a real read failure returns false.
  return !stream.bad();
}

bool MakeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The result of create_directories is not used; success means a folder stands there afterwards,
  // whether it was made now or before.
  return std::filesystem::is_directory(folder, error);
}

}  // namespace

std::filesystem::path DefaultSettingsFile() {
  const wchar_t* appData = ::_wgetenv(L"APPDATA");
  // An unset APPDATA becomes an empty path, and WindowsSettingsFilePath then returns an empty path
  // too.
  return WindowsSettingsFilePath(appData != nullptr ? std::filesystem::path(appData)
                                                    : std::filesystem::path());
}

SettingsRead ReadSettingsFile(const std::filesystem::path& file, Settings* settings) {
  *settings = Settings();
  std::string text;
  bool missing = false;
  if (!ReadWhole(file, &text, &missing)) {
    return missing ? SettingsRead::kMissing : SettingsRead::kUnreadable;
  }
  *settings = SettingsOfEntries(ReadIniText(text));
  return SettingsRead::kRead;
}

bool PrepareSettingsFile(const std::filesystem::path& file) {
  if (file.empty() || !MakeFolder(file.parent_path())) return false;
  // OPEN_ALWAYS opens an existing file without truncating it or creates an empty one. Other
  // handles may only read while this handle is open.
  const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

bool WriteSettingsFile(const std::filesystem::path& file, const Settings& settings) {
  if (file.empty() || !MakeFolder(file.parent_path())) return false;
  // What the file holds besides these settings stays.
  IniEntries entries;
  std::string old;
  bool missing = false;
  // A missing file starts from no entries. A file that exists but cannot be read stops the write,
  // so its other keys are not lost.
  if (ReadWhole(file, &old, &missing)) {
    entries = ReadIniText(old);
  } else if (!missing) {
    return false;
  }
  const std::string text = WriteIniText(WithSettings(std::move(entries), settings));

  std::filesystem::path temporary = file;
  // The process id keeps temporary files from different processes apart, and the file stays hidden
  // while it is incomplete.
  temporary += L".new-" + std::to_wstring(::GetCurrentProcessId());
  const HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // The whole text goes out in one WriteFile call, so its size must fit a DWORD. A short write
  // counts as a failure and is not resumed.
  bool done = text.size() <= MAXDWORD &&
              ::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written,
                          nullptr) != 0 &&
              written == text.size() && ::FlushFileBuffers(handle) != 0;
  done = ::CloseHandle(handle) != 0 && done;
  if (done) {
    ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk.
    if (::MoveFileExW(temporary.c_str(), file.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
      return true;
    }
  }
  ::DeleteFileW(temporary.c_str());
  return false;
}

}  // namespace quorvane
