// Plain reference walks of the text rules, written straight from the documented steps: one byte
// comparison after another, no search helpers, no shortcuts. The fuzz targets compare the
// library's optimised routines with these, so that a wrong result is a finding and not only a
// crash. Texts are std::string bytes in code page 936 holding no zero byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::reference {

inline bool IsLead(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

inline char FoldAscii(char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 'a' + 'A') : byte;
}

// Whether target's bytes stand at offset at of text (which has room for them).
inline bool SameAt(std::string_view text, std::size_t at, std::string_view target,
                   bool ignoreCase) {
  for (std::size_t i = 0; i < target.size(); ++i) {
    const char a = text[at + i];
    const char b = target[i];
    if (a != b && !(ignoreCase && FoldAscii(a) == FoldAscii(b))) return false;
  }
  return true;
}

// The first min(count, length) bytes; count <= 0 gives "".
inline std::string Left(std::string_view text, int64_t count) {
  if (count <= 0) return {};
  return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

inline std::string Right(std::string_view text, int64_t count) {
  if (count <= 0) return {};
  const std::size_t keep =
      count < static_cast<int64_t>(text.size()) ? static_cast<std::size_t>(count) : text.size();
  return std::string(text.substr(text.size() - keep));
}

inline std::string Mid(std::string_view text, int64_t start, int64_t count) {
  if (start < 1 || start > static_cast<int64_t>(text.size()) || count <= 0) return {};
  return std::string(
      text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

// FindText: the walk from offset start-1 (raised to 0), one or two bytes a step.
inline int64_t Find(std::string_view text, std::string_view target, int64_t start,
                    bool ignoreCase) {
  const int64_t length = static_cast<int64_t>(text.size());
  int64_t at = start - 1 < 0 ? 0 : start - 1;
  if (at >= length) return -1;
  if (target.empty()) return 1;
  while (length - at >= static_cast<int64_t>(target.size())) {
    if (SameAt(text, static_cast<std::size_t>(at), target, ignoreCase)) return at + 1;
    at += IsLead(text[static_cast<std::size_t>(at)]) ? 2 : 1;
  }
  return -1;
}

// ReplaceText.
inline std::string Replace(std::string_view text, std::string_view target,
                           std::string_view replacement, bool caseSensitive) {
  if (text.empty() || target.empty()) return std::string(text);
  std::string result;
  std::size_t at = 0;
  while (text.size() - at >= target.size()) {
    if (SameAt(text, at, target, !caseSensitive)) {
      result += replacement;
      at += target.size();
    } else if (!IsLead(text[at])) {
      result += text[at];
      at += 1;
    } else if (at + 1 == text.size()) {
      return result;  // a broken pair is dropped and ends the walk
    } else {
      result += text.substr(at, 2);
      at += 2;
    }
  }
  result += text.substr(at);
  return result;
}

// SplitText.
inline std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) return {std::string(text)};
  std::size_t field = 0;
  std::size_t at = 0;
  while (text.size() - at >= separator.size()) {
    if (SameAt(text, at, separator, false)) {
      pieces.emplace_back(text.substr(field, at - field));
      at += separator.size();
      field = at;
    } else if (!IsLead(text[at])) {
      at += 1;
    } else if (at + 1 == text.size()) {
      break;  // a broken pair ends the walk and stays in the last piece
    } else {
      at += 2;
    }
  }
  if (field < text.size()) pieces.emplace_back(text.substr(field));
  return pieces;
}

// The width of the space at offset at (0x20, or A1 A1 at a character start), else 0.
inline std::size_t SpaceWidth(std::string_view text, std::size_t at) {
  if (text[at] == ' ') return 1;
  if (text[at] == '\xA1' && at + 1 < text.size() && text[at + 1] == '\xA1') return 2;
  return 0;
}

// TrimSpaces.
inline std::string Trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && SpaceWidth(text, begin) != 0) begin += SpaceWidth(text, begin);
  std::size_t end = text.size();
  bool inRun = false;
  std::size_t runStart = 0;
  std::size_t at = begin;
  while (at < text.size()) {
    if (const std::size_t width = SpaceWidth(text, at); width != 0) {
      if (!inRun) runStart = at;
      inRun = true;
      at += width;
    } else if (IsLead(text[at]) && at + 1 == text.size()) {
      end = at;  // the broken pair goes; the spaces before it stay
      inRun = false;
      break;
    } else {
      inRun = false;
      at += IsLead(text[at]) ? 2 : 1;
    }
  }
  if (inRun) end = runStart;
  return std::string(text.substr(begin, end - begin));
}

