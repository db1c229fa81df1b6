// The code page 936 conversions of code_page.h. Most characters go through a cache of the
// converter's own answers (code_page_936_cache.h); the platform's converter
// (code_page_936_converter.h) gets only what the cache cannot answer exactly as it would.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "code_page_936.h"
#include "code_page_936_cache.h"
#include "code_page_936_converter.h"
#include "code_page_case.h"
#include "code_page_direct.h"
#include "quorvane/text/code_page.h"

namespace quorvane {

namespace {

// Bytes of code page 936 read through the cache per step (see DecodeCodePage936).
constexpr std::size_t kDecodeStepBytes = std::size_t{1} << 14;

// A growable run of UTF-16 units: std::u16string, or the bytes of a ByteSet
// seen as units (on little-endian machines, where they already are UTF-16LE).
struct StringUnits {
  std::u16string& units;
  std::size_t Size() const { return units.size(); }
  void Reserve(std::size_t size) { units.reserve(size); }
  void Resize(std::size_t size) { units.resize(size); }
  char16_t* Data() { return units.data(); }
};

struct ByteSetUnits {
  ByteSet& bytes;
  std::size_t Size() const { return static_cast<std::size_t>(bytes.Size()) / 2; }
  void Reserve(std::size_t size) { bytes.Reserve(static_cast<int64_t>(size * 2)); }
  void Resize(std::size_t size) { bytes.Resize(static_cast<int64_t>(size * 2)); }
  char16_t* Data() { return reinterpret_cast<char16_t*>(bytes.MutableData()); }
};

// ---- composition of a letter and its combining marks ----
//
// Code page 936 is written with composition checking, as the system's
// conversion does when asked for it: a base character followed by combining
// marks whose composed form code page 936 has becomes that form ("e" U+0301
// -> "é", A8 A6), and otherwise each is written on its own ("x" U+0301 ->
// "x?"). A combining mark is a character that Unicode composition may join to
// the one before it (no NFC boundary before it); code page 936 has none of
// them, so they never come from the cache and ordinary text pays nothing.
// The marks are the marks proper and also the Hangul vowel and final consonant
// jamo, which are letters. Only composition counts: a base character that NFC
// replaces by its own canonical mapping (U+FABE -> U+8AED, U+0387 -> U+00B7,
// U+2126 -> U+03A9) takes no marks and is written as it stands, as it is when
// nothing follows it ("?"), not as its mapping.

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// The code point at units[at] (an unpaired surrogate stands for itself); after is set past it.
char32_t CodePointAt(std::u16string_view units, std::size_t at, std::size_t& after) {
  const char16_t first = units[at];
  after = at + 1;
  if (first >= 0xD800 && first <= 0xDBFF && after < units.size() && units[after] >= 0xDC00 &&
      units[after] <= 0xDFFF) {
    const char16_t second = units[after++];
    return 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) + (second - 0xDC00);
  }
  return first;
}

// Whether NFC leaves the character (the units of one code point) as it is.
bool IsOwnComposedForm(std::u16string_view character) {
  const std::optional<std::u16string> normalized = converter936::Nfc(character);
  return normalized && *normalized == character;
}

// Whether any character of units is a combining mark.
bool HoldsCombiningMark(std::u16string_view units) {
  for (std::size_t at = 0; at < units.size();) {
    if (converter936::JoinsPrevious(CodePointAt(units, at, at))) return true;
  }
  return false;
}

// Whether the converter writes codePoint as a character of its own (not the substitute).
bool HasFormInCodePage936(char32_t codePoint) {
  if (codePoint == u'?') return true;
  std::u16string units;
  AppendCodePoint(units, codePoint);
  Text written;
  return converter936::Write(units, written) && !written.Empty() && written.View() != "?";
}

// units with each base character and the combining marks after it composed
// (NFC) where a mark joins the base and the composed base has a form in code
// page 936, and left as they are otherwise (also where NFC would replace the
// base on its own). A piece is cut only in front of a character that is not
// a combining mark, so any piece of a text gives the same as the whole.
std::u16string ComposeForCodePage936(std::u16string_view units) {
  std::u16string composed;
  composed.reserve(units.size());
  for (std::size_t start = 0; start < units.size();) {
    std::size_t end = start;
    CodePointAt(units, start, end);
    const std::size_t baseEnd = end;
    for (std::size_t after = end;
         end < units.size() && converter936::JoinsPrevious(CodePointAt(units, end, after));) {
      end = after;
    }
    const std::u16string_view segment = units.substr(start, end - start);
    const std::u16string_view base = units.substr(start, baseEnd - start);
    start = end;
    // NFC would write such a base as its canonical mapping, marks or not.
    if (end == baseEnd || !IsOwnComposedForm(base)) {
      composed.append(segment);
      continue;
    }
    const std::optional<std::u16string> normalized = converter936::Nfc(segment);
    // Only a base that took a mark in counts; a mark that NFC merely
    // decomposes or reorders stays as written.
    std::size_t firstEnd = 0;
    std::size_t baseAfter = 0;
    const std::optional<char32_t> composedBase =
        normalized && !normalized->empty()
            ? std::optional<char32_t>(CodePointAt(*normalized, 0, firstEnd))
            : std::nullopt;
    if (!composedBase || *composedBase == CodePointAt(segment, 0, baseAfter) ||
        !HasFormInCodePage936(*composedBase)) {
      composed.append(segment);
    } else {
      composed.append(*normalized);
    }
  }
  return composed;
}

// Writes units with composition checking (see above); only units that hold a
// combining mark go through the normalizer.
bool WriteComposing(std::u16string_view units, Text& text) {
  if (!HoldsCombiningMark(units)) return converter936::Write(units, text);
  return converter936::Write(ComposeForCodePage936(units), text);
}

// ---- the cache of code page 936, filled from the converter ----

// What the converter reads from a few bytes, or writes for one unit; the
// empty string when it fails.
std::u16string ReadAlone(std::string_view bytes) {
  char16_t units[8];
  if (bytes.size() > std::size(units)) return {};
  const int64_t length = converter936::Read(bytes, units);
  if (length < 0) return {};
  return std::u16string(units, units + length);
}

std::string WriteAlone(char16_t unit) {
  Text text;
  if (!converter936::Write(std::u16string_view(&unit, 1), text)) return {};
  return std::string(text.View());
}

// The two-byte sequences the converter reads as one unit of their own. The
// cache is only given out when the converter reads ASCII as itself (the walk
// widens it without the cache) and begins a new character at every byte below
// 0x40 (where the walk ends the pieces it hands back to the converter).
std::unique_ptr<CodePage936Reading> BuildReadingCache() {
  if (!converter936::Available()) return nullptr;
  auto cache = std::make_unique<CodePage936Reading>();
  bool usable = true;
  for (unsigned byte = 0; byte < 0x80 && usable; ++byte) {
    const char one = static_cast<char>(byte);
    usable = ReadAlone(std::string_view(&one, 1)) == std::u16string(1, static_cast<char16_t>(byte));
  }
  for (unsigned lead = 0x80; lead <= 0xFF && usable; ++lead) {
    const char first = static_cast<char>(lead);
    const std::u16string alone = ReadAlone(std::string_view(&first, 1));
    for (unsigned boundary = 0; boundary < 0x40 && usable; ++boundary) {
      const char pair[2] = {first, static_cast<char>(boundary)};
      usable = !alone.empty() &&
               ReadAlone(std::string_view(pair, 2)) == alone + static_cast<char16_t>(boundary);
    }
    for (unsigned second = 0; second <= 0xFF && usable; ++second) {
      const char pair[2] = {first, static_cast<char>(second)};
      const std::u16string units = ReadAlone(std::string_view(pair, 2));
      // U+FFFD stands for an undefined pair; the converter reports those itself.
      if (units.size() != 1 || units[0] == 0 || units[0] == 0xFFFD || IsSurrogate(units[0])) {
        continue;
      }
      cache->pairUnits[CodePage936Reading::PairIndex(lead, second)] = units[0];
    }
  }
  return usable ? std::move(cache) : nullptr;
}

// The units the converter writes as one or two bytes of their own. "?" for a
// unit other than "?" itself is the substitute and stays with the converter,
// and so do combining marks (code page 936 has none).
// The cache is only given out when the converter writes ASCII as itself.
std::unique_ptr<CodePage936Writing> BuildWritingCache() {
  if (!converter936::Available()) return nullptr;
  auto cache = std::make_unique<CodePage936Writing>();
  bool usable = true;
  for (unsigned unit = 1; unit < 0x80 && usable; ++unit) {
    usable = WriteAlone(static_cast<char16_t>(unit)) == std::string(1, static_cast<char>(unit));
    cache->unitBytes[unit] = static_cast<uint16_t>(unit);
  }
  for (unsigned unit = 0x80; unit <= 0xFFFF && usable; ++unit) {
    // Combining marks stay with the converter, where they are composed.
    if (IsSurrogate(static_cast<char16_t>(unit)) || converter936::JoinsPrevious(unit)) continue;
    const std::string bytes = WriteAlone(static_cast<char16_t>(unit));
    if (bytes.size() == 1 && bytes[0] != '\0' && bytes[0] != '?') {
      cache->unitBytes[unit] = static_cast<unsigned char>(bytes[0]);
    } else if (bytes.size() == 2 && bytes[0] != '\0') {
      cache->unitBytes[unit] = static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                                     static_cast<unsigned char>(bytes[1]));
    }
  }
  return usable ? std::move(cache) : nullptr;
}

