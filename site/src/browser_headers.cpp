#include "quorvane/site/browser_headers.h"

#include "quorvane/text/address.h"
#include "quorvane/text/ascii.h"

namespace quorvane {
namespace {

constexpr std::string_view kAcceptLanguage = "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8";
// The body is read as it is sent: no compressed transfer to undo.
constexpr std::string_view kAcceptEncoding = "Accept-Encoding: identity";

std::string UserAgentLine() { return "User-Agent: " + std::string(kBrowserUserAgent); }

}  // namespace

std::vector<std::string> BrowserPageHeaderLines() {
  return {
      UserAgentLine(),
      "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,"
      "image/apng,*/*;q=0.8",
      std::string(kAcceptLanguage),
      std::string(kAcceptEncoding),
  };
}

std::vector<std::string> BrowserMediaHeaderLines(std::string_view pageAddress) {
  std::vector<std::string> lines = {
      UserAgentLine(),
      "Accept: image/avif,image/webp,image/apng,image/svg+xml,image/*,*/*;q=0.8",
      std::string(kAcceptLanguage),
      std::string(kAcceptEncoding),
  };
  const AddressResult page = ParseWebAddress(pageAddress);
  if (page.ok()) {
    // The origin as a browser sends it: lower-case scheme and host, a port only when written.
    const Address& address = page.address;
    std::string referer = "Referer: ";
    referer += IsSecureScheme(address) ? "https://" : "http://";
    referer += AsciiLowered(address.host);
    if (!address.port.empty()) {
      referer += ':';
      referer += address.port;
    }
    lines.push_back(referer + "/");
  }
  return lines;
}

}  // namespace quorvane
