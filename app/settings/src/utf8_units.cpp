/*
 * Converts between UTF-8 and UTF-16 one code point at a time, with U+FFFD in place of whatever
 * cannot be decoded. Utf16OfUtf8 checks each sequence's lead byte, continuation bytes, shortest
 * form, range and surrogates before accepting it, and otherwise consumes a single byte.
 * Utf8OfUtf16 joins valid surrogate pairs and encodes each code point through AppendUtf8.
 */
#include "utf8_units.h"

namespace quorvane::settings_detail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code points from 0x10000 up become a surrogate pair. For example, U+1F600 minus 0x10000 is
// 0xF600, which gives 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
void AppendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
  } else {
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  }
}

// The byte count depends on the size of the code point; for example, U+00E9 is below 0x800 and
// gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::u16string Utf16OfUtf8(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07, least = 0x10000;
    }
    // A sequence cut off by the end of the input is not whole.
    bool whole = length > 0 && i + length <= utf8.size();
    for (int k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      whole = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms fail the least bound; for example, E0 80 80 decodes to 0, which is below
    // 0x800. Encoded surrogates and values past U+10FFFF also fail.
    whole = whole && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (whole) {
      AppendUtf16(out, code);
      i += static_cast<size_t>(length);
    } else {
      out += static_cast<char16_t>(kReplacement);
      // Only one byte is consumed, so a cut-off sequence E4 B8 gives two U+FFFD, one for each
      // byte.
      ++i;
    }
  }
  return out;
}

std::string Utf8OfUtf16(std::u16string_view utf16) {
  std::string out;
  // Reserves one byte per unit, which is the least the output can need.
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      // A high surrogate followed by a low one recombines into one code point from 0x10000 up.
      AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // A lone high or low surrogate becomes U+FFFD, which is the bytes EF BF BD.
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace quorvane::settings_detail
