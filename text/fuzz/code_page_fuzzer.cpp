// The code page 936 conversions (AnsiToWide, WideToAnsi, TextToUtf16, Utf16ToText) against the
// converter alone (code_page_direct.h), and the round trip of everything that converts.
//
// Input: switches (bit 0: the rest is UTF-16LE rather than code page 936 text), then the bytes.
// As text the bytes end at the first zero byte; as UTF-16LE they are taken whole.
#include <unicode/uchar.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "code_page_direct.h"
#include "fuzz_input.h"
#include "quorvane/text/byte_set.h"
#include "quorvane/text/code_page.h"

using quorvane::fuzzing::Check;

namespace {

// Characters that need not come back the same through code page 936 (default-ignorable
// characters, and combining marks that may compose with what precedes them): the round trips
// skip strings holding them.
bool Unsettled(char16_t unit) {
  return u_hasBinaryProperty(unit, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
         u_getCombiningClass(unit) != 0 || (U_GET_GC_MASK(unit) & U_GC_M_MASK) != 0;
}

bool AnyUnsettled(std::u16string_view units) {
  for (const char16_t unit : units) {
    if (Unsettled(unit)) return true;
  }
  return false;
}

// Whether the converter writes unit as bytes that it reads back as the same unit.
bool Converts(char16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDFFF) return false;
  const quorvane::Text bytes = quorvane::EncodeCodePage936Directly(std::u16string_view(&unit, 1));
  return quorvane::DecodeCodePage936Directly(bytes.View()) == std::u16string_view(&unit, 1);
}

bool AllConvert(std::u16string_view units) {
  for (const char16_t unit : units) {
    if (!Converts(unit)) return false;
  }
  return true;
}

std::u16string UnitsOf(const quorvane::ByteSet& utf16le) {
  std::u16string units;
  for (int64_t i = 0; i + 1 < utf16le.Size(); i += 2) {
    units += static_cast<char16_t>(utf16le.Data()[i] | (utf16le.Data()[i + 1] << 8));
  }
  return units;
}

void CheckText(const quorvane::Text& text) {
  const std::u16string direct = quorvane::DecodeCodePage936Directly(text.View());
  const quorvane::ByteSet wide = quorvane::AnsiToWide(text);
  if (text.Empty()) {
    Check(wide.Empty(), "AnsiToWide of the empty text is not empty");
    return;
  }
  Check(wide.Size() == 2 * (static_cast<int64_t>(direct.size()) + 1),
        "AnsiToWide gives another length than the converter");
  Check(UnitsOf(wide) == direct + u'\0', "AnsiToWide differs from the converter");
  Check(quorvane::TextToUtf16(text) == direct, "TextToUtf16 differs from the converter");
  if (!AnyUnsettled(direct) && AllConvert(direct)) {
    // Several byte pairs may stand for one character, so the text itself need not come back;
    // its characters must.
    const quorvane::Text back = quorvane::WideToAnsi(wide);
    Check(quorvane::TextToUtf16(back) == direct,
          "a text of convertible characters does not come back through UTF-16");
  }
}

void CheckUtf16(const quorvane::ByteSet& utf16le) {
  std::u16string units = UnitsOf(utf16le);
  units = units.substr(0, units.find(u'\0'));
  const quorvane::Text text = quorvane::WideToAnsi(utf16le);
  Check(quorvane::Utf16ToText(units) == text, "Utf16ToText differs from WideToAnsi");
  Check(text == quorvane::EncodeCodePage936Directly(units),
        "WideToAnsi differs from the converter");
  if (!AnyUnsettled(units) && AllConvert(units)) {
    Check(quorvane::TextToUtf16(text) == units,
          "convertible characters do not come back through code page 936");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    CheckText(quorvane::Text(bytes));
  } else {
    CheckUtf16(quorvane::ByteSet(bytes));
  }
  return 0;
}
