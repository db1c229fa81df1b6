/*
 * Builds file and folder names for a note's saved items. A template is parsed once into literal
 * and field pieces. NoteFileName fills each field with text already stripped of refused characters
 * and shortens the title so the name and its tail fit kMaxNameBytes. When the template names no
 * index or random field, it also adds an index, and SafeName finishes the name. Folder names join
 * date, title, author and id parts with '_', shortening the title or nickname first.
 */
#include "quorvane/job/note_names.h"

#include <algorithm>
#include <array>
#include <utility>

#include "quorvane/job/safe_names.h"
#include "quorvane/job/site_time.h"

namespace quorvane {
namespace {

constexpr std::array<std::pair<std::string_view, NameField>, 9> kFieldWords = {{
    {"id", NameField::kId},
    {"title", NameField::kTitle},
    {"author", NameField::kAuthor},
    {"author_id", NameField::kAuthorId},
    {"date", NameField::kDate},
    {"time", NameField::kTime},
    {"index", NameField::kIndex},
    {"type", NameField::kType},
    {"random", NameField::kRandom},
}};

std::string_view KindWord(ItemKind kind) {
  switch (kind) {
    case ItemKind::kLivePhoto:
      return "live";
    case ItemKind::kVideo:
      return "video";
    case ItemKind::kPicture:
      break;
  }
  return "picture";
}

std::string PaddedIndex(const NoteNaming& naming) {
  size_t width = 2;
  // The width grows by one digit per power of ten from 100. An itemCount of 9 gives width 2 (index
  // 3 becomes "03"), 150 gives 3 ("003"), and 1000 gives 4.
  for (int64_t count = naming.itemCount; count >= 100; count /= 10) ++width;
  std::string digits = std::to_string(naming.index);
  // A negative index is left unpadded.
  if (digits.size() < width && naming.index >= 0) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// Each field's text with refused characters already replaced, so that lengths measured here
// are the lengths SafeName sees (it never lengthens a stem but for a device name's mark).
struct FieldTexts {
  // The slots are indexed by casting the NameField to size_t, which relies on every NameField
  // value being below kFieldWords.size().
  std::string values[kFieldWords.size()];
  const std::string& operator[](NameField field) const {
    return values[static_cast<size_t>(field)];
  }
  std::string& operator[](NameField field) { return values[static_cast<size_t>(field)]; }
};

FieldTexts TextsOf(const NoteNaming& naming) {
  FieldTexts texts;
  texts[NameField::kId] = ReplaceRefusedCharacters(naming.noteId);
  texts[NameField::kTitle] = ReplaceRefusedCharacters(naming.title);
  texts[NameField::kAuthor] = ReplaceRefusedCharacters(naming.authorNickname);
  texts[NameField::kAuthorId] = ReplaceRefusedCharacters(naming.authorId);
  // Without a publish time, the date and time fields stay empty.
  if (naming.publishMilliseconds) {
    texts[NameField::kDate] = SiteDate(*naming.publishMilliseconds);
    texts[NameField::kTime] = SiteClockTime(*naming.publishMilliseconds);
  }
  texts[NameField::kIndex] = PaddedIndex(naming);
  texts[NameField::kType] = std::string(KindWord(naming.kind));
  texts[NameField::kRandom] = ReplaceRefusedCharacters(naming.random);
  return texts;
}

std::string Expand(const NameTemplate& nameTemplate, const FieldTexts& texts) {
  std::string expanded;
  for (const NameTemplate::Piece& piece : nameTemplate.Pieces()) {
    // Literal pieces go through the same replacement as field texts, so a '/' or ':' written in
    // the template also becomes '_'.
    expanded += piece.field ? texts[*piece.field] : ReplaceRefusedCharacters(piece.literal);
  }
  return expanded;
}

// The title shortened (at a character boundary) so that the name built around it fits in
// `room` bytes, the title counted `occurrences` times and `others` bytes being the rest.
std::string FitTitle(const std::string& title, size_t occurrences, size_t others, size_t room) {
  // Example: a 50-byte title used twice, with others at 100 and room at 180. Since 100 + 2 × 50
  // exceeds 180, each copy is cut to (180 − 100) / 2 = 40 bytes.
  if (occurrences == 0 || others + occurrences * title.size() <= room) return title;
  // When the other parts already fill the room, each copy gets 0 bytes and the title vanishes.
  const size_t each = others >= room ? 0 : (room - others) / occurrences;
  return std::string(CutAtCharacter(title, each));
}

// The parts that are there, joined by '_', the title among them shortened first to fit.
std::string JoinFitting(const std::vector<std::string>& parts, size_t titlePart) {
  size_t others = 0;
  size_t present = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    ++present;
    if (i != titlePart) others += parts[i].size();
  }
  // One '_' between each pair of present parts counts as part of the others, so three non-empty
  // parts add 2 bytes.
  if (present > 1) others += present - 1;
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string part =
        i == titlePart ? FitTitle(parts[i], 1, others, kMaxNameBytes) : parts[i];
    // A title cut to nothing is skipped like an absent part, so no doubled '_' appears.
    if (part.empty()) continue;
    if (!joined.empty()) joined += '_';
    joined += part;
  }
  return joined;
}

}  // namespace

