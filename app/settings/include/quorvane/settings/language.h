// The language the tool speaks to its user: Chinese, its own, or English for everyone else.
#pragma once

#include <string_view>

namespace quorvane {

enum class UiLanguage { kChinese, kEnglish };

// From the locale variables as POSIX ranks them: the first of LC_ALL, LC_MESSAGES and LANG that
// is set and not empty. Its language part (before '_', '.' or '@') "zh" gives Chinese, and so do
// "C", "POSIX" and no locale at all, which name no language (the tool's own texts are Chinese);
// any other language gives English.
//   ("", "", "en_US.UTF-8") -> kEnglish; ("", "", "zh_CN.UTF-8") -> kChinese;
//   ("zh_TW.UTF-8", "", "en_US.UTF-8") -> kChinese; ("C", "", "de_DE") -> kChinese
UiLanguage LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages,
                            std::string_view lang);
// From a Windows language identifier (LANGID): its primary language Chinese (0x04, any of its
// sublanguages) gives Chinese, any other English.
//   0x0804 (zh-CN) -> kChinese; 0x0404 (zh-TW) -> kChinese; 0x0409 (en-US) -> kEnglish
UiLanguage LanguageOfWindowsLanguage(unsigned short languageId);
// The language of this process's user: on Linux from its environment (LanguageOfLocale), on
// Windows from the user's display language (LanguageOfWindowsLanguage).
UiLanguage LanguageOfEnvironment();

}  // namespace quorvane
