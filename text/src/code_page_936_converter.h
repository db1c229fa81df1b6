// The platform's code page 936 converter and the Unicode services the conversions need, as
// code_page_936.cpp uses them: that file holds the conversions of code_page.h over the cache
// (code_page_936_cache.h) and hands the converter only what the cache cannot answer.
// code_page_icu.cpp implements this over ICU, code_page_windows.cpp over Windows' own code
// page and normalisation functions; both with the results described in code_page.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quorvane/text/text.h"

namespace quorvane::converter936 {

// Whether the converter can run (on this thread).
bool Available();

// Reads all of bytes, one unit per character: an undefined byte sequence (a lead byte without a
// valid second byte, a broken pair at the end) as U+FFFD. out has room for one unit per byte.
// Returns the units written, -1 when the converter fails.
int64_t Read(std::string_view bytes, char16_t* out);

// Appends to text what units (holding no zero unit) are written as: each character's own
// bytes, or "?" for one that code page 936 cannot show exactly (also an unpaired surrogate and
// a supplementary character). Nothing is composed here. False when the converter fails.
bool Write(std::u16string_view units, Text& text);

// Whether Unicode composition may join codePoint to the character before it (there is no NFC
// boundary before it): combining marks and the like.
bool JoinsPrevious(char32_t codePoint);

// The NFC form of units; std::nullopt when it cannot be had.
std::optional<std::u16string> Nfc(std::u16string_view units);

// The simple upper-case mapping of codePoint (itself when it has none).
char32_t UpperCase(char32_t codePoint);

}  // namespace quorvane::converter936
