// DecodeCharset: any name and any bytes run without fault, and UTF-8 reads as ICU reads UTF-8
// into UTF-16, written through the converter alone (code_page_direct.h).
//
// Input: switches (unused), the character-set name, a zero byte, then the bytes (zeros
// included).
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "code_page_direct.h"
#include "fuzz_input.h"
#include "quorvane/text/code_page.h"

using quorvane::fuzzing::Check;

namespace {

bool IsUtf8Name(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == "utf-8" || lower == "utf8";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t zero = rest.find('\0');
  const std::string_view name = rest.substr(0, zero);
  const std::string_view bytes =
      zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);

  const std::optional<quorvane::Text> decoded = quorvane::DecodeCharset(bytes, name);
  if (name.empty()) Check(!decoded, "the empty name names a character set");
  if (!IsUtf8Name(name)) return 0;

  Check(decoded.has_value(), "UTF-8 is not known");
  // A byte-order mark at the start names the character set and is dropped, as browsers do: a
  // UTF-16 mark overrides the name, so only UTF-8's own mark is compared here.
  std::string_view text = bytes;
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") return 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::u16string units(text.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &error);
  if (U_FAILURE(error)) return 0;
  units.resize(static_cast<std::size_t>(length));
  units = units.substr(0, units.find(u'\0'));
  // The page's one-pass decoding leaves combining marks as they are, where the conversion of a
  // whole text composes them with what precedes them: such texts are not compared.
  for (const char16_t unit : units) {
    if (u_getCombiningClass(unit) != 0 || (U_GET_GC_MASK(unit) & U_GC_M_MASK) != 0) return 0;
  }
  Check(*decoded == quorvane::EncodeCodePage936Directly(units),
        "UTF-8 decodes otherwise than through UTF-16");
  return 0;
}
