// Cracking an address and the request target made from it.
//
// Input: switches (unused), then the address.
//
// A cracked address has a host without "/", "?", "#" or "@", a port in 1..65535, a path that is
// empty or begins with "/" and holds no "?" or "#", and extra information that is empty or
// begins with "?" or "#". Put back together from its parts it cracks to the same parts. The
// request target on the request line never holds a space, a control byte or a byte of 0x7F and
// above, so nothing from an address can break the request line.
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_input.h"
#include "quorvane/text/text.h"
#include "url_parts.h"

using quorvane::fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quorvane::fuzzing::FuzzInput input(data, size);
  const quorvane::Text url(input.Field(0));
  const std::optional<quorvane::UrlParts> parts = quorvane::CrackUrl(url);
  if (!parts) return 0;

  const std::string_view host = parts->host.View();
  Check(!host.empty(), "an empty host");
  Check(host.find_first_of("/?#@") == std::string_view::npos, "a host holding / ? # or @");
  Check(parts->port >= 1 && parts->port <= 65535, "a port outside 1..65535");
  const std::string_view path = parts->path.View();
  Check(path.empty() || path.front() == '/', "a path that does not begin with /");
  Check(path.find_first_of("?#") == std::string_view::npos, "a path holding ? or #");
  const std::string_view extra = parts->extraInformation.View();
  Check(extra.empty() || extra.front() == '?' || extra.front() == '#',
        "extra information that does not begin with ? or #");

  const quorvane::Text requestPath = quorvane::RequestPath(*parts);
  Check(!requestPath.Empty() && requestPath.View().front() == '/',
        "a request path that does not begin with /");
  for (const char c : quorvane::RequestLineTarget(requestPath)) {
    const auto byte = static_cast<unsigned char>(c);
    Check(byte > 0x20 && byte < 0x7F, "a request target holding a blank or control byte");
  }

  const quorvane::Text rebuilt = quorvane::ConcatText(
      quorvane::Text(parts->secure ? "https://" : "http://"), parts->host, quorvane::Text(":"),
      quorvane::Text(std::to_string(parts->port)), parts->path, parts->extraInformation);
  const std::optional<quorvane::UrlParts> again = quorvane::CrackUrl(rebuilt);
  Check(again.has_value(), "an address rebuilt from its parts does not crack");
  Check(again->secure == parts->secure && again->host == parts->host &&
            again->port == parts->port && again->path == parts->path &&
            again->extraInformation == parts->extraInformation,
        "an address rebuilt from its parts cracks otherwise");
  const std::string origin = quorvane::OriginOf(*parts);
  Check(origin.rfind(parts->secure ? "https://" : "http://", 0) == 0,
        "an origin without its scheme");
  return 0;
}
