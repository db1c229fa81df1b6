// The settings file's text as QSettings writes and reads it: written forms byte for byte, read
// forms of what QSettings and people write, and the round trip of every kind of value.
#include <string>

#include <gtest/gtest.h>

#include "quorvane/settings/ini_text.h"

namespace quorvane {
namespace {

// WriteIniText output is compared byte for byte. Keys without '/' go to [General], which comes
// first even when a grouped key is listed before them. Grouped keys keep their listed order inside
// their section, and the first '/' splits group from name. Deeper slashes are written as
// backslashes ("a/b/c" gives "[a]" and "b\c").
TEST(IniTextTest, WritesKeysAndValuesAsQSettingsDoes) {
  // entries is given to the writer in this order, and text is the whole expected file, including
  // the trailing newline.
  struct Row {
    const char* label;
    IniEntries entries;
    std::string text;
  };
  // Worked case of the hex row: once 0x1b is written as \x1b, the next letters "a" and "b" are hex
  // digits and are written as \x61 and \x62, so a reader cannot take them as more digits of the
  // first escape. The zero row wraps its value in @String(...), and the "1" after \0 becomes \x31
  // for the same reason. Key escapes differ by range: a space is %20, é is %E9, and 键 is %U952E.
  const Row rows[] = {
      {"plain", {{"proxy", "127.0.0.1:8080"}}, "[General]\nproxy=127.0.0.1:8080\n"},
      {"empty value", {{"cookie", ""}}, "[General]\ncookie=\n"},
      {"';' quotes the value", {{"cookie", "a=1; b=2"}}, "[General]\ncookie=\"a=1; b=2\"\n"},
      {"',' quotes the value", {{"x", "a,b"}}, "[General]\nx=\"a,b\"\n"},
      {"leading space quotes", {{"x", " a"}}, "[General]\nx=\" a\"\n"},
      {"trailing space quotes", {{"x", "a "}}, "[General]\nx=\"a \"\n"},
      {"quote and backslash", {{"x", "a\"b\\c"}}, "[General]\nx=a\\\"b\\\\c\n"},
      {"control escapes", {{"x", "a\tb\nc\rd"}}, "[General]\nx=a\\tb\\nc\\rd\n"},
      {"other controls in hex", {{"x", "\x01z"}}, "[General]\nx=\\x1z\n"},
      {"a hex digit after \\x",
       {{"x",
         "\x1b"
         "ab"}},
       "[General]\nx=\\x1b\\x61\\x62\n"},
      {"zero",
       {{"x", std::string("a\0"
                          "1",
                          3)}},
       "[General]\nx=@String(a\\0\\x31)\n"},
      {"'@' doubled", {{"folder", "@home"}}, "[General]\nfolder=@@home\n"},
      {"UTF-8 as it is",
       {{"folder", "/home/猫/小红书 😀"}},
       "[General]\nfolder=/home/猫/小红书 😀\n"},
      {"groups as sections, [General] first",
       {{"note/name", "{title}"}, {"video", "best"}, {"note/info", "true"}},
       "[General]\nvideo=best\n\n[note]\nname={title}\ninfo=true\n"},
      {"a deeper key", {{"a/b/c", "1"}}, "[a]\nb\\c=1\n"},
      {"escaped key characters",
       {{"s p", "1"}, {"é", "2"}, {"键", "3"}},
       "[General]\ns%20p=1\n%E9=2\n%U952E=3\n"},
      {"a group named general", {{"General/x", "1"}}, "[%General]\nx=1\n"},
      // As QSettings writes them, and loses them too (fuzzing findings): the backslash of a
      // name's last '/' takes the '='; a group "general" in any case is [%General].
      {"a name ending with '/'", {{"a/b/", "1"}}, "[a]\nb\\=1\n"},
      {"a group general in lower case", {{"general/x", "1"}}, "[%General]\nx=1\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The expected text is checked on its own; reading it back is covered by the round-trip test
    // below.
    EXPECT_EQ(WriteIniText(row.entries), row.text);
  }
}

// Reading accepts forms the writer never makes: no section header, a lower-case [general], a byte
// order mark, CRLF, ';' comments, continuation lines, octal and unknown escapes, and unquoted
// comma lists (joined with ", "). Values of @-types other than @ByteArray and @String are dropped,
// and a key given twice keeps its last value.
TEST(IniTextTest, ReadsWhatQSettingsAndPeopleWrite) {
  struct Row {
    const char* label;
    std::string text;
    IniEntries entries;
  };
  // Worked case of the escapes row: \x41 and \101 both read as 'A', and the unknown \q reads as
  // plain q. In the backslash row, "b\=1" is lost entirely, and only "a/c" survives from that
  // section.
  const Row rows[] = {
      {"plain", "[General]\nproxy=h:1\n", {{"proxy", "h:1"}}},
      {"no section is [General]", "proxy=h:1\n", {{"proxy", "h:1"}}},
      {"section name in any case", "[general]\nx=1\n", {{"x", "1"}}},
      {"[%General] is the group", "[%General]\nx=1\n", {{"General/x", "1"}}},
      {"byte order mark and CRLF",
       "\xEF\xBB\xBF[General]\r\nx=1\r\ny=2\r\n",
       {{"x", "1"}, {"y", "2"}}},
      {"blanks around key and value", "  x  =   a b  \n", {{"x", "a b"}}},
      {"quotes keep blanks", "x=\" a; b \"\n", {{"x", " a; b "}}},
      {"comment lines and after ';'", "; a comment\nx=1 ; why\n;y=2\n", {{"x", "1"}}},
      {"line without '=' skipped", "junk\nx=1\n", {{"x", "1"}}},
      {"escapes", "x=a\\tb\\\\c\\\"d\\'e\\?f\\x41\\101\\q\n", {{"x", "a\tb\\c\"d'e?fAA"}}},
      {"line continued", "x=ab\\\ncd\n", {{"x", "abcd"}}},
      {"unquoted commas make a list, joined", "x=a , b,c\n", {{"x", "a, b, c"}}},
      {"'@@' is '@'", "x=@@home\n", {{"x", "@home"}}},
      {"byte arrays as text", "x=@ByteArray(abc)\n", {{"x", "abc"}}},
      {"strings with a zero", "x=@String(a\\0b)\n", {{"x", std::string("a\0b", 3)}}},
      {"other '@' texts are themselves", "x=@home\n", {{"x", "@home"}}},
      {"QSettings' own types left out", "x=@Invalid()\ny=@Rect(1 2 3 4)\nz=1\n", {{"z", "1"}}},
      {"the last of a key twice", "x=1\nx=2\n", {{"x", "2"}}},
      {"an empty section name", "[]\nx=1\n", {{"/x", "1"}}},
      {"a name's backslash takes the '='", "[a]\nb\\=1\nc=2\n", {{"a/c", "2"}}},
      {"escaped keys",
       "[note]\ns%20p=1\n%U952E=2\na\\b=3\n",
       {{"note/s p", "1"}, {"note/键", "2"}, {"note/a/b", "3"}}},
      {"UTF-8 values", "folder=/home/猫/😀\n", {{"folder", "/home/猫/😀"}}},
      {"empty text", "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(ReadIniText(row.text), row.entries);
  }
}

// Every kind of value comes back as it went out, whatever characters it holds.
TEST(IniTextTest, ValuesComeBackAsTheyWent) {
  // The value with a zero byte is built with length 8 so that "a1" and 0x7f after the zero are
  // part of it. Other values hit each writer rule: quoting, '@' doubling, @-type look-alikes,
  // commas and edge blanks.
  const std::string values[] = {
      "",
      " ",
      "a=1; b=2; web_session=040069b3c2e8",
      "\"quoted\"",
      "back\\slash\\",
      "line\nbreaks\r\nand\ttabs",
      std::string("zero\0"
                  "a1\x7f",
                  8),
      "\x01\x02\x1f"
      "abcdef0123",
      "@",
      "@@two",
      "@Invalid()",
      "@ByteArray(x)",
      "a,b, c ,d",
      ";=,",
      "  both ends  ",
      "中文 的 路径/小红书",
      "emoji 😀 and U+FFFD \xEF\xBF\xBD",
      "{title}_{id}",
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    // Each value goes under a plain key and a grouped key, so it passes through both the [General]
    // section and a [note] section.
    const IniEntries entries = {{"cookie", value}, {"note/name", value}};
    EXPECT_EQ(ReadIniText(WriteIniText(entries)), entries);
  }
}

}  // namespace
}  // namespace quorvane
