// The note's words beside its media ("--info", a setting): a UTF-8 JSON file for programs and a
// plain-text file for people, both from a NoteInfo (site/note_info.h) and the names of the files
// saved for the note, in order. Fields the NoteInfo lacks are left out of both, never filled in.
// Times are written in ISO 8601 with the site's offset (site_time.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane/job/image_files.h"
#include "quorvane/site/note_info.h"

namespace quorvane {

// The JSON text, members in this order, each only when the NoteInfo has it:
//   {"note_id": "…", "address": "…", "type": "normal", "title": "…", "description": "…",
//    "tags": ["…"], "author": {"nickname": "…", "user_id": "…"},
//    "published": "2025-12-12T19:46:40+08:00", "updated": "…", "ip_location": "上海",
//    "counts": {"likes": "1.2万", "collects": "3456", "comments": "78", "shares": "9"},
//    "files": ["a.jpg", "b.jpg"]}
// ("author" and "counts" only when one of their members is there; "note_id" and "files"
// always). Pretty-printed with two spaces, non-ASCII characters as they are, a final newline.
// Bytes that are not UTF-8 come out as U+FFFD.
std::string NoteInfoJson(const NoteInfo& info, const std::vector<std::string>& fileNames);

// The plain text, one "label：value" line per field present, in the JSON's order:
//   笔记编号 地址 类型 标题 标签 (joined by "、") 作者 作者编号 发布时间 更新时间 IP 属地
//   点赞 收藏 评论 分享
// then "文件：" and each file name on its own line after two spaces, and last, when the note
// has one, "正文：" and the description as it is over as many lines as it takes. Line breaks
// and other control characters inside a one-line field become spaces, so each stays one line.
// "\n" ends every line.
std::string NoteInfoPlainText(const NoteInfo& info, const std::vector<std::string>& fileNames);

struct NoteInfoFiles {
  SaveOutcome outcome = SaveOutcome::kFailed;  // kNameTaken: every name tried was taken
  FileError error = FileError::kNone;          // why, for kFailed
  std::filesystem::path json;                  // both set only for kSaved
  std::filesystem::path text;
};

// Writes both files into folder (which must exist) through the files service: each appears
// under its name only when complete and nothing is replaced. They are "<stem>.json" and
// "<stem>.txt" (stem made safe, see SafeName), or from the second attempt on "<stem> (n).json"
// and "<stem> (n).txt", up to nameAttempts attempts, so that the pair always shares one stem.
// The files' names in the files are relative to folder (a file outside it by its whole path).
// On failure neither file is left behind.
NoteInfoFiles SaveNoteInfoFiles(const std::filesystem::path& folder, std::string_view stem,
                                const NoteInfo& info,
                                const std::vector<std::filesystem::path>& files,
                                int32_t nameAttempts);

}  // namespace quorvane