// Filled once per process on first use, then only read, by any thread; null
// when the converter cannot be opened or the cache would not be exact. Kept
// for the life of the process, so threads still converting at exit are safe.
const CodePage936Reading* ReadingCache() {
  static const CodePage936Reading* const cache = BuildReadingCache().release();
  return cache;
}

const CodePage936Writing* WritingCache() {
  static const CodePage936Writing* const cache = BuildWritingCache().release();
  return cache;
}

// ---- code page 936 conversions: cached characters here, the rest by the converter ----

// Decodes code page 936 bytes into out from its start. Returns the number of
// units, or -1 when the converter fails; out ends up holding at least that
// many units (the caller sets its final size).
template <typename Units>
int64_t DecodeCodePage936(std::string_view source, Units out) {
  const CodePage936Reading* const cache = ReadingCache();
  if (cache == nullptr) {
    out.Resize(source.size() + 1);
    return converter936::Read(source, out.Data());
  }
  // Every character is at least one byte and reads as one unit; the extra
  // unit is for the caller's terminator.
  out.Reserve(source.size() + 1);
  std::size_t written = 0;
  std::size_t next = 0;
  while (next < source.size()) {
    // The units are sized a step at a time, so that their zero fill is still
    // in the cache when the walk writes over it.
    const std::size_t stepEnd = next + std::min(source.size() - next, kDecodeStepBytes);
    out.Resize(written + (stepEnd - next) + 1);
    std::size_t stopped = next;
    written +=
        ReadCachedCharacters(*cache, source.substr(0, stepEnd), stopped, out.Data() + written);
    // A lead byte at the end of a step is read again with the next step.
    if (stopped == stepEnd || (stopped + 1 == stepEnd && stepEnd < source.size())) {
      next = stopped;
      continue;
    }
    const std::size_t end = UndecidedPieceEnd(source, stopped);
    out.Resize(written + (end - stopped) + 1);
    const int64_t read =
        converter936::Read(source.substr(stopped, end - stopped), out.Data() + written);
    if (read < 0) return -1;
    written += static_cast<std::size_t>(read);
    next = end;
  }
  return static_cast<int64_t>(written);
}

