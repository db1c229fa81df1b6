/*
 * Tests for building and applying request headers. MethodName maps a method code to its verb, and
 * TimeoutMilliseconds turns seconds into one millisecond limit. AssembleRequestHeaderText puts the
 * caller's lines first, then adds each default line whose name probe is not found in them.
 * ApplyHeaderText splits that text into wire lines, where a later line replaces an earlier one of
 * the same name. ApplyHeaderLines must agree with ApplyHeaderText when given the same lines one by
 * one.
 */
#include "request_headers.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {
namespace {

// These are the default lines in the order they are appended: agent, accept, encoding, language,
// form type (POST only), then no-cache, with any Cookie line after Cache-Control.
constexpr const char* kAgent =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n";
constexpr const char* kAccept = "Accept: text/html, application/xhtml+xml, */*\r\n";
constexpr const char* kEncoding = "Accept-Encoding: gbk, GB2312\r\n";
constexpr const char* kLanguage = "Accept-Language: zh-cn\r\n";
constexpr const char* kFormType = "Content-Type: application/x-www-form-urlencoded\r\n";
constexpr const char* kNoCache = "Cache-Control: no-cache\r\n";

// Codes 0 to 7 index the table, and anything else falls back to GET, so both extremes of int are
// checked to prove the lookup bounds both sides.
TEST(MethodName, FollowsTheMethodTable) {
  const struct {
    int32_t code;
    const char* name;
  } rows[] = {{0, "GET"},
              {1, "POST"},
              {2, "HEAD"},
              {3, "PUT"},
              {4, "OPTIONS"},
              {5, "DELETE"},
              {6, "TRACE"},
              {7, "CONNECT"},
              // Codes outside the table send GET.
              {8, "GET"},
              {-1, "GET"},
              {INT_MAX, "GET"},
              {INT_MIN, "GET"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_STREQ(MethodName(row.code), row.name);
  }
}

// For example, 2147483 * 1000 = 2147483000 still fits under INT_MAX (2147483647), but 2147484 *
// 1000 = 2147484000 does not, so that row and INT_MAX clamp to 2147483000.
TEST(TimeoutMilliseconds, MakesOneLimitFromTheSeconds) {
  const struct {
    int32_t seconds;
    int32_t milliseconds;
  } rows[] = {
      {0, 30000},
      {-5, 30000},
      {INT_MIN, 30000},  // 0 or less: 30 seconds
      {1, 1000},
      {2, 2000},
      {10, 10000},
      // Above 2147483 s the milliseconds would not fit 32 bits: the largest that does.
      {2147483, 2147483000},
      {2147484, 2147483000},
      {INT_MAX, 2147483000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.seconds);
    EXPECT_EQ(TimeoutMilliseconds(row.seconds), row.milliseconds);
  }
}

// Probes match anywhere in the caller's text and ignore letter case, except Content-Type.
// "X-Accept: 1" holds "Accept: " and keeps Accept out, while "Accept-Encoding: x" does not. A
// missing CRLF after the caller's last line is added.
TEST(AssembleRequestHeaderText, AddsEachDefaultLineWhoseProbeIsAbsent) {
  // An empty cookie list is kept apart from a null pointer, and the rows show that neither one
  // yields a Cookie line.
  const Text noCookies;
  const Text someCookies = "a=1; b=2";
  const struct {
    const char* label;
    const char* extra;
    int32_t method;
    const Text* cookies;
    std::string expected;
  } rows[] = {
      // A plain GET: rows 1, 2, 3, 4 and 6, in that order.
      {"plain GET", "", 0, nullptr,
       std::string(kAgent) + kAccept + kEncoding + kLanguage + kNoCache},
      // The caller's lines come first; a probe found in them keeps that default out.
      {"own agent, other case", "user-agent: x", 0, nullptr,
       std::string("user-agent: x\r\n") + kAccept + kEncoding + kLanguage + kNoCache},
      {"probe found inside a longer name", "X-Accept: 1", 0, nullptr,
       std::string("X-Accept: 1\r\n") + kAgent + kEncoding + kLanguage + kNoCache},
      {"Accept-Encoding does not hold the Accept probe", "Accept-Encoding: x", 0, nullptr,
       std::string("Accept-Encoding: x\r\n") + kAgent + kAccept + kLanguage + kNoCache},
      {"probe needs the space", "Cache-Control:no-store", 0, nullptr,
       std::string("Cache-Control:no-store\r\n") + kAgent + kAccept + kEncoding + kLanguage +
           kNoCache},
      {"several lines", "A: 1\r\nAccept-Language: en", 0, nullptr,
       std::string("A: 1\r\nAccept-Language: en\r\n") + kAgent + kAccept + kEncoding + kNoCache},
      // Content-Type only for POST, and its probe compares exactly.
      {"POST", "", 1, nullptr,
       std::string(kAgent) + kAccept + kEncoding + kLanguage + kFormType + kNoCache},
      {"POST with a lower-case type", "content-type: a/b", 1, nullptr,
       std::string("content-type: a/b\r\n") + kAgent + kAccept + kEncoding + kLanguage + kFormType +
           kNoCache},
      {"POST with its own type", "Content-Type: a/b", 1, nullptr,
       std::string("Content-Type: a/b\r\n") + kAgent + kAccept + kEncoding + kLanguage + kNoCache},
      {"PUT gets no type", "", 3, nullptr,
       std::string(kAgent) + kAccept + kEncoding + kLanguage + kNoCache},
      // The Cookie line needs a non-empty cookie list.
      {"cookies given empty", "", 0, &noCookies,
       std::string(kAgent) + kAccept + kEncoding + kLanguage + kNoCache},
      {"cookies given", "", 0, &someCookies,
       std::string(kAgent) + kAccept + kEncoding + kLanguage + kNoCache + "Cookie: a=1; b=2\r\n"},
      {"own Cookie line", "cookie: z=9", 0, &someCookies,
       std::string("cookie: z=9\r\n") + kAgent + kAccept + kEncoding + kLanguage + kNoCache},
      {"Set-Cookie holds the Cookie probe", "Set-Cookie: q=1", 0, &someCookies,
       std::string("Set-Cookie: q=1\r\n") + kAgent + kAccept + kEncoding + kLanguage + kNoCache},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(AssembleRequestHeaderText(row.extra, row.method, row.cookies).View(), row.expected);
  }
}

// Converts the lines to std::string so whole vectors compare and print in failures. A refusal
// stays nullopt.
std::optional<std::vector<std::string>> Apply(const char* headerText) {
  const std::optional<std::vector<Text>> lines = ApplyHeaderText(headerText);
  if (!lines) return std::nullopt;
  std::vector<std::string> result;
  for (const Text& line : *lines) result.emplace_back(line.View());
  return result;
}

// A trailing CRLF is optional, blank lines are skipped, and "X:1" passes without a space. In the
// replace row, "a: 3" takes position 0 with its own spelling of the name. A value of only spaces
// and tabs counts as empty.
TEST(ApplyHeaderText, AddsOrReplacesByName) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* text;
    Lines expected;
  } rows[] = {
      {"A: 1\r\nB: 2\r\n", {"A: 1", "B: 2"}},
      {"A: 1\r\nB: 2", {"A: 1", "B: 2"}},
      {"", {}},
      {"\r\n\r\nA: 1\r\n\r\n", {"A: 1"}},
      {"X:1", {"X:1"}},
      // A later line of the same name (letter case ignored) replaces the earlier in its place.
      {"A: 1\r\nB: 2\r\na: 3\r\n", {"a: 3", "B: 2"}},
      {"content-type: a/b\r\nAccept: x\r\nContent-Type: application/x-www-form-urlencoded\r\n",
       {"Content-Type: application/x-www-form-urlencoded", "Accept: x"}},
      // An empty value removes the line; for a name not present it adds nothing.
      {"A: 1\r\nB: 2\r\nA:\r\n", {"B: 2"}},
      {"A: 1\r\nA: \t \r\nA: 2\r\n", {"A: 2"}},
      {"A:\r\nB: 1", {"B: 1"}},
      // Values keep their bytes.
      {"A: 1; b=\"c: d\"\r\n", {"A: 1; b=\"c: d\""}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const std::optional<Lines> lines = Apply(row.text);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, row.expected);
  }
}

