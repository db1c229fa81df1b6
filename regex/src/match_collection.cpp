/*
 * Stores the matches of one run and their groups as spans into one growing UTF-16 buffer, and
 * builds replacement text from them. Append copies, per match, the stretch of the subject that
 * covers the match and its captured groups, records where the match starts in the subject, and
 * pushes groupCount + 1 spans, with kNotCaptured marking a group that took no part. RegExpMatch
 * and SubMatchCollection are light views holding the collection and a match number; the string
 * views they return point into the collection's buffer, so they stay valid only while it lives and
 * is not appended to. ReplaceMatches walks the matches in order, copying the subject between them
 * and expanding the replacement's "$" tokens for each.
 */
#include "quorvane/regex/match_collection.h"

#include <algorithm>

namespace quorvane {

// Every match has the same group count, fixed when the collection is made.
int32_t SubMatchCollection::Count() const { return owner_->groupCount_; }

std::optional<std::u16string_view> SubMatchCollection::Item(int32_t index) const {
  // index is 0-based; range 0 of a match is the whole match, so group i is range i + 1.
  if (index < 0 || index >= owner_->groupCount_) return std::nullopt;
  return owner_->SpanText(match_, index + 1);
}

std::optional<int32_t> SubMatchCollection::FirstIndex(int32_t index) const {
  if (index < 0 || index >= owner_->groupCount_) return std::nullopt;
  return owner_->SpanFirstIndex(match_, index + 1);
}

std::u16string_view RegExpMatch::Value() const { return owner_->SpanText(match_, 0); }

int32_t RegExpMatch::FirstIndex() const {
  return owner_->firstIndex_[static_cast<std::size_t>(match_)];
}

SubMatchCollection RegExpMatch::SubMatches() const { return SubMatchCollection(owner_, match_); }

// A negative count is taken as no groups, so each match then holds a single span.
MatchCollection::MatchCollection(int32_t groupCount) : groupCount_(std::max(groupCount, 0)) {}

std::optional<RegExpMatch> MatchCollection::Item(int32_t index) const {
  if (index < 0 || index >= Count()) return std::nullopt;
  return RegExpMatch(this, index);
}

std::u16string_view MatchCollection::SpanText(int32_t match, int32_t range) const {
  // Spans are laid out groupCount + 1 per match, whole match first: with 2 groups, group 2 of
  // 0-based match 3 is spans_[3 * 3 + 2] = spans_[11].
  const std::size_t rangesPerMatch = static_cast<std::size_t>(groupCount_) + 1;
  const Span& span =
      spans_[static_cast<std::size_t>(match) * rangesPerMatch + static_cast<std::size_t>(range)];
  // A group that took no part reads as an empty view, like an empty capture; only SpanFirstIndex
  // tells the two apart.
  if (span.offset == kNotCaptured) return {};
  return std::u16string_view(texts_).substr(span.offset, span.length);
}

// The spans of one match point into one copied stretch of the subject, so a
// group lies as far from the match's start in the subject as in that stretch.
std::optional<int32_t> MatchCollection::SpanFirstIndex(int32_t match, int32_t range) const {
  const std::size_t rangesPerMatch = static_cast<std::size_t>(groupCount_) + 1;
  const std::size_t first = static_cast<std::size_t>(match) * rangesPerMatch;
  const Span& span = spans_[first + static_cast<std::size_t>(range)];
  if (span.offset == kNotCaptured) return std::nullopt;
  // Example: a match at subject index 10 whose span offset is 102 in texts_, and a group with
  // offset 106, gives 10 + (106 - 102) = 14.
  const std::ptrdiff_t fromMatch =
      static_cast<std::ptrdiff_t>(span.offset) - static_cast<std::ptrdiff_t>(spans_[first].offset);
  return static_cast<int32_t>(firstIndex_[static_cast<std::size_t>(match)] + fromMatch);
}

void MatchCollection::Append(std::u16string_view subject, std::span<const std::size_t> offsets) {
  const std::size_t ranges = static_cast<std::size_t>(groupCount_) + 1;
  auto rangeAt = [&](std::size_t range, std::size_t& start, std::size_t& end) {
    // The engine may hand fewer pairs than ranges (only up to the highest group set), so a missing
    // pair counts as not captured.
    if (2 * range + 1 >= offsets.size()) return false;
    start = offsets[2 * range];
    end = offsets[2 * range + 1];
    // A reversed pair or one past the subject's end also counts as not captured.
    return start != kNotCaptured && start <= end && end <= subject.size();
  };

  // The stretch that the match and its groups cover (a group inside a
  // lookaround may lie outside the match) is copied once; the spans point into it.
  std::size_t matchStart = 0;
  std::size_t matchEnd = 0;
  if (!rangeAt(0, matchStart, matchEnd)) matchStart = matchEnd = 0;  // only a faulty engine
  std::size_t coverStart = matchStart;
  std::size_t coverEnd = matchEnd;
  for (std::size_t range = 1; range < ranges; ++range) {
    std::size_t start = 0;
    std::size_t end = 0;
    if (!rangeAt(range, start, end)) continue;
    coverStart = std::min(coverStart, start);
    coverEnd = std::max(coverEnd, end);
  }

  // Example: cover [3, 9), match [5, 7) and base 20 give a match span of offset 22, length 2.
  const std::size_t base = texts_.size();
  texts_.append(subject.substr(coverStart, coverEnd - coverStart));
  firstIndex_.push_back(static_cast<int32_t>(matchStart));
  spans_.push_back(Span{base + (matchStart - coverStart), matchEnd - matchStart});
  for (std::size_t range = 1; range < ranges; ++range) {
    std::size_t start = 0;
    std::size_t end = 0;
    if (rangeAt(range, start, end)) {
      spans_.push_back(Span{base + (start - coverStart), end - start});
    } else {
      spans_.push_back(Span{kNotCaptured, 0});
    }
  }
}

namespace {

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// Appends replacement with its "$" tokens expanded for one match.
void AppendExpansion(std::u16string& out, std::u16string_view replacement,
                     std::u16string_view subject, const RegExpMatch& match) {
  const std::u16string_view value = match.Value();
  const std::size_t matchStart = static_cast<std::size_t>(match.FirstIndex());
  const std::size_t matchEnd = matchStart + value.size();
  const SubMatchCollection groups = match.SubMatches();
  const int32_t groupCount = groups.Count();

  std::size_t i = 0;
  while (i < replacement.size()) {
    const char16_t unit = replacement[i];
    // A "$" that ends the replacement stays literal.
    if (unit != u'$' || i + 1 == replacement.size()) {
      out.push_back(unit);
      ++i;
      continue;
    }
    const char16_t next = replacement[i + 1];
    if (next == u'$') {
      out.push_back(u'$');
      i += 2;
    } else if (next == u'&') {
      out.append(value);
      i += 2;
    } else if (next == u'`') {
      out.append(subject.substr(0, matchStart));
      i += 2;
    } else if (next == u'\'') {
      out.append(subject.substr(std::min(matchEnd, subject.size())));
      i += 2;
    } else if (IsDigit(next)) {
      // Two digits when a second follows and that group exists, else one.
      std::size_t digits = 1;
      int32_t number = next - u'0';
      if (i + 2 < replacement.size() && IsDigit(replacement[i + 2])) {
        const int32_t twoDigit = number * 10 + (replacement[i + 2] - u'0');
        // Example: "$12" with 3 groups gives group 1 followed by "2"; with 12 or more groups it
        // gives group 12.
        if (twoDigit <= groupCount) {
          digits = 2;
          number = twoDigit;
        }
      }
      if (number >= 1 && number <= groupCount) {
        out.append(groups.Item(number - 1).value_or(std::u16string_view()));
      } else {
        // A number naming no group, $0 included, is copied through as written: "$7" with 2 groups
        // stays "$7".
        out.append(replacement.substr(i, 1 + digits));
      }
      i += 1 + digits;
    } else {
      // Any other character after "$" keeps the "$" literal; that character is copied on the next
      // pass.
      out.push_back(u'$');
      ++i;
    }
  }
}

}  // namespace

std::u16string ReplaceMatches(std::u16string_view subject, const MatchCollection& matches,
                              std::u16string_view replacement) {
  std::u16string out;
  out.reserve(subject.size());
  std::size_t copiedUpTo = 0;
  for (int32_t index = 0; index < matches.Count(); ++index) {
    const RegExpMatch match = *matches.Item(index);
    const std::size_t start = static_cast<std::size_t>(match.FirstIndex());
    // A match starting before the copied point or past the subject is skipped, so no part of the
    // subject is copied twice.
    if (start < copiedUpTo || start > subject.size()) continue;
    out.append(subject.substr(copiedUpTo, start - copiedUpTo));
    AppendExpansion(out, replacement, subject, match);
    // Capped at the subject's size so the final tail copy starts inside the subject.
    copiedUpTo = std::min(start + match.Value().size(), subject.size());
  }
  out.append(subject.substr(copiedUpTo));
  return out;
}

}  // namespace quorvane
