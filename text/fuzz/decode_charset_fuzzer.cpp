// DecodeCharset: any name and any bytes run without fault, and UTF-8 reads as ICU's UTF-8
// converter reads it into UTF-16, written through the converter alone (code_page_direct.h),
// which composes the whole text at once where DecodeCharset goes a piece at a time.
//
// Input: switches (bit 0: the bytes come after a run of "a" that ends 1 to 32 bytes, bits 1-5
// plus one, short of kPivotUnits, so that DecodeCharset's first piece of UTF-8 ends among
// them), the character-set name, a zero byte, then the bytes (zeros included).
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "code_page_936.h"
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
  std::string page;
  if ((data[0] & 1) != 0) page.assign(quorvane::kPivotUnits - 1 - ((data[0] >> 1) & 31), 'a');
  if (zero != std::string_view::npos) page += rest.substr(zero + 1);
  const std::string_view bytes = page;

  const std::optional<quorvane::Text> decoded = quorvane::DecodeCharset(bytes, name);
  if (name.empty()) Check(!decoded, "the empty name names a character set");
  if (!IsUtf8Name(name)) return 0;

  Check(decoded.has_value(), "UTF-8 is not known");
  // A byte-order mark at the start names the character set and is dropped, as browsers do: a
  // UTF-16 mark overrides the name, so only UTF-8's own mark is compared here.
  std::string_view text = bytes;
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") return 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // ICU's UTF-8 converter (U+FFFD for what it cannot read, its default for UTF-8), which
  // DecodeCharset leaves for the faster u_strFromUTF8WithSub: the two must read alike.
  std::u16string units(text.size() + 1, u'\0');
  UErrorCode error = U_ZERO_ERROR;
  UConverter* utf8 = ucnv_open("UTF-8", &error);
  const int32_t length = ucnv_toUChars(utf8, units.data(), static_cast<int32_t>(units.size()),
                                       text.data(), static_cast<int32_t>(text.size()), &error);
  ucnv_close(utf8);
  if (U_FAILURE(error)) return 0;
  units.resize(static_cast<std::size_t>(length));
  std::u16string direct(text.size() + 1, u'\0');
  int32_t directLength = 0;
  u_strFromUTF8WithSub(direct.data(), static_cast<int32_t>(direct.size()), &directLength,
                       text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &error);
  if (U_FAILURE(error)) return 0;
  direct.resize(static_cast<std::size_t>(directLength));
  Check(units == direct, "the UTF-8 converter reads otherwise than u_strFromUTF8WithSub");
  units = units.substr(0, units.find(u'\0'));
  // Every text is compared, combining marks (and the Hangul jamo that join what precedes them)
  // included: a page is written by the same rules as a whole text.
  Check(*decoded == quorvane::EncodeCodePage936Directly(units),
        "UTF-8 decodes otherwise than through UTF-16");
  return 0;
}
