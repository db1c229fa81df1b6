// Windows files service: GetModuleFileNameW for the run directory, CreateDirectoryW for the
// folder, and for new files a hidden temporary in the same folder (CREATE_NEW, so two writers
// never share one) that MoveFileExW names without MOVEFILE_REPLACE_EXISTING once complete: the
// move fails on a taken name instead of replacing it. Windows has no unnamed files, so the
// temporaries are removed on every way out: by their writer on failure, by the destructor, by
// RemoveTemporaryFiles on the exit path, and on Ctrl+C or a closed console by a console
// handler (a temporary still open elsewhere is then gone once the process has ended).
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "image_files_windows.h"
#include "quorvane/job/image_files.h"

namespace quorvane {
namespace {

// A full quota, which MinGW's headers do not name.
constexpr DWORD kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED

// WriteFile takes at most this many bytes at a time.
constexpr std::size_t kMostBytesPerWrite = std::size_t{1} << 30;

HANDLE HandleOf(void* handle) { return static_cast<HANDLE>(handle); }

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD wanted = static_cast<DWORD>(std::min(bytes.size(), kMostBytesPerWrite));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), wanted, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// The process's temporaries still being written, for the exit path.
std::mutex& TemporaryMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<std::wstring>& TemporaryFiles() {
  static std::set<std::wstring> files;
  return files;
}
// Set by RemoveTemporaryFiles: no new temporary may appear after the sweep. Guarded by
// TemporaryMutex().
bool& TemporariesClosed() {
  static bool closed = false;
  return closed;
}

// Ctrl+C, Ctrl+Break and a closed console end the process without destructors: the temporaries
// go first. FALSE lets the system's own handling (ending the process) follow.
BOOL WINAPI OnConsoleEnd(DWORD) {
  RemoveTemporaryFiles();
  return FALSE;
}

void RemoveTemporariesOnConsoleEnd() {
  static std::once_flag once;
  std::call_once(once, [] { ::SetConsoleCtrlHandler(OnConsoleEnd, TRUE); });
}

// A name no other temporary of this process has had: the process, a counter and the
// performance counter. Another process may still have made it: CREATE_NEW then says so.
std::wstring TemporarySuffix() {
  static std::atomic<uint32_t> counter{0};
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  wchar_t suffix[64];
  std::swprintf(suffix, std::size(suffix), L".%lx%x%llx",
                static_cast<unsigned long>(::GetCurrentProcessId()), counter.fetch_add(1),
                static_cast<unsigned long long>(now.QuadPart & 0xFFFFFF));
  return suffix;
}

// A hidden temporary made under folder / (prefix + a suffix), open for reading and writing and
// known to the exit path; INVALID_HANDLE_VALUE with the error in *error when none can be made.
struct Temporary {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::filesystem::path path;
};
Temporary MakeTemporary(const std::filesystem::path& folder, const std::wstring& prefix,
                        DWORD* error) {
  RemoveTemporariesOnConsoleEnd();
  Temporary made;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path = folder / (prefix + TemporarySuffix());
    std::lock_guard<std::mutex> lock(TemporaryMutex());
    if (TemporariesClosed()) {
      *error = ERROR_OPERATION_ABORTED;  // the process is on its way out
      return made;
    }
    // Shared for deletion, so that MoveFileExW can name it while it is open and the exit path
    // can remove it while a worker still writes.
    made.handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (made.handle != INVALID_HANDLE_VALUE) {
      made.path = path;
      TemporaryFiles().insert(path.native());
      return made;
    }
    *error = ::GetLastError();
    if (*error != ERROR_FILE_EXISTS && *error != ERROR_ALREADY_EXISTS) return made;
  }
  return made;
}

// Removes a temporary that never got its name (its handle closed or not).
void RemoveTemporary(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(TemporaryMutex());
  ::DeleteFileW(path.c_str());
  TemporaryFiles().erase(path.native());
}

// A temporary that got its name is the exit path's no more.
void ForgetTemporary(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(TemporaryMutex());
  TemporaryFiles().erase(path.native());
}

// Sets or clears the hidden attribute through the open handle.
bool SetHidden(HANDLE file, bool hidden) {
  FILE_BASIC_INFO info{};  // zero times: left as they are
  info.FileAttributes = hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != FALSE;
}

// The outcome of a move or link that refuses a taken name.
windows_files::SaveResult ResultOfNaming(DWORD error) {
  if (error == ERROR_SUCCESS) return {SaveOutcome::kSaved, FileError::kNone};
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    return {SaveOutcome::kNameTaken, FileError::kNone};
  }
  return {SaveOutcome::kFailed, windows_files::FileErrorOf(error)};
}

