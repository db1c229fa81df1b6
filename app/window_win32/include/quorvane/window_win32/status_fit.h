// The Windows window's arithmetic, kept apart from Win32 so that it is tested everywhere: a
// status text cut to the room of its part.
#pragma once

#include <functional>
#include <string>
#include <string_view>


namespace quorvane::win32 {

// text as it fits in room pixels, width giving a text's width: the text itself when it fits,
// else its longest start (never half of a surrogate pair) followed by "…" that fits, or "…"
// alone when nothing more does.
//   ElideToWidth(u"下载完毕", 150, w) -> u"下载完毕" when it fits, u"下载…" when only that does
std::u16string ElideToWidth(std::u16string_view text, int room,
                            const std::function<int(std::u16string_view)>& width);


}  // namespace quorvane::win32
