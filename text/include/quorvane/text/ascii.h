// ASCII helpers for protocol text: header names, schemes, hosts, labels, command-line lines.
//
// Only the 128 ASCII characters have a case or count as digits, letters or blanks here; every
// byte of 0x80 and above is left as it is and matches only itself, so the helpers are safe on
// UTF-8 and on code page 936 alike (a second byte of a two-byte character that happens to be an
// ASCII letter is folded like any other byte: callers that walk characters must not use them).
// None allocates except AsciiLowered, none throws.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }
constexpr bool IsAsciiHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A blank is a space or a tab: what HTTP allows around a header value.
constexpr bool IsAsciiBlank(char c) { return c == ' ' || c == '\t'; }
// White space as the C library's isspace has it in the "C" locale: space, \t, \n, \v, \f, \r.
constexpr bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text with A-Z as a-z.
inline std::string AsciiLowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

// Equal when A-Z and a-z are taken as the same; every other byte must be the same byte.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

// The offset of the first occurrence of target at or after from, letter case ignored; npos when
// there is none. An empty target is found at from (when from <= text.size()).
constexpr std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view target,
                                            std::size_t from = 0) {
  if (from > text.size() || text.size() - from < target.size()) return std::string_view::npos;
  for (std::size_t at = from; at + target.size() <= text.size(); ++at) {
    if (EqualsIgnoringAsciiCase(text.substr(at, target.size()), target)) return at;
  }
  return std::string_view::npos;
}

// The text without the blanks (spaces and tabs) at either end.
constexpr std::string_view TrimAsciiBlanks(std::string_view text) {
  while (!text.empty() && IsAsciiBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The text without the white space (IsAsciiSpace) at either end.
constexpr std::string_view TrimAsciiSpaces(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace quorvane
