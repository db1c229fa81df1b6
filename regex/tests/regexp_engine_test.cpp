/*
 * Tests RegExpEngine as MakeRegExpEngine builds it. Flags and pattern are set first; Execute then
 * returns a shared MatchCollection, and Replace returns the replaced text. FirstIndex counts
 * UTF-16 units, and the groups in SubMatches are numbered from 0. A refused pattern, or a run that
 * hits a limit, gives a null collection and no Replace result, while Pattern returns the text as
 * written. The limit tests require very long subjects and runaway backtracking to end either with
 * a full result or a clean failure.
 */
#include "quorvane/regex/regexp_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvane {
namespace {

// The picture pattern from the object tests, in UTF-16.
constexpr char16_t kPicturePattern[] = uR"(<i class="img" style="background-image:url\((.*?).jpg?)";

// Unlike a fresh engine, whose flags are all false, this helper defaults to global,
// case-insensitive and multiline.
std::unique_ptr<RegExpEngine> Engine(std::u16string_view pattern, bool global = true,
                                     bool ignoreCase = true, bool multiline = true) {
  std::unique_ptr<RegExpEngine> engine = MakeRegExpEngine();
  if (engine) {
    engine->SetIgnoreCase(ignoreCase);
    engine->SetMultiline(multiline);
    engine->SetGlobal(global);
    engine->SetPattern(pattern);
  }
  return engine;
}

using Found = std::vector<std::pair<int32_t, std::u16string>>;  // FirstIndex, Value

// Reduces a collection to (FirstIndex, Value) pairs, so a whole run compares in one EXPECT_EQ.
Found AllMatches(const MatchCollection& matches) {
  Found found;
  for (int32_t i = 0; i < matches.Count(); ++i) {
    const RegExpMatch match = *matches.Item(i);
    found.emplace_back(match.FirstIndex(), std::u16string(match.Value()));
  }
  return found;
}

TEST(RegExpEngine, FreshEngineHasTheDefaultSettings) {
  const std::unique_ptr<RegExpEngine> engine = MakeRegExpEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_FALSE(engine->IgnoreCase());
  EXPECT_FALSE(engine->Multiline());
  EXPECT_FALSE(engine->Global());
  EXPECT_EQ(engine->Pattern(), u"");
  // The empty pattern matches once, at the start, when not global.
  const std::shared_ptr<const MatchCollection> matches = engine->Execute(u"ab");
  ASSERT_NE(matches, nullptr);
  EXPECT_EQ(AllMatches(*matches), (Found{{0, u""}}));
}

TEST(RegExpEngine, SettingsWrittenAfterThePatternTakeEffect) {
  const std::unique_ptr<RegExpEngine> engine = MakeRegExpEngine();
  // The pattern is set before the flags, so flags written later must still apply to it.
  engine->SetPattern(u"^B");
  engine->SetIgnoreCase(true);
  engine->SetMultiline(true);
  engine->SetGlobal(true);
  EXPECT_TRUE(engine->IgnoreCase());
  EXPECT_TRUE(engine->Multiline());
  EXPECT_TRUE(engine->Global());
  EXPECT_EQ(engine->Pattern(), u"^B");
  const std::shared_ptr<const MatchCollection> matches = engine->Execute(u"b\nb");
  ASSERT_NE(matches, nullptr);
  // Ignoring case lets ^B match b, and multiline lets it match again after the line feed, at index
  // 2.
  EXPECT_EQ(AllMatches(*matches), (Found{{0, u"b"}, {2, u"b"}}));
}

TEST(RegExpEngine, GlobalRunsAdvanceAsEcmaScriptDoes) {
  struct Case {
    const char* name;
    std::u16string pattern;
    std::u16string subject;
    Found found;
  };
  // "aba" over "ababa" finds one match, since the next search starts at 3, where only "ba"
  // remains. A surrogate pair counts as two units in FirstIndex, yet dot and the empty-match step
  // treat it as one character. An unpaired surrogate is matched by nothing, so dot goes from a at
  // 0 to b at 2.
  const Case cases[] = {
      {"empty match steps one unit on", u"x*", u"axb", {{0, u""}, {1, u"x"}, {2, u""}, {3, u""}}},
      {"empty pattern on the empty subject", u"", u"", {{0, u""}}},
      {"lazy empty repeats", u"a*?", u"aa", {{0, u""}, {1, u""}, {2, u""}}},
      {"next search starts where the match ended", u"aba", u"ababa", {{0, u"aba"}}},
      {"FirstIndex counts UTF-16 units", u"b", u"中b文b", {{1, u"b"}, {3, u"b"}}},
      {"a surrogate pair is two units", u"b", u"\U0001F600b", {{2, u"b"}}},
      {"empty match steps over a surrogate pair", u"", u"\U0001F600", {{0, u""}, {2, u""}}},
      {"dot takes a surrogate pair whole", u".", u"\U0001F600a", {{0, u"\U0001F600"}, {2, u"a"}}},
      {"an unpaired surrogate matches nothing",
       u".",
       u"a\xD800"
       u"b",
       {{0, u"a"}, {2, u"b"}}},
      {"an unpaired low surrogate too",
       u"b+",
       u"\xDC00"
       u"bb",
       {{1, u"bb"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<RegExpEngine> engine = Engine(c.pattern);
    const std::shared_ptr<const MatchCollection> matches = engine->Execute(c.subject);
    ASSERT_NE(matches, nullptr);
    EXPECT_EQ(AllMatches(*matches), c.found);
  }
}

TEST(RegExpEngine, GroupsInsideLookaroundsKeepTheirText) {
  struct Case {
    std::u16string pattern;
    std::u16string subject;
    std::u16string value;
    std::u16string group;
  };
  // The lookbehind group "xa" lies before the match "b". In "(a)|b" the group took no part, and
  // Item(0) reads as the empty text.
  const Case cases[] = {
      {u"a(?=(bc))", u"xabc", u"a", u"bc"},
      {u"(?<=(xa))b", u"xab", u"b", u"xa"},
      {u"(a)|b", u"b", u"b", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern.begin(), c.pattern.end()));
    const std::shared_ptr<const MatchCollection> matches = Engine(c.pattern)->Execute(c.subject);
    ASSERT_NE(matches, nullptr);
    ASSERT_EQ(matches->Count(), 1);
    const RegExpMatch match = *matches->Item(0);
    EXPECT_EQ(match.Value(), c.value);
    ASSERT_EQ(match.SubMatches().Count(), 1);
    EXPECT_EQ(match.SubMatches().Item(0), c.group);
  }
}

// Constructs where PCRE2 10.42 needs help to give ECMAScript's results.
TEST(RegExpEngine, MatchesAsEcmaScriptWhereThePlainLibraryDoesNot) {
  struct Case {
    const char* name;
    std::u16string pattern;
    std::u16string subject;
    bool multiline;
    Found found;
  };
  // The expected values are ECMAScript's. In the first case, the empty alternative lets the first
  // match start at 0 and take a=" up to the first quote, and the second match is the last quote,
  // at 3. A back reference to an unset group matches empty, so (a)?\1+x still finds x at 1. With
  // multiline, ^ also matches at 2, after the final line feed of "a\n".
  const Case cases[] = {
      // The start-of-match optimisations lost these (JIT, and interpreter for the last).
      {"empty alternative then a class run",
       u"(?:\"|)[^\"]*\"",
       u"a=\"\"",
       true,
       {{0, u"a=\""}, {3, u"\""}}},
      {"empty alternative in a group", u"(a|)b*a", u"xa", true, {{1, u"a"}}},
      {"lookahead before a repeat", u"(?=a)a*a", u"a", true, {{0, u"a"}}},
      // A repeated reference to a group that took no part matches the empty text.
      {"repeated reference to an unset group", u"(a)?\\1+x", u"bx", true, {{1, u"x"}}},
      {"reference to an unset group", u"(a)?\\1x", u"bx", true, {{1, u"x"}}},
      // Multiline ^ also matches after a final line feed.
      {"^$ after a final line feed", u"^$", u"a\n", true, {{2, u""}}},
      {"^ at every line start", u"^", u"a\nb\n", true, {{0, u""}, {2, u""}, {4, u""}}},
      {"without multiline only at the start", u"^", u"a\n", false, {{0, u""}}},
      // [] never matches; quantified it may be skipped. [^] is any character.
      {"optional empty class", u"x[]?", u"x", true, {{0, u"x"}}},
      {"repeated empty class", u"x[]*y", u"xy", true, {{0, u"xy"}}},
      {"empty class", u"x[]", u"x", true, {}},
      {"empty class in an alternative", u"[]|x", u"x", true, {{0, u"x"}}},
      {"a bracket after an empty class is literal", u"a[]]", u"a]", true, {}},
      {"[^] takes a line feed", u"a[^]b", u"a\nb", true, {{0, u"a\nb"}}},
      {"escaped bracket is no class", u"\\[]", u"[]", true, {{0, u"[]"}}},
      {"quoted brackets are no class", u"\\Q[]\\E", u"[]", true, {{0, u"[]"}}},
      {"bracket inside a class", u"[\\]]", u"]", true, {{0, u"]"}}},
      {"POSIX name inside a class", u"[[:alpha:]]+", u"ab1", true, {{0, u"ab"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Global and case-insensitive, with multiline set per case.
    const std::unique_ptr<RegExpEngine> engine = Engine(c.pattern, true, true, c.multiline);
    const std::shared_ptr<const MatchCollection> matches = engine->Execute(c.subject);
    ASSERT_NE(matches, nullptr);
    EXPECT_EQ(AllMatches(*matches), c.found);
    EXPECT_EQ(engine->Pattern(), c.pattern);  // as written, not as handed to the library
  }
}

TEST(RegExpEngine, GroupsKnowWhereTheyBegin) {
  // The first "ab", at 1, fails the lookahead because 中 follows it. The one match is therefore the
  // second, with a at 4, b at 5 and c at 6.
  const std::shared_ptr<const MatchCollection> matches =
      Engine(u"(a)(x)?b(?=(c))")->Execute(u"中ab中abc");
  ASSERT_NE(matches, nullptr);
  ASSERT_EQ(matches->Count(), 1);
  const SubMatchCollection groups = matches->Item(0)->SubMatches();
  // Groups here are numbered from 0, unlike RegexObject's GroupText, which starts at 1.
  EXPECT_EQ(groups.FirstIndex(0), 4);
  EXPECT_EQ(groups.FirstIndex(1), std::nullopt);  // took no part
  EXPECT_EQ(groups.FirstIndex(2), 6);             // inside a lookahead, after the match
  // Index 3 lies past the three groups and -1 lies before them; neither has a position.
  EXPECT_EQ(groups.FirstIndex(3), std::nullopt);
  EXPECT_EQ(groups.FirstIndex(-1), std::nullopt);
}

TEST(RegExpEngine, RefusedPatternGivesNoCollection) {
  // Every pattern here is refused. Execute and Replace both report that instead of running, and
  // Pattern still returns the written text.
  const char16_t* refused[] = {u"(a", u"a)", u"[a", u"\\", u"a{3,2}", u"+", u"(*UCP)\\w"};
  for (const char16_t* pattern : refused) {
    SCOPED_TRACE(std::string(pattern, pattern + std::u16string_view(pattern).size()));
    const std::unique_ptr<RegExpEngine> engine = Engine(pattern);
    EXPECT_EQ(engine->Execute(u"a(a)"), nullptr);
    EXPECT_EQ(engine->Replace(u"a(a)", u"x"), std::nullopt);
    EXPECT_EQ(engine->Pattern(), pattern);
  }
}

TEST(RegExpEngine, ReplaceFollowsGlobal) {
  // Both $1 and $& are "a", so each replaced a becomes "<aa>". Without global, only the first a is
  // replaced.
  EXPECT_EQ(Engine(u"(a)", true)->Replace(u"abab", u"<$1$&>"), u"<aa>b<aa>b");
  EXPECT_EQ(Engine(u"(a)", false)->Replace(u"abab", u"<$1$&>"), u"<aa>bab");
}

// ---- limits: a run either completes or fails cleanly, never crashes or hangs ----

TEST(RegExpEngineLimits, RunawayBacktrackingFailsTheRun) {
  // Each pattern can split the 64 a's in exponentially many ways before failing at "!". So the run
  // must stop at the limit and return nothing.
  const char16_t* patterns[] = {u"(a+)+b", u"(a|aa)+b", u"(?:a*)*b"};
  const std::u16string subject = std::u16string(64, u'a') + u"!b";
  for (const char16_t* pattern : patterns) {
    SCOPED_TRACE(std::string(pattern, pattern + std::u16string_view(pattern).size()));
    const std::unique_ptr<RegExpEngine> engine = Engine(pattern);
    EXPECT_EQ(engine->Execute(subject), nullptr);
    EXPECT_EQ(engine->Replace(subject, u"x"), std::nullopt);
  }
}

TEST(RegExpEngineLimits, LongLazyRunOverOneLineStillCompletes) {
  // An element opening whose address never reaches ".jp": the lazy group runs
  // to the end of a 4 Mi-unit line at that one start position.
  std::u16string page = uR"(<i class="img" style="background-image:url()";
  page.append(std::size_t{4} << 20, u'x');
  page += uR"(<i class="img" style="background-image:url(b.jpg))";
  const std::shared_ptr<const MatchCollection> matches = Engine(kPicturePattern)->Execute(page);
  ASSERT_NE(matches, nullptr);
  ASSERT_EQ(matches->Count(), 1);
  // The group spans the 4 Mi x's, the second opening's 43 units and the "b" before ".jpg", hence
  // (4 << 20) + 44.
  EXPECT_EQ(matches->Item(0)->SubMatches().Item(0)->size(), (std::size_t{4} << 20) + 44);
}

TEST(RegExpEngineLimits, LongLineWithoutAnyMarkerCompletesEmpty) {
  std::u16string line;
  // Builds at least 16 Mi units of repeated markup that contains no picture opening.
  while (line.size() < (std::size_t{16} << 20))
    line += u"<div class=\"c\"><a href=\"/u\">中文</a></div>";
  const std::shared_ptr<const MatchCollection> matches = Engine(kPicturePattern)->Execute(line);
  ASSERT_NE(matches, nullptr);
  // A non-null, empty collection shows that no match is kept apart from a failed run.
  EXPECT_EQ(matches->Count(), 0);
}

TEST(RegExpEngineLimits, DeepRepetitionCompletesOrFailsCleanly) {
  // One backtracking point per character: bounded by the JIT stack or the
  // interpreter's heap limit. Whichever way, no crash and no partial result.
  const std::u16string subject = std::u16string(std::size_t{1} << 20, u'a') + u"c";
  const std::shared_ptr<const MatchCollection> matches = Engine(u"(?:a|b)*c")->Execute(subject);
  // A null collection is accepted here. A returned one must hold the single match, covering all 1
  // Mi a's and the final c.
  if (matches) {
    ASSERT_EQ(matches->Count(), 1);
    EXPECT_EQ(matches->Item(0)->Value().size(), subject.size());
  }
}

}  // namespace
}  // namespace quorvane
