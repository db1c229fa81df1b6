/*
 * Thin converters between UTF-8 strings, wide strings and the job's Text. WideOfText and
 * TextOfWide copy unit by unit between std::u16string and std::wstring, which hold the same UTF-16
 * units where wchar_t is 16 bits, as on Windows. Word looks up a window word in the chosen
 * language and widens it.
 */
#include "window_text.h"

#include "quorvane/job/wide_text.h"
#include "quorvane/settings/window_words.h"
#include "quorvane/text/code_page.h"

namespace quorvane::win32 {

std::wstring Wide(std::string_view utf8) { return WideFromUtf8(utf8); }

std::string Utf8(std::wstring_view wide) { return Utf8FromWide(wide); }

std::wstring WideOfText(const Text& text) {
  const std::u16string utf16 = TextToUtf16(text);
  return std::wstring(utf16.begin(), utf16.end());
}

Text TextOfWide(std::wstring_view wide) {
  return Utf16ToText(std::u16string(wide.begin(), wide.end()));
}

std::wstring Word(std::string_view chineseUtf8, UiLanguage language) {
  return Wide(WindowWordInLanguage(chineseUtf8, language));
}

}  // namespace quorvane::win32