// RemoveSpaces.
inline std::string RemoveSpaces(std::string_view text) {
  std::string result;
  std::size_t at = 0;
  while (at < text.size()) {
    if (const std::size_t width = SpaceWidth(text, at); width != 0) {
      at += width;
    } else if (!IsLead(text[at])) {
      result += text[at++];
    } else if (at + 1 == text.size()) {
      break;  // a broken pair at the end is dropped
    } else {
      result += text.substr(at, 2);
      at += 2;
    }
  }
  return result;
}

// CompareText with caseSensitive true: character units, lead * 256 + second for a pair.
inline int CompareExactly(std::string_view a, std::string_view b) {
  const auto unit = [](std::string_view text, std::size_t& at) -> unsigned {
    if (at >= text.size()) return 0;
    const unsigned lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      at += 1;
      return lead;
    }
    const unsigned second = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
    at += 2;
    return lead * 256 + second;
  };
  std::size_t atA = 0;
  std::size_t atB = 0;
  for (;;) {
    const unsigned unitA = unit(a, atA);
    const unsigned unitB = unit(b, atB);
    if (unitA != unitB) return unitA < unitB ? -1 : 1;
    if (unitA == 0) return 0;
  }
}

// "#引号" in code page 936.
inline constexpr std::string_view kQuoteMarker = "#\xD2\xFD\xBA\xC5";

// TextBetween.
inline std::string Between(std::string_view text, std::string_view left, std::string_view right,
                           int64_t start, bool ignoreCase) {
  const std::string left2 = Replace(left, kQuoteMarker, "\"", true);
  const std::string right2 = Replace(right, kQuoteMarker, "\"", true);
  int64_t c = Find(text, left2, start, ignoreCase);
  if (c == -1) return {};
  c += static_cast<int64_t>(left2.size());
  const int64_t e = Find(text, right2, c, ignoreCase);
  if (e == -1) return {};
  return Mid(text, c, e - c);
}

// ---- cookie lists, step by step as documented ----

inline std::string CookieName(std::string_view item) {
  const int64_t p = Find(item, "=", 1, false);
  return Trim(p == -1 ? item : item.substr(0, static_cast<std::size_t>(p - 1)));
}

inline bool HasCookieName(const std::vector<std::string>& items, std::string_view name) {
  for (const std::string& item : items) {
    if (CookieName(item) == name) return true;
  }
  return false;
}

inline std::string DedupeList(std::string_view list, std::string_view separator) {
  std::vector<std::string> seen;
  std::string kept;
  for (const std::string& part : Split(list, separator)) {
    bool found = false;
    for (const std::string& member : seen) found = found || member == part;
    if (found) continue;
    seen.push_back(part);
    kept += part;
    kept += separator;
  }
  return Left(kept, static_cast<int64_t>(kept.size()) - static_cast<int64_t>(separator.size()));
}

inline std::string MergeCookies(std::string& oldList, std::string& newList) {
  oldList = RemoveSpaces(oldList);
  newList = RemoveSpaces(newList);
  const std::vector<std::string> olds = Split(oldList, ";");
  std::vector<std::string> merged = Split(newList, ";");
  const std::size_t oldCount = olds.size();
  for (std::size_t k = 0; k < oldCount; ++k) {
    if (!HasCookieName(merged, CookieName(olds[k]))) merged.push_back(olds[k]);
  }
  std::string joined;
  for (const std::string& member : merged) {
    if (Right(member, 8) == "=deleted") continue;
    joined += member;
    joined += "; ";
  }
  joined = Left(joined, static_cast<int64_t>(joined.size()) - 2);
  oldList = DedupeList(joined, "; ");
  return oldList;
}

}  // namespace quorvane::reference
