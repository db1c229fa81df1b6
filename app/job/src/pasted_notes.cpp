/*
 * Splits pasted text into one string per note. A start is marked where an http or https scheme
 * begins, or where a word delimited by white space is recognised by ReadPastedText. Each start
 * after the first is moved back to the start of its line when that line holds no earlier start, so
 * a share text's title stays with its address. White space here means ASCII white space and
 * U+3000.
 */
#include "quorvane/job/pasted_notes.h"

#include <algorithm>

#include "quorvane/site/pasted_address.h"

namespace quorvane {
namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

// Space and the characters 0x09 to 0x0D: tab, newline, vertical tab, form feed and carriage
// return.
bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A character an address can hold right before a scheme that belongs to it.
bool GluesToScheme(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("=/%?&#:+.-_~").find(c) != std::string_view::npos;
}

bool SchemeAt(std::string_view text, size_t at) {
  const auto startsWith = [&](std::string_view scheme) {
    // at is always below text.size() here, so the subtraction cannot wrap.
    if (text.size() - at < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
      const char c = text[at + i];
      if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != scheme[i]) return false;
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

// Where a word starts: the start of the text, or after ASCII white space or U+3000.
bool WordStartsAt(std::string_view text, size_t at) {
  return at == 0 || IsAsciiSpace(text[at - 1]) ||
         (at >= kIdeographicSpace.size() &&
          text.substr(at - kIdeographicSpace.size(), kIdeographicSpace.size()) ==
              kIdeographicSpace);
}

std::string_view WordAt(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && !IsAsciiSpace(text[end]) &&
         text.substr(end, kIdeographicSpace.size()) != kIdeographicSpace) {
    ++end;
  }
  return text.substr(at, end - at);
}

std::string_view Trimmed(std::string_view text) {
  for (;;) {
    if (!text.empty() && IsAsciiSpace(text.front())) {
      text.remove_prefix(1);
    } else if (text.substr(0, kIdeographicSpace.size()) == kIdeographicSpace) {
      text.remove_prefix(kIdeographicSpace.size());
    } else {
      break;
    }
  }
  for (;;) {
    if (!text.empty() && IsAsciiSpace(text.back())) {
      text.remove_suffix(1);
    } else if (text.size() >= kIdeographicSpace.size() &&
               text.substr(text.size() - kIdeographicSpace.size()) == kIdeographicSpace) {
      text.remove_suffix(kIdeographicSpace.size());
    } else {
      break;
    }
  }
  return text;
}

}  // namespace

std::vector<std::string> SplitPastedNotes(std::string_view pastedUtf8) {
  const std::string_view text = pastedUtf8;
  std::vector<size_t> starts;
  for (size_t at = 0; at < text.size(); ++at) {
    if (SchemeAt(text, at)) {
      // A scheme position is never also tested as a word, even when it is glued and records no
      // start.
      if (at == 0 || !GluesToScheme(text[at - 1])) starts.push_back(at);
      continue;
    }
    if (WordStartsAt(text, at) && !IsAsciiSpace(text[at])) {
      const std::string_view word = WordAt(text, at);
      // Words holding "://" are left to the scheme check.
      if (word.find("://") == std::string_view::npos &&
          ReadPastedText(word).kind != PastedKind::kOther) {
        starts.push_back(at);
      }
    }
  }
  // With fewer than two starts, the whole paste is returned as one note, untrimmed.
  if (starts.size() < 2) return {std::string(text)};
  // A note whose line holds no earlier start begins with its line (a share text's title).
  std::vector<size_t> bounds = {0};
  for (size_t i = 1; i < starts.size(); ++i) {
    const size_t lineBreak = text.rfind('\n', starts[i]);
    const size_t line = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
    // For starts at 5 and 20, where the second start's line begins at 14, the bound is 14, so that
    // line's leading text joins the second note. Had the line begun at or before 5, the bound
    // would be 20.
    bounds.push_back(line > starts[i - 1] ? line : starts[i]);
  }
  bounds.push_back(text.size());
  std::vector<std::string> notes;
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    // Each piece loses ASCII and ideographic spaces at both ends.
    notes.emplace_back(Trimmed(text.substr(bounds[i], bounds[i + 1] - bounds[i])));
  }
  return notes;
}

}  // namespace quorvane
