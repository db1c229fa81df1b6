#include "quorvane/site/original_picture.h"

#include <vector>

#include "quorvane/site/pasted_address.h"
#include "quorvane/text/address.h"
#include "quorvane/text/ascii.h"

namespace quorvane {
namespace {

bool IsTokenChar(char c) { return IsAsciiAlnum(c) || c == '_' || c == '-'; }

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsTokenChar(c)) return false;
  }
  return true;
}

// The segments of a path ("/a/b/c" -> a, b, c); empty when a segment is empty (a path that does
// not start with '/', "//" or a final '/').
std::vector<std::string_view> PathSegments(std::string_view path) {
  std::vector<std::string_view> segments;
  while (!path.empty()) {
    if (path.front() != '/') return {};
    path.remove_prefix(1);
    const size_t next = path.find('/');
    const std::string_view segment = path.substr(0, next);
    if (segment.empty()) return {};
    segments.push_back(segment);
    path = next == std::string_view::npos ? std::string_view() : path.substr(next);
  }
  return segments;
}

}  // namespace

std::string PictureToken(std::string_view displayAddress) {
  if (HostOfAddress(displayAddress).empty()) return {};
  std::vector<std::string_view> segments = PathSegments(SplitReference(displayAddress).path);
  if (segments.size() < 2) return {};
  std::string_view& name = segments.back();
  name = name.substr(0, name.find('!'));
  // The stamp and the signature go; whatever follows them is the folder and the name.
  const size_t first = segments.size() == 2 ? 0 : 2;
  std::string token;
  for (size_t i = first; i < segments.size(); ++i) {
    if (!IsToken(segments[i])) return {};
    if (!token.empty()) token += '/';
    token += segments[i];
  }
  return token;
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
