// Windows' UTF-16 and our UTF-8, for the places where the two meet: paths (safe_names.h), the
// environment, the command line's arguments. Windows only: Linux's text is its bytes.
#pragma once

#if defined(_WIN32)

#include <string>
#include <string_view>

namespace quorvane {

// wide as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);

// utf8 as UTF-16; each ill-formed part becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);

}  // namespace quorvane

#endif
