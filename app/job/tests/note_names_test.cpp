// Names of a note's files and folders: the site's times, the safety rules for every file system
// (each refused character, device names, long CJK titles cut at a character boundary), name
// templates, and two items never sharing a name when published through the files service.
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "quorvane/job/image_files.h"
#include "quorvane/job/note_names.h"
#include "quorvane/job/safe_names.h"
#include "quorvane/job/site_time.h"
#include "quorvane/testing/loopback.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using apptest::FileContents;

// 2025-12-12T19:46:40+08:00, the fixture pages' publish time.
constexpr int64_t kPublished = 1765540000000;

// Every rule at once: what any name made here must be.
void ExpectSafe(const std::string& name) {
  SCOPED_TRACE(name);
  EXPECT_FALSE(name.empty());
  EXPECT_LE(name.size(), kMaxNameBytes);
  EXPECT_EQ(ReplaceRefusedCharacters(name), name);  // nothing refused, well-formed UTF-8
  EXPECT_NE(name.back(), '.');
  EXPECT_NE(name.back(), ' ');
  EXPECT_NE(name.front(), '.');
  EXPECT_NE(name.front(), ' ');
  EXPECT_FALSE(IsReservedDeviceName(name));
}

// ---- the site's times ----------------------------------------------------------------------

TEST(SiteTimeTest, InTheSitesZoneWhateverTheMachinesZone) {
  struct Row {
    int64_t milliseconds;
    const char* iso;
    const char* date;
    const char* clock;
  };
  const Row rows[] = {
      {kPublished, "2025-12-12T19:46:40+08:00", "2025-12-12", "19-46-40"},
      {0, "1970-01-01T08:00:00+08:00", "1970-01-01", "08-00-00"},
      // Milliseconds are dropped, also just before a second turns.
      {kPublished + 999, "2025-12-12T19:46:40+08:00", "2025-12-12", "19-46-40"},
      // 16:00 UTC is midnight of the next day in the site's zone.
      {1765555200000, "2025-12-13T00:00:00+08:00", "2025-12-13", "00-00-00"},
      {1765555199999, "2025-12-12T23:59:59+08:00", "2025-12-12", "23-59-59"},
      // Before 1970 a time is rounded down too, not towards zero.
      {-1, "1970-01-01T07:59:59+08:00", "1970-01-01", "07-59-59"},
      {-28800001, "1969-12-31T23:59:59+08:00", "1969-12-31", "23-59-59"},
      // A leap day.
      {1709136000000, "2024-02-29T00:00:00+08:00", "2024-02-29", "00-00-00"},
      // Out of the four-digit years: the nearest end.
      {INT64_MAX, "9999-12-31T23:59:59+08:00", "9999-12-31", "23-59-59"},
      {INT64_MIN, "0001-01-01T00:00:00+08:00", "0001-01-01", "00-00-00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.milliseconds);
    EXPECT_EQ(SiteIsoTime(row.milliseconds), row.iso);
    EXPECT_EQ(SiteDate(row.milliseconds), row.date);
    EXPECT_EQ(SiteClockTime(row.milliseconds), row.clock);
  }
}

// ---- the safety rules --------------------------------------------------------------------------

TEST(SafeNameTest, EveryRefusedCharacterBecomesAnUnderscore) {
  const std::string refused[] = {"\\", "/", ":", "*", "?", "\"", "<", ">", "|",
                                 // control characters: C0, DEL and C1 (U+0085, U+009F)
                                 std::string(1, '\0'), "\x01", "\t", "\n", "\r", "\x1F", "\x7F",
                                 "\xC2\x80", "\xC2\x85", "\xC2\x9F"};
  for (const std::string& character : refused) {
    SCOPED_TRACE(::testing::PrintToString(character));
    const std::string stem = "上" + character + "下";
    EXPECT_EQ(ReplaceRefusedCharacters(stem), "上_下");
    EXPECT_EQ(SafeName(stem, ".jpg", "x"), "上_下.jpg");
    // Alone, it leaves "_", which is a name.
    EXPECT_EQ(SafeName(character, ".jpg", "x"), "_.jpg");
  }
  // What is allowed stays: other punctuation, U+00A0 (just past C1), emoji, full-width forms
  // of the refused characters.
  const std::string allowed = "a+b=c,d;e[f]g{h}i'j!k@l#m$n%o^p&q(r)s~t`u\xC2\xA0v😀w／x：y？z";
  EXPECT_EQ(ReplaceRefusedCharacters(allowed), allowed);
  EXPECT_EQ(SafeName(allowed, ".png", "x"), allowed + ".png");
}

TEST(SafeNameTest, BytesOutsideWellFormedUtf8BecomeUnderscores) {
  struct Row {
    std::string input;
    std::string expected;
  };
  const Row rows[] = {
      {"a\xFF"
       "b",
       "a_b"},
      {"a\xC0\xAF"
       "b",
       "a__b"},  // an overlong "/"
      {"a\xED\xA0\x80"
       "b",
       "a___b"},  // a surrogate
      {"a\xF4\x90\x80\x80"
       "b",
       "a____b"},            // above U+10FFFF
      {"a\xE4\xB8", "a__"},  // cut short at the end
      {"\xE4\xB8"
       "a",
       "__a"},             // cut short before an ASCII letter
      {"\x80\xBF", "__"},  // continuation bytes alone
      {"中\xE6\x96", "中__"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.input));
    EXPECT_EQ(ReplaceRefusedCharacters(row.input), row.expected);
    ExpectSafe(SafeName(row.input, ".jpg", "x"));
  }
}