// Where the last character of units that is not a combining mark begins (0
// when only the first one may be): the marks that follow units may still join
// it.
std::size_t LastBaseStart(std::u16string_view units) {
  std::size_t at = units.size();
  while (at > 0) {
    // The code point ending at `at`: a surrogate pair, or one unit.
    std::size_t start = at - 1;
    if (start > 0 && units[start] >= 0xDC00 && units[start] <= 0xDFFF &&
        units[start - 1] >= 0xD800 && units[start - 1] <= 0xDBFF) {
      --start;
    }
    std::size_t after = start;
    if (!converter936::JoinsPrevious(CodePointAt(units, start, after))) return start;
    at = start;
  }
  return 0;
}

}  // namespace

void AppendCodePoint(std::u16string& units, char32_t codePoint) {
  if (codePoint > 0xFFFF) {
    units += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
    units += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
  } else {
    units += static_cast<char16_t>(codePoint);
  }
}

std::u16string_view UpToZeroUnit(std::u16string_view units) {
  return units.substr(
      0, UnitsBeforeZero(reinterpret_cast<const unsigned char*>(units.data()), units.size()));
}

Text EncodeCodePage936(std::u16string_view units) {
  if (units.empty()) return Text();
  Text text;
  text.Reserve(static_cast<int32_t>(std::min<std::size_t>(
      units.size() * 2, static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))));
  return EncodeCodePage936Appending(units, text) ? text : Text();
}

