// UTF-8 and UTF-16 for the settings file's codec: QSettings escapes keys by UTF-16 unit and
// decodes escapes into UTF-16 units, so the codec does the same.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::settings_detail {

// Malformed UTF-8 gives U+FFFD for each byte that does not start a whole sequence.
std::u16string Utf16OfUtf8(std::string_view utf8);
// An unpaired surrogate gives U+FFFD.
std::string Utf8OfUtf16(std::u16string_view utf16);

}  // namespace quorvane::settings_detail
