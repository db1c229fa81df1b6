// Cracking a picture address.
//
// Input: switches (unused), then the address.
//
// A cracked address has the scheme http or https, a host without "/", "?", "#" or "@" within the
// length limit, a port that is empty or 1..65535, and a path that begins with "/", holds no
// "#" and no dot segment before its query. Its request address cracks to the same parts, so
// canonical means canonical.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "quorvane/job/picture_fetch.h"

using quorvane::fuzzing::Check;

namespace {

bool HasDotSegment(std::string_view path) {
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "." || segment == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quorvane::fuzzing::FuzzInput input(data, size);
  const std::string_view url = input.Field(0);
  const std::optional<quorvane::PictureAddress> address = quorvane::CrackPictureAddress(url);
  if (!address) return 0;

  Check(address->scheme == "http" || address->scheme == "https", "a scheme other than http(s)");
  Check(!address->host.empty() && address->host.size() <= 256, "a host empty or too long");
  Check(address->host.find_first_of("/?#@") == std::string::npos, "a host holding / ? # or @");
  if (!address->port.empty()) {
    Check(address->port.size() <= 5 &&
              address->port.find_first_not_of("0123456789") == std::string::npos,
          "a port that is not decimal");
    const int port = std::stoi(address->port);
    Check(port >= 1 && port <= 65535, "a port outside 1..65535");
  }
  const std::string& path = address->path;
  Check(!path.empty() && path.front() == '/', "a path that does not begin with /");
  Check(path.find('#') == std::string::npos, "a path holding the fragment");
  Check(!HasDotSegment(std::string_view(path).substr(0, path.find('?'))),
        "a dot segment left in the path");

  const std::optional<quorvane::PictureAddress> again =
      quorvane::CrackPictureAddress(address->RequestUrl());
  Check(again.has_value(), "the request address does not crack");
  Check(again->scheme == address->scheme && again->host == address->host &&
            again->port == address->port && again->path == address->path &&
            again->userName.empty() && again->password.empty(),
        "the request address cracks otherwise");
  return 0;
}
