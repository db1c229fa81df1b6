// Texts between the window (UTF-16), the settings and the window's words (UTF-8) and the job
// (code page 936 Text).
#pragma once

#include <string>
#include <string_view>

#include "quorvane/settings/language.h"
#include "quorvane/text/text.h"

namespace quorvane::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
std::wstring WideOfText(const Text& text);
Text TextOfWide(std::wstring_view wide);
// One of the window's own words (window_words.h) in language, as UTF-16.
std::wstring Word(std::string_view chineseUtf8, UiLanguage language);

}  // namespace quorvane::win32
