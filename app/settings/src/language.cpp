#include "quorvane/settings/language.h"

#include <cstdlib>

namespace quorvane {

UiLanguage LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages,
                            std::string_view lang) {
  const std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  if (language.empty() || language == "zh" || language == "C" || language == "POSIX") {
    return UiLanguage::kChinese;
  }
  return UiLanguage::kEnglish;
}

UiLanguage LanguageOfEnvironment() {
  const auto variable = [](const char* name) -> std::string_view {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
  };
  return LanguageOfLocale(variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG"));
}

}  // namespace quorvane