// One bad line refuses the whole text, not just that line. A name may hold no space or tab and may
// not be empty, and a lone CR or LF is allowed nowhere.
TEST(ApplyHeaderText, RefusesLinesThatCannotBeHeaders) {
  const char* const rows[] = {
      "no colon", ": value", "A B: c", "A\tB: c", "A: 1\r\nbad", "A: b\rc", "A: b\nc", "A\n: b",
  };
  for (const char* text : rows) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ApplyHeaderText(text).has_value());
  }
}

// The assembled text is the caller's two lines, then agent, encoding, language, form type and
// no-cache. "X-Accept" drops Accept, and the lower-case type does not drop the form type, which
// then replaces it in place at index 0.
TEST(ApplyHeaderText, TurnsTheAssembledTextIntoTheLinesOnTheWire) {
  // A POST whose caller wrote the type in lower case: the default line replaces it in place.
  const Text text = AssembleRequestHeaderText("content-type: a/b\r\nX-Accept: 1", 1, nullptr);
  const std::optional<std::vector<Text>> lines = ApplyHeaderText(text);
  ASSERT_TRUE(lines.has_value());
  std::vector<std::string> names;
  // Only names are compared here, so the order check does not depend on values. Index 0's value is
  // checked on its own below.
  for (const Text& line : *lines) names.push_back(HeaderName(line));
  EXPECT_EQ(names,
            (std::vector<std::string>{"Content-Type", "X-Accept", "User-Agent", "Accept-Encoding",
                                      "Accept-Language", "Cache-Control"}));
  EXPECT_EQ((*lines)[0].View(), "Content-Type: application/x-www-form-urlencoded");
}