TEST(SafeNameTest, DotsAndSpacesAtEitherEndAreTrimmedAndEmptyNamesFallBack) {
  struct Row {
    std::string stem;
    std::string tail;
    std::string fallback;
    std::string expected;
  };
  const Row rows[] = {
      {"name. ", ".jpg", "x", "name.jpg"},
      {"name...", "", "x", "name"},
      {"...hidden", ".jpg", "x", "hidden.jpg"},
      {"  spaced  out  ", ".jpg", "x", "spaced  out.jpg"},
      {"a.b", ".jpg", "x", "a.b.jpg"},  // dots inside stay
      {"", ".jpg", "fallback", "fallback.jpg"},
      {" . . ", ".jpg", "fallback", "fallback.jpg"},
      {"", ".jpg", "a/b", "a_b.jpg"},  // the fallback is made safe too
      {"", ".jpg", "", "_.jpg"},
      {"", "", "...", "_"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stem + "|" + row.tail);
    EXPECT_EQ(SafeName(row.stem, row.tail, row.fallback), row.expected);
  }
}

TEST(SafeNameTest, DeviceNamesOfWindowsAreMarkedInAnyCaseAndWithAnyExtension) {
  struct Row {
    std::string stem;
    std::string tail;
    std::string expected;
  };
  const Row rows[] = {
      {"CON", ".jpg", "CON_.jpg"},
      {"con", ".jpg", "con_.jpg"},
      {"Prn", "", "Prn_"},
      {"aux", ".txt", "aux_.txt"},
      {"NUL", ".tar.gz", "NUL_.tar.gz"},
      {"nul.tar", ".gz", "nul_.tar.gz"},
      {"COM0", ".jpg", "COM0_.jpg"},
      {"COM1", ".jpg", "COM1_.jpg"},
      {"com9", ".mp4", "com9_.mp4"},
      {"LPT1", ".jpg", "LPT1_.jpg"},
      {"lpt9", "", "lpt9_"},
      {"COM\u00B9", ".jpg", "COM\u00B9_.jpg"},
      {"lpt\u00B3", ".jpg", "lpt\u00B3_.jpg"},
      {"CON .x", ".jpg", "CON_ .x.jpg"},  // trailing spaces before the dot do not hide it
      // Not device names: longer, shorter, other digits, or more before the dot.
      {"CONSOLE", ".jpg", "CONSOLE.jpg"},
      {"COM10", ".jpg", "COM10.jpg"},
      {"COM", ".jpg", "COM.jpg"},
      {"LPT", ".jpg", "LPT.jpg"},
      {"ACON", ".jpg", "ACON.jpg"},
      {"CON_", ".jpg", "CON_.jpg"},
      {"CON", " (2).jpg", "CON (2).jpg"},
      {"COM\u00B4", ".jpg", "COM\u00B4.jpg"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stem + "|" + row.tail);
    const std::string name = SafeName(row.stem, row.tail, "x");
    EXPECT_EQ(name, row.expected);
    ExpectSafe(name);
  }
  // A stem that is a device name only once cut and trimmed is marked after the cut.
  const std::string cutToDevice = SafeName("CON" + std::string(300, ' ') + "x", ".jpg", "x");
  EXPECT_EQ(cutToDevice, "CON_.jpg");
  // The mark never pushes a long name over the limit.
  const std::string longDevice = SafeName("CON." + std::string(300, 'a'), ".jpg", "x");
  ExpectSafe(longDevice);
  EXPECT_EQ(longDevice.substr(0, 5), "CON_.");
  EXPECT_EQ(longDevice.size(), kMaxNameBytes);
}

