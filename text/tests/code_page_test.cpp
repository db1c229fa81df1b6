#include "quorvane/text/code_page.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <algorithm>
#include <cstdint>
#include <string>

#include "charset_labels.h"
#include "code_page_direct.h"
#include "test_support.h"

namespace quorvane {
namespace {

using testing_support::Bytes;
using testing_support::Gbk;
using testing_support::Hex;

// The UTF-8 and UTF-16LE bytes of units, as a page in either set would hold them. Written here
// rather than with a library's converter, so that the test is the same on every system.
std::string Utf8Of(std::u16string_view units) {
  std::string utf8;
  for (std::size_t at = 0; at < units.size(); ++at) {
    char32_t codePoint = units[at];
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF && at + 1 < units.size() &&
        units[at + 1] >= 0xDC00 && units[at + 1] <= 0xDFFF) {
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[++at] - 0xDC00);
    } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      ADD_FAILURE() << "an unpaired surrogate has no UTF-8 form";
    }
    if (codePoint < 0x80) {
      utf8 += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
      utf8 += static_cast<char>(0xC0 | codePoint >> 6);
      utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
      utf8 += static_cast<char>(0xE0 | codePoint >> 12);
      utf8 += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | codePoint >> 18);
      utf8 += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
      utf8 += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
  }
  return utf8;
}

std::string Utf16LeOf(std::u16string_view units) {
  std::string bytes;
  for (const char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// ---- AnsiToWide ----

TEST(AnsiToWideTest, KnownPairs) {
  const struct {
    const char* name;
    std::string_view gbk;
    std::string_view utf16le;
  } rows[] = {
      {"empty: no terminator", "", ""},
      {"ASCII", "a", std::string_view("a\0\0\0", 4)},
      {"中", "\xD6\xD0", std::string_view("\x2D\x4E\0\0", 4)},
      {"full-width space", "\xA1\xA1", std::string_view("\x00\x30\0\0", 4)},
      {"0x80 is the euro sign", "\x80", std::string_view("\xAC\x20\0\0", 4)},
      {"mixed", "a\xD6\xD0z", std::string_view("a\0\x2D\x4Ez\0\0\0", 8)},
      {"丄 keeps its ASCII second byte", "\x81\x41", std::string_view("\x04\x4E\0\0", 4)},
      {"0xFF as Windows reads it", "\xFF", std::string_view("\xF5\xF8\0\0", 4)},
      // Sequences code page 936 does not define read as U+FFFD.
      {"broken pair at the end", "a\x81", std::string_view("a\0\xFD\xFF\0\0", 6)},
      {"lead byte before a space", "\x81 ", std::string_view("\xFD\xFF \0\0\0", 6)},
      {"lead byte before DEL", "\x81\x7F", std::string_view("\xFD\xFF\x7F\0\0\0", 6)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Hex(AnsiToWide(Text(row.gbk)).View()), Hex(row.utf16le));
  }
}

// ---- WideToAnsi ----

TEST(WideToAnsiTest, KnownPairs) {
  const struct {
    const char* name;
    std::string_view utf16le;
    std::string_view gbk;
  } rows[] = {
      {"中 with terminator", std::string_view("\x2D\x4E\0\0", 4), "\xD6\xD0"},
      {"no terminator", std::string_view("a\0b\0", 4), "ab"},
      {"stops at the first zero unit", std::string_view("a\0\0\0b\0", 6), "a"},
      {"odd last byte ignored", std::string_view("a\0b", 3), "a"},
      {"single byte", "a", ""},
      {"empty", "", ""},
      {"zero unit first", std::string_view("\0\0a\0", 4), ""},
      {"zero byte inside a unit is no terminator", std::string_view("\0\x4E", 2), "\xD2\xBB"},
      {"full-width space", std::string_view("\x00\x30", 2), "\xA1\xA1"},
      {"euro sign", "\xAC\x20", "\x80"},
      // What code page 936 cannot show comes out as "?".
      {"U+1F600", "\x3D\xD8\x00\xDE", "?"},
      {"unpaired high surrogate",
       std::string_view("\x3D\xD8"
                        "a\0",
                        4),
       "?a"},
      {"unpaired low surrogate",
       std::string_view("\x00\xDE"
                        "a\0",
                        4),
       "?a"},
      {"high surrogate at the end", std::string_view("a\0\x3D\xD8", 4), "a?"},
      {"U+00C0 has no exact form", std::string_view("\xC0\x00", 2), "?"},
      {"U+FFFD", "\xFD\xFF", "?"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Hex(WideToAnsi(Bytes(row.utf16le)).View()), Hex(row.gbk));
  }
}

// Nothing is dropped: each character code page 936 lacks becomes one "?",
// default-ignorable ones (zero-width, bidi controls, variation selectors,
// fillers, the byte-order mark, tags) included.
TEST(WideToAnsiTest, DefaultIgnorableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Hex(WideToAnsi(Bytes(std::string_view("a\0\x0B\x20"
                                                  "b\0",
                                                  6)))
                    .View()),
            "61 3F 62");
  const struct {
    char32_t first;
    char32_t last;
  } ranges[] = {
      {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},
      {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
      {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},   {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
      {0xE0100, 0xE01EF}, {0x1D173, 0x1D17A},
  };
  for (const auto& range : ranges) {
    for (char32_t character = range.first; character <= range.last; ++character) {
      SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(character));
      std::u16string units = u"a";
      if (character > 0xFFFF) {
        units += static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
      } else {
        units += static_cast<char16_t>(character);
      }
      units += u"b";
      std::string bytes;
      for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
      }
      EXPECT_EQ(WideToAnsi(ByteSet(bytes)).View(), "a?b");
      EXPECT_EQ(Utf16ToText(units).View(), "a?b");
    }
  }
}

// Every BMP unit but zero and the surrogates, between two Chinese characters,
// comes out as its own character (which reads back as that unit) or as "?":
// never as nothing and never as more than one character.
TEST(WideToAnsiTest, EveryBmpUnitBecomesOneCharacter) {
  for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    const char16_t units[] = {u'\x4E2D', static_cast<char16_t>(unit), u'\x4E2D'};
    const std::string bytes{
        '\x2D', '\x4E', static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8),
        '\x2D', '\x4E'};
    const Text text = WideToAnsi(ByteSet(bytes));
    ASSERT_EQ(text, Utf16ToText(std::u16string_view(units, 3))) << std::hex << unit;
    const std::string_view middle =
        text.View().substr(2, std::max<std::size_t>(text.View().size(), 4) - 4);
    ASSERT_TRUE(text.View().starts_with("\xD6\xD0") && text.View().ends_with("\xD6\xD0"))
        << std::hex << unit << ": " << Hex(text.View());
    ASSERT_TRUE(middle.size() == 1 || middle.size() == 2)
        << std::hex << unit << ": " << Hex(middle);
    if (middle == "?" && unit != u'?') continue;
    ASSERT_EQ(TextToUtf16(Text(middle)), std::u16string(1, static_cast<char16_t>(unit)))
        << std::hex << unit << ": " << Hex(middle);
  }
}

