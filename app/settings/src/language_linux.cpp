// The language of this process's user on Linux: its locale variables.
#include <cstdlib>

#include "quorvane/settings/language.h"

namespace quorvane {

UiLanguage LanguageOfEnvironment() {
  const auto variable = [](const char* name) -> std::string_view {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
  };
  return LanguageOfLocale(variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG"));
}

}  // namespace quorvane