// Long titles of three-byte (CJK) and four-byte (emoji) characters, at every offset against the
// limit: the name is at most 255 bytes, ends in its extension, and holds whole characters only.
TEST(SafeNameTest, LongNamesAreCutAtACharacterBoundaryKeepingTheExtension) {
  const std::string characters[] = {"猫", "😀", "é"};
  for (const std::string& character : characters) {
    for (int lead = 0; lead < 4; ++lead) {
      std::string stem(static_cast<size_t>(lead), 'a');
      for (int i = 0; i < 200; ++i) stem += character;
      for (const std::string tail : {".jpg", ".webp", " (12).jpg", ""}) {
        SCOPED_TRACE(character + " lead " + std::to_string(lead) + " tail '" + tail + "'");
        const std::string name = SafeName(stem, tail, "x");
        ExpectSafe(name);
        ASSERT_GE(name.size(), tail.size());
        EXPECT_EQ(name.substr(name.size() - tail.size()), tail);
        const std::string kept = name.substr(0, name.size() - tail.size());
        EXPECT_EQ(stem.substr(0, kept.size()), kept);  // a start of the stem...
        EXPECT_EQ((kept.size() - static_cast<size_t>(lead)) % character.size(), 0u);  // ...whole
        // ...and as long as the limit allows: one more character would not fit.
        EXPECT_GT(kept.size() + character.size() + tail.size(), kMaxNameBytes);
      }
    }
  }
  // A name at the limit is kept whole; one byte more is cut.
  EXPECT_EQ(SafeName(std::string(251, 'a'), ".jpg", "x").size(), 255u);
  EXPECT_EQ(SafeName(std::string(252, 'a'), ".jpg", "x"), std::string(251, 'a') + ".jpg");
  EXPECT_EQ(CutAtCharacter("猫猫", 5), "猫");
  EXPECT_EQ(CutAtCharacter("猫猫", 6), "猫猫");
  EXPECT_EQ(CutAtCharacter("猫", 2), "");
}

TEST(SafeNameTest, PathsCarryTheUtf8BytesUnchanged) {
  const std::string name = "2025-12-12_周末的猫 😀_01.jpg";
  const fs::path path = PathFromUtf8(name);
  EXPECT_EQ(Utf8OfPath(path), name);
  EXPECT_EQ(path.filename(), path);
  EXPECT_EQ(Utf8OfPath(fs::path("folder") / path), "folder/" + name);
}

// ---- templates -----------------------------------------------------------------------------

