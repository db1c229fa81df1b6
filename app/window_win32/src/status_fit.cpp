#include "quorvane/window_win32/status_fit.h"

#include <algorithm>

namespace quorvane::win32 {
namespace {

constexpr char16_t kEllipsis[] = u"…";

bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string ElideToWidth(std::u16string_view text, int room,
                            const std::function<int(std::u16string_view)>& width) {
  if (width(text) <= room) return std::u16string(text);
  // A start never ends in the first half of a pair: the cut moves before the pair.
  const auto cut = [&](size_t length) {
    return length > 0 && length < text.size() && IsLowSurrogate(text[length]) ? length - 1 : length;
  };
  const auto fits = [&](size_t length) {
    std::u16string candidate(text.substr(0, cut(length)));
    candidate += kEllipsis;
    return width(candidate) <= room;
  };
  // The longest start that fits with the ellipsis: widths grow with length, so halve.
  size_t low = 0;
  size_t high = text.size();
  while (low < high) {
    const size_t middle = low + (high - low + 1) / 2;
    if (fits(middle)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  const size_t fitting = cut(low);
  std::u16string shown(text.substr(0, fitting));
  shown += kEllipsis;
  return shown;
}


}  // namespace quorvane::win32
