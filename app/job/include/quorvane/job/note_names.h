// Names of a note's saved files and folders, from a template the user chooses ("--name", a
// setting) and the folder layout ("--folders"). Pure functions of their inputs: the job fills
// NoteNaming from the page's state, draws the random letters and publishes the names through
// the files service, which never replaces a file (image_files.h). Every name comes out of
// SafeName (safe_names.h). All texts are UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// What one saved item is, for {type}.
enum class ItemKind {
  kPicture,    // "picture"
  kLivePhoto,  // "live": a live photo's still (its motion has the same name with ".mp4")
  kVideo,      // "video"
};

// The words of one item's name. Fields the page lacks stay empty and expand to nothing.
struct NoteNaming {
  std::string noteId;                          // {id}
  std::string title;                           // {title}, as the page gives it
  std::string authorNickname;                  // {author}
  std::string authorId;                        // {author_id}
  std::optional<int64_t> publishMilliseconds;  // {date} "2025-12-12", {time} "19-46-40" (+08:00)
  int32_t index = 1;                           // {index}: the item's 1-based place in the note
  int32_t itemCount = 1;                       // the note's items: {index} has as many digits
  ItemKind kind = ItemKind::kPicture;          // {type}
  std::string random;  // {random}: fresh letters for every name asked for (RandomLetters(15, 2))
};

enum class NameField { kId, kTitle, kAuthor, kAuthorId, kDate, kTime, kIndex, kType, kRandom };

struct NameTemplateParse;
NameTemplateParse ParseNameTemplate(std::string_view text);

// A name template read by ParseNameTemplate. Default-constructed it is "{random}": today's
// fifteen random letters.
class NameTemplate {
 public:
  struct Piece {
    std::string literal;  // the text, when field is empty
    std::optional<NameField> field;
  };

  NameTemplate();
  const std::vector<Piece>& Pieces() const { return pieces_; }
  bool Uses(NameField field) const;

 private:
  friend NameTemplateParse ParseNameTemplate(std::string_view text);
  std::vector<Piece> pieces_;
};

enum class NameTemplateError {
  kNone,
  kEmpty,          // no text at all
  kUnknownField,   // "{name}" that is none of the fields
  kUnclosedBrace,  // "{" without its "}"
  kStrayBrace,     // "}" without its "{" (a literal brace is written "{{" or "}}")
};

struct NameTemplateParse {
  NameTemplateError error = NameTemplateError::kNone;
  std::string offending;      // the unknown "{field}", or the text from the brace on
  NameTemplate nameTemplate;  // the template read; the default one when error is not kNone
};

// Reads a template: literal text with the fields {id} {title} {author} {author_id} {date}
// {time} {index} {type} {random} (lower case, exactly these words); "{{" and "}}" stand for one
// brace. Characters a file system refuses may be written: they come out as '_' like any other
// (a "/" makes no folder; folders come from FolderLayout).
NameTemplateParse ParseNameTemplate(std::string_view text);

// The file name of one item for one attempt at publishing it: attempt 0 first, then 1, 2, ...
// each time the files service answers kNameTaken. extension is the item's, with its dot
// (".jpg"), safe ASCII.
//  - {index} is zero-padded to the digits of itemCount, at least two ("01").
//  - A template with neither {index} nor {random} gets "_" and the index after it when the
//    note has more than one item, so that a note's items never share a name.
//  - When the name would pass 255 bytes the title is shortened first (at a character
//    boundary), so that the other fields (the index, the id) stay whole.
//  - An empty name (an empty title alone, say) takes the note id, else the random letters,
//    else "note".
//  - From attempt 1 on, a template with {random} is expected to get new letters (the name is
//    otherwise unchanged); any other gets " (n)" before the extension, n = attempt + 1.
// NoteFileName(ParseNameTemplate("{date}_{title}").nameTemplate, {title "猫", 3 items,
// index 2, ...}, ".jpg", 0) == "2025-12-12_猫_02.jpg".
std::string NoteFileName(const NameTemplate& nameTemplate, const NoteNaming& naming,
                         std::string_view extension, int32_t attempt);

// The folders a note's files go in, under the image folder.
enum class FolderLayout {
  kNone,        // "none": all in the image folder, as before
  kAuthor,      // "author": <nickname>_<user id>/
  kNote,        // "note": <date>_<title>_<note id>/
  kAuthorNote,  // "author/note": <nickname>_<user id>/<date>_<title>_<note id>/
};

// "none", "author", "note" or "author/note" (exactly so); std::nullopt for anything else.
std::optional<FolderLayout> ParseFolderLayout(std::string_view text);

// "<nickname>_<user id>", safe. A missing part is left out with its "_"; with neither,
// "未知作者" (unknown author).
std::string AuthorFolderName(const NoteNaming& naming);

// "<date>_<title>_<note id>", safe, the date the publish date in the site's zone. Missing parts
// are left out with their "_"; the title is shortened first when the name would pass 255 bytes;
// with no part at all, "未命名笔记" (untitled note).
std::string NoteFolderName(const NoteNaming& naming);

// The folder of a note relative to the image folder: empty for kNone, else one or two of the
// names above.
std::filesystem::path NoteFolderPath(FolderLayout layout, const NoteNaming& naming);

}  // namespace quorvane