TEST(NameTemplateTest, ReadsTheFieldsAndReportsWhatIsWrong) {
  struct Row {
    std::string text;
    NameTemplateError error;
    std::string offending;
  };
  const Row rows[] = {
      {"{random}", NameTemplateError::kNone, ""},
      {"{id}{title}{author}{author_id}{date}{time}{index}{type}{random}", NameTemplateError::kNone,
       ""},
      {"plain words", NameTemplateError::kNone, ""},
      {"{{title}}", NameTemplateError::kNone, ""},
      {"a}}b{{c", NameTemplateError::kNone, ""},
      {"", NameTemplateError::kEmpty, ""},
      {"{name}", NameTemplateError::kUnknownField, "{name}"},
      {"x_{Title}_y", NameTemplateError::kUnknownField, "{Title}"},
      {"{ id }", NameTemplateError::kUnknownField, "{ id }"},
      {"{}", NameTemplateError::kUnknownField, "{}"},
      {"{title", NameTemplateError::kUnclosedBrace, "{title"},
      {"{ti{id}", NameTemplateError::kUnclosedBrace, "{ti{id}"},
      {"a}b", NameTemplateError::kStrayBrace, "}b"},
      {"{id}}", NameTemplateError::kStrayBrace, "}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const NameTemplateParse parse = ParseNameTemplate(row.text);
    EXPECT_EQ(parse.error, row.error);
    EXPECT_EQ(parse.offending, row.offending);
    if (row.error != NameTemplateError::kNone) {
      // The default template stands in: the random letters alone.
      EXPECT_TRUE(parse.nameTemplate.Uses(NameField::kRandom));
      EXPECT_EQ(parse.nameTemplate.Pieces().size(), 1u);
    }
  }
  const NameTemplateParse braces = ParseNameTemplate("a}}b{{c{id}");
  ASSERT_EQ(braces.nameTemplate.Pieces().size(), 2u);
  EXPECT_EQ(braces.nameTemplate.Pieces()[0].literal, "a}b{c");
  EXPECT_EQ(braces.nameTemplate.Pieces()[1].field, NameField::kId);
}

NoteNaming CatNote() {
  NoteNaming naming;
  naming.noteId = "64a1b2c3d4e5f60718293a4b";
  naming.title = "周末的猫";
  naming.authorNickname = "小桔子";
  naming.authorId = "5f0000000000000001c0ffee";
  naming.publishMilliseconds = kPublished;
  naming.index = 2;
  naming.itemCount = 3;
  naming.kind = ItemKind::kLivePhoto;
  naming.random = "aBcDeFgHiJkLmNo";
  return naming;
}

std::string NameOf(std::string_view text, const NoteNaming& naming, int32_t attempt = 0,
                   std::string_view extension = ".jpg") {
  const NameTemplateParse parse = ParseNameTemplate(text);
  EXPECT_EQ(parse.error, NameTemplateError::kNone) << text;
  return NoteFileName(parse.nameTemplate, naming, extension, attempt);
}

TEST(NoteFileNameTest, FieldsExpandFromTheNotesWords) {
  struct Row {
    std::string text;
    std::string expected;
  };
  const Row rows[] = {
      {"{random}", "aBcDeFgHiJkLmNo.jpg"},
      {"{id}", "64a1b2c3d4e5f60718293a4b_02.jpg"},
      {"{title}", "周末的猫_02.jpg"},
      {"{author}_{author_id}", "小桔子_5f0000000000000001c0ffee_02.jpg"},
      {"{date} {time}", "2025-12-12 19-46-40_02.jpg"},
      {"{index}", "02.jpg"},
      {"{type}", "live_02.jpg"},
      {"{date}_{title}_{index}", "2025-12-12_周末的猫_02.jpg"},
      {"{title}-{random}", "周末的猫-aBcDeFgHiJkLmNo.jpg"},  // {random} alone tells them apart
      {"{{title}}", "{title}_02.jpg"},
      {"a/b:{title}", "a_b_周末的猫_02.jpg"},  // a slash in the template makes no folder
      {"photo", "photo_02.jpg"},
  };
  const NoteNaming naming = CatNote();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::string name = NameOf(row.text, naming);
    EXPECT_EQ(name, row.expected);
    ExpectSafe(name);
  }
  // The default template is today's fifteen letters, with no index.
  EXPECT_EQ(NoteFileName(NameTemplate(), naming, ".jpg", 0), "aBcDeFgHiJkLmNo.jpg");
}

