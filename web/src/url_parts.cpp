/*
 * Turns an address into the pieces a request needs: CrackUrl copies the page fetch's cracked
 * address into UrlParts, and RequestPath, RequestLineTarget and OriginOf make the request target
 * and the origin from those parts.
 */
#include "url_parts.h"

#include "quorvane/text/address.h"
#include "quorvane/text/code_page.h"

namespace quorvane {

std::optional<UrlParts> CrackUrl(const Text& url) {
  const std::optional<PageFetchAddress> cracked = CrackForPageFetch(url.View());
  if (!cracked) return std::nullopt;
  UrlParts parts;
  parts.secure = cracked->secure;
  parts.host = Text(cracked->host);
  parts.port = cracked->port;
  parts.path = Text(cracked->path);
  parts.extraInformation = Text(cracked->extraInformation);
  return parts;
}

Text RequestPath(const UrlParts& parts) {
  // An empty path gives "/" and drops extraInformation.
  if (parts.path.Empty()) return Text("/");
  return ConcatText(parts.path, parts.extraInformation);
}

std::string RequestLineTarget(const Text& requestPath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  bool ascii = true;
  for (char c : requestPath.View()) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  const std::string bytes = ascii ? std::string(requestPath.View()) : TextToUtf8(requestPath);
  std::string target;
  target.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x20 and below and 0x7F and above go as %XX in capitals, so a space becomes "%20"; '%'
    // itself is kept as it is.
    if (byte <= 0x20 || byte >= 0x7F) {
      target += '%';
      target += kHex[byte >> 4];
      target += kHex[byte & 0x0F];
    } else {
      target += c;
    }
  }
  return target;
}

std::string OriginOf(const UrlParts& parts) {
  std::string origin = SchemeName(parts);
  origin += "://";
  origin += TextToUtf8(parts.host);
  // The default port is left out of the origin.
  if (parts.port != DefaultPort(parts.secure)) origin += ":" + std::to_string(parts.port);
  return origin;
}

}  // namespace quorvane