// Lines held apart give the lines on the wire that their text gives, defaults and the
// add-or-replace rule included; a line with a line break of its own is refused.
TEST(ApplyHeaderLines, GivesWhatTheTextOfTheSameLinesGives) {
  const Text cookies("a=1");
  const struct {
    std::vector<std::string> lines;
    int32_t method;
    const Text* cookies;
  } rows[] = {
      {{}, 0, nullptr},
      {{"User-Agent: A", "Accept: */*", "Accept-Encoding: identity"}, 0, &cookies},
      {{"content-type: a/b", "X-Accept: 1"}, 1, nullptr},
      {{"X-A: 1", "x-a: 2", "Cache-Control:", "cookie: b=2"}, 0, &cookies},
      {{"no colon"}, 0, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.lines));
    std::vector<Text> lines;
    std::string joined;
    for (const std::string& line : row.lines) {
      lines.emplace_back(line);
      // Lines are joined with CRLF between them and none at the end, which the text path accepts.
      joined += (joined.empty() ? "" : "\r\n") + line;
    }
    const auto fromLines =
        ApplyHeaderLines(AssembleRequestHeaderLines(lines, row.method, row.cookies));
    const auto fromText =
        ApplyHeaderText(AssembleRequestHeaderText(Text(joined), row.method, row.cookies));
    // Both paths must also agree on refusal, as the "no colon" row gives nullopt from each.
    ASSERT_EQ(fromLines.has_value(), fromText.has_value());
    if (fromLines) {
      EXPECT_EQ(*fromLines, *fromText);
    }
  }
  // A single held line may not carry its own CR or LF, even though the same bytes as text would
  // split into valid lines.
  EXPECT_FALSE(ApplyHeaderLines({Text("A: 1\r\nB: 2")}).has_value());
  EXPECT_FALSE(ApplyHeaderLines({Text("A: 1\n")}).has_value());
}

}  // namespace
}  // namespace quorvane