// A base letter and combining marks become the precomposed character where
// code page 936 has it, and stay separate characters where it does not.
TEST(WideToAnsiTest, ComposesCombiningMarks) {
  const struct {
    const char* name;
    std::u16string_view units;
    std::string_view gbk;
  } rows[] = {
      {"e + acute", u"e\u0301", "\xA8\xA6"},
      {"a + macron", u"a\u0304", "\xA8\xA1"},
      {"u + diaeresis + macron (pinyin)", u"u\u0308\u0304", "\xA8\xB5"},
      {"u + diaeresis + acute", u"u\u0308\u0301", "\xA8\xB6"},
      {"marks in the other order do not compose", u"u\u0304\u0308", "u??"},
      {"e + circumflex", u"e\u0302", "\xA8\xBA"},
      {"in a text", u"caf\u0065\u0301 \u4E2D", "caf\xA8\xA6 \xD6\xD0"},
      {"no composed form", u"x\u0301", "x?"},
      {"composed form not in code page 936", u"A\u0300", "A?"},
      {"after a Chinese character", u"\u4E2D\u0301", "\xD6\xD0?"},
      {"mark at the start", u"\u0301e", "?e"},
      {"after a character code page 936 lacks", u"\u00C0\u0301", "??"},
      {"already composed", u"\u00E9", "\xA8\xA6"},
      {"supplementary mark", u"a\U0001D165b", "a?b"},
      {"composed then a mark left over", u"a\u0304\u0301", "\xA8\xA1?"},
      {"marks reordered first: a + dot below has no form", u"a\u0304\u0323", "a??"},
      {"after a surrogate pair", u"\U0001F600\u0301", "??"},
      {"voiced-sound mark: か + U+3099 gives が", u"\u304B\u3099", "\xA4\xAC"},
      // Only composition: a base that NFC replaces by its own canonical mapping is written as
      // it stands, followed by a mark or not.
      {"compatibility ideograph alone", u"\uFABE", "?"},
      {"compatibility ideograph + mark: not its unified ideograph", u"\uFABE\u032E", "??"},
      {"ohm sign + mark: not omega", u"\u2126\u0301", "??"},
      // A Hangul vowel or final consonant jamo is a letter, yet joins what precedes it.
      {"ano teleia + final jamo: not the middle dot", u"\u0387\u11C2", "??"},
      {"ohm sign + final jamo: not omega", u"\u2126\u11C2", "??"},
      {"Hangul syllable + jamo: code page 936 has no Hangul", u"\uAC00\u1187\u11C2", "???"},
      {"Hangul jamo compose to a syllable it lacks", u"\u1100\u1161\u11C2", "???"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Hex(Utf16ToText(row.units).View()), Hex(row.gbk));
    EXPECT_EQ(Hex(WideToAnsi(ByteSet(Utf16LeOf(row.units))).View()), Hex(row.gbk));
    EXPECT_EQ(Hex(EncodeCodePage936Directly(row.units).View()), Hex(row.gbk));
    EXPECT_EQ(Hex(TextFromUtf8(Utf8Of(row.units)).View()), Hex(row.gbk));
    // A page is decoded by the same rules as a whole text.
    EXPECT_EQ(Hex(DecodeCharset(Utf8Of(row.units), "utf-8").value_or(Text()).View()), Hex(row.gbk));
    EXPECT_EQ(Hex(DecodeCharset(Utf16LeOf(row.units), "utf-16le").value_or(Text()).View()),
              Hex(row.gbk));
  }
  EXPECT_EQ(Hex(TextFromUtf8("e\xCC\x81").View()), "A8 A6");
}

