// The Windows window's arithmetic: status texts cut with "…" to their part's room (measured by
// a width function, here one unit of width per UTF-16 unit, or a wide one for CJK), and the
// progress bar's steps.
#include <string>

#include <gtest/gtest.h>

#include "quorvane/window_win32/status_fit.h"

namespace quorvane::win32 {
namespace {

// Every unit 10 pixels, the ellipsis too.
int Units(std::u16string_view text) { return static_cast<int>(text.size()) * 10; }

TEST(ElideToWidthTest, CutsWhatDoesNotFitAndKeepsWhatDoes) {
  struct Row {
    const char* label;
    std::u16string text;
    int room;
    std::u16string shown;
  };
  const Row rows[] = {
      {"fits", u"下载完毕", 40, u"下载完毕"},
      {"fits with room to spare", u"下载完毕", 150, u"下载完毕"},
      {"one too wide", u"下载完毕", 39, u"下载…"},
      {"room for the ellipsis only", u"下载完毕", 15, u"…"},
      {"no room at all", u"下载完毕", 0, u"…"},
      {"long text", u"712 服务器未响应! (reset by peer)", 100, u"712 服务器未响…"},
      {"empty", u"", 0, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::u16string shown = ElideToWidth(row.text, row.room, Units);
    EXPECT_EQ(shown, row.shown);
    if (shown != row.text) {
      EXPECT_LE(Units(shown), std::max(row.room, 10));
    }
  }
}

TEST(ElideToWidthTest, NeverSplitsASurrogatePair) {
  // "a😆b": the pair is units 1 and 2.
  const std::u16string text = u"a\U0001F606b";
  ASSERT_EQ(text.size(), 4u);
  // Room for three units: "a" + half the pair + "…" would fit, the whole pair does not.
  EXPECT_EQ(ElideToWidth(text, 30, Units), u"a…");
  EXPECT_EQ(ElideToWidth(text, 40, Units), u"a\U0001F606b");
  EXPECT_EQ(ElideToWidth(u"a\U0001F606bc", 40, Units), u"a\U0001F606…");
}

TEST(ElideToWidthTest, FollowsAWidthThatIsNotOneUnitPerCharacter) {
  // CJK twice as wide as ASCII.
  const auto wide = [](std::u16string_view text) {
    int width = 0;
    for (const char16_t unit : text) width += unit < 0x80 ? 6 : 12;
    return width;
  };
  const std::u16string shown = ElideToWidth(u"需要登录(请设置 Cookie)", 80, wide);
  EXPECT_EQ(shown, u"需要登录(请…");
  EXPECT_LE(wide(shown), 80);
}

}  // namespace
}  // namespace quorvane::win32
