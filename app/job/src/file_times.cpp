#include "quorvane/job/file_times.h"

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
  const sys_time<milliseconds> when{milliseconds(unixMilliseconds)};
  std::error_code error;
  std::filesystem::last_write_time(path, file_clock::from_sys(when), error);
  return !error;
}

}  // namespace quorvane