// Names the complete temporary (open as file) path, never replacing anything; the temporary
// stays hidden under its own name when that fails.
windows_files::SaveResult NameTemporary(HANDLE file, const std::filesystem::path& temporary,
                                        const std::filesystem::path& path) {
  if (!SetHidden(file, false)) return ResultOfNaming(::GetLastError());
  const DWORD error =
      ::MoveFileExW(temporary.c_str(), path.c_str(), 0) ? ERROR_SUCCESS : ::GetLastError();
  if (error != ERROR_SUCCESS) SetHidden(file, true);
  return ResultOfNaming(error);
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

namespace windows_files {

FileError FileErrorOf(unsigned long error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded:
    case ERROR_FILE_TOO_LARGE:
      return FileError::kDiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_DIRECTORY:
    case ERROR_BAD_PATHNAME:
      return FileError::kNotWritable;
    default:
      return FileError::kOther;
  }
}

SaveResult SaveThroughTemporary(const std::filesystem::path& path, std::string_view bytes) {
  DWORD error = ERROR_SUCCESS;
  const Temporary temporary =
      MakeTemporary(FolderOf(path), L"." + path.filename().native(), &error);
  if (temporary.handle == INVALID_HANDLE_VALUE) return {SaveOutcome::kFailed, FileErrorOf(error)};
  SaveResult result = WriteAll(temporary.handle, bytes)
                          ? NameTemporary(temporary.handle, temporary.path, path)
                          : SaveResult{SaveOutcome::kFailed, FileErrorOf(::GetLastError())};
  if (!::CloseHandle(temporary.handle) && result.outcome == SaveOutcome::kSaved) {
    // Written and named, yet not closed cleanly: the bytes on disk cannot be vouched for.
    result = {SaveOutcome::kFailed, FileErrorOf(::GetLastError())};
    ::DeleteFileW(path.c_str());
  }
  if (result.outcome == SaveOutcome::kSaved) {
    ForgetTemporary(temporary.path);
  } else {
    RemoveTemporary(temporary.path);
  }
  return result;
}

}  // namespace windows_files

std::filesystem::path RunDirectory() {
  std::wstring program(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length == 0) return {};
    if (length < program.size()) {
      program.resize(length);
      return std::filesystem::path(program).parent_path();
    }
    // Cut short: a longer path than the buffer (up to some 32767 units).
    if (program.size() >= 32768) return {};
    program.resize(program.size() * 2);
  }
}

std::filesystem::path SystemPicturesFolder() {
  PWSTR folder = nullptr;
  std::filesystem::path pictures;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_DEFAULT, nullptr, &folder))) {
    pictures = folder;
  }
  ::CoTaskMemFree(folder);
  return pictures;
}

bool MakeDirectory(const std::filesystem::path& directory) {
  return !directory.empty() && ::CreateDirectoryW(directory.c_str(), nullptr) != FALSE;
}

bool IsInstalledProgram() {
  wchar_t recorded[32768];
  DWORD size = sizeof recorded;
  if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Tessavel\\Quorvane", L"Program",
                     RRF_RT_REG_SZ, nullptr, recorded, &size) != ERROR_SUCCESS) {
    return false;
  }
  const std::filesystem::path run = RunDirectory();
  if (run.empty()) return false;
  // The same file however its path is spelt (case, short names, "..").
  std::error_code error;
  const std::filesystem::path program = std::filesystem::path(recorded);
  return std::filesystem::equivalent(program.parent_path(), run, error) && !error &&
         std::filesystem::exists(program, error);
}

std::filesystem::path ChooseImageFolder(const std::filesystem::path& runDirectory,
                                        const std::filesystem::path& picturesFolder) {
  const std::filesystem::path beside = ImageFolder(runDirectory);
  if (!runDirectory.empty()) {
    MakeDirectory(beside);
    // Windows answers "may this process write here" only by trying (the folder's access list,
    // a read-only medium): a hidden file made and removed at once.
    const HANDLE probe = ::CreateFileW((beside / (L".quorvane-probe" + TemporarySuffix())).c_str(),
                                       GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
      ::CloseHandle(probe);
      return beside;
    }
  }
  return picturesFolder.empty() ? beside : ImageFolder(picturesFolder);
}

SaveOutcome SaveNewFile(const std::filesystem::path& path, std::string_view bytes,
                        FileError* error) {
  windows_files::SaveResult result{SaveOutcome::kFailed, FileError::kNotWritable};
  if (!path.empty() && path.has_filename()) {  // else no usable path: as a missing folder
    result = windows_files::SaveThroughTemporary(path, bytes);
  }
  if (error != nullptr) {
    *error = result.outcome == SaveOutcome::kFailed ? result.error : FileError::kNone;
  }
  return result.outcome;
}

