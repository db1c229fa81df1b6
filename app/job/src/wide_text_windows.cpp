// Through the system's own conversions (code page CP_UTF8), which replace what is not
// well-formed with U+FFFD rather than fail.
#include <windows.h>

#include <limits>

#include "quorvane/job/wide_text.h"

namespace quorvane {

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty() || wide.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 3)) {
    return std::string();
  }
  const int units = static_cast<int>(wide.size());
  std::string utf8(wide.size() * 3, '\0');  // a unit takes at most three bytes
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(std::max(length, 0)));
  return utf8;
}

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::wstring();
  }
  const int bytes = static_cast<int>(utf8.size());
  std::wstring wide(utf8.size(), L'\0');  // a byte gives at most one unit
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, wide.data(),
                                           static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(std::max(length, 0)));
  return wide;
}

}  // namespace quorvane
