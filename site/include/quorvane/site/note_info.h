// The words of a note as its page's state gives them: what is written beside the note's media
// (its info files) and what its names may be made of. Plain data, filled by the page's reader.
// A field the page lacks stays empty (std::nullopt): nothing is ever made up for it. Strings are
// UTF-8 as the page has them, JSON escapes decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

struct NoteInfo {
  std::string noteId;                  // 24 hex digits
  std::optional<std::string> address;  // the address the note was read from
  std::optional<std::string> type;     // "normal" (pictures), "video", or what the page says
  std::optional<std::string> title;
  std::optional<std::string> description;  // desc: the note's text, its topics ("#猫[话题]#") kept
  std::optional<std::vector<std::string>> tags;  // tagList[].name in order; empty when the list is
  std::optional<std::string> authorNickname;     // user.nickname
  std::optional<std::string> authorUserId;       // user.userId
  std::optional<int64_t> publishMilliseconds;    // time: Unix milliseconds
  std::optional<int64_t> updateMilliseconds;     // lastUpdateTime: Unix milliseconds
  std::optional<std::string> ipLocation;         // ipLocation, e.g. "上海"
  // interactInfo's counts as the page shows them: the site writes "1.2万" or "10+" for large
  // ones, so they are kept as text, not numbers.
  std::optional<std::string> likes;     // likedCount
  std::optional<std::string> collects;  // collectedCount
  std::optional<std::string> comments;  // commentCount
  std::optional<std::string> shares;    // shareCount
};

}  // namespace quorvane
