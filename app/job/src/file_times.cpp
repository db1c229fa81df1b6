#include "quorvane/job/file_times.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <chrono>
#include <limits>
#include <system_error>

namespace quorvane {

std::optional<FileTimeMode> ParseFileTimeMode(std::string_view text) {
  if (text == "download") return FileTimeMode::kWritten;
  if (text == "publish") return FileTimeMode::kPublish;
  return std::nullopt;
}

std::optional<int64_t> PlannedFileTime(FileTimeMode mode,
                                       std::optional<int64_t> publishMilliseconds, int32_t index) {
  if (mode != FileTimeMode::kPublish || !publishMilliseconds) return std::nullopt;
  const int64_t offset = (int64_t{index} - 1) * 1000;
  // A time at the very end of the range stays there instead of wrapping.
  if (offset > 0 && *publishMilliseconds > std::numeric_limits<int64_t>::max() - offset) {
    return std::numeric_limits<int64_t>::max();
  }
  if (offset < 0 && *publishMilliseconds < std::numeric_limits<int64_t>::min() - offset) {
    return std::numeric_limits<int64_t>::min();
  }
  return *publishMilliseconds + offset;
}

bool SetFileModificationTime(const std::filesystem::path& path, int64_t unixMilliseconds) {
  using namespace std::chrono;
  // The file clock counts nanoseconds in 64 bits (some 292 years either side of its epoch): a
  // time outside 1900..2400 is not set rather than wrapped.
  constexpr int64_t kEarliest = -2208988800000;  // 1900-01-01T00:00:00Z
  constexpr int64_t kLatest = 13569465600000;    // 2400-01-01T00:00:00Z
  if (unixMilliseconds < kEarliest || unixMilliseconds > kLatest) return false;
#if defined(_WIN32)
  // Windows' own call: MinGW's std::filesystem failed to set it (every file, under wine). Its
  // time counts 100 ns from 1601-01-01.
  constexpr int64_t kFrom1601 = 11644473600000;
  const uint64_t ticks = static_cast<uint64_t>(unixMilliseconds + kFrom1601) * 10000;
  const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  const HANDLE file =
      ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool set = ::SetFileTime(file, nullptr, nullptr, &time) != 0;
  return ::CloseHandle(file) != 0 && set;
#else
  const sys_time<milliseconds> when{milliseconds(unixMilliseconds)};
  std::error_code error;
  std::filesystem::last_write_time(path, file_clock::from_sys(when), error);
  return !error;
#endif
}

}  // namespace quorvane
