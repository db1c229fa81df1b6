// The notes in one paste: share texts and addresses one a line or separated by spaces, each its
// own note in order; one address alone, or an address carrying another, stays as pasted.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorvane/job/pasted_notes.h"

namespace quorvane {
namespace {

// Each row hands one whole paste to SplitPastedNotes and compares the returned list with the
// expected notes. A paste that yields a single note comes back exactly as pasted, blanks and line
// ends included. A paste that yields several notes comes back as trimmed pieces.
TEST(PastedNotesTest, EachNoteOfAPasteInOrder) {
  // share1 has text before its address and a full-width comma plus words after it; pasted alone,
  // the row for it expects the whole text back untouched.
  const std::string share1 =
      "42 【猫 - 作者 | 小红书 - 你的生活指南】 😆 mpdBGx 😆 http://xhslink.com/m/7AbC，"
      "复制本条信息，打开【小红书】App查看精彩内容！";
  // share2 uses https and has a space after its address, so two share texts one a line come back
  // as each line without its newline.
  const std::string share2 = "【狗】 😆 https://xhslink.com/m/9XyZ 复制本条信息";
  struct Row {
    const char* label;
    std::string pasted;
    std::vector<std::string> notes;
  };
  const Row rows[] = {
      {"one share text, unchanged", "  " + share1 + "\n", {"  " + share1 + "\n"}},
      {"one address with blanks, unchanged",
       " https://www.xiaohongshu.com/explore/1 \r\n",
       {" https://www.xiaohongshu.com/explore/1 \r\n"}},
      {"not the site at all", "hello", {"hello"}},
      {"empty", "", {""}},
      {"two share texts, one a line", share1 + "\n" + share2 + "\n", {share1, share2}},
      {"share texts glued to CJK",
       "看这个http://xhslink.com/m/a，还有这个http://xhslink.com/m/b",
       {"看这个http://xhslink.com/m/a，还有这个", "http://xhslink.com/m/b"}},
      {"addresses separated by spaces",
       "https://www.xiaohongshu.com/explore/1 HTTPS://www.rednote.com/explore/2\t"
       "http://127.0.0.1/3",
       {"https://www.xiaohongshu.com/explore/1", "HTTPS://www.rednote.com/explore/2",
        "http://127.0.0.1/3"}},
      {"addresses without their scheme",
       "www.xiaohongshu.com/explore/1\nxhslink.com/m/2\u3000www.rednote.com/explore/3",
       {"www.xiaohongshu.com/explore/1", "xhslink.com/m/2", "www.rednote.com/explore/3"}},
      {"blank lines between",
       "\n\nhttp://xhslink.com/m/a\n\n\nhttp://xhslink.com/m/b\n\n",
       {"http://xhslink.com/m/a", "http://xhslink.com/m/b"}},
      {"an address carrying another stays one",
       "https://x.example/go?to=https://y.example/ and /https://z",
       {"https://x.example/go?to="
        "https://y.example/ and "
        "/https://z"}},
      {"a site name inside a word is no start",
       "see:www.xiaohongshu.com/explore/1",
       {"see:www.xiaohongshu.com/explore/1"}},
      {"the same note twice stays twice",
       "http://xhslink.com/m/a http://xhslink.com/m/a",
       {"http://xhslink.com/m/a", "http://xhslink.com/m/a"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Vectors compare element by element, so each row also checks order and that a repeated
    // address is kept twice.
    EXPECT_EQ(SplitPastedNotes(row.pasted), row.notes);
  }
}

}  // namespace
}  // namespace quorvane