bool EncodeCodePage936Appending(std::u16string_view units, Text& text) {
  const CodePage936Writing* const cache = WritingCache();
  if (cache == nullptr) return WriteComposing(units, text);
  auto cachedWidth = [cache](char16_t unit) -> std::size_t {
    return cache->unitBytes[unit] > 0xFF ? 2 : 1;
  };
  char buffer[16384];
  std::size_t next = 0;
  while (next < units.size()) {
    const std::size_t walkStart = next;
    std::size_t written = WriteCachedCharacters(*cache, units, next, buffer, sizeof buffer);
    if (next < units.size() && IsCached(*cache, units[next])) {
      // The buffer was full. Its last character is written again by the next
      // walk, so that a combining mark after it finds it in that walk's buffer.
      if (next > walkStart + 1) written -= cachedWidth(units[--next]);
      text.Append(std::string_view(buffer, written));
      continue;
    }
    if (next == units.size()) {
      text.Append(std::string_view(buffer, written));
      break;
    }
    if (!converter936::Available()) return false;
    // The converter's run ends at a cached unit, which is never a combining
    // mark, so no mark after the run joins a character in it.
    std::size_t start = next;
    const std::size_t end = UndecidedRunEnd(*cache, units, next);
    std::u16string_view run = units.substr(start, end - start);
    const bool composing = HoldsCombiningMark(run);
    std::size_t afterFirst = next;
    if (composing && next > walkStart &&
        converter936::JoinsPrevious(CodePointAt(units, next, afterFirst))) {
      // The base character of the mark was just walked: it goes with the run.
      written -= cachedWidth(units[--start]);
      run = units.substr(start, end - start);
    }
    text.Append(std::string_view(buffer, written));
    if (!(composing ? converter936::Write(ComposeForCodePage936(run), text)
                    : converter936::Write(run, text))) {
      return false;
    }
    next = end;
  }
  return true;
}

bool AppendPageInPieces(Utf16PieceReader& reader, std::size_t pageBytes, Text& text) {
  std::u16string pivot(std::min(kPivotUnits, pageBytes + 16), u'\0');
  std::size_t kept = 0;  // units carried over from the last piece
  for (;;) {
    bool rest = false;
    const int64_t filled = reader.ReadPiece(pivot, kept, rest);
    if (filled < 0) return false;
    const std::u16string_view piece(pivot.data(), static_cast<std::size_t>(filled));
    if (const std::size_t zero = UpToZeroUnit(piece).size(); zero < piece.size()) {
      return EncodeCodePage936Appending(piece.substr(0, zero), text);
    }
    if (rest) return EncodeCodePage936Appending(piece, text);
    const std::size_t cut = LastBaseStart(piece);
    if (cut == 0) {
      // One character and its marks fill the buffer.
      kept = piece.size();
      pivot.resize(pivot.size() * 2);
      continue;
    }
    if (!EncodeCodePage936Appending(piece.substr(0, cut), text)) return false;
    std::copy(piece.begin() + static_cast<std::ptrdiff_t>(cut), piece.end(), pivot.begin());
    kept = piece.size() - cut;
  }
}

std::size_t Utf8PieceBytes(std::string_view bytes, std::size_t read, std::size_t room) {
  std::size_t take = std::min(bytes.size() - read, room);
  if (read + take < bytes.size()) {
    // A sequence is at most four bytes: one that begins among the last three
    // taken may go on past them.
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, take); ++back) {
      if (static_cast<unsigned char>(bytes[read + take - back]) >= 0xC0) {
        take -= back;
        break;
      }
    }
  }
  return take;
}

