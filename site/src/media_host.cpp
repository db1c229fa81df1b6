#include "quorvane/site/media_host.h"

#include "address_parts.h"
#include "quorvane/site/pasted_address.h"

namespace quorvane {

bool IsMediaHost(std::string_view host) {
  using site_detail::HasDomain;
  return HasDomain(host, "xhscdn.com") || HasDomain(host, "xiaohongshu.com") ||
         HasDomain(host, "rednotecdn.com");
}

std::string HttpsMediaAddress(std::string_view address) {
  const site_detail::AddressParts parts = site_detail::SplitAddress(address);
  if (!parts.ok || parts.scheme.size() != 4 || !IsMediaHost(HostOfAddress(address))) {
    return std::string(address);
  }
  std::string_view authority = parts.authority;
  if (site_detail::PortOf(authority) == ":80") authority.remove_suffix(3);
  const std::string_view rest = address.substr(parts.scheme.size() + 3 + parts.authority.size());
  return "https://" + std::string(authority) + std::string(rest);
}

}  // namespace quorvane
