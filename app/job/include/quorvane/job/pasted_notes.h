// The notes in one paste: people copy several share texts or addresses at once, one a line or
// separated by spaces, and each is saved in turn. UTF-8 throughout.
//
// A note starts at each "http://" or "https://" (any letter case) that is not glued to what is
// before it (an ASCII letter or digit, or one of = / % ? & # : + . - _ ~, as in an address that
// carries another in its query), and at each word (after white space or U+3000, or at the very
// start) that is a site address without its scheme ("www.xiaohongshu.com/explore/…"). With two
// or more starts, each note is the text from its start to the next, trimmed of white space (and
// U+3000): a note whose line holds no earlier start begins with its line (a share text's title
// goes with its address), and the text before the first start goes with the first. With fewer
// starts the whole text is one note, unchanged, as it was pasted.
//   "【A】 😆 http://xhslink.com/m/a，复制…\n【B】 😆 http://xhslink.com/m/b，复制…"
//       -> {"【A】 😆 http://xhslink.com/m/a，复制…", "【B】 😆 http://xhslink.com/m/b，复制…"}
//   "https://www.xiaohongshu.com/explore/1 www.rednote.com/explore/2"
//       -> {"https://www.xiaohongshu.com/explore/1", "www.rednote.com/explore/2"}
//   "https://x.example/?to=https://y.example/" -> {the text unchanged}
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

std::vector<std::string> SplitPastedNotes(std::string_view pastedUtf8);

}  // namespace quorvane
