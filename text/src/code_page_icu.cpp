// Code-page conversion over ICU: code page 936's converter and the Unicode services that
// code_page_936.cpp uses (code_page_936_converter.h), UTF-8, and declared character sets.
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "charset_labels.h"
#include "code_page_936.h"
#include "code_page_936_converter.h"
#include "quorvane/text/code_page.h"

namespace quorvane {

namespace {

static_assert(sizeof(UChar) == sizeof(char16_t));

// ICU's name for Windows code page 936 (it maps 0x80 to U+20AC as Windows does).
constexpr char kCodePage936[] = "windows-936-2000";

// ICU refuses single calls over about 1 GiB of input, so long inputs go in pieces.
constexpr std::size_t kChunkBytes = std::size_t{1} << 28;
constexpr std::size_t kChunkUnits = std::size_t{1} << 27;

// Every byte sequence a converter cannot read becomes U+FFFD (ICU's default
// would give U+001A for some single-byte sets, which code page 936 keeps as a
// control byte instead of "?").
void SubstituteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*,
                                    int32_t, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
  *error = U_ZERO_ERROR;
  const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

// Every character code page 936 cannot show becomes the substitute "?". ICU's
// own substitute callback writes nothing for Unicode's default-ignorable
// characters (U+200B, U+FEFF, variation selectors, U+E0001...), and a text
// that loses characters without a trace has lost data.
void SubstituteUnwritable(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                          UChar32, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
  *error = U_ZERO_ERROR;
  ucnv_cbFromUWriteSub(args, 0, error);
}

// Only code page 936 is ever written, so only its converter gets "?" as the
// substitute (a one-byte substitute is refused by sets such as UTF-16).
enum class Direction { kReadOnly, kReadAndWrite };

UConverter* OpenConverter(const char* name, Direction direction) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &error);
  if (U_FAILURE(error) || converter == nullptr) return nullptr;
  if (direction == Direction::kReadAndWrite) {
    ucnv_setSubstChars(converter, "?", 1, &error);
    ucnv_setFromUCallBack(converter, SubstituteUnwritable, nullptr, nullptr, nullptr, &error);
  }
  ucnv_setToUCallBack(converter, SubstituteReplacementCharacter, nullptr, nullptr, nullptr, &error);
  if (U_FAILURE(error)) {
    ucnv_close(converter);
    return nullptr;
  }
  return converter;
}

// The converters of one thread, opened on first use and closed when the
// thread ends. ICU converters are not safe to share between threads.
class ThreadConverters {
 public:
  ThreadConverters() = default;
  ThreadConverters(const ThreadConverters&) = delete;
  ThreadConverters& operator=(const ThreadConverters&) = delete;
  ~ThreadConverters() {
    if (codePage936_ != nullptr) ucnv_close(codePage936_);
    if (named_ != nullptr) ucnv_close(named_);
  }

  UConverter* CodePage936() {
    if (!triedCodePage936_) {
      triedCodePage936_ = true;
      codePage936_ = OpenConverter(kCodePage936, Direction::kReadAndWrite);
    }
    return codePage936_;
  }

  // The converter of a character set by name; the last one asked for is kept,
  // since a thread mostly decodes one character set again and again.
  UConverter* Named(const std::string& name) {
    if (named_ != nullptr && name == namedFor_) return named_;
    UConverter* opened = OpenConverter(name.c_str(), Direction::kReadOnly);
    if (opened == nullptr) return nullptr;
    if (named_ != nullptr) ucnv_close(named_);
    named_ = opened;
    namedFor_ = name;
    return named_;
  }

 private:
  bool triedCodePage936_ = false;
  UConverter* codePage936_ = nullptr;
  UConverter* named_ = nullptr;
  std::string namedFor_;
};

ThreadConverters& Converters() {
  thread_local ThreadConverters converters;
  return converters;
}

// Encodes units (holding no zero unit) with converter and appends the bytes to
// text through a small buffer; the caller reserves the text once, so it is
// never copied as it grows. False when ICU fails.
bool EncodeAppending(UConverter* converter, std::u16string_view units, Text& text) {
  ucnv_resetFromUnicode(converter);
  char buffer[16384];
  const UChar* next = units.data();
  const UChar* const end = next + units.size();
  for (;;) {
    const UChar* const chunkEnd = next + std::min<std::size_t>(end - next, kChunkUnits);
    const bool flush = chunkEnd == end;
    char* target = buffer;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_fromUnicode(converter, &target, buffer + sizeof buffer, &next, chunkEnd, nullptr, flush,
                     &error);
    text.Append(std::string_view(buffer, static_cast<std::size_t>(target - buffer)));
    if (error == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(error)) return false;
    if (flush) return true;
  }
}