// A default template names files by the random field alone.
NameTemplate::NameTemplate() { pieces_.push_back({std::string(), NameField::kRandom}); }

bool NameTemplate::Uses(NameField field) const {
  return std::any_of(pieces_.begin(), pieces_.end(),
                     [field](const Piece& piece) { return piece.field == field; });
}

NameTemplateParse ParseNameTemplate(std::string_view text) {
  NameTemplateParse parse;
  if (text.empty()) {
    parse.error = NameTemplateError::kEmpty;
    return parse;
  }
  std::vector<NameTemplate::Piece> pieces;
  std::string literal;
  const auto fail = [&](NameTemplateError error, std::string_view offending) {
    parse.error = error;
    parse.offending = std::string(offending);
    return parse;
  };
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    // A doubled "{{" or "}}" stands for one literal brace.
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      literal += c;
      i += 2;
      continue;
    }
    // A lone '}' is an error, and everything from it to the end is reported as offending.
    if (c == '}') return fail(NameTemplateError::kStrayBrace, text.substr(i));
    if (c != '{') {
      literal += c;
      ++i;
      continue;
    }
    const size_t close = text.find('}', i + 1);
    const size_t nextOpen = text.find('{', i + 1);
    // A '{' that comes before the next '}' leaves this brace unclosed. For example, "{ti{tle}"
    // fails here instead of looking up the word "ti{tle".
    if (close == std::string_view::npos || nextOpen < close) {
      return fail(NameTemplateError::kUnclosedBrace, text.substr(i));
    }
    const std::string_view word = text.substr(i + 1, close - i - 1);
    const auto found = std::find_if(kFieldWords.begin(), kFieldWords.end(),
                                    [word](const auto& entry) { return entry.first == word; });
    if (found == kFieldWords.end()) {
      // The whole braced text, such as "{name}", is reported as offending.
      return fail(NameTemplateError::kUnknownField, text.substr(i, close - i + 1));
    }
    // The pending literal is flushed before each field so pieces keep their order. Text between
    // two fields, including escaped braces, becomes a single piece.
    if (!literal.empty()) pieces.push_back({std::move(literal), std::nullopt});
    literal.clear();
    pieces.push_back({std::string(), found->second});
    i = close + 1;
  }
  if (!literal.empty()) pieces.push_back({std::move(literal), std::nullopt});
  parse.nameTemplate.pieces_ = std::move(pieces);
  return parse;
}

