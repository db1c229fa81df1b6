#include "quorvane/job/safe_names.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "quorvane/job/wide_text.h"

namespace quorvane {
namespace {

// The length of the well-formed UTF-8 character at the start of bytes (Unicode's table 3-7:
// no overlong forms, no surrogates, nothing above U+10FFFF), or 0 when it is malformed.
size_t CharacterLength(std::string_view bytes, char32_t* codePoint) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  }
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  char32_t value = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) value = (value << 6) | (byte(i) & 0x3F);
  *codePoint = value;
  return length;
}

bool IsRefused(char32_t codePoint) {
  switch (codePoint) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
  }
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when part, compared whole, is a device name of Windows.
bool IsDeviceWord(std::string_view part) {
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  std::string upper(part.size(), ' ');
  std::transform(part.begin(), part.end(), upper.begin(), AsciiUpper);
  if (std::find(kPlain.begin(), kPlain.end(), upper) != kPlain.end()) return true;
  if (upper.size() < 4) return false;
  const std::string_view stem = std::string_view(upper).substr(0, 3);
  if (stem != "COM" && stem != "LPT") return false;
  const std::string_view number = std::string_view(upper).substr(3);
  // COM0..COM9 and the superscripts ¹ ² ³ (U+00B9, U+00B2, U+00B3), which Windows takes as
  // their digits.
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\u00B9" ||
         number == "\u00B2" || number == "\u00B3";
}

// The part of name before its first dot, trailing spaces removed.
std::string_view DevicePart(std::string_view name) {
  std::string_view part = name.substr(0, name.find('.'));
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  return part;
}

}  // namespace

std::string ReplaceRefusedCharacters(std::string_view utf8) {
  std::string safe;
  safe.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t codePoint = 0;
    const size_t length = CharacterLength(utf8, &codePoint);
    if (length == 0) {
      safe += '_';
      utf8.remove_prefix(1);
      continue;
    }
    if (IsRefused(codePoint)) {
      safe += '_';
    } else {
      safe.append(utf8.substr(0, length));
    }
    utf8.remove_prefix(length);
  }
  return safe;
}

std::string_view CutAtCharacter(std::string_view utf8, size_t maxBytes) {
  size_t end = 0;
  while (end < utf8.size()) {
    char32_t ignored = 0;
    const size_t length = std::max<size_t>(CharacterLength(utf8.substr(end), &ignored), 1);
    if (end + length > maxBytes) break;
    end += length;
  }
  return utf8.substr(0, end);
}

std::string_view TrimDotsAndSpaces(std::string_view text) {
  const auto trimmed = [](char c) { return c == '.' || c == ' '; };
  while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
  return text;
}

bool IsReservedDeviceName(std::string_view name) { return IsDeviceWord(DevicePart(name)); }

std::string SafeName(std::string_view stem, std::string_view tail, std::string_view fallback) {
  const std::string replaced = ReplaceRefusedCharacters(stem);
  std::string safe(TrimDotsAndSpaces(replaced));
  if (safe.empty()) {
    safe = fallback.empty() ? std::string("_") : SafeName(fallback, "", "_");
  }
  const size_t budget = kMaxNameBytes - std::min(tail.size(), kMaxNameBytes - 1);
  // Cut, then mark a device name, then cut again: a stem of "CON" and many spaces is only a
  // device name once cut and trimmed, and the mark may push a long "CON.…" over the limit.
  for (int pass = 0; pass < 2; ++pass) {
    safe = std::string(TrimDotsAndSpaces(CutAtCharacter(safe, budget)));
    if (pass == 0 && IsReservedDeviceName(safe + std::string(tail))) {
      safe.insert(DevicePart(safe).size(), "_");
    }
  }
  return safe + std::string(tail);
}

#if defined(_WIN32)
// Through the system's conversions, which never fail (the library's would throw on a name that
// is not well-formed).
std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(WideFromUtf8(utf8));
}

std::string Utf8OfPath(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }
#else
std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8OfPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}
#endif

}  // namespace quorvane
