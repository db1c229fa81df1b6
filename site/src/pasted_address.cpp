#include "quorvane/site/pasted_address.h"

#include <array>
#include <string>

#include "address_parts.h"

namespace quorvane {
namespace {

using site_detail::AddressParts;
using site_detail::HasDomain;
using site_detail::IsAsciiAlnum;
using site_detail::LowerAscii;
using site_detail::SplitAddress;
using site_detail::StartsWithNoCase;

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

// Trims ASCII white space and the ideographic space U+3000 (the app's share text uses both).
std::string_view TrimSpaces(std::string_view text) {
  static constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  for (;;) {
    if (!text.empty() && IsAsciiSpace(text.front())) {
      text.remove_prefix(1);
    } else if (text.starts_with(kIdeographicSpace)) {
      text.remove_prefix(kIdeographicSpace.size());
    } else {
      break;
    }
  }
  for (;;) {
    if (!text.empty() && IsAsciiSpace(text.back())) {
      text.remove_suffix(1);
    } else if (text.ends_with(kIdeographicSpace)) {
      text.remove_suffix(kIdeographicSpace.size());
    } else {
      break;
    }
  }
  return text;
}

// The address that starts text: it ends at white space or a control byte, at any non-ASCII byte (a
// full-width comma or the ideographic space glued to it), at '<', '>' or '"'; trailing ASCII
// punctuation of the sentence around it is dropped. '=' and '/' stay: tokens end with '='.
std::string_view CutCandidate(std::string_view text) {
  size_t end = 0;
  while (end < text.size()) {
    const char c = text[end];
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte >= 0x7F || c == '<' || c == '>' || c == '"') {
      break;
    }
    ++end;
  }
  static constexpr std::string_view kTrailing = ".,;:!?')]}";
  while (end > 0 && kTrailing.find(text[end - 1]) != std::string_view::npos) --end;
  return text.substr(0, end);
}

size_t FindScheme(std::string_view text) {
  for (size_t i = 0; i + 7 <= text.size(); ++i) {
    if (LowerAscii(text[i]) != 'h') continue;
    const std::string_view rest = text.substr(i);
    if (StartsWithNoCase(rest, "http://") || StartsWithNoCase(rest, "https://")) return i;
  }
  return std::string_view::npos;
}

bool IsHostChar(char c) { return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_'; }

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsNoteId(std::string_view segment) {
  if (segment.size() != 24) return false;
  for (const char c : segment) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

// --- RFC 3986 references ---------------------------------------------------------------------

struct Reference {
  bool hasScheme = false;
  std::string scheme;
  bool hasAuthority = false;
  std::string authority;
  std::string path;
  bool hasQuery = false;
  std::string query;
  bool hasFragment = false;
  std::string fragment;
};

Reference ParseReference(std::string_view text) {
  Reference ref;
  // A scheme is letters, digits, '+', '-', '.' after a letter, before any of "/?#".
  const size_t colon = text.find(':');
  const size_t delimiter = text.find_first_of("/?#");
  if (colon != std::string_view::npos && colon > 0 &&
      (delimiter == std::string_view::npos || colon < delimiter)) {
    bool valid = (LowerAscii(text[0]) >= 'a' && LowerAscii(text[0]) <= 'z');
    for (size_t i = 1; valid && i < colon; ++i) {
      const char c = text[i];
      valid = IsAsciiAlnum(c) || c == '+' || c == '-' || c == '.';
    }
    if (valid) {
      ref.hasScheme = true;
      ref.scheme = Lower(text.substr(0, colon));
      text.remove_prefix(colon + 1);
    }
  }
  const size_t hash = text.find('#');
  if (hash != std::string_view::npos) {
    ref.hasFragment = true;
    ref.fragment = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  const size_t question = text.find('?');
  if (question != std::string_view::npos) {
    ref.hasQuery = true;
    ref.query = text.substr(question + 1);
    text = text.substr(0, question);
  }
  if (text.starts_with("//")) {
    text.remove_prefix(2);
    const size_t slash = text.find('/');
    ref.hasAuthority = true;
    ref.authority = text.substr(0, slash);
    text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
  }
  ref.path = text;
  return ref;
}

// RFC 3986 5.2.4: "." and ".." segments removed, in one pass over the input.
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
      input = input.size() == 3 ? std::string_view("/") : input.substr(3);
      const size_t lastSlash = output.rfind('/');
      output.resize(lastSlash == std::string::npos ? 0 : lastSlash);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      const size_t next = input.find('/', 1);
      const std::string_view segment = input.substr(0, next);
      output += segment;
      input.remove_prefix(segment.size());
    }
  }
  return output;
}

}  // namespace

std::string HostOfAddress(std::string_view address) {
  const AddressParts parts = SplitAddress(address);
  if (!parts.ok) return {};
  std::string_view authority = parts.authority;
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host;
  std::string_view afterHost;
  if (authority.starts_with('[')) {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return {};
    host = authority.substr(0, close + 1);
    for (const char c : host.substr(1, host.size() - 2)) {
      if (!IsHexDigit(c) && c != ':' && c != '.') return {};
    }
    afterHost = authority.substr(close + 1);
  } else {
    const size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    afterHost = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
    if (host.empty()) return {};
    for (const char c : host) {
      if (!IsHostChar(c)) return {};
    }
  }
  if (!afterHost.empty()) {
    if (afterHost.front() != ':') return {};
    for (const char c : afterHost.substr(1)) {
      if (c < '0' || c > '9') return {};
    }
  }
  return Lower(host);
}