// The next piece of a UTF-8 page, through u_strFromUTF8WithSub, which reads it as ICU's UTF-8
// converter does (U+FFFD for each maximal ill-formed part) at twice its speed.
class Utf8PieceReader final : public Utf16PieceReader {
 public:
  explicit Utf8PieceReader(std::string_view bytes) : bytes_(bytes) {}

  int64_t ReadPiece(std::u16string& pivot, std::size_t kept, bool& rest) override {
    const std::size_t take = Utf8PieceBytes(bytes_, read_, pivot.size() - kept);
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8WithSub(pivot.data() + kept, static_cast<int32_t>(pivot.size() - kept), &length,
                         bytes_.data() + read_, static_cast<int32_t>(take), 0xFFFD, nullptr,
                         &error);
    if (U_FAILURE(error)) return -1;
    read_ += take;
    rest = read_ == bytes_.size();
    return static_cast<int64_t>(kept + static_cast<std::size_t>(length));
  }

 private:
  std::string_view bytes_;
  std::size_t read_ = 0;
};

// The next piece of a page in any other set, through its converter, which keeps a sequence cut
// at the end of one piece for the next.
class ConverterPieceReader final : public Utf16PieceReader {
 public:
  ConverterPieceReader(UConverter* source, std::string_view bytes)
      : source_(source), bytes_(bytes) {
    ucnv_resetToUnicode(source_);
  }

  int64_t ReadPiece(std::u16string& pivot, std::size_t kept, bool& rest) override {
    const char* next = bytes_.data() + read_;
    const char* const end = bytes_.data() + bytes_.size();
    const char* const chunkEnd = next + std::min<std::size_t>(end - next, kChunkBytes);
    UChar* target = pivot.data() + kept;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_toUnicode(source_, &target, pivot.data() + pivot.size(), &next, chunkEnd, nullptr,
                   chunkEnd == end, &error);
    const bool full = error == U_BUFFER_OVERFLOW_ERROR;
    if (U_FAILURE(error) && !full) return -1;
    read_ = static_cast<std::size_t>(next - bytes_.data());
    rest = chunkEnd == end && !full;
    return target - pivot.data();
  }

 private:
  UConverter* source_;
  std::string_view bytes_;
  std::size_t read_ = 0;
};

const UNormalizer2* NfcNormalizer() {
  static const UNormalizer2* const nfc = [] {
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2* instance = unorm2_getNFCInstance(&error);
    return U_SUCCESS(error) ? instance : nullptr;
  }();
  return nfc;
}

}  // namespace

// ---- code page 936's converter (code_page_936_converter.h) ----

namespace converter936 {

bool Available() { return Converters().CodePage936() != nullptr; }

int64_t Read(std::string_view bytes, char16_t* out) {
  UConverter* converter = Converters().CodePage936();
  if (converter == nullptr) return -1;
  ucnv_resetToUnicode(converter);
  const char* next = bytes.data();
  const char* const end = next + bytes.size();
  // Every character reads as one unit, so the room of one unit per byte is never short.
  UChar* target = reinterpret_cast<UChar*>(out);
  UChar* const limit = target + bytes.size();
  for (;;) {
    const char* const chunkEnd = next + std::min<std::size_t>(end - next, kChunkBytes);
    const bool flush = chunkEnd == end;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, std::min(limit, target + kChunkUnits), &next, chunkEnd,
                   nullptr, flush, &error);
    if (error == U_BUFFER_OVERFLOW_ERROR && target != limit) continue;
    if (U_FAILURE(error)) return -1;
    if (flush) return target - reinterpret_cast<UChar*>(out);
  }
}

bool Write(std::u16string_view units, Text& text) {
  UConverter* converter = Converters().CodePage936();
  return converter != nullptr && EncodeAppending(converter, units, text);
}

