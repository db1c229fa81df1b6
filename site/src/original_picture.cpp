#include "quorvane/site/original_picture.h"

#include "address_parts.h"
#include "quorvane/site/pasted_address.h"

namespace quorvane {
namespace {

using site_detail::IsAsciiAlnum;

bool IsTokenChar(char c) { return IsAsciiAlnum(c) || c == '_' || c == '-'; }

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsTokenChar(c)) return false;
  }
  return true;
}

// A folder is a word with an underscore: "notes_pre_post", "note_pre_post_uhdr". The time and
// the signature before a bare token are digits and hex, never with an underscore.
bool IsFolder(std::string_view text) {
  if (text.find('_') == std::string_view::npos) return false;
  for (const char c : text) {
    if (!IsAsciiAlnum(c) && c != '_') return false;
  }
  return true;
}

}  // namespace

std::string PictureToken(std::string_view displayAddress) {
  if (HostOfAddress(displayAddress).empty()) return {};
  const std::string_view path = site_detail::SplitAddress(displayAddress).path;
  const size_t lastSlash = path.rfind('/');
  if (lastSlash == std::string_view::npos || lastSlash == 0) return {};  // fewer than two segments
  std::string_view last = path.substr(lastSlash + 1);
  last = last.substr(0, last.find('!'));
  if (!IsToken(last)) return {};
  const std::string_view before = path.substr(0, lastSlash);
  const std::string_view previous = before.substr(before.rfind('/') + 1);
  if (IsFolder(previous)) return std::string(previous) + "/" + std::string(last);
  return std::string(last);
}

std::string OriginalPictureAddress(std::string_view displayAddress) {
  const std::string token = PictureToken(displayAddress);
  if (token.empty()) return {};
  return "https://ci.xiaohongshu.com/" + token;
}

std::string OriginalVideoAddress(std::string_view originVideoKey) {
  if (originVideoKey.empty()) return {};
  for (const char c : originVideoKey) {
    if (!IsTokenChar(c) && c != '.' && c != '/') return {};
  }
  return "https://sns-video-bd.xhscdn.com/" + std::string(originVideoKey);
}

}  // namespace quorvane
