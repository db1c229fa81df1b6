// Writing code page 936 through the cache, for the platform files' conversions (code_page.h):
// TextFromUtf8 composes as Utf16ToText does; a declared character set is written as it comes.
#pragma once

#include <string_view>

#include "quorvane/text/text.h"

namespace quorvane {

enum class Composition {
  kCompose,    // a base character and its combining marks as their composed form where it has one
  kAsWritten,  // every character on its own
};

// units (holding no zero unit) in code page 936, with "?" for what it cannot show (see
// code_page.h); the empty text when the converter fails.
Text EncodeCodePage936(std::u16string_view units, Composition composition);

}  // namespace quorvane