bool JoinsPrevious(char32_t codePoint) {
  const UNormalizer2* const nfc = NfcNormalizer();
  return nfc != nullptr && !unorm2_hasBoundaryBefore(nfc, static_cast<UChar32>(codePoint));
}

std::optional<std::u16string> Nfc(std::u16string_view units) {
  const UNormalizer2* const nfc = NfcNormalizer();
  if (nfc == nullptr) return std::nullopt;
  std::u16string normalized(units.size() * 3 + 4, u'\0');
  UErrorCode error = U_ZERO_ERROR;
  int32_t length =
      unorm2_normalize(nfc, units.data(), static_cast<int32_t>(units.size()), normalized.data(),
                       static_cast<int32_t>(normalized.size()), &error);
  if (error == U_BUFFER_OVERFLOW_ERROR) {
    normalized.resize(static_cast<std::size_t>(length));
    error = U_ZERO_ERROR;
    length = unorm2_normalize(nfc, units.data(), static_cast<int32_t>(units.size()),
                              normalized.data(), static_cast<int32_t>(normalized.size()), &error);
  }
  if (U_FAILURE(error)) return std::nullopt;
  normalized.resize(static_cast<std::size_t>(length));
  return normalized;
}

char32_t UpperCase(char32_t codePoint) {
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(codePoint)));
}

}  // namespace converter936

// ---- UTF-8 and declared character sets ----

Text TextFromUtf8(std::string_view utf8) {
  utf8 = utf8.substr(0, std::min(utf8.find('\0'), utf8.size()));
  if (utf8.empty() || utf8.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    return Text();
  }
  std::u16string units(utf8.size(), u'\0');  // UTF-8 never needs more units than bytes
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &error);
  if (U_FAILURE(error)) return Text();
  units.resize(static_cast<std::size_t>(length));
  return EncodeCodePage936(units);
}

Text TextFromUtf8(std::u8string_view utf8) {
  return TextFromUtf8(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

std::string TextToUtf8(const Text& text) {
  const std::u16string units = TextToUtf16(text);
  std::string utf8;
  if (units.empty() ||
      units.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 3)) {
    return utf8;
  }
  utf8.resize(units.size() * 3);  // a BMP unit needs at most three bytes
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strToUTF8WithSub(utf8.data(), static_cast<int32_t>(utf8.size()), &length, units.data(),
                     static_cast<int32_t>(units.size()), 0xFFFD, nullptr, &error);
  if (U_FAILURE(error)) return std::string();
  utf8.resize(static_cast<std::size_t>(length));
  return utf8;
}

std::optional<Text> DecodeCharset(std::string_view bytes, std::string_view charsetName) {
  // ICU reads an empty name as "the default converter"; here it names nothing.
  if (charsetName.empty() || charsetName.find('\0') != std::string_view::npos) return std::nullopt;
  // A name outside the browsers' label table still reaches ICU as written.
  const std::string_view converterName =
      ConverterForCharsetLabel(charsetName).value_or(charsetName);
  UConverter* source = Converters().Named(std::string(converterName));
  if (source == nullptr) return std::nullopt;
  // A byte-order mark names the set itself and is no character of the text, as
  // browsers read it (U+FEFF would otherwise come out as "?").
  if (const std::optional<std::string_view> marked = ConverterForByteOrderMark(bytes)) {
    source = Converters().Named(std::string(*marked));
    if (source == nullptr) return Text();
    bytes.remove_prefix(*marked == "UTF-8" ? 3 : 2);
  }
  // Through UTF-16 a piece at a time, so that a page is written by the same rules as a whole
  // text (combining marks composed). A character takes at most as many bytes in code page 936
  // as in UTF-8, UTF-16 or a two-byte set; a single-byte set may need more and grows the text.
  Text decoded;
  decoded.Reserve(static_cast<int32_t>(
      std::min<std::size_t>(bytes.size(), std::numeric_limits<int32_t>::max())));
  Utf8PieceReader utf8(bytes);
  ConverterPieceReader other(source, bytes);
  Utf16PieceReader& reader = ucnv_getType(source) == UCNV_UTF8
                                 ? static_cast<Utf16PieceReader&>(utf8)
                                 : static_cast<Utf16PieceReader&>(other);
  if (!AppendPageInPieces(reader, bytes.size(), decoded)) return Text();
  return decoded;
}

}  // namespace quorvane