// The conversion writes through a 16 KiB buffer; a mark whose base is the
// last character that fitted still composes with it.
TEST(WideToAnsiTest, ComposesAcrossTheWriteBuffer) {
  for (const std::size_t before :
       {16380u, 16381u, 16382u, 16383u, 16384u, 16385u, 8190u, 8191u, 8192u}) {
    for (const bool chinese : {false, true}) {
      SCOPED_TRACE(testing::Message() << before << (chinese ? " Chinese" : " ASCII"));
      std::u16string units(before, chinese ? u'\x4E2D' : u'a');
      units += u"e\u0301z";
      const Text text = Utf16ToText(units);
      const std::size_t width = chinese ? 2 : 1;
      ASSERT_EQ(text.View().size(), before * width + 3);
      EXPECT_EQ(Hex(text.View().substr(before * width)), "A8 A6 7A");
    }
  }
}

TEST(WideToAnsiTest, UnalignedBytes) {
  // A byte set cut out of a larger buffer at an odd offset.
  const std::string buffer(
      "x\x2D\x4E"
      "a\0",
      5);
  const ByteSet bytes = BytesFromPointer(buffer.data() + 1, 4);
  EXPECT_EQ(Hex(WideToAnsi(bytes).View()), "D6 D0 61");
}

TEST(CodePageTest, EveryTwoByteCharacterRoundTrips) {
  int checked = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int second = 0x40; second <= 0xFE; ++second) {
      if (second == 0x7F) continue;
      const char pair[] = {static_cast<char>(lead), static_cast<char>(second), 0};
      const ByteSet wide = AnsiToWide(Text(pair));
      ASSERT_EQ(wide.Size(), 4) << Hex(pair);
      if (wide.View().substr(0, 2) == "\xFD\xFF") continue;  // not defined
      ASSERT_EQ(Hex(WideToAnsi(wide).View()), Hex(pair));
      ++checked;
    }
  }
  EXPECT_GT(checked, 21000);  // GBK defines 21886 two-byte characters plus user areas
}

