/*
 * Turns IniEntries into QSettings-style INI text and back. WriteIniText groups keys by the text
 * before their first '/', then writes each name with AppendEscapedKey and each value with
 * AppendEscapedValue. ReadIniText cuts the text into logical lines with ReadLine, decodes section
 * and key names with UnescapedKey, and decodes values with UnescapedValue. StoredString then
 * handles the '@' marks of single values, and SetEntry stores the result so a repeated key keeps
 * its last value. Names and values pass through UTF-16 because QSettings' escapes count UTF-16
 * units.
 */
#include "quorvane/settings/ini_text.h"

#include <algorithm>
#include <cstdint>

#include "utf8_units.h"

namespace quorvane {
namespace {

using settings_detail::Utf16OfUtf8;
using settings_detail::Utf8OfUtf16;

constexpr char kUpperHex[] = "0123456789ABCDEF";

// Takes char32_t so that an unsigned byte such as 0xE4 compares as itself and is never a digit.
bool IsHexDigit(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// -1 for anything that is not a hex digit; callers use it both as a value and as a test.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int OctalValue(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// QByteArrayView::trimmed: ASCII white space at both ends.
std::string_view Trimmed(std::string_view text) {
  // Space plus the range \t..\r, which is \t \n \v \f \r.
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// ---- writing ------------------------------------------------------------------------------

void AppendEscapedKey(std::string_view keyUtf8, std::string& out) {
  // Works on UTF-16 units, so a character above U+FFFF is written as two %UXXXX surrogates; for
  // example "é" gives "%E9" and "中" gives "%U4E2D".
  for (const char16_t unit : Utf16OfUtf8(keyUtf8)) {
    // The reader turns '\' back into '/'.
    if (unit == '/') {
      out += '\\';
    } else if ((unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') ||
               (unit >= '0' && unit <= '9') || unit == '_' || unit == '-' || unit == '.') {
      out += static_cast<char>(unit);
    } else if (unit <= 0xFF) {
      out += '%';
      out += kUpperHex[unit / 16];
      out += kUpperHex[unit % 16];
    } else {
      out += "%U";
      // Four digits, highest nibble first: shifts 12, 8, 4, 0.
      for (int shift = 12; shift >= 0; shift -= 4) out += kUpperHex[(unit >> shift) & 0xF];
    }
  }
}

// Most significant digit first; the do-while makes 0 give "0". For example, 0x1F gives "1f".
std::string LowerHex(unsigned value) {
  constexpr char kLowerHex[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), kLowerHex[value % 16]);
    value /= 16;
  } while (value != 0);
  return digits;
}

// Bytes at or above 0x80 are never escaped (QSettings writes every character from U+0020 up
// as UTF-8), so the value is walked byte by byte.
void AppendEscapedValue(std::string_view valueUtf8, std::string& out) {
  // QSettings' marks for a string: "@String(...)" around one holding a zero character, else
  // another '@' before one starting with '@'.
  std::string value(valueUtf8);
  // The zero check comes first, so a value with a zero character that also starts with '@' is
  // wrapped and not doubled.
  if (value.find('\0') != std::string::npos) {
    value = "@String(" + value + ")";
  } else if (!value.empty() && value.front() == '@') {
    value.insert(value.begin(), '@');
  }
  // Where this value's text begins in out, so the quote test can see its first written character
  // and the opening quote can go there.
  const size_t start = out.size();
  bool needsQuotes = false;
  bool escapeNextIfDigit = false;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == ';' || c == ',' || c == '=') needsQuotes = true;
    // The reader's \x and \0 escapes take every following digit, so a hex digit right after one is
    // escaped too. Skipping the reset keeps the flag on for a run: "\x01" "bb" gives
    // "\x1\x62\x62".
    if (escapeNextIfDigit && IsHexDigit(byte)) {
      out += "\\x" + LowerHex(byte);
      continue;
    }
    escapeNextIfDigit = false;
    switch (c) {
      case '\0':
        out += "\\0";
        escapeNextIfDigit = true;
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      case '"':
      case '\\':
        out += '\\';
        out += c;
        break;
      default:
        // Other bytes below 0x20 become lowercase \x hex, e.g. 0x1B gives "\x1b". Bytes from 0x80
        // up are copied as they are.
        if (byte <= 0x1F) {
          out += "\\x" + LowerHex(byte);
          escapeNextIfDigit = true;
        } else {
          out += c;
        }
    }
  }
  // The reader strips unquoted blanks at either end, so a written form starting or ending in a
  // space is quoted. An empty value writes nothing and stays unquoted.
  if (needsQuotes || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), '"');
    out += '"';
  }
}

