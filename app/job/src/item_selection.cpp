/*
 * Parses a selection text such as "1-3, 5, 8-" into ranges of 1-based item numbers, and picks from
 * an item count the numbers that some range holds. ParseItemSelection splits the text on commas
 * and trims spaces and tabs from each part. It hands each part to ReadPart, which reads one number
 * or a dash-joined pair through ReadNumber. The first bad part stops the parse and comes back with
 * its error and its text.
 */
#include "quorvane/job/item_selection.h"

#include <algorithm>
#include <optional>

namespace quorvane {
namespace {

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A number of ASCII digits, or the error it is.
ItemsError ReadNumber(std::string_view text, int32_t* number) {
  text = TrimSpaces(text);
  if (text.empty()) return ItemsError::kNotANumber;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return ItemsError::kNotANumber;
    value = value * 10 + (c - '0');
    // Checked after every digit, so value never exceeds INT32_MAX*10+9 and the int64_t cannot
    // overflow; "2147483648" gives kTooLarge, while leading zeros pass ("007" reads as 7).
    if (value > std::numeric_limits<int32_t>::max()) return ItemsError::kTooLarge;
  }
  // "0" and "000" both end here as kZero, since numbering starts at 1.
  if (value == 0) return ItemsError::kZero;
  *number = static_cast<int32_t>(value);
  return ItemsError::kNone;
}

ItemsError ReadPart(std::string_view part, ItemRange* range) {
  // Only the first dash splits the part: in "1-2-3" the text "2-3" goes to ReadNumber and fails
  // with kNotANumber.
  const size_t dash = part.find('-');
  if (dash == std::string_view::npos) {
    const ItemsError error = ReadNumber(part, &range->first);
    range->last = range->first;
    return error;
  }
  if (ItemsError error = ReadNumber(part.substr(0, dash), &range->first);
      error != ItemsError::kNone) {
    return error;
  }
  const std::string_view after = TrimSpaces(part.substr(dash + 1));
  if (after.empty()) {
    // A trailing dash such as "8-" leaves an open end, which Contains compares like any other last
    // number.
    range->last = ItemRange::kOpenEnd;
    return ItemsError::kNone;
  }
  if (ItemsError error = ReadNumber(after, &range->last); error != ItemsError::kNone) {
    return error;
  }
  // "9-3" is kReversedRange; a single-item range such as "3-3" is accepted.
  return range->first <= range->last ? ItemsError::kNone : ItemsError::kReversedRange;
}

}  // namespace

bool ItemSelection::Contains(int32_t index) const {
  return std::any_of(ranges_.begin(), ranges_.end(), [index](const ItemRange& range) {
    return index >= range.first && index <= range.last;
  });
}

std::vector<int32_t> ItemSelection::Select(int32_t itemCount) const {
  std::vector<int32_t> chosen;
  // The index is int64_t so that index <= itemCount still ends when itemCount is INT32_MAX.
  for (int64_t index = 1; index <= itemCount; ++index) {
    if (Contains(static_cast<int32_t>(index))) chosen.push_back(static_cast<int32_t>(index));
  }
  return chosen;
}

ItemsParse ParseItemSelection(std::string_view text) {
  ItemsParse parse;
  if (TrimSpaces(text).empty()) {
    parse.error = ItemsError::kEmpty;
    return parse;
  }
  std::vector<ItemRange> ranges;
  for (;;) {
    const size_t comma = text.find(',');
    const std::string_view part = TrimSpaces(text.substr(0, comma));
    ItemRange range;
    // An empty part, as in "1,,2" or a trailing "1,", is kEmptyPart rather than being skipped.
    const ItemsError error = part.empty() ? ItemsError::kEmptyPart : ReadPart(part, &range);
    if (error != ItemsError::kNone) {
      parse.error = error;
      parse.offending = std::string(part);
      return parse;
    }
    ranges.push_back(range);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  parse.selection = ItemSelection(std::move(ranges));
  return parse;
}

}  // namespace quorvane
