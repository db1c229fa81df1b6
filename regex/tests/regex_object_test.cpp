/*
 * Exercises RegexObject the way the rest of the system drives it. Create runs a pattern over a
 * subject once, and MatchCount, GroupCount, MatchText, GroupText, Replace and GetPattern then read
 * that stored run. Patterns and subjects are written in UTF-8 and converted through Gbk, and
 * answers are converted back with Utf8. Expectations therefore read as plain strings, while
 * positions are counted in bytes of the converted text. Match and group numbers start at 1.
 * Out-of-range, refused and failed cases answer with the empty text, and position queries that
 * find nothing report -2. Each Create replaces the previous run, and copies hold a run of their
 * own.
 */
#include "quorvane/regex/regex_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "quorvane/text/code_page.h"
#include "quorvane/text/text.h"

namespace quorvane {
namespace {

// The two patterns the system runs, character for character.
constexpr char kPicturePattern[] = R"(<i class="img" style="background-image:url\((.*?).jpg?)";
// The lazy .+? keeps the search inside one line. The [^\w]? skips at most one quote before the
// captured name, so the name must follow charset= with nothing else between.
constexpr char kCharsetPattern[] = R"(<meta.+?charset=[^\w]?([-\w]+))";

// Texts are written here in UTF-8 and compared in UTF-8, so that failures read plainly.
Text Gbk(const std::string& utf8) { return TextFromUtf8(utf8); }
std::string Utf8(const Text& text) { return TextToUtf8(text); }

// The literal text that precedes the captured address in kPicturePattern. The pattern escapes the
// parenthesis; this plain copy does not need to.
std::string PictureOpening() { return R"(<i class="img" style="background-image:url()"; }

// ---- the picture-address pattern, all options omitted ----

TEST(RegexObjectPicturePattern, CapturesTheAddressBeforeTheExtension) {
  // Under the default options the match ignores case and is global, and the lazy (.*?) cannot
  // cross a line feed. That decides the run-together and two-line cases. On one line, the first
  // opening never meets ".jp" before the second element, so its group stretches up to "b". With a
  // line feed between them, the first opening fails and the match starts at the second.
  const std::string opening = PictureOpening();
  // Every letter is uppercased, extension included, to show that case is ignored unless Create is
  // told to respect it.
  const std::string upperOpening = R"(<I CLASS="IMG" STYLE="BACKGROUND-IMAGE:URL()";
  struct Case {
    const char* name;
    std::string page;
    int32_t count;
    std::string group;  // group 1 of match 1
  };
  // In "unescaped dot takes the x", the lazy group first tries the empty text. The pattern's
  // unescaped dot then matches the x, "jp" follows, and the optional g is absent before y. So
  // there is one match with an empty group.
  const Case cases[] = {
      {"jpg", opening + "abc.jpg)\"></i>", 1, "abc"},
      {"jpeg", opening + "abc.jpeg)\"></i>", 1, "abc"},
      {"capital letters", upperOpening + "ABC.JPG)\"></I>", 1, "ABC"},
      {"query after jpg", opening + "//ci.xiaohongshu.com/abc.jpg?imageView2/2/w/1080)", 1,
       "//ci.xiaohongshu.com/abc"},
      {"unescaped dot takes the x", opening + "xjpy.jpg)", 1, ""},
      {"address with Chinese around", "<p>笔记</p>" + opening + "//图/甲.jpg)<p>完</p>", 1,
       "//图/甲"},
      {"two elements on one line run together", opening + "a.png)\"></i>" + opening + "b.jpg)", 1,
       "a.png)\"></i>" + opening + "b"},
      {"two elements on two lines", opening + "a.png)\"></i>\n" + opening + "b.jpg)", 1, "b"},
      {"no element", "<html><body><i class=\"icon\"></i></body></html>", 0, ""},
      {"no extension before the line ends", opening + "abc.png)\n.jpg", 0, ""},
      {"empty page", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegexObject regex;
    // Create succeeds even when nothing matches, so the zero-count cases pass this assertion too.
    ASSERT_TRUE(regex.Create(kPicturePattern, Gbk(c.page)));
    EXPECT_EQ(regex.MatchCount(), c.count);
    // GroupText of match 1 reads empty whenever there is no match, so the same check covers the
    // zero-count cases.
    EXPECT_EQ(Utf8(regex.GroupText(1, 1)), c.group);
    // GroupCount is the pattern's one group only when a match exists. A run that found nothing
    // reports 0.
    EXPECT_EQ(regex.GroupCount(), c.count > 0 ? 1 : 0);
  }
}

TEST(RegexObjectPicturePattern, TakesEveryElementInOrderAsTheDownloadJobDoes) {
  std::string page = "<html><head><title>小红书</title></head><body>\n";
  std::vector<std::string> addresses;
  // Each address carries its loop number, so a skipped, repeated or reordered match shows up.
  for (int i = 0; i < 25; ++i) {
    addresses.push_back("//sns-img-qc.xhscdn.com/1040g2sg31" + std::to_string(i));
    // The "?" and query after ".jpg" never enter the match, because "g?" in the pattern only makes
    // the g optional.
    page += "<div>第" + std::to_string(i) + "张</div>" + PictureOpening() + addresses.back() +
            ".jpg?imageView2/2/w/1080/format/jpg)\"></i>";
  }
  page += "\n</body></html>";

  RegexObject regex;
  ASSERT_TRUE(regex.Create(kPicturePattern, Gbk(page)));
  // Finding all 25 elements relies on global being the default.
  ASSERT_EQ(regex.MatchCount(), static_cast<int32_t>(addresses.size()));
  for (int32_t i = 1; i <= regex.MatchCount(); ++i) {
    SCOPED_TRACE(i);
    // Match i, counted from 1, must carry the address stored at i - 1.
    EXPECT_EQ(Utf8(regex.GroupText(i, 1)), addresses[static_cast<std::size_t>(i - 1)]);
    // The optional "g" is taken when it is there.
    EXPECT_EQ(Utf8(regex.MatchText(i)),
              PictureOpening() + addresses[static_cast<std::size_t>(i - 1)] + ".jpg");
  }
}

TEST(RegexObjectPicturePattern, CaseSensitiveRunNeedsTheExactLetters) {
  RegexObject regex;
  // The third argument turns on case sensitivity, so the lowercase letters of the pattern no
  // longer meet these capitals.
  ASSERT_TRUE(regex.Create(kPicturePattern, R"(<I CLASS="IMG" STYLE="BACKGROUND-IMAGE:URL(A.JPG))",
                           /*caseSensitive=*/true));
  EXPECT_EQ(regex.MatchCount(), 0);
}

// ---- the character-set pattern, all options omitted ----

TEST(RegexObjectCharsetPattern, ReadsTheDeclaredCharacterSet) {
  struct Case {
    std::string head;
    int32_t count;
    std::string charset;
  };
  // "<meta charset=''>" fails in both ways it could try. If [^\w]? takes the first quote, [-\w]+
  // meets the second. If it takes none, [-\w]+ meets the first. Spaces around = break the literal
  // "charset=", and a line feed between "<meta" and "charset=" stops .+?.
  const Case cases[] = {
      {"<meta charset='utf-8'>", 1, "utf-8"},
      {"<meta http-equiv='Content-Type' content='text/html; charset=gb2312'>", 1, "gb2312"},
      {"<meta charset=utf-8>", 1, "utf-8"},
      {"<META CHARSET='UTF-8'>", 1, "UTF-8"},
      {"<meta charset=\"GBK\" />", 1, "GBK"},
      {"<html><head><meta charset=\"big5\"><title>标题</title>", 1, "big5"},
      {"<meta charset=''>", 0, ""},  // the one optional quote, then no word character
      {"<meta charset = 'utf-8'>", 0, ""},
      {"<meta http-equiv='Content-Type'\ncontent='text/html; charset=gbk'>", 0, ""},
      {"<head><title>no declaration</title>", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    RegexObject regex;
    ASSERT_TRUE(regex.Create(kCharsetPattern, Gbk(c.head)));
    EXPECT_EQ(regex.MatchCount(), c.count);
    // Only group 1 of match 1 is read, and for the zero-count cases it must be empty.
    EXPECT_EQ(Utf8(regex.GroupText(1, 1)), c.charset);
  }
}

// ---- numbers out of range ----

TEST(RegexObjectNumbers, OutOfRangeGivesTheEmptyText) {
  RegexObject regex;
  // Two matches of "b", at offsets 1 and 3, each with one group. The valid match numbers are 1 and
  // 2, and the only valid group number is 1.
  ASSERT_TRUE(regex.Create("(b)", "abab"));
  ASSERT_EQ(regex.MatchCount(), 2);
  ASSERT_EQ(regex.GroupCount(), 1);
  struct Case {
    int32_t index;
    int32_t group;  // 0 asks MatchText
    std::string text;
  };
  // Numbers at both ends of int32_t, zero and -1 sit outside those ranges. Every one of them must
  // give the empty text.
  const Case cases[] = {
      {1, 0, "b"},        {2, 0, "b"},        {0, 0, ""},         {3, 0, ""},
      {-1, 0, ""},        {INT32_MIN, 0, ""}, {INT32_MAX, 0, ""}, {1, 1, "b"},
      {1, 2, ""},         {1, -1, ""},        {0, 1, ""},         {3, 1, ""},
      {INT32_MIN, 1, ""}, {1, INT32_MIN, ""}, {1, INT32_MAX, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + ", " + std::to_string(c.group));
    // A group of 0 in a case stands for MatchText, because GroupText with group 0 does not give
    // the whole match.
    if (c.group == 0) {
      EXPECT_EQ(Utf8(regex.MatchText(c.index)), c.text);
    } else {
      EXPECT_EQ(Utf8(regex.GroupText(c.index, c.group)), c.text);
    }
  }
}

TEST(RegexObjectNumbers, GroupZeroIsNoGroup) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("a(b)", "ab"));
  // Even though match 1 is "ab", group 0 reads empty.
  EXPECT_EQ(Utf8(regex.GroupText(1, 0)), "");
  EXPECT_EQ(Utf8(regex.GroupText(1, 1)), "b");
}

// ---- fresh, refused and failed runs ----

void ExpectAnswersAsFresh(const RegexObject& regex) {
  // Describes an object with no stored run: no matches or groups, empty texts, and a Replace that
  // returns the empty text rather than any subject.
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.GroupCount(), 0);
  EXPECT_EQ(Utf8(regex.MatchText(1)), "");
  EXPECT_EQ(Utf8(regex.GroupText(1, 1)), "");
  EXPECT_EQ(Utf8(regex.Replace("x")), "");
}

TEST(RegexObjectState, FreshObjectAnswersEmpty) {
  const RegexObject regex;
  ExpectAnswersAsFresh(regex);
  EXPECT_EQ(Utf8(regex.GetPattern()), "");
  EXPECT_EQ(Utf8(regex.Replace()), "");
  // The position is seeded with 7 so the check proves it was written to -2, not left alone.
  int32_t position = 7;
  EXPECT_EQ(Utf8(regex.MatchText(1, &position)), "");
  EXPECT_EQ(position, -2);  // nothing to search in
  position = 7;
  EXPECT_EQ(Utf8(regex.GroupText(1, 1, &position)), "");
  EXPECT_EQ(position, -2);
}

TEST(RegexObjectState, RefusedPatternFailsAndAnswersAsFresh) {
  // Every one of these is malformed. The subject contains several of them as literal text, so a
  // false result cannot come from simply finding nothing.
  const char* refused[] = {"(abc", "a)", "[ab", "\\", "a{2,1}", "*a", "a**", "\\k", "(?<n"};
  for (const char* pattern : refused) {
    SCOPED_TRACE(pattern);
    RegexObject regex;
    // The earlier successful run shows that a refusal clears the stored run instead of leaving it
    // readable.
    ASSERT_TRUE(regex.Create("b", "abc"));  // a previous run is discarded
    EXPECT_FALSE(regex.Create(pattern, "abc(abc) a{2,1} *a"));
    ExpectAnswersAsFresh(regex);
    EXPECT_EQ(Utf8(regex.GetPattern()), pattern);  // the engine still holds what was written
  }
}

TEST(RegexObjectState, RunHittingTheMatchLimitFailsWithoutPartialResults) {
  // Nested repeats over a long run of a's backtrack without end; the limit
  // ends the run quickly instead. The matches before it are not kept.
  const Text subject(std::string("ab ab ") + std::string(40, 'a') + "!b");
  RegexObject regex;
  EXPECT_FALSE(regex.Create("(a+)+b", subject));
  ExpectAnswersAsFresh(regex);
  EXPECT_EQ(Utf8(regex.GetPattern()), "(a+)+b");
  // The same object runs normally afterwards.
  EXPECT_TRUE(regex.Create("(a+)+b", "aab"));
  EXPECT_EQ(Utf8(regex.MatchText(1)), "aab");
}

TEST(RegexObjectState, CreateWithoutMatchesStillSucceeds) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("a(b)", "xyz"));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.GroupCount(), 0);
  // With a run but no match, Replace returns the subject unchanged. A fresh object's Replace
  // returns the empty text instead.
  EXPECT_EQ(Utf8(regex.Replace("q")), "xyz");
}

