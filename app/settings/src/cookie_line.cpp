#include "quorvane/settings/cookie_line.h"

#include <algorithm>
#include <vector>

namespace quorvane {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] + 32) : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

class CookieList {
 public:
  void Add(std::string_view name, std::string_view value) {
    name = Trimmed(name);
    // A value ends where a Cookie line would end it.
    value = value.substr(0, value.find(';'));
    // A name is a token (RFC 6265): no blank, control character or separator; nor a '#' first,
    // which would read as a comment line.
    constexpr std::string_view kSeparators = R"(()<>@,;:\"/[]?={})";
    const bool goodName =
        !name.empty() && name.front() != '#' && std::none_of(name.begin(), name.end(), [&](char c) {
          return IsBlank(c) || IsControl(c) || kSeparators.find(c) != std::string_view::npos;
        });
    if (!goodName || std::find(names_.begin(), names_.end(), name) != names_.end()) return;
    // Control characters out first, then the blanks they may have hidden.
    std::string cleanValue;
    for (const char c : value) {
      if (!IsControl(c)) cleanValue += c;
    }
    names_.emplace_back(name);
    if (!line_.empty()) line_ += "; ";
    line_ += std::string(name) + "=" + std::string(Trimmed(cleanValue));
  }
  // "a=1; b=2": each item with '=' is a cookie.
  void AddLine(std::string_view line) {
    for (const std::string_view item : Split(line, ';')) {
      const size_t equals = item.find('=');
      if (equals != std::string_view::npos) Add(item.substr(0, equals), item.substr(equals + 1));
    }
  }
  const std::string& Line() const { return line_; }

 private:
  std::vector<std::string> names_;
  std::string line_;
};

bool IsTrueOrFalse(std::string_view cell) { return cell == "TRUE" || cell == "FALSE"; }

// A table cell holding just the word (lower case given), in any letter case.
bool CellIs(std::string_view cell, std::string_view word) {
  cell = Trimmed(cell);
  return cell.size() == word.size() && StartsWithIgnoringCase(cell, word);
}

}  // namespace

std::string NormalizeCookie(std::string_view pasted) {
  std::vector<std::string_view> lines;
  for (std::string_view line : Split(pasted, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!Trimmed(line).empty()) lines.push_back(line);
  }

  CookieList cookies;
  // Header lines copied from a request: only the Cookie lines count.
  constexpr std::string_view kHeader = "cookie:";
  bool headerFound = false;
  for (const std::string_view line : lines) {
    const std::string_view trimmed = Trimmed(line);
    if (StartsWithIgnoringCase(trimmed, kHeader)) {
      headerFound = true;
      cookies.AddLine(trimmed.substr(kHeader.size()));
    }
  }
  if (headerFound) return cookies.Line();

  for (const std::string_view line : lines) {
    const std::string_view trimmed = Trimmed(line);
    constexpr std::string_view kHttpOnly = "#HttpOnly_";
    if (trimmed.front() == '#' && trimmed.substr(0, kHttpOnly.size()) != kHttpOnly) continue;
    if (line.find('\t') == std::string_view::npos) {
      cookies.AddLine(trimmed);
      continue;
    }
    const std::vector<std::string_view> cells = Split(line, '\t');
    if (cells.size() >= 7 && IsTrueOrFalse(cells[1]) && IsTrueOrFalse(cells[3])) {
      cookies.Add(cells[5], cells[6]);  // cookies.txt
    } else if (cells.size() >= 2 && CellIs(cells[0], "name") && CellIs(cells[1], "value")) {
      continue;  // the table's heading
    } else if (cells.size() >= 2) {
      cookies.Add(cells[0], cells[1]);
    }
  }
  return cookies.Line();
}

}  // namespace quorvane
