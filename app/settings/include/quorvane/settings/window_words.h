// The windows' own words (buttons, labels, the status bar's first texts, the settings dialog) in
// the user's language, for a window without Qt's translations (the Windows window): one table,
// keyed by the Chinese text as the Linux window writes it, whose English is the Linux window's
// translation of the same text (a test holds the two equal). Texts with numbers name them %1, %2
// in both languages; WithNumbers puts them in.
//
//   WindowWordInLanguage("清空", kEnglish) -> "Clear"
//   WindowWordInLanguage("清空", kChinese) -> "清空"
//   WithNumbers(WindowWordInLanguage("%1 篇完成，%2 篇失败", kEnglish), {"4", "1"})
//       -> "Notes done: 4, failed: 1"
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "quorvane/settings/language.h"

namespace quorvane {

struct WindowWord {
  std::string_view chinese;  // UTF-8, as the Linux window's source writes it
  std::string_view english;
};

// Every row of the table.
std::span<const WindowWord> WindowWords();

// chineseUtf8 in language: for Chinese the text itself; for English the table's English, or the
// text itself when the table lacks it (never an empty text for a missing row).
std::string WindowWordInLanguage(std::string_view chineseUtf8, UiLanguage language);

// pattern with each "%N" (N from 1 to 9) replaced by the Nth of numbers; a "%N" with no such
// number, and any other '%', stays as it is.
//   WithNumbers("%1/%2 篇", {"2", "5"}) -> "2/5 篇"
std::string WithNumbers(std::string_view pattern, std::initializer_list<std::string_view> numbers);

}  // namespace quorvane