TEST(RegexObjectState, EachCreateDiscardsThePreviousRun) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("(a)(b)", "ab ab"));
  ASSERT_EQ(regex.MatchCount(), 2);
  // The new run has no groups, so GroupText(1, 1) must not leak group 1 from the earlier run.
  ASSERT_TRUE(regex.Create("c", "c"));
  EXPECT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.GroupCount(), 0);
  EXPECT_EQ(Utf8(regex.GroupText(1, 1)), "");
  EXPECT_EQ(Utf8(regex.GetPattern()), "c");
}

// ---- the quote marker ----

TEST(RegexObjectQuoteMarker, MarkerBecomesADoubleQuoteOnlyWhenAsked) {
  struct Case {
    std::string pattern;
    bool quoteMarker;
    std::string heldPattern;
    int32_t count;
  };
  // The arguments to Create here are pattern, subject, case sensitivity, multiline, global and the
  // marker flag. Only a whole marker becomes a double quote: in "#引#引号号" the complete inner marker
  // is replaced and the leading partial one stays, and a space inside keeps the marker literal.
  // Over the subject, a word between quotes is found for "one" and "two" but not for b, which a
  // space follows.
  const Case cases[] = {
      {"a#引号b", true, "a\"b", 1},
      {"a#引号b", false, "a#引号b", 0},
      {"#引号(\\w+)#引号", true, "\"(\\w+)\"", 2},
      {"#引#引号号", true, "#引\"号", 0},
      {"#引 号", true, "#引 号", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + (c.quoteMarker ? " with marker" : " without marker"));
    RegexObject regex;
    ASSERT_TRUE(
        regex.Create(Gbk(c.pattern), R"(x a"b "one" "two")", false, true, true, c.quoteMarker));
    // GetPattern reports the pattern after the marker was rewritten, not as it was passed.
    EXPECT_EQ(Utf8(regex.GetPattern()), c.heldPattern);
    EXPECT_EQ(regex.MatchCount(), c.count);
  }
}

// ---- the position search ----

TEST(RegexObjectPosition, GivesTheByteOffsetOfTheMatchText) {
  struct Case {
    const char* name;
    std::string subject;
    std::string pattern;
    bool caseSensitive;
    int32_t index;
    std::string text;
    int32_t position;
  };
  // Positions are 0-based byte offsets into the converted subject. In "中文abc中文abc", the second
  // "abc" follows 中文 (4 bytes), abc (3) and 中文 (4), so it sits at 11. Ignoring case, "Bb" gives
  // two matches, and the second reports its own offset, 1, not the 0 of the equal text before it.
  const Case cases[] = {
      {"second of two", "abcabc", "c", false, 2, "c", 5},
      {"first", "abcabc", "c", false, 1, "c", 2},
      // FirstIndex is 1 (one UTF-16 unit before), the byte offset 2.
      {"after a two-byte character", "中b", "b", false, 1, "b", 2},
      {"after several two-byte characters", "中文abc中文abc", "abc", false, 2, "abc", 11},
      {"case-sensitive match skips the capital", "Bb", "b", true, 1, "b", 1},
      // The match's own place, not an earlier equal text.
      {"ignoring case, the second match", "Bb", "b", false, 2, "b", 1},
      {"after two two-byte characters", "中中b", "b", false, 1, "b", 4},
      {"never inside a character", "丄丄a", "a", false, 1, "a", 4},
      {"after the one-byte euro sign", "€中b", "b", false, 1, "b", 3},
      {"empty match at the end", "中", "$", false, 1, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegexObject regex;
    ASSERT_TRUE(regex.Create(Gbk(c.pattern), Gbk(c.subject), c.caseSensitive));
    // Seeded with 99 so every case must overwrite it.
    int32_t position = 99;
    EXPECT_EQ(Utf8(regex.MatchText(c.index, &position)), c.text);
    EXPECT_EQ(position, c.position);
  }
}

TEST(RegexObjectPosition, GroupGivesItsOwnByteOffset) {
  struct Case {
    const char* name;
    std::string subject;
    std::string pattern;
    int32_t index;
    int32_t group;
    std::string text;
    int32_t position;
  };
  const std::string opening = PictureOpening();
  // The picture address follows one two-byte character and the whole opening, hence 2 +
  // opening.size(). In "zaba", the match "aba" starts at 1, and its group 2 is the a at 3, not the
  // a at 1. An empty group that took part reports where it matched, 2 in "xab". A group that took
  // no part, or a group or match number out of range, reports -2.
  const Case cases[] = {
      {"picture address", "页" + opening + "abc.jpg)", kPicturePattern, 1, 1, "abc",
       static_cast<int32_t>(2 + opening.size())},
      // The group's own place, not an earlier equal text inside the match.
      {"earlier equal text inside the match", "zaba", "(a)b(a)", 1, 2, "a", 3},
      {"empty group", "xab", "a(x?)b", 1, 1, "", 2},
      {"after two-byte characters", "中中ab", "(a)(b)", 1, 2, "b", 5},
      {"group in a lookahead, after its match", "中ab", "a(?=(b))", 1, 1, "b", 3},
      {"group that took no part", "xab", "a(x)?b", 1, 1, "", -2},
      {"group out of range", "xab", "a(x?)b", 1, 2, "", -2},
      {"group of a match out of range", "xab", "a(x?)b", 2, 1, "", -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegexObject regex;
    ASSERT_TRUE(regex.Create(Gbk(c.pattern), Gbk(c.subject)));
    int32_t position = 99;
    EXPECT_EQ(Utf8(regex.GroupText(c.index, c.group, &position)), c.text);
    EXPECT_EQ(position, c.position);
  }
}

TEST(RegexObjectPosition, MatchOutOfRangeHasNoPosition) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("b", "abc"));
  int32_t position = 99;
  EXPECT_EQ(Utf8(regex.MatchText(5, &position)), "");
  EXPECT_EQ(position, -2);
  position = 99;
  // Match number 0 names no match, so the position is -2 here as well.
  EXPECT_EQ(Utf8(regex.GroupText(0, 1, &position)), "");
  EXPECT_EQ(position, -2);

  // An empty subject gives a successful run with nothing in it, which also has no position.
  ASSERT_TRUE(regex.Create("b", ""));
  position = 99;
  EXPECT_EQ(Utf8(regex.MatchText(1, &position)), "");
  EXPECT_EQ(position, -2);
}

// ---- Replace ----

TEST(RegexObjectReplace, ExpandsEachReplacementToken) {
  struct Case {
    std::string pattern;
    std::string subject;
    bool global;
    std::string replacement;
    std::string result;
  };
  // "$01" is read as group 1, so "b" stays. "$10" falls back to group 1 followed by "0", since
  // there is no group 10. "$0", "$00" and numbers past the last group stay literal, and a group
  // that took no part expands to nothing. With eleven groups, "$11" and "$10" name k and j. "x*"
  // over "abc" matches empty before each letter and at the end, giving "-a-b-c-".
  const Case cases[] = {
      // the whole match, the text before and after it, a dollar
      {"b", "abcb", true, "[$&]", "a[b]c[b]"},
      {"b", "abc", true, "[$`]", "a[a]c"},
      {"b", "abc", true, "[$']", "a[c]c"},
      {"b", "abc", true, "[$$]", "a[$]c"},
      {"b", "abc", true, "$", "a$c"},
      {"b", "abc", true, "$x$", "a$x$c"},
      // numbered groups
      {"(b)(c)", "abcd", true, "$2$1", "acbd"},
      {"(b)", "abc", true, "$01", "abc"},
      {"(b)", "abc", true, "$10", "ab0c"},  // no group 10: group 1, then "0"
      {"(b)", "abc", true, "$2", "a$2c"},
      {"(b)", "abc", true, "$0", "a$0c"},
      {"(b)", "abc", true, "$00", "a$00c"},
      {"b", "abc", true, "$1", "a$1c"},
      {"(x)?b", "abc", true, "[$1]", "a[]c"},  // a group that took no part
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "abcdefghijk", true, "$11$10$1", "kja"},
      // first match only, or every match
      {"b", "abcb", false, "x", "axcb"},
      {"b", "abcb", true, "x", "axcx"},
      {"b", "abcb", true, "", "ac"},
      {"x*", "abc", true, "-", "-a-b-c-"},
      {"z", "abc", true, "x", "abc"},
      // two-byte characters both ways
      {"文", "中文字", true, "[$&]", "中[文]字"},
      {"(\\w+)", "中ab文", true, "<$1>", "中<ab>文"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " / " + c.replacement);
    RegexObject regex;
    // The fifth argument is global. When it is false, only the first match is replaced.
    ASSERT_TRUE(regex.Create(Gbk(c.pattern), Gbk(c.subject), false, true, c.global));
    EXPECT_EQ(Utf8(regex.Replace(Gbk(c.replacement))), c.result);
  }
}

