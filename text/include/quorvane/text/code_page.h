// Conversions between code page 936 texts and Unicode.
//
// Code page 936 is Windows' GBK table (0x80 is the euro sign). Every
// character that code page 936 cannot show (also an unpaired surrogate, a
// zero-width or other default-ignorable character, a supplementary character)
// comes out as one "?", never as nothing. Writing checks composition: a base
// character followed by combining marks whose composed form code page 936 has
// becomes that form ("e" U+0301 -> "é"); otherwise each is written on its own
// ("x" U+0301 -> "x?"). Only composition: a base character that NFC replaces
// by its own canonical mapping (U+FABE -> U+8AED) is written as it stands,
// with marks after it or not (U+FABE U+032E -> "??", as U+FABE alone is "?").
// A byte sequence that it does not define (a lead byte without a valid
// second byte, a broken pair at the end) reads as U+FFFD, which in turn comes
// back as "?". The converter is ICU's on Linux and Windows' own code page on
// Windows, with the same results; most characters go through a table filled
// from it once per process. A conversion that cannot run at all (no
// converter) gives the empty result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quorvane/text/byte_set.h"
#include "quorvane/text/text.h"

namespace quorvane {

// UTF-16LE units of the text followed by one zero unit (two zero bytes);
// the empty text gives the empty byte set (no terminator).
// "a" -> 61 00 00 00; "中" -> 2D 4E 00 00.
ByteSet AnsiToWide(const Text& text);

// The whole UTF-16LE units of bytes (an odd last byte is ignored) converted to
// code page 936, up to the first zero unit; the empty byte set gives "".
Text WideToAnsi(const ByteSet& utf16le);

// The same two conversions on native UTF-16 strings, without terminators.
std::u16string TextToUtf16(const Text& text);
Text Utf16ToText(std::u16string_view utf16);  // stops at the first zero unit

// UTF-8 <-> code page 936; for literals in source, file names and the console.
// Malformed UTF-8 comes out as "?".
Text TextFromUtf8(std::string_view utf8);  // stops at the first zero byte
// The same for u8"..." literals, which are char8_t arrays in C++20.
Text TextFromUtf8(std::u8string_view utf8);
std::string TextToUtf8(const Text& text);

// Reads bytes as the named character set and returns code page 936 text with
// "?" for what it cannot show, up to the first zero character; bytes the set
// does not define also give "?". Combining marks compose as above: the result
// is Utf16ToText of the decoded UTF-16. The name is resolved as browsers
// resolve a declared charset (any letter case, blanks around it ignored): "gb2312",
// "gbk", "x-gbk", "chinese", "csgb2312", "iso-ir-58" and the like read as
// GBK (code page 936), "big5" as Big5 with the Hong Kong supplement,
// "iso-8859-1", "latin1" and "us-ascii" as windows-1252, "utf-16" as
// UTF-16LE. Other names go to ICU as written (IANA or Windows names);
// std::nullopt when no converter has the name (also for an empty name). A
// byte-order mark at the start (UTF-8, UTF-16LE, UTF-16BE) overrides a name
// that is known and is dropped.
// On Windows the same table names the system's code pages, and names outside
// it are read only as Windows code page names ("cp936", "windows-1252",
// "ibm437"); std::nullopt for a set the system has no code page for
// (ISO-8859-10 and ISO-8859-14; under wine also GB18030 and ISO-2022-JP).
// GBK, UTF-8 and UTF-16 read exactly as on Linux; the other sets by the
// system's tables, which differ from ICU's in places (Big5 has no Hong Kong
// supplement; some control bytes of IBM sets, a few symbols of old Mac and
// Greek tables, and how many bytes an undefined sequence takes).
std::optional<Text> DecodeCharset(std::string_view bytes, std::string_view charsetName);

}  // namespace quorvane