// ---- reading ------------------------------------------------------------------------------

// QSettings' line splitter: where the next line starts and how long it is, and where its first
// unquoted '=' is (npos when none). False when no line is left.
bool ReadLine(std::string_view data, size_t& position, size_t& lineStart, size_t& lineLength,
              size_t& equalsAt) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  const auto special = [](char c) {
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
  };
  bool inQuotes = false;
  equalsAt = std::string_view::npos;
  lineStart = position;
  while (lineStart < data.size() && space(data[lineStart])) ++lineStart;
  size_t i = lineStart;
  while (i < data.size()) {
    char c = data[i];
    while (!special(c)) {
      if (++i == data.size()) goto done;
      c = data[i];
    }
    ++i;
    // Only the first unquoted '=' is recorded; i has already moved past it, hence i - 1.
    if (c == '=') {
      if (!inQuotes && equalsAt == std::string_view::npos) equalsAt = i - 1;
    } else if (c == '\n' || c == '\r') {
      if (i == lineStart + 1) {
        ++lineStart;
      } else if (!inQuotes) {
        --i;
        goto done;
      }
    } else if (c == '\\') {
      // The character after '\' is consumed whatever it is, so an escaped quote, ';', '=' or line
      // break has no effect here. A "\n\r" or "\r\n" pair after '\' is consumed whole.
      if (i < data.size()) {
        const char escaped = data[i++];
        if (i < data.size()) {
          const char following = data[i];
          if ((escaped == '\n' && following == '\r') || (escaped == '\r' && following == '\n')) {
            ++i;
          }
        }
      }
    } else if (c == '"') {
      inQuotes = !inQuotes;
    } else {  // ';'
      // A ';' that opens the line makes it a comment, skipped with the blanks after it, and
      // scanning goes on from the next line. A later unquoted ';' ends the line there, and the
      // next call then sees it first and skips the rest.
      if (i == lineStart + 1) {
        while (i < data.size() && data[i] != '\n' && data[i] != '\r') ++i;
        while (i < data.size() && space(data[i])) ++i;
        lineStart = i;
      } else if (!inQuotes) {
        --i;
        goto done;
      }
    }
  }
done:
  // The next call starts here; a length of 0 means only blanks or comments were left.
  position = i;
  lineLength = i - lineStart;
  return lineLength > 0;
}

std::u16string UnescapedKey(std::string_view key) {
  const std::u16string decoded = Utf16OfUtf8(key);
  std::u16string result;
  size_t i = 0;
  while (i < decoded.size()) {
    const char16_t c = decoded[i];
    if (c == '\\') {
      result += u'/';
      ++i;
      continue;
    }
    // A '%' as the last unit stays as it is.
    if (c != '%' || i == decoded.size() - 1) {
      result += c;
      ++i;
      continue;
    }
    size_t firstDigit = i + 1;
    size_t digits = 2;
    // "%U" takes four digits ("%U4E2D" gives U+4E2D), a plain '%' two ("%E9" gives U+00E9).
    if (decoded[i + 1] == 'U') {
      ++firstDigit;
      digits = 4;
    }
    bool ok = firstDigit + digits <= decoded.size();
    unsigned value = 0;
    for (size_t k = 0; ok && k < digits; ++k) {
      const char16_t digit = decoded[firstDigit + k];
      // A non-ASCII unit is never a digit.
      const int v = digit < 0x80 ? HexValue(static_cast<char>(digit)) : -1;
      ok = v >= 0;
      value = value * 16 + static_cast<unsigned>(v);
    }
    // On a bad escape only the '%' is kept, and the following units are read as ordinary text.
    if (!ok) {
      result += u'%';
      ++i;
      continue;
    }
    result += static_cast<char16_t>(value);
    i = firstDigit + digits;
  }
  return result;
}

// Blanks at or below limit came from escapes or quotes and are kept.
void ChopTrailingBlanks(std::u16string& text, size_t limit) {
  while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t')) text.pop_back();
}

