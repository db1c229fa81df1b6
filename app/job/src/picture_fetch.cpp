#include "quorvane/job/picture_fetch.h"

#include <mutex>

#include "quorvane/text/address.h"
#include "quorvane/web/transfer.h"
#include "quorvane/web/web_request.h"

namespace quorvane {
namespace {

// The fetch's own limits on what it asks for.
constexpr size_t kMaxHostLength = 256;
constexpr size_t kMaxCredentialLength = 128;
constexpr size_t kMaxPathLength = 2048;  // the path with its query and fragment

}  // namespace

std::string PictureAddress::RequestUrl() const {
  std::string url = scheme + "://" + host;
  if (!port.empty()) url += ":" + port;
  return url + path;
}

std::optional<PictureAddress> CrackPictureAddress(std::string_view url) {
  const AddressResult read = ParseWebAddress(url);
  if (!read.ok()) return std::nullopt;
  const Address& parts = read.address;
  PictureAddress address;
  address.scheme = IsSecureScheme(parts) ? "https" : "http";
  address.host = std::string(parts.host);
  address.port = std::string(parts.port);
  if (parts.userInfo) {
    const size_t split = parts.userInfo->find(':');
    address.userName = std::string(parts.userInfo->substr(0, split));
    if (split != std::string_view::npos) address.password = parts.userInfo->substr(split + 1);
  }
  // Everything after the host: the path, "?" and the query, "#" and the fragment.
  const size_t pathLength = parts.path.size() + (parts.query ? parts.query->size() + 1 : 0) +
                            (parts.fragment ? parts.fragment->size() + 1 : 0);
  if (address.host.size() > kMaxHostLength || address.userName.size() > kMaxCredentialLength ||
      address.password.size() > kMaxCredentialLength || pathLength > kMaxPathLength) {
    return std::nullopt;
  }
  // The fragment is never sent.
  address.path = parts.path.empty() ? std::string("/") : RemoveDotSegments(parts.path);
  if (parts.query) {
    address.path += '?';
    address.path += *parts.query;
  }
  return address;
}

ByteSet HttpGetFile(const Text& url, bool* completeSuccess) {
  if (completeSuccess != nullptr) *completeSuccess = false;
  if (url.Empty()) return ByteSet();
  const std::optional<PictureAddress> address = CrackPictureAddress(url.View());
  if (!address) return ByteSet();

  // main() sets the HTTP library up before any thread; this covers callers that start
  // without it (tests, the benchmark), and call_once makes two first calls safe.
  static std::once_flag webAccessReady;
  std::call_once(webAccessReady, [] { InitializeWebAccess(); });

  TransferRequest request;
  request.url = address->RequestUrl();
  request.userName = address->userName;
  request.password = address->password;
  request.userAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
  request.headerLines = {"Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache"};
  request.http10 = true;
  request.followRedirects = true;
  TransferResult result = Transfer(request);
  if (completeSuccess != nullptr) {
    *completeSuccess = result.complete && result.statusCode >= 200 && result.statusCode <= 299 &&
                       !result.body.Empty();
  }
  return std::move(result.body);
}

}  // namespace quorvane