TEST(NoteFileNameTest, KindsIndexWidthsAndMissingFields) {
  NoteNaming naming = CatNote();
  struct Row {
    ItemKind kind;
    int32_t index, count;
    std::string expected;
  };
  const Row rows[] = {
      {ItemKind::kPicture, 1, 1, "picture_01.mp4"},  // one item: {index} is written when asked
      {ItemKind::kVideo, 1, 1, "video_01.mp4"},
      {ItemKind::kLivePhoto, 9, 9, "live_09.mp4"},
      {ItemKind::kPicture, 7, 120, "picture_007.mp4"},
      {ItemKind::kPicture, 1000, 1000, "picture_1000.mp4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    naming.kind = row.kind;
    naming.index = row.index;
    naming.itemCount = row.count;
    EXPECT_EQ(NameOf("{type}_{index}", naming, 0, ".mp4"), row.expected);
  }
  // A note with one item gets no index of its own.
  naming.index = 1;
  naming.itemCount = 1;
  EXPECT_EQ(NameOf("{title}", naming), "周末的猫.jpg");
  // Fields the page lacks expand to nothing.
  NoteNaming bare;
  bare.noteId = "64a1b2c3d4e5f60718293a4b";
  bare.random = "aBcDeFgHiJkLmNo";
  EXPECT_EQ(NameOf("{date}{time}{title}{author}{author_id}x", bare), "x.jpg");
  EXPECT_EQ(NameOf("[{date}]{title}", bare), "[].jpg");
}

TEST(NoteFileNameTest, EmptyNamesFallBackToTheIdThenTheLettersThenAWord) {
  NoteNaming naming = CatNote();
  struct Row {
    std::string title, noteId, random;
    int32_t count;
    std::string expected;
  };
  const Row rows[] = {
      {"", "64a1b2c3d4e5f60718293a4b", "aBcDeFgHiJkLmNo", 1, "64a1b2c3d4e5f60718293a4b.jpg"},
      {"", "64a1b2c3d4e5f60718293a4b", "aBcDeFgHiJkLmNo", 3, "64a1b2c3d4e5f60718293a4b_02.jpg"},
      {" ... ", "", "aBcDeFgHiJkLmNo", 3, "aBcDeFgHiJkLmNo_02.jpg"},
      {"", "", "", 3, "note_02.jpg"},
      {"", "", "", 1, "note.jpg"},
      // A title of refused characters is no empty title: its underscores stay.
      {"///", "x", "y", 1, "___.jpg"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("'" + row.title + "' '" + row.noteId + "' '" + row.random + "'");
    naming.title = row.title;
    naming.noteId = row.noteId;
    naming.random = row.random;
    naming.itemCount = row.count;
    const std::string name = NameOf("{title}", naming);
    EXPECT_EQ(name, row.expected);
    ExpectSafe(name);
  }
}

TEST(NoteFileNameTest, ATakenNameGetsANumberUnlessNewLettersTellItApart) {
  const NoteNaming naming = CatNote();
  EXPECT_EQ(NameOf("{title}", naming, 1), "周末的猫_02 (2).jpg");
  EXPECT_EQ(NameOf("{title}", naming, 9), "周末的猫_02 (10).jpg");
  EXPECT_EQ(NameOf("{title}_{index}", naming, 2), "周末的猫_02 (3).jpg");
  // With {random}, the caller's new letters make the new name.
  EXPECT_EQ(NameOf("{title}_{random}", naming, 3), "周末的猫_aBcDeFgHiJkLmNo.jpg");
}

// A long CJK title gives way first: the id and the index after it stay whole, and the title is
// cut at a character boundary, also with the number of a taken name.
TEST(NoteFileNameTest, ALongTitleIsShortenedFirstAtACharacterBoundary) {
  NoteNaming naming = CatNote();
  naming.title.clear();
  for (int i = 0; i < 150; ++i) naming.title += "猫";
  const std::string texts[] = {"{title}_{id}_{index}", "{title}", "{title}{title}_{id}",
                               "{date}_{title}_{author}"};
  for (const std::string& text : texts) {
    for (int32_t attempt : {0, 1, 123}) {
      SCOPED_TRACE(text + " attempt " + std::to_string(attempt));
      const std::string name = NameOf(text, naming, attempt);
      ExpectSafe(name);
      EXPECT_GE(name.size(), kMaxNameBytes - 3);  // the title took what room there was
      if (text.find("{id}") != std::string::npos) {
        EXPECT_NE(name.find("_64a1b2c3d4e5f60718293a4b_02"), std::string::npos);
      }
      if (text == "{title}") {
        EXPECT_NE(name.find("_02"), std::string::npos);
      }
      if (text.find("{author}") != std::string::npos) {
        EXPECT_NE(name.find("_小桔子"), std::string::npos);
      }
      if (attempt > 0) {
        EXPECT_NE(name.find(" (" + std::to_string(attempt + 1) + ").jpg"), std::string::npos);
      }
    }
  }
}

// Items published the way the job does (attempt 0, 1, ... while the name is taken) into a
// folder that already holds one of their names, twice over: every item gets a name of its own,
// nothing there before is touched, and a note's titles that differ only in refused characters
// (which become the same '_') do not collide either.
TEST(NoteFileNameTest, TwoItemsNeverGetTheSameNameAndNothingIsReplaced) {
  testing::TempDirectory temp("quorvane-names");
  const fs::path folder = temp.Path();
  ASSERT_EQ(SaveNewFile(folder / PathFromUtf8("周末的猫_01.jpg"), "kept"), SaveOutcome::kSaved);

  const auto publish = [&](std::string_view text, NoteNaming naming, const std::string& bytes) {
    const NameTemplate nameTemplate = ParseNameTemplate(text).nameTemplate;
    for (int32_t attempt = 0; attempt < 100; ++attempt) {
      const fs::path path =
          folder / PathFromUtf8(NoteFileName(nameTemplate, naming, ".jpg", attempt));
      const SaveOutcome outcome = SaveNewFile(path, bytes);
      if (outcome != SaveOutcome::kNameTaken) return outcome == SaveOutcome::kSaved;
    }
    return false;
  };
  NoteNaming naming = CatNote();
  for (int run = 0; run < 2; ++run) {
    for (int32_t index = 1; index <= 3; ++index) {
      naming.index = index;
      SCOPED_TRACE("run " + std::to_string(run) + " item " + std::to_string(index));
      EXPECT_TRUE(publish("{title}", naming, "cat " + std::to_string(run) + std::to_string(index)));
    }
  }
  // Titles that become one name, in a note of one item: the number decides.
  NoteNaming single = CatNote();
  single.itemCount = 1;
  for (const char* title : {"a/b", "a:b", "a*b", "a?b"}) {
    single.title = title;
    EXPECT_TRUE(publish("{title}", single, title));
  }
  const std::map<std::string, std::string> expected = {
      {"周末的猫_01.jpg", "kept"},
      {"周末的猫_02.jpg", "cat 02"},
      {"周末的猫_03.jpg", "cat 03"},
      {"周末的猫_01 (2).jpg", "cat 01"},
      {"周末的猫_01 (3).jpg", "cat 11"},
      {"周末的猫_02 (2).jpg", "cat 12"},
      {"周末的猫_03 (2).jpg", "cat 13"},
      {"a_b.jpg", "a/b"},
      {"a_b (2).jpg", "a:b"},
      {"a_b (3).jpg", "a*b"},
      {"a_b (4).jpg", "a?b"},
  };
  EXPECT_EQ(FileContents(folder), expected);
}

// ---- folders -------------------------------------------------------------------------------

TEST(FolderNameTest, LayoutsAndTheirWords) {
  struct LayoutRow {
    std::string text;
    std::optional<FolderLayout> layout;
  };
  const LayoutRow layouts[] = {
      {"none", FolderLayout::kNone},
      {"author", FolderLayout::kAuthor},
      {"note", FolderLayout::kNote},
      {"author/note", FolderLayout::kAuthorNote},
      {"note/author", std::nullopt},
      {"Author", std::nullopt},
      {"", std::nullopt},
      {" author", std::nullopt},
      {"author/", std::nullopt},
  };
  for (const LayoutRow& row : layouts) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ParseFolderLayout(row.text), row.layout);
  }

  const NoteNaming naming = CatNote();
  const std::string author = "小桔子_5f0000000000000001c0ffee";
  const std::string note = "2025-12-12_周末的猫_64a1b2c3d4e5f60718293a4b";
  EXPECT_EQ(AuthorFolderName(naming), author);
  EXPECT_EQ(NoteFolderName(naming), note);
  EXPECT_EQ(NoteFolderPath(FolderLayout::kNone, naming), fs::path());
  EXPECT_EQ(Utf8OfPath(NoteFolderPath(FolderLayout::kAuthor, naming)), author);
  EXPECT_EQ(Utf8OfPath(NoteFolderPath(FolderLayout::kNote, naming)), note);
  EXPECT_EQ(Utf8OfPath(NoteFolderPath(FolderLayout::kAuthorNote, naming)), author + "/" + note);
}

