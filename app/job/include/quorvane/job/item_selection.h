// Which of a note's items to save ("--items 1,3-5"): numbers and ranges of the items' 1-based
// places in the note's order. Parsing reports what is wrong as a value, never by throwing.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

// first..last, both 1-based and included; last is kOpenEnd for "N-" (N and every item after).
struct ItemRange {
  static constexpr int32_t kOpenEnd = std::numeric_limits<int32_t>::max();
  int32_t first = 1;
  int32_t last = kOpenEnd;
  friend bool operator==(const ItemRange&, const ItemRange&) = default;
};

// A choice of items. Default-constructed it holds every item (no "--items" given).
class ItemSelection {
 public:
  ItemSelection() : ranges_{ItemRange{}} {}
  explicit ItemSelection(std::vector<ItemRange> ranges) : ranges_(std::move(ranges)) {}

  const std::vector<ItemRange>& Ranges() const { return ranges_; }
  // index is 1-based.
  bool Contains(int32_t index) const;
  // The chosen items of a note of itemCount items: 1-based, ascending (the note's order,
  // whatever order they were written in), each once. Places beyond the note are left out, so
  // "2-9" on a note of three items gives {2, 3}; a note with none of them gives nothing.
  std::vector<int32_t> Select(int32_t itemCount) const;

 private:
  std::vector<ItemRange> ranges_;
};

enum class ItemsError {
  kNone,
  kEmpty,          // nothing but spaces
  kEmptyPart,      // "1,,3", "1,", ",2"
  kNotANumber,     // "a", "1-b", "-3", "1.5", "1-2-3"
  kZero,           // "0", "0-2": places count from 1
  kTooLarge,       // a number above 2147483647
  kReversedRange,  // "5-3"
};

struct ItemsParse {
  ItemsError error = ItemsError::kNone;
  std::string offending;    // the part at fault, spaces trimmed ("5-3"); empty for kEmpty
  ItemSelection selection;  // what was read; every item when error is not kNone
};

// Reads "1,3-5": parts separated by commas, each a number N, a range N-M (N <= M) or an open
// range N- (N and after); ASCII digits only, spaces around numbers, dashes and commas allowed.
// Repeats and overlaps are allowed ("1,1-2" is {1, 2}).
ItemsParse ParseItemSelection(std::string_view text);

}  // namespace quorvane
