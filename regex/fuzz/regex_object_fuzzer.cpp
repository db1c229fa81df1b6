// RegexObject on bounded patterns and subjects.
//
// Input: switches (bit 0 caseSensitive, bit 1 multiline, bit 2 global, bit 3 quoteMarker, bit 4
// the literal mode below), then the fields pattern, subject, replacement.
//
// Any pattern: the object must answer consistently (numbers out of range give "", a run without
// Global finds at most the first match of the global run, each match's text lies in the subject).
// Literal mode: the pattern field is taken as plain ASCII text, escaped for the engine, and the
// matches and the replacement are checked against a plain search in the subject's UTF-16 form.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "quorvane/regex/regex_object.h"
#include "quorvane/text/code_page.h"

using quorvane::fuzzing::Check;

namespace {

// Patterns and subjects stay small, so that one run is quick even when the pattern backtracks.
constexpr std::size_t kPatternBytes = 64;
constexpr std::size_t kSubjectBytes = 256;

char16_t FoldAscii(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

// The literal as an expression: letters and digits as they are, every other byte as \xhh.
// Without the literal's bytes of 0x80 and above, which are no characters of their own.
std::string EscapedLiteral(std::string_view literal, std::string& kept, bool ignoreCase) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string pattern;
  for (const char c : literal) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || byte == 0) continue;
    // Under ignoreCase K and S also match the Kelvin and long-s signs; keep to plain folding.
    if (ignoreCase && (FoldAscii(byte) == u'K' || FoldAscii(byte) == u'S')) continue;
    kept += c;
    if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
        (byte >= 'A' && byte <= 'Z')) {
      pattern += c;
    } else {
      pattern += "\\x";
      pattern += kHex[byte >> 4];
      pattern += kHex[byte & 0x0F];
    }
  }
  return pattern;
}

bool SameAt(std::u16string_view subject, std::size_t at, std::u16string_view literal,
            bool ignoreCase) {
  for (std::size_t i = 0; i < literal.size(); ++i) {
    const char16_t a = subject[at + i];
    const char16_t b = literal[i];
    if (a != b && !(ignoreCase && FoldAscii(a) == FoldAscii(b))) return false;
  }
  return true;
}

void CheckLiteral(const quorvane::fuzzing::FuzzInput& input, bool ignoreCase, bool global) {
  std::string literal;
  const std::string pattern =
      EscapedLiteral(input.Field(0).substr(0, kPatternBytes / 4), literal, ignoreCase);
  if (literal.empty()) return;
  const quorvane::Text subject(input.Field(1).substr(0, kSubjectBytes));
  const quorvane::Text replacement(input.Field(2).substr(0, kPatternBytes));
  const std::u16string units = quorvane::TextToUtf16(subject);
  const std::u16string wanted(literal.begin(), literal.end());

  // The plain search: non-overlapping occurrences from the left.
  std::u16string replaced;
  int32_t count = 0;
  std::size_t at = 0;
  while (at + wanted.size() <= units.size() && (global || count == 0)) {
    if (SameAt(units, at, wanted, ignoreCase)) {
      ++count;
      replaced += quorvane::TextToUtf16(replacement);
      at += wanted.size();
    } else {
      replaced += units[at++];
    }
  }
  replaced += units.substr(at);

  quorvane::RegexObject regex;
  Check(regex.Create(pattern.c_str(), subject, !ignoreCase, true, global),
        "an escaped literal is refused");
  Check(regex.MatchCount() == count, "a literal matches another number of times than it occurs");
  for (int32_t i = 1; i <= count; ++i) {
    const quorvane::Text text = regex.MatchText(i);
    Check(quorvane::TextToUtf16(text).size() == wanted.size(),
          "a literal's match has another length");
  }
  // "$" would be a replacement pattern; the plain search only knows plain replacements.
  if (replacement.View().find('$') == std::string_view::npos) {
    Check(regex.Replace(replacement) == quorvane::Utf16ToText(replaced),
          "replacing a literal differs from the plain search");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quorvane::fuzzing::FuzzInput input(data, size);
  const bool caseSensitive = input.Switch(0);
  const bool multiline = input.Switch(1);
  const bool global = input.Switch(2);
  const bool quoteMarker = input.Switch(3);
  if (input.Switch(4)) {
    CheckLiteral(input, !caseSensitive, global);
    return 0;
  }

  const quorvane::Text pattern(input.Field(0).substr(0, kPatternBytes));
  const quorvane::Text subject(input.Field(1).substr(0, kSubjectBytes));
  const quorvane::Text replacement(input.Field(2).substr(0, kPatternBytes));

  quorvane::RegexObject regex;
  const bool ran = regex.Create(pattern, subject, caseSensitive, multiline, global, quoteMarker);
  const int32_t count = regex.MatchCount();
  Check(ran || count == 0, "a refused pattern has matches");
  Check(global || count <= 1, "a run without Global has more than one match");
  Check(regex.MatchText(0).Empty() && regex.MatchText(count + 1).Empty(),
        "a match number out of range gives a text");
  const int32_t groups = regex.GroupCount();
  Check(count > 0 || groups == 0, "groups without a match");
  Check(regex.GroupText(1, groups + 1).Empty() && regex.GroupText(1, 0).Empty(),
        "a group number out of range gives a text");
  const quorvane::Text replaced = regex.Replace(replacement);
  Check(ran || replaced.Empty(), "a refused pattern replaces");

  const std::u16string subjectUnits = quorvane::TextToUtf16(subject);
  for (int32_t i = 1; i <= count; ++i) {
    int32_t position = 0;
    const quorvane::Text text = regex.MatchText(i, &position);
    Check(position == -2 || (position >= 0 && position <= subject.Length()),
          "a match position outside the subject");
    const std::u16string units = quorvane::TextToUtf16(text);
    Check(units.size() <= subjectUnits.size(), "a match longer than the subject");
    for (int32_t g = 1; g <= groups; ++g) {
      Check(quorvane::TextToUtf16(regex.GroupText(i, g)).size() <= subjectUnits.size(),
            "a group longer than the subject");
    }
  }

  if (global && count > 0) {
    // The first match of a run without Global is the first match of the global run.
    quorvane::RegexObject first;
    Check(first.Create(pattern, subject, caseSensitive, multiline, false, quoteMarker),
          "a pattern refused without Global");
    Check(first.MatchCount() == 1, "a run without Global misses the first match");
    Check(first.MatchText(1) == regex.MatchText(1), "a run without Global finds another match");
  }
  return 0;
}
