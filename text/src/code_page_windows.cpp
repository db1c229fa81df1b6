// Code-page conversion over Windows' own functions: code page 936's converter for
// code_page_936.cpp (MultiByteToWideChar and WideCharToMultiByte, a character at a time), NFC
// through NormalizeString, upper case through LCMapStringEx, UTF-8, and the declared character
// sets through the system's code pages, named by the same label table as on Linux.
//
// The results are those of the ICU build, byte for byte: undefined bytes are read as ICU reads
// them (the system would give its own default character), a unit is written only in a form
// that reads back as that unit (the system would write best-fit look-alikes: "A" for "À"), and
// UTF-8 is read by the Unicode standard's practice for ill-formed sequences, as ICU does.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "charset_labels.h"
#include "code_page_936.h"
#include "code_page_936_converter.h"
#include "combining_marks.h"
#include "quorvane/text/ascii.h"
#include "quorvane/text/code_page.h"

namespace quorvane {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace {

constexpr UINT kCodePage936 = 936;
constexpr UINT kUtf16LittleEndian = 1200;
constexpr UINT kUtf16BigEndian = 1201;
constexpr char16_t kReplacementCharacter = 0xFFFD;

const wchar_t* Wide(const char16_t* units) { return reinterpret_cast<const wchar_t*>(units); }

bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// The bytes that may follow a lead byte in a two-byte character.
bool IsSecondByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// Windows reads the byte 0xFF as this private-use character and writes it back as 0xFF; wine's
// table of code page 936 lacks the pair.
constexpr char kLastByte = '\xFF';
constexpr char16_t kLastByteUnit = 0xF8F5;

// The unit the system reads one character's bytes as; std::nullopt when it does not define them.
std::optional<char16_t> SystemReads(std::string_view character) {
  wchar_t units[2];
  const int length = MultiByteToWideChar(kCodePage936, MB_ERR_INVALID_CHARS, character.data(),
                                         static_cast<int>(character.size()), units, 2);
  if (length == 1) return static_cast<char16_t>(units[0]);
  if (character == std::string_view(&kLastByte, 1)) return kLastByteUnit;
  return std::nullopt;
}

// The character at bytes[at], moving at past it. A lead byte and a byte that may follow it are
// one character; a lead byte before any other byte, or at the end, is undefined on its own and
// the byte after it begins the next character. Undefined characters read as U+FFFD.
char16_t ReadCharacter(std::string_view bytes, std::size_t& at) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  if (IsLeadByte(first)) {
    if (at + 1 < bytes.size() && IsSecondByte(static_cast<unsigned char>(bytes[at + 1]))) {
      at += 2;
      return SystemReads(bytes.substr(at - 2, 2)).value_or(kReplacementCharacter);
    }
    ++at;
    return kReplacementCharacter;
  }
  ++at;
  return SystemReads(bytes.substr(at - 1, 1)).value_or(kReplacementCharacter);
}

// The bytes the system writes one character (one or two units) as, when they read back as that
// character; empty when code page 936 has no exact form for it.
std::string ExactForm(std::u16string_view character) {
  char bytes[8];
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(kCodePage936, WC_NO_BEST_FIT_CHARS, Wide(character.data()),
                                         static_cast<int>(character.size()), bytes, sizeof bytes,
                                         nullptr, &usedDefault);
  if (length <= 0 || usedDefault) {
    return character == std::u16string_view(&kLastByteUnit, 1) ? std::string(1, kLastByte)
                                                               : std::string();
  }
  const std::string_view written(bytes, static_cast<std::size_t>(length));
  std::u16string readBack;
  for (std::size_t at = 0; at < written.size();) readBack += ReadCharacter(written, at);
  return readBack == character ? std::string(written) : std::string();
}

// The units of the character at units[at]: a surrogate pair, or one unit.
std::size_t CharacterLength(std::u16string_view units, std::size_t at) {
  const bool pair = units[at] >= 0xD800 && units[at] <= 0xDBFF && at + 1 < units.size() &&
                    units[at + 1] >= 0xDC00 && units[at + 1] <= 0xDFFF;
  return pair ? 2 : 1;
}

// UTF-8 as UTF-16. Each maximal part of an ill-formed sequence that a well-formed one could
// begin with reads as one U+FFFD (the Unicode standard's practice, and ICU's): "E4 B8 41" is
// U+FFFD "A", "FF" is U+FFFD, a surrogate's or an overlong form's bytes each one U+FFFD.
std::u16string Utf16FromUtf8(std::string_view utf8) {
  std::u16string units;
  units.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[at++]);
    if (lead < 0x80) {
      units += static_cast<char16_t>(lead);
      continue;
    }
    int following = 0;
    char32_t codePoint = 0;
    // The range the second byte must lie in; later bytes lie in 80..BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      following = 1;
      codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      following = 2;
      codePoint = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      following = 3;
      codePoint = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      units += kReplacementCharacter;
      continue;
    }
    bool complete = true;
    for (int k = 0; k < following; ++k) {
      const auto next = at < utf8.size() ? static_cast<unsigned char>(utf8[at]) : 0;
      if (at == utf8.size() || next < (k == 0 ? low : 0x80) || next > (k == 0 ? high : 0xBF)) {
        complete = false;  // the byte that broke the sequence begins the next character
        break;
      }
      codePoint = (codePoint << 6) | (next & 0x3F);
      ++at;
    }
    if (complete) {
      AppendCodePoint(units, codePoint);
    } else {
      units += kReplacementCharacter;
    }
  }
  return units;
}

