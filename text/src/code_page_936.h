// Writing code page 936 through the cache, for the platform files' conversions (code_page.h):
// every path writes by the one rule of Utf16ToText (combining marks composed), a declared
// character set's page too, a piece at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quorvane/text/text.h"

namespace quorvane {

// units (holding no zero unit) in code page 936, with "?" for what it cannot show and combining
// marks composed (see code_page.h); the empty text when the converter fails.
Text EncodeCodePage936(std::u16string_view units);

// The same, appended to text (which the caller reserves once); false when the converter fails.
bool EncodeCodePage936Appending(std::u16string_view units, Text& text);

// The units before the first zero unit.
std::u16string_view UpToZeroUnit(std::u16string_view units);

// Appends codePoint (at most U+10FFFF) to units in UTF-16: one unit, or a surrogate pair.
void AppendCodePoint(std::u16string& units, char32_t codePoint);

// UTF-16 units of a page decoded per piece (see AppendPageInPieces).
inline constexpr std::size_t kPivotUnits = std::size_t{1} << 13;

// A page's UTF-16 as the platform's reader of its character set gives it, a piece at a time.
class Utf16PieceReader {
 public:
  virtual ~Utf16PieceReader() = default;
  // Reads on into pivot after its first `kept` units (never past its end) and returns the
  // units pivot then holds, kept ones included; -1 when the reader fails. rest tells whether
  // that was the rest of the page. A character cut at the end of the room is kept back for the
  // next call (or, where the reader keeps a state, carried in it).
  virtual int64_t ReadPiece(std::u16string& pivot, std::size_t kept, bool& rest) = 0;
};

// Appends to text the page reader gives, up to its first zero character, written exactly as
// Utf16ToText writes the whole page's UTF-16, but through a buffer of some kPivotUnits rather
// than a copy of the page: a piece is written up to its last character that is not a combining
// mark, and that character (with any marks, or the first half of a surrogate pair, after it)
// begins the next piece. pageBytes, the page's size, only bounds the buffer. False when the
// reader or the converter fails.
bool AppendPageInPieces(Utf16PieceReader& reader, std::size_t pageBytes, Text& text);

// How many bytes of a UTF-8 page from `read` on a piece of at most `room` units takes: as many
// as fit (UTF-8 never gives more units than bytes), less a sequence that begins among the last
// three taken and may go on past them, which goes with the next piece. A piece so cut reads as
// the same part of the whole page does, well-formed or not.
std::size_t Utf8PieceBytes(std::string_view bytes, std::size_t read, std::size_t room);

}  // namespace quorvane