TEST(CodePageTest, LongTextRoundTrips) {
  Text text;
  for (int i = 0; i < 200000; ++i) text.Append(i % 3 == 0 ? "\xD6\xD0" : "ab");
  const ByteSet wide = AnsiToWide(text);
  EXPECT_EQ(wide.Size(), 2 * (text.Length() - 66667 + 1));
  EXPECT_EQ(WideToAnsi(wide), text);
}

// ---- native UTF-16 ----

TEST(Utf16Test, BothWays) {
  EXPECT_EQ(TextToUtf16(Gbk("a中")), u"a中");
  EXPECT_EQ(TextToUtf16(Text()), u"");
  EXPECT_EQ(Utf16ToText(u"a中").View(), "a\xD6\xD0");
  EXPECT_EQ(Utf16ToText(std::u16string_view(u"a\0b", 3)).View(), "a");
  EXPECT_EQ(Utf16ToText(u"").View(), "");
  EXPECT_EQ(Utf16ToText(u"\U0001F600!").View(), "?!");
}

// ---- UTF-8 ----

TEST(Utf8Test, FromUtf8) {
  const struct {
    const char* name;
    std::string_view utf8;
    std::string_view gbk;
  } rows[] = {
      {"ASCII", "abc", "abc"},
      {"Chinese", "中文", "\xD6\xD0\xCE\xC4"},
      {"stops at the first zero byte", std::string_view("a\0b", 3), "a"},
      {"not in code page 936", "\xF0\x9F\x98\x80", "?"},
      {"malformed",
       "a\xFF"
       "b",
       "a?b"},
      {"truncated sequence", "a\xE4\xB8", "a?"},
      {"empty", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Hex(TextFromUtf8(row.utf8).View()), Hex(row.gbk));
  }
  EXPECT_EQ(TextFromUtf8(u8"引号").View(), "\xD2\xFD\xBA\xC5");
}

TEST(Utf8Test, ToUtf8) {
  EXPECT_EQ(TextToUtf8(Text("a\xD6\xD0\xA1\xA1\x80")), "a中\u3000€");
  EXPECT_EQ(TextToUtf8(Text()), "");
  EXPECT_EQ(TextToUtf8(Text("a\x81")), "a\uFFFD");
}

// ---- DecodeCharset ----

// Whether this system can read the set the label names. ICU reads every set of the label
// table; Windows those it has a code page for (not ISO-8859-10 and ISO-8859-14, and wine lacks
// GB18030 and ISO-2022-JP too), and DecodeCharset gives no value for the others.
bool SystemReadsCharset(std::string_view label) {
#if defined(_WIN32)
  const std::optional<unsigned> codePage = CodePageForCharsetLabel(label);
  return codePage && (*codePage == CP_UTF8 || *codePage == 1200 || *codePage == 1201 ||
                      IsValidCodePage(*codePage));
#else
  return ConverterForCharsetLabel(label).has_value();
#endif
}

