/*
 * Writes a note's details as two new files beside its saved files: a JSON document and a
 * plain-text one with Chinese labels, both listing the files by their names within the folder.
 * SaveNoteInfoFiles builds both texts once. It then tries the stems "stem", "stem (2)", "stem (3)"
 * and so on until both names are free, since SaveNewFile never replaces an existing file.
 */
#include "quorvane/job/note_info_files.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "quorvane/job/safe_names.h"
#include "quorvane/job/site_time.h"

namespace quorvane {
namespace {

using Json = nlohmann::ordered_json;

// A one-line field: line breaks and other control characters as spaces.
std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // All C0 controls, tab and newline included, and DEL become spaces; bytes from 0x80 up are
    // kept, so UTF-8 characters survive.
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return line;
}

std::string NameInFolder(const std::filesystem::path& folder, const std::filesystem::path& file) {
  const std::filesystem::path relative = file.lexically_relative(folder);
  // A file outside the folder is listed by its full path: with folder /a, file /b/x.jpg is
  // relative "../b/x.jpg" and so appears whole.
  if (relative.empty() || *relative.begin() == "..") return Utf8OfPath(file);
  // Inside the folder the name uses forward slashes on every platform, e.g. "sub/x.jpg".
  const std::u8string generic = relative.generic_u8string();
  return std::string(generic.begin(), generic.end());
}

}  // namespace

std::string NoteInfoJson(const NoteInfo& info, const std::vector<std::string>& fileNames) {
  // ordered_json keeps keys in the order set here; absent optional fields are left out, and
  // "author" and "counts" appear only when at least one of their members is present.
  Json json = Json::object();
  json["note_id"] = info.noteId;
  if (info.address) json["address"] = *info.address;
  if (info.type) json["type"] = *info.type;
  if (info.title) json["title"] = *info.title;
  if (info.description) json["description"] = *info.description;
  if (info.tags) json["tags"] = *info.tags;
  if (info.authorNickname || info.authorUserId) {
    Json author = Json::object();
    if (info.authorNickname) author["nickname"] = *info.authorNickname;
    if (info.authorUserId) author["user_id"] = *info.authorUserId;
    json["author"] = std::move(author);
  }
  if (info.publishMilliseconds) json["published"] = SiteIsoTime(*info.publishMilliseconds);
  if (info.updateMilliseconds) json["updated"] = SiteIsoTime(*info.updateMilliseconds);
  if (info.ipLocation) json["ip_location"] = *info.ipLocation;
  if (info.likes || info.collects || info.comments || info.shares) {
    Json counts = Json::object();
    if (info.likes) counts["likes"] = *info.likes;
    if (info.collects) counts["collects"] = *info.collects;
    if (info.comments) counts["comments"] = *info.comments;
    if (info.shares) counts["shares"] = *info.shares;
    json["counts"] = std::move(counts);
  }
  // "files" is always written, as an empty array when there are no files.
  json["files"] = fileNames;
  // replace: bytes that are not UTF-8 become U+FFFD instead of an exception.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string NoteInfoPlainText(const NoteInfo& info, const std::vector<std::string>& fileNames) {
  std::string text;
  const auto line = [&text](std::string_view label, std::string_view value) {
    // Each line is a label, a full-width colon and the value flattened to one line: a title "a\nb"
    // gives "标题：a b".
    text.append(label).append("：").append(OneLine(value)).append("\n");
  };
  line("笔记编号", info.noteId);
  if (info.address) line("地址", *info.address);
  if (info.type) line("类型", *info.type);
  if (info.title) line("标题", *info.title);
  if (info.tags) {
    std::string joined;
    for (const std::string& tag : *info.tags) {
      if (!joined.empty()) joined += "、";
      joined += tag;
    }
    line("标签", joined);
  }
  if (info.authorNickname) line("作者", *info.authorNickname);
  if (info.authorUserId) line("作者编号", *info.authorUserId);
  if (info.publishMilliseconds) line("发布时间", SiteIsoTime(*info.publishMilliseconds));
  if (info.updateMilliseconds) line("更新时间", SiteIsoTime(*info.updateMilliseconds));
  if (info.ipLocation) line("IP 属地", *info.ipLocation);
  if (info.likes) line("点赞", *info.likes);
  if (info.collects) line("收藏", *info.collects);
  if (info.comments) line("评论", *info.comments);
  if (info.shares) line("分享", *info.shares);
  text += "文件：\n";
  for (const std::string& name : fileNames) text.append("  ").append(OneLine(name)).append("\n");
  // The description comes last and keeps its line breaks; a final newline is added only when it
  // lacks one.
  if (info.description) {
    text.append("正文：\n").append(*info.description);
    if (!info.description->empty() && info.description->back() != '\n') text += '\n';
  }
  return text;
}

NoteInfoFiles SaveNoteInfoFiles(const std::filesystem::path& folder, std::string_view stem,
                                const NoteInfo& info,
                                const std::vector<std::filesystem::path>& files,
                                int32_t nameAttempts) {
  std::vector<std::string> fileNames;
  fileNames.reserve(files.size());
  for (const std::filesystem::path& file : files) fileNames.push_back(NameInFolder(folder, file));
  const std::string json = NoteInfoJson(info, fileNames);
  const std::string text = NoteInfoPlainText(info, fileNames);

  NoteInfoFiles result;
  // With no attempts allowed the loop never runs, and the result stays kNameTaken with empty
  // paths.
  result.outcome = SaveOutcome::kNameTaken;
  for (int32_t attempt = 0; attempt < nameAttempts; ++attempt) {
    // Attempt 0 has no suffix and attempt 1 gives " (2)", so the second pair is "stem (2).json"
    // and "stem (2).txt".
    const std::string suffix = attempt == 0 ? "" : " (" + std::to_string(attempt + 1) + ")";
    const std::filesystem::path jsonPath =
        folder / PathFromUtf8(SafeName(stem, suffix + ".json", "note"));
    const std::filesystem::path textPath =
        folder / PathFromUtf8(SafeName(stem, suffix + ".txt", "note"));
    FileError error = FileError::kNone;
    const SaveOutcome jsonOutcome = SaveNewFile(jsonPath, json, &error);
    if (jsonOutcome == SaveOutcome::kNameTaken) continue;
    // A JSON failure other than a taken name ends the save at once with its error.
    if (jsonOutcome == SaveOutcome::kFailed) return {SaveOutcome::kFailed, error, {}, {}};
    const SaveOutcome textOutcome = SaveNewFile(textPath, text, &error);
    if (textOutcome != SaveOutcome::kSaved) {
      // The pair shares one stem: the JSON goes again under the next name, or not at all.
      std::error_code ignored;
      std::filesystem::remove(jsonPath, ignored);
      if (textOutcome == SaveOutcome::kNameTaken) continue;
      return {SaveOutcome::kFailed, error, {}, {}};
    }
    return {SaveOutcome::kSaved, FileError::kNone, jsonPath, textPath};
  }
  // Reached only when every attempt found one of the two names taken.
  return result;
}

}  // namespace quorvane