// UTF-16 bytes in the given order as units. An odd last byte reads as U+FFFD, together with a
// high surrogate before it (a character broken off, as ICU reads it).
std::u16string Utf16FromBytes(std::string_view bytes, UINT codePage) {
  std::u16string units;
  units.reserve(bytes.size() / 2 + 1);
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    units += static_cast<char16_t>(codePage == kUtf16BigEndian ? first << 8 | second
                                                               : second << 8 | first);
  }
  if (bytes.size() % 2 != 0) {
    if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
    units += kReplacementCharacter;
  }
  return units;
}

// The next piece of a UTF-8 page, read as Utf16FromUtf8 reads the whole page.
class Utf8PieceReader final : public Utf16PieceReader {
 public:
  explicit Utf8PieceReader(std::string_view bytes) : bytes_(bytes) {}

  int64_t ReadPiece(std::u16string& pivot, std::size_t kept, bool& rest) override {
    const std::size_t take = Utf8PieceBytes(bytes_, read_, pivot.size() - kept);
    const std::u16string units = Utf16FromUtf8(bytes_.substr(read_, take));
    std::copy(units.begin(), units.end(), pivot.begin() + static_cast<std::ptrdiff_t>(kept));
    read_ += take;
    rest = read_ == bytes_.size();
    return static_cast<int64_t>(kept + units.size());
  }

 private:
  std::string_view bytes_;
  std::size_t read_ = 0;
};

// Bytes of the code page as UTF-16; std::nullopt when the system cannot read them. Code page
// 936 is read as the conversions of code_page.h read it, UTF-8 and UTF-16 as ICU reads them;
// other sets by the system (with its own reading of bytes they do not define).
std::optional<std::u16string> Utf16FromCodePage(std::string_view bytes, UINT codePage) {
  if (codePage == kCodePage936) return TextToUtf16(Text(bytes));
  if (codePage == CP_UTF8) return Utf16FromUtf8(bytes);
  if (codePage == kUtf16LittleEndian || codePage == kUtf16BigEndian) {
    return Utf16FromBytes(bytes, codePage);
  }
  if (bytes.empty()) return std::u16string();
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  if (MultiByteToWideChar(codePage, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(units.data()),
                          length) != length) {
    return std::nullopt;
  }
  return units;
}

// Whether this system can read the code page.
bool CanRead(UINT codePage) {
  return codePage == CP_UTF8 || codePage == kUtf16LittleEndian || codePage == kUtf16BigEndian ||
         IsValidCodePage(codePage) != FALSE;
}

// The code page of a Windows name outside the label table: "cp936", "ms936", "windows-1252",
// "ibm437" (any letter case, blanks around it ignored); std::nullopt for any other name.
std::optional<UINT> CodePageOfWindowsName(std::string_view name) {
  const std::string lower = AsciiLowered(TrimAsciiBlanks(name));
  std::string_view digits = lower;
  for (const std::string_view prefix : {"windows-", "cp", "ms", "ibm"}) {
    if (digits.starts_with(prefix)) {
      digits.remove_prefix(prefix.size());
      break;
    }
  }
  if (digits.empty() || digits.size() > 5 || digits.size() == lower.size()) return std::nullopt;
  UINT codePage = 0;
  for (const char digit : digits) {
    if (!IsAsciiDigit(digit)) return std::nullopt;
    codePage = codePage * 10 + static_cast<UINT>(digit - '0');
  }
  return codePage;
}

}  // namespace

// ---- code page 936's converter (code_page_936_converter.h) ----

