// Pieces of an absolute http(s) address shared by the site library's readers (internal).
#pragma once

#include <string>
#include <string_view>

namespace quorvane::site_detail {

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

inline bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  }
  return true;
}

// Whether host (any letter case, a final '.' allowed) is domain or a subdomain of it, domain being
// lower case: "a.xhscdn.com" has "xhscdn.com"; "evilxhscdn.com", ".xhscdn.com", "a..xhscdn.com"
// do not.
inline bool HasDomain(std::string_view host, std::string_view domain) {
  std::string lower(host);
  for (char& c : lower) c = LowerAscii(c);
  if (!lower.empty() && lower.back() == '.') lower.pop_back();  // the absolute DNS form
  if (lower == domain) return true;
  if (lower.size() < domain.size() + 2) return false;  // at least "x." before the domain
  const std::string_view view = lower;
  const std::string_view label = view.substr(0, view.size() - domain.size());
  return view.ends_with(domain) && label.back() == '.' && label.front() != '.' &&
         label.find("..") == std::string_view::npos;
}

// ":<digits>" of an authority whose host HostOfAddress accepted, or empty when it names no port.
inline std::string_view PortOf(std::string_view authority) {
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  const size_t hostEnd = authority.starts_with('[') ? authority.find(']') : 0;
  const size_t colon = authority.find(':', hostEnd);
  if (colon == std::string_view::npos || colon + 1 == authority.size()) return {};
  return authority.substr(colon);
}

// An absolute http(s) address cut into its parts; ok is false when the text has no such form.
struct AddressParts {
  bool ok = false;
  std::string_view scheme;     // "http" or "https" in the text's letter case
  std::string_view authority;  // between "//" and the path, credentials and port included
  std::string_view path;       // from the first '/' up to '?' or '#' (may be empty)
  std::string_view query;      // after '?' up to '#' (without the '?')
};

inline AddressParts SplitAddress(std::string_view address) {
  AddressParts parts;
  size_t schemeLength = 0;
  if (StartsWithNoCase(address, "http://")) {
    schemeLength = 4;
  } else if (StartsWithNoCase(address, "https://")) {
    schemeLength = 5;
  } else {
    return parts;
  }
  parts.scheme = address.substr(0, schemeLength);
  std::string_view rest = address.substr(schemeLength + 3);
  const size_t authorityEnd = rest.find_first_of("/?#");
  parts.authority = rest.substr(0, authorityEnd);
  if (authorityEnd == std::string_view::npos) {
    parts.ok = true;
    return parts;
  }
  rest.remove_prefix(authorityEnd);
  const size_t fragment = rest.find('#');
  if (fragment != std::string_view::npos) rest = rest.substr(0, fragment);
  const size_t question = rest.find('?');
  parts.path = rest.substr(0, question);
  if (question != std::string_view::npos) parts.query = rest.substr(question + 1);
  parts.ok = true;
  return parts;
}

// Whether visit(part) returns true for some "name=value" part of a query (split at '&'), the
// parts visited in order until one does.
template <class Visit>
bool AnyQueryPart(std::string_view query, Visit visit) {
  while (!query.empty()) {
    const size_t amp = query.find('&');
    if (visit(query.substr(0, amp))) return true;
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return false;
}

}  // namespace quorvane::site_detail