TEST(DecodeCharsetTest, KnownSets) {
  const struct {
    const char* name;
    std::string_view bytes;
    std::string_view charset;
    std::string_view gbk;
  } rows[] = {
      {"UTF-8", "a中", "utf-8", "a\xD6\xD0"},
      {"letter case of the name", "a中", "UTF-8", "a\xD6\xD0"},
      {"Windows name", "\xD6\xD0", "cp936", "\xD6\xD0"},
      {"gb2312", "\xD6\xD0", "gb2312", "\xD6\xD0"},
      {"Latin-1 letter code page 936 has", "caf\xE9", "iso-8859-1", "caf\xA8\xA6"},
      {"Latin-1 letter code page 936 lacks", "\xC0", "iso-8859-1", "?"},
      {"windows-1252 euro", "\x80", "windows-1252", "\x80"},
      {"Shift_JIS", "\x93\xFA\x96\x7B", "shift_jis", "\xC8\xD5\xB1\xBE"},
      {"Big5", "\xA4\xA4", "big5", "\xD6\xD0"},
      {"UTF-16LE with zero bytes", std::string_view("a\0-N", 4), "utf-16le", "a\xD6\xD0"},
      {"stops at the first zero character", std::string_view("a\0b", 3), "utf-8", "a"},
      {"UTF-16 stops at a zero unit", std::string_view("a\0\0\0b\0", 6), "utf-16le", "a"},
      {"malformed UTF-8",
       "a\xFF"
       "b",
       "utf-8", "a?b"},
      {"undefined windows-1252 byte", "a\x81", "windows-1252", "a?"},
      {"not in code page 936", "\xF0\x9F\x98\x80", "utf-8", "?"},
      {"combining mark composed", "caf\x65\xCC\x81", "utf-8", "caf\xA8\xA6"},
      {"UTF-16 letter + mark", std::string_view("e\0\x01\x03", 4), "utf-16le", "\xA8\xA6"},
      // The fuzz finding: a broken sequence, U+0387 and a Hangul final jamo after it.
      {"ano teleia + jamo stays itself", "a\xE1\x86\xCE\x87\xE1\x87\x82", "UTF8", "a???"},
      {"empty input", "", "utf-8", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<Text> decoded = DecodeCharset(row.bytes, row.charset);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(Hex(decoded->View()), Hex(row.gbk));
  }
}

// A page is read in pieces of some thousand UTF-16 units: combining marks after
// the end of a piece still compose with the character before it, a surrogate
// pair split there is still one character, and a run of marks longer than a
// piece is still one base with its marks.
TEST(DecodeCharsetTest, ComposesAcrossPieces) {
  for (const std::size_t before : {8188u, 8189u, 8190u, 8191u, 8192u, 8193u, 16383u, 16384u}) {
    for (const bool chinese : {false, true}) {
      SCOPED_TRACE(testing::Message() << before << (chinese ? " Chinese" : " ASCII"));
      const std::u16string lead(before, chinese ? u'\x4E2D' : u'a');
      const std::size_t leadBytes = before * (chinese ? 2 : 1);
      const struct {
        std::u16string_view units;
        const char* gbk;
      } tails[] = {
          {u"e\u0301z", "A8 A6 7A"}, {u"u\u0308\u0304z", "A8 B5 7A"}, {u"\U0001F600z", "3F 7A"}};
      for (const auto& tail : tails) {
        const std::u16string units = lead + std::u16string(tail.units);
        for (const auto& [page, charset] :
             {std::pair(Utf8Of(units), "utf-8"), std::pair(Utf16LeOf(units), "utf-16le")}) {
          SCOPED_TRACE(charset);
          const std::optional<Text> decoded = DecodeCharset(page, charset);
          ASSERT_TRUE(decoded.has_value());
          ASSERT_GE(decoded->View().size(), leadBytes);
          EXPECT_EQ(Hex(decoded->View().substr(leadBytes)), tail.gbk);
          EXPECT_EQ(decoded->View().substr(0, leadBytes), Utf16ToText(lead).View());
        }
      }
    }
  }
  std::u16string marks = u"e";
  marks += std::u16string(20000, u'\u0301');
  marks += u"e\u0301";
  const std::optional<Text> decoded = DecodeCharset(Utf8Of(marks), "utf-8");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->View(), "\xA8\xA6" + std::string(19999, '?') + "\xA8\xA6");
}

// UTF-8 is read a piece at a time: a sequence, whole or broken, that a piece
// ends in reads as it does in the whole text.
TEST(DecodeCharsetTest, Utf8SequencesAcrossPieces) {
  const std::string_view sequences[] = {
      "\xE4\xB8\xAD",          // 中
      "\xF0\x9F\x98\x80",      // a supplementary character
      "\xE4\xB8",              // cut short
      "\xE4\xB8\xE4\xB8\xAD",  // cut short, then whole
      "\x80\x80\x80\x80\x80",  // continuation bytes alone
      "\xED\xA0\x80",          // a surrogate written in UTF-8
      "\xF4\x90\x80\x80",      // above U+10FFFF
      "\xC0\xAF",              // overlong
      "\xF8\x88\x80\x80\x80",  // five bytes
      "e\xCC\x81",             // a letter and a mark
  };
  for (std::size_t before = 8184; before <= 8193; ++before) {
    for (const std::string_view sequence : sequences) {
      SCOPED_TRACE(testing::Message() << before << " " << Hex(sequence));
      const std::string page = std::string(before, 'a') + std::string(sequence) + "z";
      const std::optional<Text> decoded = DecodeCharset(page, "utf-8");
      ASSERT_TRUE(decoded.has_value());
      EXPECT_EQ(Hex(decoded->View().substr(std::min(before, decoded->View().size()))),
                Hex(TextFromUtf8(page).View().substr(before)));
      EXPECT_EQ(decoded->View().size(), TextFromUtf8(page).View().size());
    }
  }
}

