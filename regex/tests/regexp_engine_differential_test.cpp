// The engine as the tool runs it (JIT-compiled, optimised) held to PCRE2's
// interpreter at its most literal: random patterns from a small grammar
// (literals, classes, the empty class, anchors, groups with empty
// alternatives, lookaheads, back references, greedy and lazy quantifiers)
// over random short subjects, under every combination of IgnoreCase and
// Multiline; every run must give the same matches, with the same groups at
// the same places, or fail on both.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "quorvane/regex/match_collection.h"
#include "quorvane/regex/regexp_engine.h"
#include "regexp_engine_pcre2.h"

namespace quorvane {
namespace {

// A whole run as comparable text: per match its range, then per group its
// range or "-" for a group that took no part; "refused" for no collection.
std::string Describe(const std::shared_ptr<const MatchCollection>& matches) {
  if (!matches) return "refused";
  std::string out;
  for (int32_t i = 0; i < matches->Count(); ++i) {
    const RegExpMatch match = *matches->Item(i);
    out += "[" + std::to_string(match.FirstIndex()) + "+" + std::to_string(match.Value().size());
    const SubMatchCollection groups = match.SubMatches();
    for (int32_t g = 0; g < groups.Count(); ++g) {
      const std::optional<int32_t> at = groups.FirstIndex(g);
      out += at ? " " + std::to_string(*at) + "+" + std::to_string(groups.Item(g)->size()) : " -";
    }
    out += "]";
  }
  return out;
}

std::string Printable(std::u16string_view units) {
  std::string out;
  for (const char16_t unit : units) {
    if (unit == u'\n') {
      out += "\\n";
    } else if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else {
      out += "\\u{" + std::to_string(unit) + "}";
    }
  }
  return out;
}

class RandomPatterns {
 public:
  // Plain patterns have no alternation and no assertion: the kind the engine
  // runs with every one of PCRE2's optimisations, as the tool's own are.
  enum class Kind { kAny, kPlain };

  RandomPatterns(unsigned seed, Kind kind) : random_(seed), plain_(kind == Kind::kPlain) {}

  // Half of the patterns open with a group whose last alternative is empty,
  // the shape that upset the JIT's search for where a match may begin.
  std::u16string Pattern() {
    groups_ = 0;
    std::u16string opening;
    if (Coin()) {
      opening = Coin() ? u"(?:" : (++groups_, u"(");
      opening += Sequence(1) + (plain_ ? u")?" : u"|)");
    }
    return opening + Alternatives(0);
  }

  std::u16string Subject() {
    static const char16_t kUnits[] = {u'a', u'b', u'A', u'"', u'\n', u'\x4E2D', u'='};
    std::u16string subject;
    for (int n = Pick(8); n > 0; --n) subject += kUnits[Pick(std::size(kUnits))];
    return subject;
  }

  bool Coin() { return Pick(2) == 0; }

 private:
  int Pick(std::size_t below) {
    return std::uniform_int_distribution<int>(0, static_cast<int>(below) - 1)(random_);
  }

  std::u16string Literal() { return std::u16string(1, u"ab\""[Pick(3)]); }

  std::u16string Atom(int depth) {
    static const char16_t* const kClasses[] = {u"[ab]", u"[^a]", u"[^\"]", u"\\w",
                                               u".",    u"[]",   u"[^]",   u"\\s"};
    static const char16_t* const kAnchors[] = {u"^", u"$", u"\\b", u"\\B"};
    // Inside a group only single characters, so that patterns stay small.
    switch (Pick(depth >= 1 ? 5 : 11)) {
      case 0:
      case 1:
      case 2:
        return Literal();
      case 3:
        return kClasses[Pick(std::size(kClasses))];
      case 4:
        return kAnchors[Pick(std::size(kAnchors))];
      case 5:
        if (groups_ == 0) return Literal();
        return u"\\" + std::u16string(1, static_cast<char16_t>(u'1' + Pick(groups_)));
      case 6:
        return u"\x4E2D";
      case 7:
      case 8:
        ++groups_;
        return u"(" + Alternatives(depth + 1) + u")";
      case 9:
        return u"(?:" + Alternatives(depth + 1) + u")";
      default:
        if (plain_) return u"(?:" + Alternatives(depth + 1) + u")?";
        return (Coin() ? u"(?=" : u"(?!") + Alternatives(depth + 1) + u")";
    }
  }