// ---- pending files --------------------------------------------------------------------------

std::unique_ptr<PendingFile> PendingFile::Create(const std::filesystem::path& folder,
                                                 FileError* error) {
  std::unique_ptr<PendingFile> file(new PendingFile());
  file->folder_ = folder.empty() ? std::filesystem::path(".") : folder;
  DWORD failure = ERROR_SUCCESS;
  const Temporary temporary = MakeTemporary(file->folder_, L".quorvane-", &failure);
  if (temporary.handle == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = windows_files::FileErrorOf(failure);
    return nullptr;
  }
  file->handle_ = temporary.handle;
  file->temporaryPath_ = temporary.path;
  if (error != nullptr) *error = FileError::kNone;
  return file;
}

PendingFile::~PendingFile() {
  ::CloseHandle(HandleOf(handle_));
  if (!temporaryPath_.empty()) RemoveTemporary(temporaryPath_);
}

bool PendingFile::Fail(int errorNumber) {
  error_ = windows_files::FileErrorOf(static_cast<unsigned long>(errorNumber));
  return false;
}

bool PendingFile::WriteOut(std::string_view bytes) {
  return WriteAll(HandleOf(handle_), bytes) || Fail(static_cast<int>(::GetLastError()));
}

bool PendingFile::EmptyOnDisk() {
  const LARGE_INTEGER start{};
  return (::SetFilePointerEx(HandleOf(handle_), start, nullptr, FILE_BEGIN) &&
          ::SetEndOfFile(HandleOf(handle_))) ||
         Fail(static_cast<int>(::GetLastError()));
}

SaveOutcome PendingFile::Publish(const std::filesystem::path& path) {
  if (error_ != FileError::kNone || path.empty() || !path.has_filename() || !WriteGathered()) {
    return SaveOutcome::kFailed;
  }
  windows_files::SaveResult result;
  if (publishedPath_.empty()) {
    // The first name: the hidden file itself moves there.
    result = NameTemporary(HandleOf(handle_), temporaryPath_, path);
    if (result.outcome == SaveOutcome::kSaved) {
      ForgetTemporary(temporaryPath_);
      temporaryPath_.clear();
      publishedPath_ = path;
    }
  } else {
    // A further name: a hard link of the first, which refuses a taken name as well.
    const DWORD linked = ::CreateHardLinkW(path.c_str(), publishedPath_.c_str(), nullptr)
                             ? ERROR_SUCCESS
                             : ::GetLastError();
    result = ResultOfNaming(linked);
    if (linked == ERROR_NOT_SUPPORTED || linked == ERROR_INVALID_FUNCTION ||
        linked == ERROR_ACCESS_DENIED) {
      // No hard links here (FAT32, exFAT): a copy of this file's bytes, complete under a hidden
      // name of its own before it takes the new one.
      DWORD failure = ERROR_SUCCESS;
      const Temporary copy = MakeTemporary(folder_, L".quorvane-", &failure);
      if (copy.handle == INVALID_HANDLE_VALUE) {
        result = {SaveOutcome::kFailed, windows_files::FileErrorOf(failure)};
      } else {
        result = windows_files::CopyAndName(HandleOf(handle_), copy.handle, copy.path, path);
        ::CloseHandle(copy.handle);
        if (result.outcome == SaveOutcome::kSaved) {
          ForgetTemporary(copy.path);
        } else {
          RemoveTemporary(copy.path);
        }
      }
    }
  }
  if (result.outcome == SaveOutcome::kFailed) error_ = result.error;
  return result.outcome;
}

namespace windows_files {

SaveResult CopyAndName(void* source, void* copy, const std::filesystem::path& copyPath,
                       const std::filesystem::path& path) {
  const LARGE_INTEGER start{};
  if (!::SetFilePointerEx(HandleOf(source), start, nullptr, FILE_BEGIN)) {
    return ResultOfNaming(::GetLastError());
  }
  std::string buffer(std::size_t{1} << 20, '\0');
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(HandleOf(source), buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                    nullptr)) {
      return ResultOfNaming(::GetLastError());
    }
    if (got == 0) break;
    if (!WriteAll(HandleOf(copy), std::string_view(buffer.data(), got))) {
      return ResultOfNaming(::GetLastError());
    }
  }
  return NameTemporary(HandleOf(copy), copyPath, path);
}

}  // namespace windows_files

void RemoveTemporaryFiles() {
  std::lock_guard<std::mutex> lock(TemporaryMutex());
  TemporariesClosed() = true;
  for (const std::wstring& path : TemporaryFiles()) ::DeleteFileW(path.c_str());
  TemporaryFiles().clear();
}

}  // namespace quorvane