TEST(FolderNameTest, MadeSafeWithMissingPartsLeftOut) {
  struct Row {
    std::string nickname, userId, title, noteId;
    std::optional<int64_t> published;
    std::string author, note;
  };
  const Row rows[] = {
      {"小桔子", "5f00", "周末的猫", "64a1", kPublished, "小桔子_5f00", "2025-12-12_周末的猫_64a1"},
      // Refused characters, dots and spaces at the ends of each part.
      {"a/b", "id:1", "标题?\n第二行", "64a1", kPublished, "a_b_id_1",
       "2025-12-12_标题__第二行_64a1"},
      {" .nick. ", "5f00", "...hidden", "64a1", kPublished, "nick_5f00", "2025-12-12_hidden_64a1"},
      // Missing parts go with their "_".
      {"", "5f00", "", "64a1", std::nullopt, "5f00", "64a1"},
      {"小桔子", "", "周末的猫", "", std::nullopt, "小桔子", "周末的猫"},
      {"", "", "", "", kPublished, "未知作者", "2025-12-12"},
      {"", "", "", "", std::nullopt, "未知作者", "未命名笔记"},
      // A device name as a whole folder name.
      {"CON", "", "", "", std::nullopt, "CON_", "未命名笔记"},
      {"", "", "nul", "", std::nullopt, "未知作者", "nul_"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.author + " | " + row.note);
    NoteNaming naming;
    naming.authorNickname = row.nickname;
    naming.authorId = row.userId;
    naming.title = row.title;
    naming.noteId = row.noteId;
    naming.publishMilliseconds = row.published;
    EXPECT_EQ(AuthorFolderName(naming), row.author);
    EXPECT_EQ(NoteFolderName(naming), row.note);
    ExpectSafe(AuthorFolderName(naming));
    ExpectSafe(NoteFolderName(naming));
  }
}

TEST(FolderNameTest, ALongTitleOrNicknameGivesWayToTheIds) {
  NoteNaming naming = CatNote();
  naming.title.clear();
  naming.authorNickname.clear();
  for (int i = 0; i < 200; ++i) {
    naming.title += "猫";
    naming.authorNickname += "桔";
  }
  const std::string note = NoteFolderName(naming);
  ExpectSafe(note);
  EXPECT_EQ(note.substr(0, 11), "2025-12-12_");
  EXPECT_EQ(note.substr(note.size() - 25), "_64a1b2c3d4e5f60718293a4b");
  EXPECT_EQ((note.size() - 11 - 25) % 3, 0u);  // whole characters of the title
  EXPECT_GT(note.size() + 3, kMaxNameBytes);
  const std::string author = AuthorFolderName(naming);
  ExpectSafe(author);
  EXPECT_EQ(author.substr(author.size() - 25), "_5f0000000000000001c0ffee");
  EXPECT_EQ((author.size() - 25) % 3, 0u);
}

}  // namespace
}  // namespace quorvane
