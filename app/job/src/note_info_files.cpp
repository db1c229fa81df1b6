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
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return line;
}

std::string NameInFolder(const std::filesystem::path& folder, const std::filesystem::path& file) {
  const std::filesystem::path relative = file.lexically_relative(folder);
  if (relative.empty() || *relative.begin() == "..") return Utf8OfPath(file);
  const std::u8string generic = relative.generic_u8string();
  return std::string(generic.begin(), generic.end());
}

}  // namespace

std::string NoteInfoJson(const NoteState& note, std::string_view address,
                         const std::vector<std::string>& fileNames) {
  const NoteWords& words = note.words;
  Json json = Json::object();
  json["note_id"] = note.noteId;
  if (!address.empty()) json["address"] = address;
  if (!note.type.empty()) json["type"] = note.type;
  if (words.title) json["title"] = *words.title;
  if (words.description) json["description"] = *words.description;
  if (!words.tags.empty()) json["tags"] = words.tags;
  if (words.authorNickname || words.authorUserId) {
    Json author = Json::object();
    if (words.authorNickname) author["nickname"] = *words.authorNickname;
    if (words.authorUserId) author["user_id"] = *words.authorUserId;
    json["author"] = std::move(author);
  }
  if (words.publishTimeMs) json["published"] = SiteIsoTime(*words.publishTimeMs);
  if (words.lastUpdateTimeMs) json["updated"] = SiteIsoTime(*words.lastUpdateTimeMs);
  if (words.ipLocation) json["ip_location"] = *words.ipLocation;
  if (words.likes || words.collects || words.comments || words.shares) {
    Json counts = Json::object();
    if (words.likes) counts["likes"] = words.likes->shown;
    if (words.collects) counts["collects"] = words.collects->shown;
    if (words.comments) counts["comments"] = words.comments->shown;
    if (words.shares) counts["shares"] = words.shares->shown;
    json["counts"] = std::move(counts);
  }
  json["files"] = fileNames;
  // replace: bytes that are not UTF-8 become U+FFFD instead of an exception.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string NoteInfoPlainText(const NoteState& note, std::string_view address,
                              const std::vector<std::string>& fileNames) {
  const NoteWords& words = note.words;
  std::string text;
  const auto line = [&text](std::string_view label, std::string_view value) {
    text.append(label).append("：").append(OneLine(value)).append("\n");
  };
  line("笔记编号", note.noteId);
  if (!address.empty()) line("地址", address);
  if (!note.type.empty()) line("类型", note.type);
  if (words.title) line("标题", *words.title);
  if (!words.tags.empty()) {
    std::string joined;
    for (const std::string& tag : words.tags) {
      if (!joined.empty()) joined += "、";
      joined += tag;
    }
    line("标签", joined);
  }
  if (words.authorNickname) line("作者", *words.authorNickname);
  if (words.authorUserId) line("作者编号", *words.authorUserId);
  if (words.publishTimeMs) line("发布时间", SiteIsoTime(*words.publishTimeMs));
  if (words.lastUpdateTimeMs) line("更新时间", SiteIsoTime(*words.lastUpdateTimeMs));
  if (words.ipLocation) line("IP 属地", *words.ipLocation);
  if (words.likes) line("点赞", words.likes->shown);
  if (words.collects) line("收藏", words.collects->shown);
  if (words.comments) line("评论", words.comments->shown);
  if (words.shares) line("分享", words.shares->shown);
  text += "文件：\n";
  for (const std::string& name : fileNames) text.append("  ").append(OneLine(name)).append("\n");
  if (words.description) {
    text.append("正文：\n").append(*words.description);
    if (!words.description->empty() && words.description->back() != '\n') text += '\n';
  }
  return text;
}

NoteInfoFiles SaveNoteInfoFiles(const std::filesystem::path& folder, std::string_view stem,
                                const NoteState& note, std::string_view address,
                                const std::vector<std::filesystem::path>& files,
                                int32_t nameAttempts) {
  std::vector<std::string> fileNames;
  fileNames.reserve(files.size());
  for (const std::filesystem::path& file : files) fileNames.push_back(NameInFolder(folder, file));
  const std::string json = NoteInfoJson(note, address, fileNames);
  const std::string text = NoteInfoPlainText(note, address, fileNames);

  NoteInfoFiles result;
  result.outcome = SaveOutcome::kNameTaken;
  for (int32_t attempt = 0; attempt < nameAttempts; ++attempt) {
    const std::string suffix = attempt == 0 ? "" : " (" + std::to_string(attempt + 1) + ")";
    const std::filesystem::path jsonPath =
        folder / PathFromUtf8(SafeName(stem, suffix + ".json", "note"));
    const std::filesystem::path textPath =
        folder / PathFromUtf8(SafeName(stem, suffix + ".txt", "note"));
    FileError error = FileError::kNone;
    const SaveOutcome jsonOutcome = SaveNewFile(jsonPath, json, &error);
    if (jsonOutcome == SaveOutcome::kNameTaken) continue;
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
  return result;
}

}  // namespace quorvane
