/*
 * Chooses the interface language from locale variables or from a Windows language id. Only Chinese
 * or English can come back.
 */
#include "quorvane/settings/language.h"

namespace quorvane {

UiLanguage LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages,
                            std::string_view lang) {
  const std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  // The language is the text before the first '_', '.' or '@'. For example, "en_US.UTF-8" gives
  // "en" and so English, while an empty locale, "C" or "POSIX" gives Chinese.
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  if (language.empty() || language == "zh" || language == "C" || language == "POSIX") {
    return UiLanguage::kChinese;
  }
  return UiLanguage::kEnglish;
}

UiLanguage LanguageOfWindowsLanguage(unsigned short languageId) {
  constexpr unsigned short kPrimaryChinese = 0x04;
  // The low ten bits of a language id hold its primary language, so 0x0804 masked with 0x3ff is
  // 0x004 and gives Chinese.
  return (languageId & 0x3ff) == kPrimaryChinese ? UiLanguage::kChinese : UiLanguage::kEnglish;
}

}  // namespace quorvane
