/*
 * Upgrades plain-http addresses on media hosts to https, leaving everything else unchanged.
 * IsMediaHost checks the host against three domains, and HttpsMediaAddress rebuilds only the
 * scheme and authority.
 */
#include "quorvane/site/media_host.h"

#include "quorvane/text/address.h"
#include "quorvane/text/ascii.h"

namespace quorvane {

bool IsMediaHost(std::string_view host) {
  return IsHostWithin(host, "xhscdn.com") || IsHostWithin(host, "xiaohongshu.com") ||
         IsHostWithin(host, "rednotecdn.com");
}

std::string HttpsMediaAddress(std::string_view address) {
  const AddressResult read = ParseWebAddress(address);
  if (!read.ok() || IsSecureScheme(read.address) || !IsMediaHost(read.address.host)) {
    return std::string(address);
  }
  const UriReference parts = SplitReference(address);
  std::string_view authority = *parts.authority;
  if (read.address.port == "80") authority.remove_suffix(3);
  const std::string_view rest = address.substr(parts.scheme->size() + 3 + parts.authority->size());
  return "https://" + std::string(authority) + std::string(rest);
}

}  // namespace quorvane