std::string NoteFileName(const NameTemplate& nameTemplate, const NoteNaming& naming,
                         std::string_view extension, int32_t attempt) {
  FieldTexts texts = TextsOf(naming);
  const bool random = nameTemplate.Uses(NameField::kRandom);
  const bool indexed = nameTemplate.Uses(NameField::kIndex);
  // When the template names neither random nor index and the note has several items, "_" plus the
  // padded index is appended so the names differ, for example "_03".
  const std::string autoIndex =
      !random && !indexed && naming.itemCount > 1 ? "_" + texts[NameField::kIndex] : "";
  std::string tail;
  // Retries get " (2)", " (3)" and so on, from attempt + 1 computed in 64 bits. A template that
  // uses the random field gets no counter.
  if (attempt > 0 && !random) tail = " (" + std::to_string(int64_t{attempt} + 1) + ")";
  tail += extension;

  const size_t titles = std::count_if(
      nameTemplate.Pieces().begin(), nameTemplate.Pieces().end(),
      [](const NameTemplate::Piece& piece) { return piece.field == NameField::kTitle; });
  // The title is emptied before expanding so the other pieces' length can be measured. The title
  // is then cut to the room left after the tail, shared among its occurrences.
  std::string title = std::move(texts[NameField::kTitle]);
  texts[NameField::kTitle].clear();
  const size_t others = Expand(nameTemplate, texts).size() + autoIndex.size();
  texts[NameField::kTitle] =
      FitTitle(title, titles, others, kMaxNameBytes - std::min(tail.size(), kMaxNameBytes));

  std::string stem(TrimDotsAndSpaces(Expand(nameTemplate, texts)));
  // An empty stem falls back to the note id, then the random text, then "note".
  if (stem.empty()) {
    for (const std::string* fallback : {&texts[NameField::kId], &texts[NameField::kRandom]}) {
      stem = std::string(TrimDotsAndSpaces(*fallback));
      if (!stem.empty()) break;
    }
    if (stem.empty()) stem = "note";
  }
  // SafeName does the last replacement, trim, device-name marking and byte-limit cut on the stem
  // plus the automatic index.
  return SafeName(stem + autoIndex, tail, "note");
}

// Only these four exact spellings are accepted; case variants and anything else give no layout.
std::optional<FolderLayout> ParseFolderLayout(std::string_view text) {
  if (text == "none") return FolderLayout::kNone;
  if (text == "author") return FolderLayout::kAuthor;
  if (text == "note") return FolderLayout::kNote;
  if (text == "author/note") return FolderLayout::kAuthorNote;
  return std::nullopt;
}

std::string AuthorFolderName(const NoteNaming& naming) {
  const std::vector<std::string> parts = {
      std::string(TrimDotsAndSpaces(ReplaceRefusedCharacters(naming.authorNickname))),
      std::string(TrimDotsAndSpaces(ReplaceRefusedCharacters(naming.authorId)))};
  // The nickname is shortened first, like a title: the user id tells authors apart.
  return SafeName(JoinFitting(parts, 0), "", "未知作者");
}

std::string NoteFolderName(const NoteNaming& naming) {
  const std::vector<std::string> parts = {
      naming.publishMilliseconds ? SiteDate(*naming.publishMilliseconds) : std::string(),
      std::string(TrimDotsAndSpaces(ReplaceRefusedCharacters(naming.title))),
      std::string(TrimDotsAndSpaces(ReplaceRefusedCharacters(naming.noteId)))};
  // The title is shortened first, while the date and id stay whole.
  return SafeName(JoinFitting(parts, 1), "", "未命名笔记");
}

std::filesystem::path NoteFolderPath(FolderLayout layout, const NoteNaming& naming) {
  switch (layout) {
    case FolderLayout::kAuthor:
      return PathFromUtf8(AuthorFolderName(naming));
    case FolderLayout::kNote:
      return PathFromUtf8(NoteFolderName(naming));
    case FolderLayout::kAuthorNote:
      return PathFromUtf8(AuthorFolderName(naming)) / PathFromUtf8(NoteFolderName(naming));
    case FolderLayout::kNone:
      break;
  }
  // kNone, and any value outside the listed cases, gives an empty path.
  return {};
}

}  // namespace quorvane
