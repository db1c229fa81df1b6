/*
 * Reads an environment variable through the wide _wgetenv, converting the name from UTF-8 and the
 * value back to UTF-8; an unset variable gives std::nullopt.
 */
#include <cstdlib>

#include "quorvane/job/environment.h"
#include "quorvane/job/wide_text.h"

namespace quorvane {

std::optional<std::string> EnvironmentVariable(std::string_view name) {
  const wchar_t* value = ::_wgetenv(WideFromUtf8(name).c_str());
  if (value == nullptr) return std::nullopt;
  return Utf8FromWide(value);
}

}  // namespace quorvane
