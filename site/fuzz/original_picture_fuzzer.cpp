// The original-address rule and the https upgrade of media addresses. Input: switches, then a
// display address (field 0) and a video key (field 1).
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "quorvane/site/media_host.h"
#include "quorvane/site/original_picture.h"
#include "quorvane/site/pasted_address.h"

namespace {

using quorvane::fuzzing::Check;

// Tests ASCII ranges directly on the char, independent of any locale.
bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quorvane::fuzzing::FuzzInput input(data, size);
  const std::string_view display = input.Field(0);

  // An empty token must give no original. A non-empty token must be a substring of display and use
  // only letters, digits, '_', '-' and '/'.
  const std::string token = quorvane::PictureToken(display);
  const std::string original = quorvane::OriginalPictureAddress(display);
  if (token.empty()) {
    Check(original.empty(), "no token, no original");
  } else {
    Check(display.find(token) != std::string_view::npos, "the token is a piece of the address");
    Check(!quorvane::HostOfAddress(display).empty(), "only an http(s) address has a token");
    for (const char c : token) {
      Check(IsAsciiAlnum(c) || c == '_' || c == '-' || c == '/', "a token's characters");
    }
    Check(token.front() != '/' && token.back() != '/', "a token's folder and name are not empty");
    Check(token.find("//") == std::string::npos, "a token holds no empty folder");
    // The token holds no ':', '@', '?' or '#' and cannot start with '/'. Appending it after the
    // host's slash therefore cannot change the host, which the next check confirms.
    Check(original == "https://ci.xiaohongshu.com/" + token, "the original address");
    // The token never moves the original to another host.
    Check(quorvane::HostOfAddress(original) == "ci.xiaohongshu.com", "the original's host");
  }

  // The upgrade changes only the scheme (and a plain port) of a media address.
  const std::string fetched = quorvane::HttpsMediaAddress(display);
  const std::string host = quorvane::HostOfAddress(display);
  if (fetched != display) {
    Check(quorvane::IsMediaHost(host), "only a media host's address is upgraded");
    Check(fetched.starts_with("https://"), "an upgraded address is https");
    Check(quorvane::HostOfAddress(fetched) == host, "the upgrade keeps the host");
    Check(fetched.size() == display.size() + 1 || fetched.size() + 2 == display.size(),
          "the upgrade adds the 's' and drops at most \":80\"");
  } else if (quorvane::IsMediaHost(host)) {
    Check(display.size() > 5 && (display[4] == 's' || display[4] == 'S'),
          "a media host's address is fetched over https");
  }

  const std::string_view key = input.Field(1);
  const std::string video = quorvane::OriginalVideoAddress(key);
  // A non-empty result is the fixed video host followed by the key unchanged. The key may use only
  // letters, digits, '_', '-', '.' and '/'.
  if (!video.empty()) {
    Check(video == "https://sns-video-bd.xhscdn.com/" + std::string(key), "the video address");
    for (const char c : key) {
      Check(IsAsciiAlnum(c) || c == '_' || c == '-' || c == '.' || c == '/', "a key's characters");
    }
    Check(quorvane::HostOfAddress(video) == "sns-video-bd.xhscdn.com",
          "a key never moves the video to another host");
  } else {
    // Conversely, an empty result needs an empty key or a key with a character outside that set.
    // Any non-empty key made only of allowed characters must therefore produce an address.
    Check(key.empty() || key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVW"
                                               "XYZ0123456789_-./") != std::string_view::npos,
          "a key of allowed characters gives an address");
  }
  return 0;
}