ByteSet AnsiToWide(const Text& text) {
  if (text.Empty()) return ByteSet();
  ByteSet wide;
  int64_t units;
  if constexpr (std::endian::native == std::endian::little) {
    units = DecodeCodePage936(text.View(), ByteSetUnits{wide});
  } else {
    std::u16string decoded;
    units = DecodeCodePage936(text.View(), StringUnits{decoded});
    if (units > 0) {
      wide.Resize((units + 1) * 2);
      for (int64_t i = 0; i < units; ++i) {
        wide.MutableData()[2 * i] = static_cast<unsigned char>(decoded[i] & 0xFF);
        wide.MutableData()[2 * i + 1] = static_cast<unsigned char>(decoded[i] >> 8);
      }
    }
  }
  if (units <= 0) return ByteSet();
  wide.Resize((units + 1) * 2);
  wide.MutableData()[units * 2] = 0;
  wide.MutableData()[units * 2 + 1] = 0;
  return wide;
}

Text WideToAnsi(const ByteSet& utf16le) {
  const unsigned char* bytes = utf16le.Data();
  const std::size_t whole = static_cast<std::size_t>(utf16le.Size()) / 2;
  const std::size_t units = UnitsBeforeZero(bytes, whole);
  if (units == 0) return Text();
  if constexpr (std::endian::native == std::endian::little) {
    if (reinterpret_cast<std::uintptr_t>(bytes) % alignof(char16_t) == 0) {
      return EncodeCodePage936(
          std::u16string_view(reinterpret_cast<const char16_t*>(bytes), units));
    }
  }
  std::u16string copy(units, u'\0');
  for (std::size_t i = 0; i < units; ++i) {
    copy[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return EncodeCodePage936(copy);
}

std::u16string TextToUtf16(const Text& text) {
  std::u16string units;
  if (text.Empty()) return units;
  const int64_t count = DecodeCodePage936(text.View(), StringUnits{units});
  units.resize(static_cast<std::size_t>(std::max<int64_t>(count, 0)));
  return units;
}

Text Utf16ToText(std::u16string_view utf16) { return EncodeCodePage936(UpToZeroUnit(utf16)); }

std::u16string DecodeCodePage936Directly(std::string_view bytes) {
  std::u16string units;
  if (bytes.empty() || !converter936::Available()) return units;
  units.resize(bytes.size() + 1);
  const int64_t count = converter936::Read(bytes, units.data());
  units.resize(static_cast<std::size_t>(std::max<int64_t>(count, 0)));
  return units;
}

Text EncodeCodePage936Directly(std::u16string_view units) {
  Text text;
  if (units.empty() || !converter936::Available()) return text;
  return WriteComposing(units, text) ? text : Text();
}

namespace {

// Upper-case forms of the two-byte characters, indexed by unit - 0x8000.
std::array<uint16_t, 0x8000> BuildUpperCaseTable() {
  std::array<uint16_t, 0x8000> table;
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint16_t>(0x8000 + i);
  if (!converter936::Available()) return table;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned second = 0x40; second <= 0xFE; ++second) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(second)};
      char16_t character[2];
      if (converter936::Read(std::string_view(pair, 2), character) != 1) continue;
      const char32_t upper = converter936::UpperCase(character[0]);
      if (upper == character[0] || upper > 0xFFFF) continue;
      const char16_t upperUnit = static_cast<char16_t>(upper);
      Text encoded;
      if (!converter936::Write(std::u16string_view(&upperUnit, 1), encoded)) continue;
      uint16_t& slot = table[lead * 256 + second - 0x8000];
      const std::string_view bytes = encoded.View();
      if (bytes.size() == 2) {
        slot = static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) * 256 +
                                     static_cast<unsigned char>(bytes[1]));
      } else if (bytes.size() == 1 && bytes[0] != '?') {
        slot = static_cast<unsigned char>(bytes[0]);
      }
    }
  }
  return table;
}

}  // namespace

uint16_t UpperCaseDoubleByte(uint16_t unit) {
  if (unit < 0x8000) return unit;
  static const std::array<uint16_t, 0x8000> table = BuildUpperCaseTable();
  return table[unit - 0x8000];
}

}  // namespace quorvane