TEST(RegexObjectReplace, OmittedReplacementRemovesTheMatches) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("\\d", "a1b2c3"));
  // With no argument, Replace removes every match, which also shows that the defaults make the run
  // global.
  EXPECT_EQ(Utf8(regex.Replace()), "abc");
}

// ---- copies ----

TEST(RegexObjectCopy, CopyKeepsItsRunWhenTheOriginalRunsAgain) {
  RegexObject original;
  // The run is case-sensitive, over a subject with a leading two-byte character. The copied group
  // position must therefore come out as 3: two bytes, then "a".
  ASSERT_TRUE(original.Create("(b)", Gbk("中abcb"), true));
  RegexObject copy(original);
  RegexObject assigned;
  ASSERT_TRUE(assigned.Create("q", "q"));
  // Assigned over an object that already had a run, so that run must be replaced by the
  // original's.
  assigned = original;

  // Running the original again must leave both copies untouched.
  ASSERT_TRUE(original.Create("z", "z"));
  EXPECT_EQ(original.MatchCount(), 1);
  for (const RegexObject* regex : {&copy, &assigned}) {
    SCOPED_TRACE(regex == &copy ? "copy" : "assigned");
    EXPECT_EQ(regex->MatchCount(), 2);
    EXPECT_EQ(Utf8(regex->GetPattern()), "(b)");
    int32_t position = 0;
    EXPECT_EQ(Utf8(regex->GroupText(1, 1, &position)), "b");
    EXPECT_EQ(position, 3);  // its own subject, with the two-byte character
    EXPECT_EQ(Utf8(regex->Replace("x")), "中axcx");
  }
}