bool IsSiteHost(std::string_view host) {
  return HasDomain(host, "xiaohongshu.com") || HasDomain(host, "rednote.com") ||
         HasDomain(host, "xhslink.com");
}

bool IsShortLinkHost(std::string_view host) { return HasDomain(host, "xhslink.com"); }

std::string NoteIdOfAddress(std::string_view address) {
  if (!IsSiteHost(HostOfAddress(address))) return {};
  std::string_view path = SplitAddress(address).path;
  if (path.ends_with('/')) path.remove_suffix(1);  // "/explore/<id>/" is the same page
  std::array<std::string_view, 5> segments;
  size_t count = 0;
  while (!path.empty()) {
    if (path.front() != '/' || count == segments.size()) return {};
    path.remove_prefix(1);
    const size_t next = path.find('/');
    segments[count++] = path.substr(0, next);
    path = next == std::string_view::npos ? std::string_view() : path.substr(next);
  }
  const bool notePath =
      (count == 2 && segments[0] == "explore") ||
      (count == 3 && segments[0] == "discovery" && segments[1] == "item") ||
      (count == 4 && segments[0] == "user" && segments[1] == "profile" && !segments[2].empty());
  if (!notePath || !IsNoteId(segments[count - 1])) return {};
  return std::string(segments[count - 1]);
}

bool IsVerificationAddress(std::string_view address) {
  if (!IsSiteHost(HostOfAddress(address))) return false;
  const AddressParts parts = SplitAddress(address);
  if (parts.path.starts_with("/website-login/captcha")) return true;
  return site_detail::AnyQueryPart(parts.query,
                                   [](std::string_view part) { return part == "verifyBiz=461"; });
}

std::string ResolveLocation(std::string_view base, std::string_view location) {
  if (HostOfAddress(base).empty()) return {};
  location = TrimSpaces(location);
  const Reference b = ParseReference(base);
  const Reference r = ParseReference(location);
  Reference t;
  if (r.hasScheme) {
    t = r;
    t.path = RemoveDotSegments(r.path);
  } else {
    t.hasScheme = true;
    t.scheme = b.scheme;
    if (r.hasAuthority) {
      t.hasAuthority = true;
      t.authority = r.authority;
      t.path = RemoveDotSegments(r.path);
      t.hasQuery = r.hasQuery;
      t.query = r.query;
    } else {
      t.hasAuthority = b.hasAuthority;
      t.authority = b.authority;
      if (r.path.empty()) {
        t.path = b.path;
        t.hasQuery = r.hasQuery || b.hasQuery;
        t.query = r.hasQuery ? r.query : b.query;
      } else {
        if (r.path.starts_with('/')) {
          t.path = RemoveDotSegments(r.path);
        } else if (b.hasAuthority && b.path.empty()) {
          t.path = RemoveDotSegments("/" + r.path);
        } else {
          const size_t lastSlash = b.path.rfind('/');
          const std::string merged =
              (lastSlash == std::string::npos ? std::string() : b.path.substr(0, lastSlash + 1)) +
              r.path;
          t.path = RemoveDotSegments(merged);
        }
        t.hasQuery = r.hasQuery;
        t.query = r.query;
      }
    }
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;
  }
  if ((t.scheme != "http" && t.scheme != "https") || !t.hasAuthority) return {};
  std::string result = t.scheme + "://" + t.authority + t.path;
  if (t.hasQuery) result += "?" + t.query;
  if (t.hasFragment) result += "#" + t.fragment;
  if (HostOfAddress(result).empty()) return {};
  return result;
}

PastedAddress ReadPastedText(std::string_view pastedUtf8) {
  const PastedAddress other{PastedKind::kOther, std::string(pastedUtf8)};
  std::string candidate;
  const size_t scheme = FindScheme(pastedUtf8);
  if (scheme != std::string_view::npos) {
    candidate = CutCandidate(pastedUtf8.substr(scheme));
  } else {
    const std::string_view bare = CutCandidate(TrimSpaces(pastedUtf8));
    // Only a text that starts with the host itself: no credentials, no other scheme.
    const std::string_view authority = bare.substr(0, bare.find_first_of("/?#"));
    if (bare.empty() || authority.find_first_of("@") != std::string_view::npos) return other;
    candidate = "https://" + std::string(bare);
  }
  const std::string host = HostOfAddress(candidate);
  if (!IsSiteHost(host)) return other;
  if (!NoteIdOfAddress(candidate).empty()) return {PastedKind::kNotePage, candidate};
  if (IsShortLinkHost(host)) return {PastedKind::kShortLink, candidate};
  return {PastedKind::kSitePage, candidate};
}

}  // namespace quorvane
