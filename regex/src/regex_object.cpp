#include "quorvane/regex/regex_object.h"

#include <optional>
#include <utility>

#include "quorvane/regex/match_collection.h"
#include "quorvane/regex/regexp_engine.h"
#include "quorvane/text/code_page.h"

namespace quorvane {
namespace {

// Stands for a double quote in patterns written where a quote is awkward.
const Text& QuoteMarker() {
  static const Text marker = TextFromUtf8("#引号");
  return marker;
}

// Match number index (from 1) of matches; std::nullopt out of range or without a run.
std::optional<RegExpMatch> MatchAt(const std::shared_ptr<const MatchCollection>& matches,
                                   int32_t index) {
  if (!matches || index < 1) return std::nullopt;
  return matches->Item(index - 1);
}

// The 0-based byte offset, in the subject's code page 936 form, of the
// character at UTF-16 index `index` of the subject: the length of the code
// page 936 form of everything before it (a subject made from a text holds no
// combining mark, so that form ends where the subject's own form reaches the
// index). -2 without an index.
int32_t ByteOffsetOf(const std::u16string& subject, std::optional<int32_t> index) {
  if (!index || *index < 0 || static_cast<std::size_t>(*index) > subject.size()) return -2;
  return Utf16ToText(std::u16string_view(subject).substr(0, static_cast<std::size_t>(*index)))
      .Length();
}

}  // namespace

RegexObject::RegexObject() = default;
RegexObject::~RegexObject() = default;
RegexObject::RegexObject(const RegexObject& other) = default;
RegexObject& RegexObject::operator=(const RegexObject& other) = default;

bool RegexObject::Create(const Text& pattern, const Text& subject, bool caseSensitive,
                         bool multiline, bool global, bool quoteMarker) {
  engine.reset();
  matches.reset();

  // Every run gets an engine of its own, so a copy that shares the previous
  // engine and collection never sees them change. There is no Singleline
  // setting to write: "." stops at line feeds by design.
  std::shared_ptr<RegExpEngine> fresh = MakeRegExpEngine();
  const Text effectivePattern =
      quoteMarker ? ReplaceText(pattern, QuoteMarker(), Text("\""), true) : pattern;
  if (fresh) {
    fresh->SetIgnoreCase(!caseSensitive);
    fresh->SetMultiline(multiline);
    fresh->SetGlobal(global);
    fresh->SetPattern(TextToUtf16(effectivePattern));
  }
  this->subject = TextToUtf16(subject);
  engine = std::move(fresh);
  if (engine) matches = engine->Execute(this->subject);
  return matches != nullptr;
}

Text RegexObject::GetPattern() const {
  if (!engine) return Text();
  return Utf16ToText(engine->Pattern());
}

Text RegexObject::Replace(const Text& replacement) const {
  if (!engine) return Text();
  const std::optional<std::u16string> replaced = engine->Replace(subject, TextToUtf16(replacement));
  return replaced ? Utf16ToText(*replaced) : Text();
}

int32_t RegexObject::MatchCount() const { return matches ? matches->Count() : 0; }

Text RegexObject::MatchText(int32_t index, int32_t* position) const {
  const std::optional<RegExpMatch> match = MatchAt(matches, index);
  Text text = match ? Utf16ToText(match->Value()) : Text();
  if (position != nullptr) {
    *position = ByteOffsetOf(subject, match ? std::optional(match->FirstIndex()) : std::nullopt);
  }
  return text;
}

Text RegexObject::GroupText(int32_t index, int32_t group, int32_t* position) const {
  const std::optional<RegExpMatch> match = MatchAt(matches, index);
  std::optional<std::u16string_view> groupText;
  if (match && group >= 1) groupText = match->SubMatches().Item(group - 1);
  Text text = groupText ? Utf16ToText(*groupText) : Text();
  if (position != nullptr) {
    *position = ByteOffsetOf(
        subject, match && group >= 1 ? match->SubMatches().FirstIndex(group - 1) : std::nullopt);
  }
  return text;
}

int32_t RegexObject::GroupCount() const {
  const std::optional<RegExpMatch> first = MatchAt(matches, 1);
  return first ? first->SubMatches().Count() : 0;
}

}  // namespace quorvane