// QSettings' value reader. True when the value is a list (an unquoted ','); then *items holds
// it, else *single.
bool UnescapedValue(std::string_view text, std::u16string* single,
                    std::vector<std::u16string>* items) {
  static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                         {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                         {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
  // result is the single value and, for a list, the item being built.
  std::u16string& result = *single;
  bool isList = false;
  bool inQuotes = false;
  // Set once an item has a quote; its trailing blanks are then kept.
  bool currentIsQuoted = false;
  char16_t escapeValue = 0;
  size_t i = 0;
  size_t chopLimit = 0;

// Leading blanks are dropped at the start, after each unquoted ',' and after a closing quote.
skipSpaces:
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
normal:
  // Everything produced so far, escaped blanks included, is protected from trimming. For example,
  // "a\t" read as an escape keeps its tab, while a literal trailing tab is cut.
  chopLimit = result.size();
  while (i < text.size()) {
    switch (text[i]) {
      case '\\': {
        ++i;
        if (i >= text.size()) goto end;
        const char c = text[i++];
        for (const auto& escape : kEscapes) {
          if (c == escape[0]) {
            result += static_cast<char16_t>(escape[1]);
            goto normal;
          }
        }
        // "\x" without a hex digit after it is dropped.
        if (c == 'x') {
          escapeValue = 0;
          if (i >= text.size()) goto end;
          if (HexValue(text[i]) >= 0) goto hexEscape;
        } else if (OctalValue(c) >= 0) {
          // The first octal digit is the escaped character itself.
          escapeValue = static_cast<char16_t>(OctalValue(c));
          goto octalEscape;
        } else if (c == '\n' || c == '\r') {
          if (i < text.size()) {
            const char next = text[i];
            if ((next == '\n' || next == '\r') && next != c) ++i;
          }
        }
        // Any other escaped character is dropped with its '\'.
        chopLimit = result.size();
        break;
      }
      case '"':
        ++i;
        currentIsQuoted = true;
        inQuotes = !inQuotes;
        if (!inQuotes) goto skipSpaces;
        break;
      // An unquoted ',' ends an item; the first one makes the value a list.
      case ',':
        if (!inQuotes) {
          if (!currentIsQuoted) ChopTrailingBlanks(result, chopLimit);
          if (!isList) {
            isList = true;
            items->clear();
          }
          items->push_back(result);
          result.clear();
          currentIsQuoted = false;
          ++i;
          goto skipSpaces;
        }
        // Inside quotes the ',' is ordinary text.
        [[fallthrough]];
      default: {
        // Copies a run up to the next '\\', '"' or ','. These are ASCII, so the run never splits a
        // UTF-8 sequence.
        size_t j = i + 1;
        while (j < text.size() && text[j] != '\\' && text[j] != '"' && text[j] != ',') ++j;
        result += Utf16OfUtf8(text.substr(i, j - i));
        i = j;
      }
    }
  }
  if (!currentIsQuoted) ChopTrailingBlanks(result, chopLimit);
  goto end;

// All following hex digits count, and the value wraps at 16 bits: "\x62" gives 'b'.
hexEscape:
  while (i < text.size() && HexValue(text[i]) >= 0) {
    escapeValue = static_cast<char16_t>(escapeValue * 16 + HexValue(text[i]));
    ++i;
  }
  result += escapeValue;
  if (i >= text.size()) goto end;
  goto normal;

// For example, "\101" gives 1*64 + 0*8 + 1 = 65, 'A'.
octalEscape:
  while (i < text.size() && OctalValue(text[i]) >= 0) {
    escapeValue = static_cast<char16_t>(escapeValue * 8 + OctalValue(text[i]));
    ++i;
  }
  result += escapeValue;
  if (i >= text.size()) goto end;
  goto normal;

end:
  // The last item is added here.
  if (isList) items->push_back(result);
  return isList;
}

// QSettings' reading of a stored string: "@@" stands for "@", "@String(...)" and
// "@ByteArray(...)" for what they enclose; its other "@Type(...)" forms are types of its own,
// left out here (false). Any other text is itself.
bool StoredString(const std::u16string& stored, std::u16string* value) {
  const std::u16string_view text = stored;
  // Needs the mark, at least one more unit and a closing ')'.
  const auto enclosed = [&](std::u16string_view mark) {
    return text.size() > mark.size() && text.back() == u')' && text.substr(0, mark.size()) == mark;
  };
  if (text.empty() || text.front() != u'@') {
    *value = stored;
  } else if (text.size() >= 2 && text[1] == u'@') {
    *value = stored.substr(1);
  } else if (enclosed(u"@String(")) {
    *value = stored.substr(8, stored.size() - 9);
  } else if (enclosed(u"@ByteArray(")) {
    // Latin-1 bytes in QSettings; as text they are read as UTF-8 here, as the window would.
    std::string bytes;
    // Takes the low byte of each unit between "@ByteArray(" and the final ')'.
    for (size_t k = 11; k + 1 < stored.size(); ++k) bytes += static_cast<char>(stored[k] & 0xFF);
    *value = Utf16OfUtf8(bytes);
  } else if (text == u"@Invalid()" ||
             (text.back() == u')' &&
              (enclosed(u"@Variant(") || enclosed(u"@DateTime(") || enclosed(u"@Rect(") ||
               enclosed(u"@Size(") || enclosed(u"@Point(")))) {
    // Returning false means the caller leaves the key out.
    return false;
  } else {
    *value = stored;
  }
  return true;
}

// A key given again keeps its first place but takes the new value.
void SetEntry(IniEntries& entries, std::string key, std::string value) {
  for (auto& entry : entries) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  entries.emplace_back(std::move(key), std::move(value));
}

}  // namespace

std::string WriteIniText(const IniEntries& entries) {
  // Sections in the order of their first key, [General] (keys without a group) first.
  std::vector<std::string> sections;
  // Only the first '/' splits: "a/b/c" is key "b/c" in [a], written "b\c".
  const auto sectionOf = [](const std::string& key) {
    const size_t slash = key.find('/');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
  };
  for (const auto& [key, value] : entries) {
    const std::string section = sectionOf(key);
    if (std::find(sections.begin(), sections.end(), section) == sections.end()) {
      sections.push_back(section);
    }
  }
  // Moves [General] first and keeps the other sections in the order of their first key.
  std::stable_partition(sections.begin(), sections.end(),
                        [](const std::string& section) { return section.empty(); });

  std::string text;
  for (const std::string& section : sections) {
    if (!text.empty()) text += '\n';
    std::string header;
    AppendEscapedKey(section, header);
    if (header.empty()) {
      header = "[General]";
    } else if (EqualsIgnoringCase(header, "general")) {
      header = "[%General]";
    } else {
      header = "[" + header + "]";
    }
    text += header + "\n";
    // Entries are scanned once for each section.
    for (const auto& [key, value] : entries) {
      if (sectionOf(key) != section) continue;
      AppendEscapedKey(section.empty() ? std::string_view(key)
                                       : std::string_view(key).substr(section.size() + 1),
                       text);
      text += '=';
      AppendEscapedValue(value, text);
      text += '\n';
    }
  }
  return text;
}

IniEntries ReadIniText(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // The byte-order mark is dropped only at the very start.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  IniEntries entries;
  std::u16string section;  // with its trailing '/', empty for [General]
  size_t position = 0;
  size_t lineStart = 0;
  size_t lineLength = 0;
  size_t equalsAt = 0;
  while (ReadLine(text, position, lineStart, lineLength, equalsAt)) {
    const std::string_view line = text.substr(lineStart, lineLength);
    // ReadLine returns only lines that are not empty, so front() always has a character.
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // The name ends at ']' or at the end of the line; anything after ']' is ignored.
      const std::string_view name =
          Trimmed(line.substr(1, (close == std::string_view::npos ? line.size() : close) - 1));
      if (EqualsIgnoringCase(name, "general")) {
        section.clear();
      } else {
        section =
            EqualsIgnoringCase(name, "%general") ? Utf16OfUtf8(name.substr(1)) : UnescapedKey(name);
        section += u'/';
      }
      continue;
    }
    if (equalsAt == std::string_view::npos) continue;
    // equalsAt is a position in the whole text; this makes it relative to the line.
    const size_t equals = equalsAt - lineStart;
    const std::u16string key = section + UnescapedKey(Trimmed(line.substr(0, equals)));

    std::u16string single;
    std::vector<std::u16string> items;
    std::u16string value;
    bool known = true;
    if (UnescapedValue(line.substr(equals + 1), &single, &items)) {
      std::u16string joined;
      for (size_t k = 0; k < items.size() && known; ++k) {
        std::u16string item = items[k];
        if (!item.empty() && item.front() == u'@') {
          // "@@" stands for "@"; any other '@' item makes the list one of QSettings' variants.
          known = item.size() >= 2 && item[1] == u'@';
          // Drops one '@': "@@x" becomes "@x". The loop stops at the first unknown item, and the
          // whole key is then dropped.
          item.erase(0, 1);
        }
        if (k > 0) joined += u", ";
        joined += item;
      }
      value = joined;
    } else {
      known = StoredString(single, &value);
    }
    if (known) SetEntry(entries, Utf8OfUtf16(key), Utf8OfUtf16(value));
  }
  return entries;
}

// The pointer stays valid only while entries is unchanged.
const std::string* FindIniValue(const IniEntries& entries, std::string_view key) {
  for (const auto& [name, value] : entries) {
    if (name == key) return &value;
  }
  return nullptr;
}

}  // namespace quorvane
