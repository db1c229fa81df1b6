// The language the locale asks for, and the status texts in it: every text the job can write
// has its English, Chinese stays byte for byte, and a server's own words pass unchanged.
#include <string>

#include <gtest/gtest.h>

#include "quorvane/job/status_texts.h"
#include "quorvane/settings/language.h"
#include "quorvane/settings/status_language.h"
#include "quorvane/text/code_page.h"

namespace quorvane {
namespace {

// The arguments are LC_ALL, LC_MESSAGES and LANG in that priority; the first non-empty one
// decides. A locale whose language part is "zh" gives Chinese, and any other named language gives
// English. C, C.UTF-8, POSIX and an empty setting give Chinese. The "zu_ZA" row requires a match
// on the whole language part, not on its first letter.
TEST(LanguageTest, TheFirstLocaleVariableSetDecides) {
  struct Row {
    const char* label;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    UiLanguage language;
  };
  const Row rows[] = {
      {"English LANG", "", "", "en_US.UTF-8", UiLanguage::kEnglish},
      {"Chinese LANG", "", "", "zh_CN.UTF-8", UiLanguage::kChinese},
      {"Taiwan", "", "", "zh_TW.UTF-8", UiLanguage::kChinese},
      {"language alone", "", "", "zh", UiLanguage::kChinese},
      {"German", "", "", "de_DE@euro", UiLanguage::kEnglish},
      {"LC_MESSAGES over LANG", "", "en_GB.UTF-8", "zh_CN.UTF-8", UiLanguage::kEnglish},
      {"LC_ALL over both", "zh_CN.UTF-8", "en_GB.UTF-8", "en_US.UTF-8", UiLanguage::kChinese},
      {"LC_ALL English", "fr_FR.UTF-8", "", "zh_CN.UTF-8", UiLanguage::kEnglish},
      {"C names no language", "C", "", "en_US.UTF-8", UiLanguage::kChinese},
      {"C.UTF-8", "", "", "C.UTF-8", UiLanguage::kChinese},
      {"POSIX", "", "", "POSIX", UiLanguage::kChinese},
      {"nothing set", "", "", "", UiLanguage::kChinese},
      {"zh is not a prefix of any language", "", "", "zu_ZA.UTF-8", UiLanguage::kEnglish},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(LanguageOfLocale(row.lcAll, row.lcMessages, row.lang), row.language);
  }
}

// Windows' display language: any Chinese sublanguage is Chinese, every other language English.
TEST(StatusLanguageTest, LanguageOfWindowsDisplayLanguage) {
  // In a Windows language id the low ten bits are the primary language, so every row whose low
  // bits are 0x04 is Chinese whatever its sublanguage. The value 0x0400 keeps only the sublanguage
  // bits of 0x0404; its primary part is zero, so it is English like the neutral id.
  const struct {
    const char* label;
    unsigned short languageId;
    UiLanguage language;
  } rows[] = {
      {"zh-CN", 0x0804, UiLanguage::kChinese},  {"zh-TW", 0x0404, UiLanguage::kChinese},
      {"zh-HK", 0x0c04, UiLanguage::kChinese},  {"zh-SG", 0x1004, UiLanguage::kChinese},
      {"en-US", 0x0409, UiLanguage::kEnglish},  {"ja-JP", 0x0411, UiLanguage::kEnglish},
      {"neutral", 0x0000, UiLanguage::kEnglish}, {"0x0404 sublanguage bits only", 0x0400,
                                                  UiLanguage::kEnglish},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(LanguageOfWindowsLanguage(row.languageId), row.language);
  }
}

// Chinese status texts map to English with their numbers carried over (2/5, 404, 9999, 712), and
// ReasonOfStatus gives each text a reason key. Two different Chinese sign-in texts share one
// English text and one reason. The near misses (a missing count, a non-digit count, an added '!')
// and a server's own words pass unchanged with an empty reason, so only whole texts that fit a
// known form are translated.
TEST(StatusLanguageTest, StatusTextsInEnglish) {
  struct Row {
    std::string chinese;
    std::string english;
    std::string reason;
  };
  const Row rows[] = {
      {"正在获取页面...", "Fetching the page...", "fetching_page"},
      {"正在下载...", "Downloading...", "downloading"},
      {"正在下载... 2/5", "Downloading... 2/5", "downloading"},
      {"下载中 9999/9999 100%", "Downloading 9999/9999 100%", "downloading"},
      {"下载完毕", "Done", "done"},
      {"成功 4，失败 1", "Saved 4, failed 1", "some_failed"},
      {"下载完毕，实况失败 2", "Done, 2 live motions failed", "motions_failed"},
      {"笔记不存在或不可见", "Note missing or hidden", "note_missing"},
      {"需要验证，请稍后再试", "Verification needed, retry later", "verification"},
      {"获取失败：404", "Fetch failed: 404", "http_status"},
      {"获取失败", "Fetch failed", "fetch_failed"},
      {"需要登录（请设置 Cookie）", "Sign-in needed (set a cookie)", "sign_in_needed"},
      {"需要登录", "Sign-in needed (set a cookie)", "sign_in_needed"},
      {"链接已失效，请重新复制", "Link expired, copy it again", "link_expired"},
      {"不是笔记页面", "Not a note page", "not_a_note_page"},
      {"712 服务器未响应! (connection reset by peer)",
       "712 The server did not respond! (connection reset by peer)", "timeout"},
      {"701 解析URL地址失败!", "701 Cannot read the address!", "bad_address"},
      // Not the table's: a server's words and near misses pass as they are.
      {"418 I'm a teapot", "418 I'm a teapot", ""},
      {"正在下载... 2/", "正在下载... 2/", ""},
      {"成功 x，失败 1", "成功 x，失败 1", ""},
      {"下载完毕!", "下载完毕!", ""},
      {"", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.chinese);
    // Chinese mode must return the input byte for byte, whether or not the text is in the table.
    EXPECT_EQ(StatusInLanguage(row.chinese, UiLanguage::kEnglish), row.english);
    EXPECT_EQ(StatusInLanguage(row.chinese, UiLanguage::kChinese), row.chinese);
    EXPECT_EQ(ReasonOfStatus(row.chinese), row.reason);
  }
}

// Every text the job can write into the status bar, at its largest counts, has English words
// (none is left in Chinese) that carry the same numbers.
TEST(StatusLanguageTest, EveryTextTheJobWritesHasItsEnglish) {
  for (const StatusTextSample& sample : StatusTextSamples()) {
    const std::string chinese = TextToUtf8(sample.text);
    SCOPED_TRACE(chinese);
    const std::string english = StatusInLanguage(chinese, UiLanguage::kEnglish);
    EXPECT_FALSE(ReasonOfStatus(chinese).empty());
    for (const char c : english) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << english;
    for (const char c : chinese) {
      if (c >= '0' && c <= '9') {
        EXPECT_NE(english.find(c), std::string::npos) << english;
      }
    }
  }
}

// ReasonText returns a fixed text per reason key and language. Both some_failed, whose status
// texts carry counts, and an unknown reason give the empty string.
TEST(StatusLanguageTest, FixedTextsByReason) {
  EXPECT_EQ(ReasonText("not_the_site", UiLanguage::kChinese), "不是小红书的地址");
  EXPECT_EQ(ReasonText("not_the_site", UiLanguage::kEnglish), "Not a Xiaohongshu address");
  EXPECT_EQ(ReasonText("sign_in_needed", UiLanguage::kChinese), "需要登录（请设置 Cookie）");
  EXPECT_EQ(ReasonText("some_failed", UiLanguage::kEnglish), "");
  EXPECT_EQ(ReasonText("no such reason", UiLanguage::kEnglish), "");
}

}  // namespace
}  // namespace quorvane