// Pages that declare a GBK label are read as GBK (code page 936), as browsers
// read them: 堃 (not in GB2312) and the euro sign survive, in any letter
// case, with blanks around the name.
TEST(DecodeCharsetTest, GbkLabels) {
  const std::string gbk = "\x88\xD2\xD6\xD0\x80";  // 堃中€
  for (const std::string_view label :
       {"gb2312", "GB2312", "Gb2312", " gb2312\t", "gbk", "GBK", "x-gbk", "X-GBK", "chinese",
        "csgb2312", "csiso58gb231280", "gb_2312", "gb_2312-80", "iso-ir-58"}) {
    SCOPED_TRACE(label);
    const std::optional<Text> decoded = DecodeCharset(gbk, label);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(Hex(decoded->View()), Hex(gbk));
  }
  EXPECT_EQ(Hex(DecodeCharset(gbk, "gbk")->View()), Hex(Gbk("堃中€").View()));
}

TEST(DecodeCharsetTest, OtherChineseLabels) {
  const struct {
    std::string_view label;
    std::string_view bytes;
    std::string_view gbk;
  } rows[] = {
      // GB18030: the euro sign is a two-byte character, U+0080 a four-byte one.
      {"gb18030", "\x88\xD2\xD6\xD0\xA2\xE3", "\x88\xD2\xD6\xD0\x80"},
      {"GB18030", "\x81\x30\x81\x30z", "?z"},
      // Big5, with the Hong Kong supplement.
      {"big5", "\xA4\xA4\xA4\xE5", "\xD6\xD0\xCE\xC4"},
      {"BIG5", "\xA4\xA4", "\xD6\xD0"},
      {"big5-hkscs", "\xA4\xA4", "\xD6\xD0"},
      {"cn-big5", "\xA4\xA4", "\xD6\xD0"},
      {"csbig5", "\xA4\xA4", "\xD6\xD0"},
      {"x-x-big5", "\xA4\xA4", "\xD6\xD0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const std::optional<Text> decoded = DecodeCharset(row.bytes, row.label);
    if (!SystemReadsCharset(row.label)) {
      EXPECT_FALSE(decoded.has_value());
      continue;
    }
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(Hex(decoded->View()), Hex(row.gbk));
  }
}

// One or more labels of every other encoding browsers know, each read by its
// own converter.
TEST(DecodeCharsetTest, BrowserLabels) {
  const struct {
    std::string_view label;
    std::string_view bytes;
    std::string_view gbk;
  } rows[] = {
      // UTF-8
      {"utf8", "\xE4\xB8\xAD", "\xD6\xD0"},
      {"unicode-1-1-utf-8", "\xE4\xB8\xAD", "\xD6\xD0"},
      {"x-unicode20utf8", "\xE4\xB8\xAD", "\xD6\xD0"},
      // Latin-1 and ASCII are windows-1252: 0x80 is the euro sign.
      {"iso-8859-1", "\x80\xE9", "\x80\xA8\xA6"},
      {"latin1", "\x80", "\x80"},
      {"us-ascii", "ok\x80", "ok\x80"},
      {"ascii", "\x80", "\x80"},
      {"cp1252", "\x80", "\x80"},
      // ISO-8859-15 has the euro sign at 0xA4.
      {"iso-8859-15", "\xA4", "\x80"},
      {"l9", "\xA4", "\x80"},
      {"iso-8859-2", "ok", "ok"},
      {"latin2", "ok", "ok"},
      {"iso-8859-3", "ok", "ok"},
      {"iso-8859-4", "ok", "ok"},
      {"iso-8859-6", "ok", "ok"},
      {"iso-8859-8", "ok", "ok"},
      {"iso-8859-8-i", "ok", "ok"},
      {"iso-8859-10", "ok", "ok"},
      {"iso-8859-13", "ok", "ok"},
      {"iso-8859-14", "ok", "ok"},
      // Cyrillic А and Greek Α, which code page 936 has.
      {"iso-8859-5", "\xB0", "\xA7\xA1"},
      {"windows-1251", "\xC0", "\xA7\xA1"},
      {"koi8-r", "\xE1", "\xA7\xA1"},
      {"koi8-u", "\xE1", "\xA7\xA1"},
      {"ibm866", "\x80", "\xA7\xA1"},
      {"x-mac-cyrillic", "\x80", "\xA7\xA1"},
      {"iso-8859-7", "\xC1", "\xA6\xA1"},
      {"windows-1253", "\xC1", "\xA6\xA1"},
      {"macintosh", "ok", "ok"},
      {"windows-874", "ok", "ok"},
      {"tis-620", "ok", "ok"},
      {"windows-1250", "ok", "ok"},
      {"iso-8859-9", "ok", "ok"},
      {"windows-1254", "ok", "ok"},
      {"windows-1255", "ok", "ok"},
      {"windows-1256", "ok", "ok"},
      {"windows-1257", "ok", "ok"},
      {"windows-1258", "ok", "ok"},
      // Japanese: 日本.
      {"shift_jis", "\x93\xFA\x96\x7B", "\xC8\xD5\xB1\xBE"},
      {"sjis", "\x93\xFA\x96\x7B", "\xC8\xD5\xB1\xBE"},
      {"windows-31j", "\x93\xFA\x96\x7B", "\xC8\xD5\xB1\xBE"},
      {"euc-jp", "\xC6\xFC\xCB\xDC", "\xC8\xD5\xB1\xBE"},
      {"iso-2022-jp", "\x1B$BF|K\\\x1B(B", "\xC8\xD5\xB1\xBE"},
      // Korean: the ideographic space.
      {"euc-kr", "\xA1\xA1", "\xA1\xA1"},
      {"ks_c_5601-1987", "\xA1\xA1", "\xA1\xA1"},
      // UTF-16: the bare label is little-endian.
      {"utf-16", std::string_view("o\0k\0", 4), "ok"},
      {"unicode", std::string_view("o\0k\0", 4), "ok"},
      {"utf-16be", std::string_view("\0o\0k", 4), "ok"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const std::optional<Text> decoded = DecodeCharset(row.bytes, row.label);
    if (!SystemReadsCharset(row.label)) {
      EXPECT_FALSE(decoded.has_value());
      continue;
    }
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(Hex(decoded->View()), Hex(row.gbk));
  }
}

// A byte-order mark is dropped, and names the set whatever the page declares.
TEST(DecodeCharsetTest, ByteOrderMarks) {
  const struct {
    const char* name;
    std::string_view bytes;
    std::string_view charset;
    std::string_view gbk;
  } rows[] = {
      {"UTF-8 mark on a UTF-8 page",
       "\xEF\xBB\xBF"
       "a\xE4\xB8\xAD",
       "utf-8", "a\xD6\xD0"},
      {"UTF-8 mark on a page declared GBK", "\xEF\xBB\xBF\xE4\xB8\xAD", "gbk", "\xD6\xD0"},
      {"UTF-16LE mark", std::string_view("\xFF\xFE-N", 4), "utf-8", "\xD6\xD0"},
      {"UTF-16BE mark", std::string_view("\xFE\xFFN-", 4), "windows-1252", "\xD6\xD0"},
      {"only the first mark", "\xEF\xBB\xBF\xEF\xBB\xBF", "utf-8", "?"},
      {"a mark alone", "\xEF\xBB\xBF", "utf-8", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<Text> decoded = DecodeCharset(row.bytes, row.charset);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(Hex(decoded->View()), Hex(row.gbk));
  }
  // An unknown name still leaves the bytes to the caller.
  EXPECT_FALSE(DecodeCharset("\xEF\xBB\xBF", "x-no-such-set").has_value());
}

TEST(DecodeCharsetTest, UnknownNames) {
  for (const std::string_view name : {std::string_view("no-such-charset"), std::string_view(""),
                                      std::string_view("utf-8\0x", 7)}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DecodeCharset("abc", name).has_value());
  }
  // A known name after an unknown one still works.
  EXPECT_EQ(DecodeCharset("ok", "us-ascii").value_or(Text("failed")).View(), "ok");
}

TEST(DecodeCharsetTest, SwitchingBetweenSets) {
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(DecodeCharset("\xE4\xB8\xAD", "utf-8")->View(), "\xD6\xD0");
    EXPECT_EQ(DecodeCharset("\xA4\xA4", "big5")->View(), "\xD6\xD0");
  }
}

}  // namespace
}  // namespace quorvane
