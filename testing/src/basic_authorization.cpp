/*
 * Builds the value of a Basic Authorization header: "Basic " followed by the base64 of
 * "user:password", with "=" padding.
 */
#include <string>
#include <string_view>

#include "quorvane/testing/received_request.h"

namespace quorvane::testing {

std::string BasicAuthorizationValue(std::string_view user, std::string_view password) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string plain = std::string(user) + ":" + std::string(password);
  std::string encoded;
  // Each group of three input bytes gives four characters. For "a:b" (0x61 0x3A 0x62) the chunk is
  // 0x613A62, which splits into 24, 19, 41 and 34, giving "YTpi".
  for (size_t i = 0; i < plain.size(); i += 3) {
    unsigned chunk = static_cast<unsigned char>(plain[i]) << 16;
    if (i + 1 < plain.size()) chunk |= static_cast<unsigned char>(plain[i + 1]) << 8;
    if (i + 2 < plain.size()) chunk |= static_cast<unsigned char>(plain[i + 2]);
    encoded += kAlphabet[(chunk >> 18) & 63];
    encoded += kAlphabet[(chunk >> 12) & 63];
    // A final group that is short fills its missing positions with "=". One leftover byte gives
    // two characters plus "==", and two leftover bytes give three characters plus "=".
    encoded += i + 1 < plain.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    encoded += i + 2 < plain.size() ? kAlphabet[chunk & 63] : '=';
  }
  return "Basic " + encoded;
}

}  // namespace quorvane::testing
