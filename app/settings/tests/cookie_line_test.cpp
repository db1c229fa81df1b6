// What people paste as their cookie, in every form a browser copies it, made one Cookie line.
#include <string>

#include <gtest/gtest.h>

#include "quorvane/settings/cookie_line.h"

namespace quorvane {
namespace {

// Each row is passed to NormalizeCookie, and the result must equal the expected line. The result
// is then normalised again and must not change, so every expected line must itself be a fixed
// point of NormalizeCookie.
TEST(CookieLineTest, EveryFormBecomesOneCookieLine) {
  // label names the case in SCOPED_TRACE output, pasted is the raw input, and line is the exact
  // expected result, whose pairs are joined by "; ".
  struct Row {
    const char* label;
    std::string pasted;
    std::string line;
  };
  // Across the rows, only the first pair of a repeated name is kept. Items without '=' or with an
  // empty name are dropped, and an empty value stays ("d="). Rows holding zero bytes are built as
  // std::string with an explicit length (23 in the blanks-behind-controls row), because a plain
  // literal would end at its first zero.
  const Row rows[] = {
      {"bare line", "a1=187d2; web_session=040069b3", "a1=187d2; web_session=040069b3"},
      {"header line", "Cookie: a1=187d2; web_session=040069b3", "a1=187d2; web_session=040069b3"},
      {"header line, lower case, CRLF", "cookie:a1=x;web_session=y\r\n", "a1=x; web_session=y"},
      {"among other header lines",
       "GET /explore/1 HTTP/2\nHost: www.xiaohongshu.com\nuser-agent: Mozilla/5.0\n"
       "cookie: a1=x; webId=abc\naccept: text/html\n",
       "a1=x; webId=abc"},
      {"two cookie header lines (HTTP/2)", "cookie: a=1\ncookie: b=2\n", "a=1; b=2"},
      {"Chrome's cookie table",
       "a1\t187d2\t.xiaohongshu.com\t/\t2027-01-01T00:00:00.000Z\t7\t\t\t\t\tMedium\n"
       "web_session\t040069b3\t.xiaohongshu.com\t/\t2027-01-01T00:00:00.000Z\t19\t✓\t✓\tLax\t\t"
       "Medium\n",
       "a1=187d2; web_session=040069b3"},
      {"table with its heading",
       "Name\tValue\tDomain\tPath\tExpires / Max-Age\tSize\n"
       "webId\tabc\t.xiaohongshu.com\t/\tSession\t8\n",
       "webId=abc"},
      {"Firefox's table, cells with blanks", " a1 \t x \t.xiaohongshu.com\n", "a1=x"},
      {"cookies.txt",
       "# Netscape HTTP Cookie File\n"
       ".xiaohongshu.com\tTRUE\t/\tFALSE\t1798761600\ta1\t187d2\n"
       "#HttpOnly_.xiaohongshu.com\tTRUE\t/\tTRUE\t1798761600\tweb_session\t040069b3\n",
       "a1=187d2; web_session=040069b3"},
      {"one cookie a line", "a=1\nb=2\n\n", "a=1; b=2"},
      {"blanks and empty items", "  a=1 ;; b = 2 ;c; =3; d=", "a=1; b=2; d="},
      {"values keep '='", "token=abc==; x=1", "token=abc==; x=1"},
      {"first of a name stays", "a=1; b=2; a=3", "a=1; b=2"},
      {"names with blanks or controls dropped", "a b=1; c\x01=2; ok=3", "ok=3"},
      {"names that are no token dropped", "a:b=1; #c=2; [d]=3; e\"=4; ok_1.x-y=5", "ok_1.x-y=5"},
      {"controls never reach the line",
       "a=1\x7f"
       "2\x0b; b=\"q\"",
       "a=12; b=\"q\""},
      {"blanks behind control characters (a fuzzing finding)",
       std::string("  a=\0\0\x1c 2 ;c; =; d==\x01\x7f" "J", 23), "a=2; d==J"},
      {"a line break ends a value", "Cookie: a=1\r\nX-Injected: yes", "a=1"},
      {"non-ASCII kept", "name=张三", "name=张三"},
      {"nothing usable", "hello world", ""},
      {"empty", "", ""},
      {"only blanks", " \n\t\r\n", ""},
  };
  for (const Row& row : rows) {
    // Every row runs through the same two assertions, so without the trace a failure would not say
    // which row broke.
    SCOPED_TRACE(row.label);
    const std::string line = NormalizeCookie(row.pasted);
    EXPECT_EQ(line, row.line);
    // Normalising twice changes nothing.
    EXPECT_EQ(NormalizeCookie(line), line);
  }
}

}  // namespace
}  // namespace quorvane
