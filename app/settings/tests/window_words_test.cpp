// The windows' words: the table the Windows window reads says what the Linux window's English
// translation (app/window/translations/quorvane_en.ts) says for the same Chinese text, so that
// the two windows speak alike; and the numbers go into their places.
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "quorvane/settings/window_words.h"

namespace quorvane {
namespace {

// The text between the first open and the next close, from position on; false when there is
// none. position moves past it.
bool NextElement(const std::string& xml, const std::string& name, size_t* position,
                 std::string* text) {
  const std::string open = "<" + name + ">";
  const std::string close = "</" + name + ">";
  const size_t start = xml.find(open, *position);
  if (start == std::string::npos) return false;
  const size_t end = xml.find(close, start);
  if (end == std::string::npos) return false;
  *text = xml.substr(start + open.size(), end - start - open.size());
  *position = end + close.size();
  return true;
}

std::string Unescaped(const std::string& text) {
  static const std::pair<std::string, std::string> kEntities[] = {
      {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [entity, character] : kEntities) {
      if (text.compare(i, entity.size(), entity) == 0) {
        out += character;
        i += entity.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// Every source of the .ts with its translations (a source may appear in several contexts).
std::map<std::string, std::set<std::string>> Translations(const std::string& file) {
  std::ifstream stream(file, std::ios::binary);
  std::stringstream whole;
  whole << stream.rdbuf();
  const std::string xml = whole.str();
  std::map<std::string, std::set<std::string>> translations;
  size_t position = 0;
  std::string message;
  while (NextElement(xml, "message", &position, &message)) {
    size_t inside = 0;
    std::string source, translation;
    if (!NextElement(message, "source", &inside, &source)) continue;
    if (!NextElement(message, "translation", &inside, &translation)) continue;
    translations[Unescaped(source)].insert(Unescaped(translation));
  }
  return translations;
}

TEST(WindowWordsTest, EveryRowSaysWhatTheLinuxWindowsTranslationSays) {
  const auto translations = Translations(QUORVANE_WINDOW_TRANSLATION_FILE);
  ASSERT_FALSE(translations.empty()) << "cannot read " << QUORVANE_WINDOW_TRANSLATION_FILE;
  std::set<std::string_view> seen;
  for (const WindowWord& word : WindowWords()) {
    SCOPED_TRACE(std::string(word.chinese));
    EXPECT_TRUE(seen.insert(word.chinese).second) << "the table has this text twice";
    const auto found = translations.find(std::string(word.chinese));
    ASSERT_NE(found, translations.end()) << "the Linux window has no such text";
    EXPECT_EQ(found->second, std::set<std::string>{std::string(word.english)});
    EXPECT_EQ(WindowWordInLanguage(word.chinese, UiLanguage::kEnglish), word.english);
    EXPECT_EQ(WindowWordInLanguage(word.chinese, UiLanguage::kChinese), word.chinese);
  }
}

TEST(WindowWordsTest, ATextTheTableLacksStaysAsItIs) {
  EXPECT_EQ(WindowWordInLanguage("没有这一行", UiLanguage::kEnglish), "没有这一行");
  EXPECT_EQ(WindowWordInLanguage("", UiLanguage::kEnglish), "");
}

TEST(WindowWordsTest, NumbersGoIntoTheirPlaces) {
  struct Row {
    const char* pattern;
    std::initializer_list<std::string_view> numbers;
    const char* text;
  };
  const Row rows[] = {
      {"%1/%2 篇", {"2", "5"}, "2/5 篇"},
      {"%2 then %1", {"a", "b"}, "b then a"},
      {"%1 篇完成，%2 篇失败", {"4", "1"}, "4 篇完成，1 篇失败"},
      {"%3 missing", {"1"}, "%3 missing"},
      {"100% and %", {}, "100% and %"},
      {"%1%1", {"x"}, "xx"},
      {"%0 %a", {"x"}, "%0 %a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pattern);
    EXPECT_EQ(WithNumbers(row.pattern, row.numbers), row.text);
  }
  EXPECT_EQ(
      WithNumbers(WindowWordInLanguage("%1 篇完成，%2 篇失败", UiLanguage::kEnglish), {"4", "1"}),
      "Notes done: 4, failed: 1");
}

}  // namespace
}  // namespace quorvane
