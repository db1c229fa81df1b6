// The address module: reading, resolving, dot segments, host matching and the query.
//
// Input: switches (unused), then a text (field 0) and a base address (field 1).
//
// Checked: any reference, put back together from its five parts, is the text again; so is an
// address read by ParseAddress or ParseWebAddress, whose parts also keep to the rules (a host
// without "/?#@", a port of 1..65535 or none, a path empty or from "/"); the page fetch's laxer
// rule reads every web address and to the same parts; a resolved target is read back to the same
// parts and holds no dot segment; RemoveDotSegments keeps an absolute path absolute and is done
// in one pass; a host within a domain is the domain or a name of plain labels before it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "quorvane/text/address.h"
#include "quorvane/text/ascii.h"

using quorvane::fuzzing::Check;

namespace {

std::string Recomposed(const quorvane::UriReference& reference) {
  std::string text;
  if (reference.scheme) text.append(*reference.scheme).append(":");
  if (reference.authority) text.append("//").append(*reference.authority);
  text += reference.path;
  if (reference.query) text.append("?").append(*reference.query);
  if (reference.fragment) text.append("#").append(*reference.fragment);
  return text;
}

std::string Recomposed(const quorvane::Address& address) {
  std::string text(address.scheme);
  text += ':';
  if (address.hasAuthority) {
    text += "//";
    if (address.userInfo) text.append(*address.userInfo).append("@");
    text += address.host;
    if (!address.port.empty()) text.append(":").append(address.port);
  }
  text += address.path;
  if (address.query) text.append("?").append(*address.query);
  if (address.fragment) text.append("#").append(*address.fragment);
  return text;
}

bool HasDotSegment(std::string_view path) {
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    if (segment == "." || segment == "..") return true;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return false;
}

void CheckAddress(std::string_view text) {
  const quorvane::AddressResult read = quorvane::ParseAddress(text);
  if (!read.ok()) return;
  const quorvane::Address& address = read.address;
  // A port's empty digits after ":" are not written back; only then may the text differ.
  const std::string again = Recomposed(address);
  Check(again == text || (address.port.empty() && again.size() + 1 == text.size()),
        "an address put back together is another text");
  Check(address.host.find_first_of("/?#@") == std::string_view::npos, "a host holding / ? # or @");
  if (!address.port.empty()) {
    Check(address.port.size() <= 5 &&
              address.port.find_first_not_of("0123456789") == std::string_view::npos,
          "a port that is not decimal");
    const int port = std::stoi(std::string(address.port));
    Check(port >= 1 && port <= 65535, "a port outside 1..65535");
  }
  if (address.hasAuthority) {
    Check(address.path.empty() || address.path.front() == '/', "a path not from /");
  }

  const quorvane::AddressResult web = quorvane::ParseWebAddress(text);
  if (!web.ok()) return;
  Check(!web.address.host.empty(), "a web address without a host");
  const std::optional<quorvane::PageFetchAddress> cracked = quorvane::CrackForPageFetch(text);
  Check(cracked.has_value(), "the page fetch refuses a web address");
  Check(cracked->secure == quorvane::IsSecureScheme(web.address) &&
            cracked->host == web.address.host &&
            cracked->port == quorvane::WebPortOf(web.address) && cracked->path == web.address.path,
        "the page fetch reads a web address otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quorvane::fuzzing::FuzzInput input(data, size);
  const std::string_view text = input.Field(0);
  const std::string_view base = input.Field(1);

  Check(Recomposed(quorvane::SplitReference(text)) == text,
        "a reference put back together is another text");
  CheckAddress(text);
  CheckAddress(base);

  const std::optional<std::string> target = quorvane::ResolveReference(base, text);
  Check(target.has_value() == quorvane::SplitReference(base).scheme.has_value(),
        "a base with a scheme gives no target, or one without gives one");
  if (target) {
    const quorvane::UriReference parts = quorvane::SplitReference(*target);
    Check(parts.scheme.has_value() && quorvane::AsciiLowered(*parts.scheme) == *parts.scheme,
          "a target without its scheme in lower case");
    Check(Recomposed(parts) == *target, "a target is read back otherwise");
    // The path comes from the reference unless the reference is empty or only a query or a
    // fragment; then it is the base's, as written.
    const quorvane::UriReference reference = quorvane::SplitReference(text);
    const bool fromReference = reference.scheme || reference.authority || !reference.path.empty();
    std::string_view path = parts.path;
    // "/." keeps a path that begins with "//" from reading as an authority.
    if (!parts.authority && path.starts_with("/.//")) path.remove_prefix(2);
    if (fromReference && path.starts_with('/')) {
      Check(!HasDotSegment(path.substr(1)), "a dot segment left in a target's path");
    }
  }

  const std::string removed = quorvane::RemoveDotSegments(text);
  if (text.starts_with('/')) {
    Check(removed.starts_with('/'), "an absolute path made relative");
    Check(!HasDotSegment(std::string_view(removed).substr(1)), "a dot segment left");
    Check(quorvane::RemoveDotSegments(removed) == removed, "dot segments left for a second pass");
  }

  if (quorvane::IsHostWithin(text, "xiaohongshu.com")) {
    std::string host = quorvane::AsciiLowered(text);
    if (host.ends_with('.')) host.pop_back();
    Check(host == "xiaohongshu.com" || host.ends_with(".xiaohongshu.com"),
          "a host within the domain that does not end with it");
    for (const char c : host) {
      Check(quorvane::IsAsciiAlnum(c) || c == '-' || c == '_' || c == '.',
            "a host within the domain holding another byte");
    }
    Check(host.find("..") == std::string::npos && !host.starts_with('.'), "an empty label");
  }

  for (const quorvane::QueryParameter& parameter : quorvane::QueryParameters(text)) {
    Check(parameter.name.find_first_of("&=") == std::string_view::npos, "a name holding & or =");
    Check(!parameter.value || parameter.value->find('&') == std::string_view::npos,
          "a value holding &");
    Check(!parameter.name.empty() || parameter.value, "an empty piece read as a parameter");
  }
  return 0;
}