  std::u16string Piece(int depth) {
    static const char16_t* const kQuantifiers[] = {u"*", u"+", u"?", u"*?", u"+?", u"{0,2}", u"??"};
    std::u16string piece = Atom(depth);
    const int choice = Pick(12);
    if (choice < static_cast<int>(std::size(kQuantifiers))) piece += kQuantifiers[choice];
    return piece;
  }

  // Inside a group a sequence may be empty: "(a|)".
  std::u16string Sequence(int depth) {
    std::u16string sequence;
    for (int n = depth > 0 ? Pick(3) : 1 + Pick(4); n > 0; --n) sequence += Piece(depth);
    return sequence;
  }

  std::u16string Alternatives(int depth) {
    std::u16string alternatives = Sequence(depth);
    if (plain_) return alternatives;
    while (Pick(3) == 0) alternatives += u"|" + Sequence(depth);
    // An empty last alternative, as in "(a|)", which upset the JIT's start search.
    if (depth > 0 && Pick(4) == 0) alternatives += u"|";
    return alternatives;
  }

  std::mt19937 random_;
  bool plain_;
  int groups_ = 0;
};

std::unique_ptr<RegExpEngine> Prepared(std::unique_ptr<RegExpEngine> engine,
                                       const std::u16string& pattern, bool ignoreCase,
                                       bool multiline) {
  engine->SetIgnoreCase(ignoreCase);
  engine->SetMultiline(multiline);
  engine->SetGlobal(true);
  engine->SetPattern(pattern);
  return engine;
}

void ExpectSameAsTheInterpreter(RandomPatterns random, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    const std::u16string pattern = random.Pattern();
    const bool ignoreCase = random.Coin();
    const bool multiline = random.Coin();
    const std::unique_ptr<RegExpEngine> interpreter =
        Prepared(MakeInterpretingRegExpEngine(), pattern, ignoreCase, multiline);
    const std::unique_ptr<RegExpEngine> compiled =
        Prepared(MakeRegExpEngine(), pattern, ignoreCase, multiline);
    for (int subjects = 0; subjects < 6; ++subjects) {
      const std::u16string subject = random.Subject();
      ASSERT_EQ(Describe(compiled->Execute(subject)), Describe(interpreter->Execute(subject)))
          << "round " << round << ": /" << Printable(pattern) << "/" << (ignoreCase ? "i" : "")
          << (multiline ? "m" : "") << " over \"" << Printable(subject) << "\"";
    }
  }
}

TEST(RegExpEngineDifferential, RandomPatternsMatchAsTheInterpreterMatches) {
  ExpectSameAsTheInterpreter(RandomPatterns(20231112, RandomPatterns::Kind::kAny), 30000);
}

TEST(RegExpEngineDifferential, RandomPlainPatternsMatchAsTheInterpreterMatches) {
  ExpectSameAsTheInterpreter(RandomPatterns(936, RandomPatterns::Kind::kPlain), 30000);
}

// The tool's own two patterns over random pieces of note-page markup.
TEST(RegExpEngineDifferential, TheToolsPatternsMatchAsTheInterpreterMatches) {
  const std::u16string patterns[] = {
      uR"(<i class="img" style="background-image:url\((.*?).jpg?)",
      uR"(<meta.+?charset=[^\w]?([-\w]+))",
  };
  const std::u16string pieces[] = {
      uR"(<i class="img" style="background-image:url()",
      uR"(<I CLASS="IMG" STYLE="BACKGROUND-IMAGE:URL()",
      u"//ci.example/a",
      u".jpg)\"></i>",
      u".jpeg)",
      u"xjpy",
      u".png)",
      u"<meta charset=",
      u"<META http-equiv='Content-Type' content='text/html; charset=",
      u"'utf-8'>",
      u"gb2312\">",
      u" = ",
      u"\n",
      u"\x4E2D\x6587",
      u"<div>",
  };
  std::mt19937 random(936);
  for (int round = 0; round < 3000; ++round) {
    std::u16string subject;
    for (int n = 1 + static_cast<int>(random() % 12); n > 0; --n) {
      subject += pieces[random() % std::size(pieces)];
    }
    for (const std::u16string& pattern : patterns) {
      const std::string interpreted =
          Describe(Prepared(MakeInterpretingRegExpEngine(), pattern, true, true)->Execute(subject));
      const std::string compiled =
          Describe(Prepared(MakeRegExpEngine(), pattern, true, true)->Execute(subject));
      ASSERT_EQ(compiled, interpreted) << "round " << round << ": /" << Printable(pattern)
                                       << "/ over \"" << Printable(subject) << "\"";
    }
  }
}

}  // namespace
}  // namespace quorvane