namespace converter936 {

bool Available() { return IsValidCodePage(kCodePage936) != FALSE; }

int64_t Read(std::string_view bytes, char16_t* out) {
  if (!Available()) return -1;
  char16_t* next = out;
  for (std::size_t at = 0; at < bytes.size();) *next++ = ReadCharacter(bytes, at);
  return next - out;
}

bool Write(std::u16string_view units, Text& text) {
  if (!Available()) return false;
  for (std::size_t at = 0; at < units.size();) {
    const std::size_t length = CharacterLength(units, at);
    const std::string form = ExactForm(units.substr(at, length));
    text.Append(form.empty() ? std::string_view("?") : std::string_view(form));
    at += length;
  }
  return true;
}

bool JoinsPrevious(char32_t codePoint) { return JoinsPreviousInComposition(codePoint); }

std::optional<std::u16string> Nfc(std::u16string_view units) {
  if (units.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 4)) {
    return std::nullopt;
  }
  const int size = static_cast<int>(units.size());
  int room = NormalizeString(NormalizationC, Wide(units.data()), size, nullptr, 0);
  // The estimate may be short; the call says so and gives a new one.
  for (int attempt = 0; attempt < 4 && room > 0; ++attempt) {
    std::u16string normalized(static_cast<std::size_t>(room), u'\0');
    const int length = NormalizeString(NormalizationC, Wide(units.data()), size,
                                       reinterpret_cast<wchar_t*>(normalized.data()), room);
    if (length > 0) {
      normalized.resize(static_cast<std::size_t>(length));
      return normalized;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    room = -length;
  }
  return std::nullopt;
}

char32_t UpperCase(char32_t codePoint) {
  std::u16string units;
  AppendCodePoint(units, codePoint);
  wchar_t upper[2];
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, Wide(units.data()),
                                   static_cast<int>(units.size()), upper, 2, nullptr, nullptr, 0);
  if (length == 1) return static_cast<char16_t>(upper[0]);
  if (length == 2 && upper[0] >= 0xD800 && upper[0] <= 0xDBFF) {
    return 0x10000 + ((static_cast<char32_t>(upper[0]) - 0xD800) << 10) + (upper[1] - 0xDC00);
  }
  return codePoint;
}

}  // namespace converter936

// ---- UTF-8 and declared character sets ----

Text TextFromUtf8(std::string_view utf8) {
  utf8 = utf8.substr(0, std::min(utf8.find('\0'), utf8.size()));
  return EncodeCodePage936(Utf16FromUtf8(utf8));
}

Text TextFromUtf8(std::u8string_view utf8) {
  return TextFromUtf8(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

std::string TextToUtf8(const Text& text) {
  const std::u16string units = TextToUtf16(text);
  if (units.empty() ||
      units.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 3)) {
    return std::string();
  }
  // A unit of code page 936 is never a surrogate, so every unit has its UTF-8 form.
  std::string utf8(units.size() * 3, '\0');
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, Wide(units.data()), static_cast<int>(units.size()),
                          utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(std::max(length, 0)));
  return utf8;
}

std::optional<Text> DecodeCharset(std::string_view bytes, std::string_view charsetName) {
  if (charsetName.empty() || charsetName.find('\0') != std::string_view::npos) return std::nullopt;
  std::optional<UINT> codePage = CodePageForCharsetLabel(charsetName);
  if (!codePage) codePage = CodePageOfWindowsName(charsetName);
  if (!codePage || !CanRead(*codePage)) return std::nullopt;
  // A byte-order mark names the set itself and is no character of the text, as
  // browsers read it (U+FEFF would otherwise come out as "?").
  if (const std::optional<std::string_view> marked = ConverterForByteOrderMark(bytes)) {
    codePage = CodePageForCharsetLabel(*marked);
    bytes.remove_prefix(*marked == "UTF-8" ? 3 : 2);
  }
  // Through UTF-16, so that a page is written by the same rules as a whole text (combining
  // marks composed): a UTF-8 page a piece at a time as on Linux; the system reads the other
  // sets only whole (MultiByteToWideChar keeps no state between calls), and those pages are
  // written from that whole copy.
  Text decoded;
  decoded.Reserve(static_cast<int32_t>(
      std::min<std::size_t>(bytes.size(), std::numeric_limits<int32_t>::max())));
  if (*codePage == CP_UTF8) {
    Utf8PieceReader reader(bytes);
    return AppendPageInPieces(reader, bytes.size(), decoded) ? decoded : Text();
  }
  const std::optional<std::u16string> units = Utf16FromCodePage(bytes, *codePage);
  if (!units || !EncodeCodePage936Appending(UpToZeroUnit(*units), decoded)) return Text();
  return decoded;
}

}  // namespace quorvane
