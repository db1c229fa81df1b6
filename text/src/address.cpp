/*
 * Checks and takes apart address text by the rules of RFC 3986. SplitReference cuts any text into
 * scheme, authority, path, query and fragment without checking them. ParseAddress requires a
 * scheme and hands an authority to ReadAuthority, which checks user info, host and port.
 * ParseWebAddress narrows that result to http and https with a host. ResolveReference joins a
 * relative reference to a base through MergePaths and RemoveDotSegments, while CrackForPageFetch
 * does its own, looser split for fetching pages.
 */
#include "quorvane/text/address.h"

#include "quorvane/text/ascii.h"

namespace quorvane {
namespace {

// RFC 3986's sub-delims; HoldsOnly accepts them in user info and host names alongside the
// unreserved characters.
constexpr std::string_view kSubDelimiters = "!$&'()*+,;=";

bool IsUnreserved(char c) {
  return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsSchemeText(std::string_view text) {
  if (text.empty() || !IsAsciiLetter(text.front())) return false;
  for (const char c : text) {
    if (!IsAsciiAlnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Whether every byte of text is unreserved, a sub-delimiter, one of extra, or the start of a
// "%XX" escape.
bool HoldsOnly(std::string_view text, std::string_view extra) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // A "%" needs two hex digits after it: "a%41" passes, while "%4" at the end or "%G1" fails.
      if (i + 2 >= text.size() || !IsAsciiHexDigit(text[i + 1]) || !IsAsciiHexDigit(text[i + 2])) {
        return false;
      }
      i += 2;
    } else if (!IsUnreserved(c) && kSubDelimiters.find(c) == std::string_view::npos &&
               extra.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// "0" to "255" without a leading zero.
bool IsDecimalOctet(std::string_view text) {
  if (text.empty() || text.size() > 3) return false;
  // Rejects "00" and "01"; "256" passes the length test and fails on its value.
  if (text.size() > 1 && text.front() == '0') return false;
  int value = 0;
  for (const char c : text) {
    if (!IsAsciiDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return value <= 255;
}

bool IsIpv4Address(std::string_view text) {
  // The first three octets must be followed by a dot and the fourth must not: "1.2.3" fails at the
  // third octet.
  for (int octet = 0; octet < 4; ++octet) {
    const size_t dot = text.find('.');
    if ((octet < 3) == (dot == std::string_view::npos)) return false;
    if (!IsDecimalOctet(text.substr(0, dot))) return false;
    text = octet < 3 ? text.substr(dot + 1) : std::string_view();
  }
  return true;
}

// Counts the 16-bit pieces of a run of "h16" groups separated by ":" (an IPv4 address as the
// last group counts two when allowed); false when a group is empty or malformed.
bool CountPieces(std::string_view run, bool ipv4Allowed, int* pieces) {
  // An empty run, as on either side of a bare "::", adds no pieces and succeeds.
  if (run.empty()) return true;
  for (;;) {
    const size_t colon = run.find(':');
    const std::string_view group = run.substr(0, colon);
    const bool last = colon == std::string_view::npos;
    if (last && ipv4Allowed && group.find('.') != std::string_view::npos) {
      if (!IsIpv4Address(group)) return false;
      *pieces += 2;
      return true;
    }
    // A group is one to four hex digits, so "12345" fails, and so does the empty group left by a
    // stray single ":".
    if (group.empty() || group.size() > 4) return false;
    for (const char c : group) {
      if (!IsAsciiHexDigit(c)) return false;
    }
    ++*pieces;
    if (last) return true;
    run.remove_prefix(colon + 1);
  }
}

// RFC 3986's IPv6address: eight 16-bit pieces, or fewer with one "::" standing for at least one.
bool IsIpv6Address(std::string_view text) {
  const size_t gap = text.find("::");
  int pieces = 0;
  if (gap == std::string_view::npos) {
    return CountPieces(text, true, &pieces) && pieces == 8;
  }
  // A second "::" fails, as in ":::" or "1::2::3". Otherwise the pieces on both sides must leave
  // room for at least one: "1::2" counts 2, while "1:2:3:4:5:6:7::8" counts 8 and fails.
  if (text.find("::", gap + 1) != std::string_view::npos) return false;
  return CountPieces(text.substr(0, gap), false, &pieces) &&
         CountPieces(text.substr(gap + 2), true, &pieces) && pieces <= 7;
}

bool IsHost(std::string_view host) {
  // A bracketed host must hold an IPv6 address; "[]" fails because an empty run counts no pieces.
  if (host.starts_with('[')) {
    return host.size() >= 2 && host.back() == ']' && IsIpv6Address(host.substr(1, host.size() - 2));
  }
  // Names, IPv4 addresses and the empty host all pass this byte check; ParseWebAddress rejects the
  // empty host itself.
  return HoldsOnly(host, "");
}

// Fills the authority's parts of address; the fault when it breaks a rule.
AddressFault ReadAuthority(std::string_view authority, Address& address) {
  address.hasAuthority = true;
  // The last "@" ends the user info, so in "a@b@h" the user info is "a@b", which then fails.
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    address.userInfo = authority.substr(0, at);
    authority.remove_prefix(at + 1);
    if (!HoldsOnly(*address.userInfo, ":")) return AddressFault::kBadUserInfo;
  }
  const std::optional<HostAndPort> split = SplitHostAndPort(authority);
  if (!split) return AddressFault::kBadHost;
  address.host = split->host;
  if (!IsHost(address.host)) return AddressFault::kBadHost;
  // "h:" gives an empty port, which is accepted; any other port must read as 1 to 65535, so "h:0"
  // is a port fault.
  address.port = split->port.value_or(std::string_view());
  if (!address.port.empty() && !PortNumber(address.port)) return AddressFault::kBadPort;
  return AddressFault::kNone;
}

// RFC 3986 section 5.2.3: the reference's path put after the base's last "/".
std::string MergePaths(const UriReference& base, std::string_view referencePath) {
  if (base.authority && base.path.empty()) return "/" + std::string(referencePath);
  const size_t lastSlash = base.path.rfind('/');
  if (lastSlash == std::string_view::npos) return std::string(referencePath);
  std::string merged(base.path.substr(0, lastSlash + 1));
  merged += referencePath;
  return merged;
}

}  // namespace

UriReference SplitReference(std::string_view text) {
  UriReference reference;
  const size_t schemeEnd = text.find_first_of(":/?#");
  // Only a ":" ahead of any "/", "?" or "#" can end a scheme: "a/b:c" has none and is all path,
  // and "1a:b" fails IsSchemeText.
  if (schemeEnd != std::string_view::npos && text[schemeEnd] == ':' &&
      IsSchemeText(text.substr(0, schemeEnd))) {
    reference.scheme = text.substr(0, schemeEnd);
    text.remove_prefix(schemeEnd + 1);
  }
  if (text.starts_with("//")) {
    text.remove_prefix(2);
    const size_t authorityEnd = text.find_first_of("/?#");
    reference.authority = text.substr(0, authorityEnd);
    text = authorityEnd == std::string_view::npos ? std::string_view() : text.substr(authorityEnd);
  }
  // The fragment is cut first, so a "?" after "#" stays in it: "p?q#f?g" gives query "q" and
  // fragment "f?g".
  const size_t hash = text.find('#');
  if (hash != std::string_view::npos) {
    reference.fragment = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  const size_t question = text.find('?');
  if (question != std::string_view::npos) {
    reference.query = text.substr(question + 1);
    text = text.substr(0, question);
  }
  reference.path = text;
  return reference;
}

AddressResult ParseAddress(std::string_view text) {
  AddressResult result;
  const UriReference reference = SplitReference(text);
  // A relative reference is rejected here; ResolveReference reads one against a base.
  if (!reference.scheme) {
    result.fault = AddressFault::kNoScheme;
    return result;
  }
  Address& address = result.address;
  address.scheme = *reference.scheme;
  address.path = reference.path;
  address.query = reference.query;
  address.fragment = reference.fragment;
  if (reference.authority) result.fault = ReadAuthority(*reference.authority, address);
  return result;
}

AddressResult ParseWebAddress(std::string_view text) {
  AddressResult result = ParseAddress(text);
  if (!result.ok()) return result;
  const Address& address = result.address;
  if (!EqualsIgnoringAsciiCase(address.scheme, "http") && !IsSecureScheme(address)) {
    result.fault = AddressFault::kOtherScheme;
  } else if (!address.hasAuthority) {
    result.fault = AddressFault::kNoAuthority;
  } else if (address.host.empty()) {
    result.fault = AddressFault::kBadHost;
  }
  return result;
}

std::optional<HostAndPort> SplitHostAndPort(std::string_view hostAndPort) {
  HostAndPort split;
  // A literal ends at its "]"; a name cannot hold a ":", so the first one starts the port.
  size_t hostEnd = hostAndPort.find(':');
  if (hostAndPort.starts_with('[')) {
    hostEnd = hostAndPort.find(']');
    if (hostEnd == std::string_view::npos) return std::nullopt;
    ++hostEnd;
    // "[::1]:80" splits after the "]"; "[::1]x" fails, and a "[" with no "]" fails above.
    if (hostEnd < hostAndPort.size() && hostAndPort[hostEnd] != ':') return std::nullopt;
  }
  split.host = hostAndPort.substr(0, hostEnd);
  if (hostEnd < hostAndPort.size()) split.port = hostAndPort.substr(hostEnd + 1);
  return split;
}

bool IsSecureScheme(const Address& address) {
  return EqualsIgnoringAsciiCase(address.scheme, "https");
}

int32_t WebPortOf(const Address& address) {
  return PortNumber(address.port).value_or(IsSecureScheme(address) ? 443 : 80);
}

std::optional<int32_t> PortNumber(std::string_view digits) {
  // Five digits at most keeps value well inside int32_t; leading zeros are allowed, so "00080"
  // reads 80, while "0" is out of range.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int32_t value = 0;
  for (const char c : digits) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}

std::string RemoveDotSegments(std::string_view input) {
  std::string output;
  output.reserve(input.size());
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../") || input == "/..") {
      // "/.." becomes "/" and "/../c" becomes "/c", and the segment last written goes with its
      // "/": output "/a/b" becomes "/a", and the walk then gives "/a/c".
      input = input.size() == 3 ? std::string_view("/") : input.substr(3);
      const size_t lastSlash = output.rfind('/');
      output.resize(lastSlash == std::string::npos ? 0 : lastSlash);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      // The first segment with the "/" before it, up to the next "/".
      const size_t next = input.find('/', 1);
      const std::string_view segment = input.substr(0, next);
      output += segment;
      input.remove_prefix(segment.size());
    }
  }
  return output;
}

std::optional<std::string> ResolveReference(std::string_view base, std::string_view reference) {
  const UriReference b = SplitReference(base);
  if (!b.scheme) return std::nullopt;
  const UriReference r = SplitReference(reference);

  const std::string_view scheme = r.scheme ? *r.scheme : *b.scheme;
  std::optional<std::string_view> authority;
  std::string path;
  std::optional<std::string_view> query;
  // A reference with its own scheme or authority keeps its own authority, path and query; with a
  // scheme and no authority the target has no authority.
  if (r.scheme || r.authority) {
    authority = r.authority;
    path = RemoveDotSegments(r.path);
    query = r.query;
  } else {
    authority = b.authority;
    // An empty reference path keeps the base's path as it is, without dot removal, and the base's
    // query unless the reference brings one.
    if (r.path.empty()) {
      path = b.path;
      query = r.query ? r.query : b.query;
    } else {
      path =
          RemoveDotSegments(r.path.starts_with('/') ? std::string(r.path) : MergePaths(b, r.path));
      query = r.query;
    }
  }

  // Only the scheme is lower-cased; authority, path and query are written as they are, and the
  // fragment only ever comes from the reference.
  std::string target = AsciiLowered(scheme);
  target += ':';
  if (authority) {
    target += "//";
    target += *authority;
  } else if (path.starts_with("//")) {
    // Without an authority such a path would be read back as one.
    target += "/.";
  }
  target += path;
  if (query) {
    target += '?';
    target += *query;
  }
  if (r.fragment) {
    target += '#';
    target += *r.fragment;
  }
  return target;
}

bool IsHostWithin(std::string_view host, std::string_view domain) {
  if (domain.empty()) return false;
  // One trailing dot on host is ignored, so "a.example.com." counts as "a.example.com".
  if (host.ends_with('.')) host.remove_suffix(1);
  if (!EndsWithIgnoringAsciiCase(host, domain)) return false;
  if (host.size() == domain.size()) return true;
  std::string_view labels = host.substr(0, host.size() - domain.size());
  if (!labels.ends_with('.')) return false;  // "evilxiaohongshu.com"
  labels.remove_suffix(1);
  // Each label before the domain must be non-empty and hold only letters, digits, "-" and "_":
  // "a.b.example.com" is within "example.com", "..example.com" is not.
  for (;;) {
    const size_t dot = labels.find('.');
    const std::string_view label = labels.substr(0, dot);
    if (label.empty()) return false;
    for (const char c : label) {
      if (!IsAsciiAlnum(c) && c != '-' && c != '_') return false;
    }
    if (dot == std::string_view::npos) return true;
    labels.remove_prefix(dot + 1);
  }
}

std::vector<QueryParameter> QueryParameters(std::string_view query) {
  std::vector<QueryParameter> parameters;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    // Empty pieces are skipped; "a=1&&b&c=" gives a with 1, b with no value and c with an empty
    // one. Nothing is percent-decoded.
    if (!piece.empty()) {
      const size_t equals = piece.find('=');
      QueryParameter parameter{piece.substr(0, equals), std::nullopt};
      if (equals != std::string_view::npos) parameter.value = piece.substr(equals + 1);
      parameters.push_back(parameter);
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return parameters;
}

std::optional<PageFetchAddress> CrackForPageFetch(std::string_view url) {
  // Looser than ParseWebAddress: "://" must follow the scheme literally, user info is dropped
  // unchecked, and the host need only be non-empty and not "[]".
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  PageFetchAddress parts;
  const std::string_view scheme = url.substr(0, schemeEnd);
  if (EqualsIgnoringAsciiCase(scheme, "https")) {
    parts.secure = true;
  } else if (!EqualsIgnoringAsciiCase(scheme, "http")) {
    return std::nullopt;
  }

  const std::string_view rest = url.substr(schemeEnd + 3);
  const size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  const std::string_view tail =
      authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);

  const std::optional<HostAndPort> split = SplitHostAndPort(authority);
  if (!split || split->host.empty() || split->host == "[]") return std::nullopt;
  const std::string_view portText = split->port.value_or(std::string_view());

  // Here an empty port, and a port of zeros, is the scheme's default.
  const bool defaultPort =
      portText.size() <= 5 && portText.find_first_not_of('0') == std::string_view::npos;
  const std::optional<int32_t> port = PortNumber(portText);
  if (!defaultPort && !port) return std::nullopt;

  parts.host = split->host;
  parts.port = defaultPort ? (parts.secure ? 443 : 80) : *port;
  const size_t extraStart = tail.find_first_of("?#");
  parts.path = tail.substr(0, extraStart);
  if (extraStart != std::string_view::npos) parts.extraInformation = tail.substr(extraStart);
  return parts;
}

}  // namespace quorvane