TEST(RegexObjectCopy, CopyOutlivesTheOriginalAndCopiesAFreshState) {
  RegexObject fresh;
  // Copying a fresh object gives an object that answers as fresh.
  RegexObject freshCopy(fresh);
  ExpectAnswersAsFresh(freshCopy);

  auto original = std::make_unique<RegexObject>();
  ASSERT_TRUE(original->Create("a(.)", "axay"));
  const RegexObject copy(*original);
  // Destroying the original shows that the copy does not depend on it.
  original.reset();
  EXPECT_EQ(copy.MatchCount(), 2);
  EXPECT_EQ(Utf8(copy.GroupText(2, 1)), "y");
  RegexObject self;
  ASSERT_TRUE(self.Create("a", "aa"));
  const RegexObject& alias = self;
  // Self-assignment through an alias must leave the run intact.
  self = alias;
  EXPECT_EQ(self.MatchCount(), 2);
}

// ---- the dialect ----

TEST(RegexObjectDialect, MatchesAsTheEcmaScriptStyleRulesSay) {
  struct Case {
    const char* name;
    std::string pattern;
    std::string subject;
    bool caseSensitive;
    bool multiline;
    bool global;
    std::vector<std::string> matches;
  };
  // Dot and lazy runs stop at a line feed but take a carriage return, and a carriage return is no
  // line end for $. Without multiline, $ matches only at the very end, not before a final line
  // feed. \w is ASCII only, so Chinese characters and é fall to [^\w]. An empty match advances one
  // character, so "" over "中文" gives three matches.
  const Case cases[] = {
      {"dot stops at a line feed", "a.c", "a\nc abc a\rc", false, true, true, {"abc", "a\rc"}},
      {"lazy run stops at a line feed", "<(.*?)>", "<a\nb> <c>", false, true, true, {"<c>"}},
      {"greedy", "a.*c", "abcabc", false, true, true, {"abcabc"}},
      {"lazy", "a.*?c", "abcabc", false, true, true, {"abc", "abc"}},
      {"dollar without multiline: very end only", "c$", "abc\nabc", false, false, true, {"c"}},
      {"dollar not before a final line feed", "c$", "abc\n", false, false, true, {}},
      {"dollar with multiline", "c$", "abc\nabc", false, true, true, {"c", "c"}},
      {"caret without multiline", "^a", "ab\nab", false, false, true, {"a"}},
      {"caret with multiline", "^a", "ab\nab", false, true, true, {"a", "a"}},
      {"carriage return is no line end", "b$", "ab\r\nab", false, true, true, {"b"}},
      {"word characters are ASCII", "\\w+", "中ab_9文é", false, true, true, {"ab_9"}},
      {"non-word class takes Chinese", "[^\\w]+", "ab中文cd", false, true, true, {"中文"}},
      {"hyphen first in a class is literal", "[-\\w]+", "utf-8;", false, true, true, {"utf-8"}},
      {"ignoring case in classes", "[a-c]+", "ABCd", false, true, true, {"ABC"}},
      {"case-sensitive", "abc", "ABC abc", true, true, true, {"abc"}},
      {"ignoring case beyond ASCII", "ａｂ", "ＡＢ", false, true, true, {"ＡＢ"}},
      {"only the first without global", "b", "abcb", false, true, false, {"b"}},
      {"matches never overlap", "aa", "aaaaa", false, true, true, {"aa", "aa"}},
      {"empty matches step one character on", "x*", "axb", false, true, true, {"", "x", "", ""}},
      {"empty matches around two-byte characters", "", "中文", false, true, true, {"", "", ""}},
      {"escaped parenthesis", "url\\((\\w+)\\)", "url(a)", false, true, true, {"url(a)"}},
      {"unicode escape", "\\u4E2D", "文中", false, true, true, {"中"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegexObject regex;
    ASSERT_TRUE(
        regex.Create(Gbk(c.pattern), Gbk(c.subject), c.caseSensitive, c.multiline, c.global));
    // Counts are compared first, so the loop never reads past the expected list.
    ASSERT_EQ(regex.MatchCount(), static_cast<int32_t>(c.matches.size()));
    for (int32_t i = 1; i <= regex.MatchCount(); ++i) {
      EXPECT_EQ(Utf8(regex.MatchText(i)), c.matches[static_cast<std::size_t>(i - 1)]) << i;
    }
  }
}

TEST(RegexObjectDialect, GroupThatTookNoPartReadsEmpty) {
  RegexObject regex;
  // Match 1 is b, with group 3 unset. Match 2 is c, with groups 1 and 2 unset. Every unset group
  // reads empty, and GroupCount is the pattern's three groups.
  ASSERT_TRUE(regex.Create("(x)?(b)|(c)", "b c"));
  ASSERT_EQ(regex.MatchCount(), 2);
  EXPECT_EQ(regex.GroupCount(), 3);
  struct Case {
    int32_t index;
    int32_t group;
    std::string text;
  };
  const Case cases[] = {{1, 1, ""}, {1, 2, "b"}, {1, 3, ""}, {2, 1, ""}, {2, 2, ""}, {2, 3, "c"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + "," + std::to_string(c.group));
    EXPECT_EQ(Utf8(regex.GroupText(c.index, c.group)), c.text);
  }
}

}  // namespace
}  // namespace quorvane
