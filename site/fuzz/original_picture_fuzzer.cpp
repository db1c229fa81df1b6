// The original-address rule. Input: switches, then a display address (field 0) and a video
// key (field 1).
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "quorvane/site/original_picture.h"
#include "quorvane/site/pasted_address.h"

namespace {

using quorvane::fuzzing::Check;

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quorvane::fuzzing::FuzzInput input(data, size);
  const std::string_view display = input.Field(0);

  const std::string token = quorvane::PictureToken(display);
  const std::string original = quorvane::OriginalPictureAddress(display);
  if (token.empty()) {
    Check(original.empty(), "no token, no original");
  } else {
    Check(display.find(token) != std::string_view::npos, "the token is a piece of the address");
    Check(!quorvane::HostOfAddress(display).empty(), "only an http(s) address has a token");
    int slashes = 0;
    for (const char c : token) {
      Check(IsAsciiAlnum(c) || c == '_' || c == '-' || c == '/', "a token's characters");
      slashes += c == '/';
    }
    Check(slashes <= 1, "a token holds at most one folder");
    Check(token.front() != '/' && token.back() != '/', "a token's folder and name are not empty");
    if (slashes == 1) {
      const std::string_view folder = std::string_view(token).substr(0, token.find('/'));
      Check(folder.find('_') != std::string_view::npos, "a folder name holds an underscore");
      Check(folder.find('-') == std::string_view::npos, "a folder name holds no hyphen");
    }
    Check(original == "https://ci.xiaohongshu.com/" + token, "the original address");
    // The original is itself a display-shaped address whose token is the same.
    Check(quorvane::HostOfAddress(original) == "ci.xiaohongshu.com", "the original's host");
  }

  const std::string_view key = input.Field(1);
  const std::string video = quorvane::OriginalVideoAddress(key);
  if (!video.empty()) {
    Check(video == "https://sns-video-bd.xhscdn.com/" + std::string(key), "the video address");
    for (const char c : key) {
      Check(IsAsciiAlnum(c) || c == '_' || c == '-' || c == '.' || c == '/', "a key's characters");
    }
    Check(quorvane::HostOfAddress(video) == "sns-video-bd.xhscdn.com",
          "a key never moves the video to another host");
  } else {
    Check(key.empty() || key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVW"
                                               "XYZ0123456789_-./") != std::string_view::npos,
          "a key of allowed characters gives an address");
  }
  return 0;
}
