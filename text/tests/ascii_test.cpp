/*
 * Tests the ASCII-only character helpers: classification, case mapping, case-blind comparison,
 * prefix, suffix and search, and trimming. Bytes above 0x7F are never counted as letters, digits
 * or white space and keep their value through every mapping. The rows include the bytes just
 * outside 'A'..'Z' and 'a'..'z', so a range check that is off by one shows up as a failure.
 */
#include "quorvane/text/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// Blank means only space and tab. White space adds '\n', '\v', '\f' and '\r'. The bytes 0x08 and
// 0x0E, just below and above that run, count as neither. IsAsciiAlnum is held to be exactly digit
// or letter.
TEST(AsciiTest, ClassifiesOnlyAsciiBytes) {
  const struct {
    char c;
    bool digit;
    bool letter;
    bool hex;
    bool blank;
    bool space;
    char lower;
    char upper;
  } rows[] = {
      {'0', true, false, true, false, false, '0', '0'},
      {'9', true, false, true, false, false, '9', '9'},
      {'a', false, true, true, false, false, 'a', 'A'},
      {'F', false, true, true, false, false, 'f', 'F'},
      {'g', false, true, false, false, false, 'g', 'G'},
      {'Z', false, true, false, false, false, 'z', 'Z'},
      {'@', false, false, false, false, false, '@', '@'},  // the byte before 'A'
      {'[', false, false, false, false, false, '[', '['},  // the byte after 'Z'
      {'`', false, false, false, false, false, '`', '`'},  // the byte before 'a'
      {'{', false, false, false, false, false, '{', '{'},  // the byte after 'z'
      {' ', false, false, false, true, true, ' ', ' '},
      {'\t', false, false, false, true, true, '\t', '\t'},
      {'\n', false, false, false, false, true, '\n', '\n'},
      {'\v', false, false, false, false, true, '\v', '\v'},
      {'\f', false, false, false, false, true, '\f', '\f'},
      {'\r', false, false, false, false, true, '\r', '\r'},
      {'\x08', false, false, false, false, false, '\x08', '\x08'},
      {'\x0E', false, false, false, false, false, '\x0E', '\x0E'},
      // Bytes beyond ASCII are nothing and keep their value.
      {'\xC1', false, false, false, false, false, '\xC1', '\xC1'},
      {'\xE1', false, false, false, false, false, '\xE1', '\xE1'},
      {'\xA0', false, false, false, false, false, '\xA0', '\xA0'},
  };
  for (const auto& row : rows) {
    // The byte goes through unsigned char before int so that, where char is signed, '\xC1' prints
    // as 193 rather than -63.
    SCOPED_TRACE(::testing::Message()
                 << "byte " << static_cast<int>(static_cast<unsigned char>(row.c)));
    EXPECT_EQ(IsAsciiDigit(row.c), row.digit);
    EXPECT_EQ(IsAsciiLetter(row.c), row.letter);
    EXPECT_EQ(IsAsciiAlnum(row.c), row.digit || row.letter);
    EXPECT_EQ(IsAsciiHexDigit(row.c), row.hex);
    EXPECT_EQ(IsAsciiBlank(row.c), row.blank);
    EXPECT_EQ(IsAsciiSpace(row.c), row.space);
    EXPECT_EQ(AsciiLower(row.c), row.lower);
    EXPECT_EQ(AsciiUpper(row.c), row.upper);
  }
}

// Each pair is compared in both orders to hold the comparison symmetric. '@' (0x40) and '`' (0x60)
// differ by the same 0x20 as 'A' and 'a', as do '[' and '{'. So folding that flipped that bit
// without checking for a letter would wrongly match them.
TEST(AsciiTest, ComparesWithoutLetterCase) {
  const struct {
    std::string_view a;
    std::string_view b;
    bool equal;
  } rows[] = {
      {"Location", "location", true},
      {"HTTPS", "https", true},
      {"", "", true},
      {"a", "", false},
      {"ab", "abc", false},
      // Only letters fold: '@' and '`' are not 'A' and 'a' in another case.
      {"@", "`", false},
      {"[", "{", false},
      // Bytes beyond ASCII match only themselves.
      {"\xC3\xA9", "\xC3\x89", false},
      {"\xC3\xA9", "\xC3\xA9", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + std::string(row.b));
    EXPECT_EQ(EqualsIgnoringAsciiCase(row.a, row.b), row.equal);
    EXPECT_EQ(EqualsIgnoringAsciiCase(row.b, row.a), row.equal);
  }
  // AsciiLowered returns a lowered copy in which only ASCII letters change; the two-byte sequence
  // at the end stays byte for byte.
  EXPECT_EQ(AsciiLowered("Www.XiaoHongShu.COM/\xC3\x89"), "www.xiaohongshu.com/\xC3\x89");
}

// The found column is the index of the first case-blind match, or npos. An empty part matches at 0
// and both starts and ends any text, including an empty one.
TEST(AsciiTest, StartsEndsAndFindsWithoutLetterCase) {
  const struct {
    std::string_view text;
    std::string_view part;
    bool starts;
    bool ends;
    size_t found;
  } rows[] = {
      {"HTTP://h", "http://", true, false, 0},
      {"www.XHSLINK.com", "xhslink.COM", false, true, 4},
      {"abc", "", true, true, 0},
      {"", "", true, true, 0},
      {"ab", "abc", false, false, std::string_view::npos},
      {"a-b-B", "b", false, true, 2},
      {"xLocation: y", "location:", false, false, 1},
      {"@", "`", false, false, std::string_view::npos},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " / " + std::string(row.part));
    EXPECT_EQ(StartsWithIgnoringAsciiCase(row.text, row.part), row.starts);
    EXPECT_EQ(EndsWithIgnoringAsciiCase(row.text, row.part), row.ends);
    EXPECT_EQ(FindIgnoringAsciiCase(row.text, row.part), row.found);
  }
  // From an offset on.
  EXPECT_EQ(FindIgnoringAsciiCase("aXbxc", "x", 2), 3u);
  EXPECT_EQ(FindIgnoringAsciiCase("abc", "", 3), 3u);
  EXPECT_EQ(FindIgnoringAsciiCase("abc", "", 4), std::string_view::npos);
  EXPECT_EQ(FindIgnoringAsciiCase("abc", "c", 3), std::string_view::npos);
}

// TrimAsciiBlanks strips only spaces and tabs from both ends. TrimAsciiSpaces strips all six
// white-space bytes. Inner white space is kept in both.
TEST(AsciiTest, TrimsBlanksOrWhiteSpace) {
  const struct {
    std::string_view text;
    std::string_view blanksTrimmed;
    std::string_view spacesTrimmed;
  } rows[] = {
      {" \t/next\t ", "/next", "/next"},
      {"\r\n x \n", "\r\n x \n", "x"},
      {"\v\fa b\f", "\v\fa b\f", "a b"},
      {"   ", "", ""},
      {"", "", ""},
      {"a", "a", "a"},
      // U+3000 and U+00A0 are not ASCII white space.
      {"\xE3\x80\x80x\xC2\xA0", "\xE3\x80\x80x\xC2\xA0", "\xE3\x80\x80x\xC2\xA0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    EXPECT_EQ(TrimAsciiBlanks(row.text), row.blanksTrimmed);
    EXPECT_EQ(TrimAsciiSpaces(row.text), row.spacesTrimmed);
  }
}

}  // namespace
}  // namespace quorvane
