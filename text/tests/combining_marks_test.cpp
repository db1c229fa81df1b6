// The table of characters that composition joins to the one before them (which the Windows
// build reads, having no call for it) against ICU's own answer, for every code point.
#include "combining_marks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "code_page_936_converter.h"

namespace quorvane {
namespace {

// The table as src/combining_marks.cpp writes it, from ICU's answers.
std::string TableFromIcu() {
  // TableFromIcu walks all 0x110000 code points and folds each run of consecutive joining code
  // points into one "{first, last}," line; for example, if U+0300 through U+036F all join, the run
  // gives "{0x0300, 0x036F},".
  std::string table;
  for (char32_t first = 0; first < 0x110000; ++first) {
    if (!converter936::JoinsPrevious(first)) continue;
    char32_t last = first;
    while (last + 1 < 0x110000 && converter936::JoinsPrevious(last + 1)) ++last;
    // The widest line, "{0x10FFFF, 0x10FFFF},\n", is 22 characters, and %04X pads short values so
    // that 0x301 prints as 0x0301.
    char range[40];
    std::snprintf(range, sizeof range, "{0x%04X, 0x%04X},\n", static_cast<unsigned>(first),
                  static_cast<unsigned>(last));
    table += range;
    // Setting first to last makes the loop's ++first resume just past the run instead of
    // rescanning it.
    first = last;
  }
  return table;
}

TEST(CombiningMarksTest, TableAgreesWithIcuForEveryCodePoint) {
  int differences = 0;
  for (char32_t codePoint = 0; codePoint < 0x110000; ++codePoint) {
    // Each code point is checked against the converter936 answer, not only the starts of ranges.
    if (JoinsPreviousInComposition(codePoint) == converter936::JoinsPrevious(codePoint)) continue;
    // Every difference is counted, but only the first ten are reported one by one, to keep a badly
    // wrong table from flooding the output.
    if (++differences <= 10) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(codePoint) << ": table says "
                    << JoinsPreviousInComposition(codePoint);
    }
  }
  // The full table is built only on failure, because building it walks every code point again.
  if (differences > 0) {
    FAIL() << differences << " code points differ; ICU's table (paste it into "
           << "src/combining_marks.cpp and clang-format):\n"
           << TableFromIcu();
  }
}

TEST(CombiningMarksTest, KnownCharacters) {
  const struct {
    const char* name;
    char32_t codePoint;
    bool joins;
  } rows[] = {
      {"combining acute accent", 0x0301, true},
      {"combining macron", 0x0304, true},
      {"voiced sound mark", 0x3099, true},
      {"Hangul vowel jamo", 0x1161, true},
      {"Oriya vowel sign AA (combines, class 0)", 0x0B3E, true},
      {"musical symbol combining stem", 0x1D165, true},
      {"letter a", u'a', false},
      {"e with acute", 0x00E9, false},
      {"Chinese character", 0x4E2D, false},
      {"Hangul syllable", 0xAC00, false},
      {"emoji", 0x1F600, false},
      {"last code point", 0x10FFFF, false},
  };
  // SCOPED_TRACE tags any failed expectation with the row's name, since the rows are told apart
  // only by that name.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(JoinsPreviousInComposition(row.codePoint), row.joins);
  }
}

}  // namespace
}  // namespace quorvane
