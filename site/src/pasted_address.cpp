#include "quorvane/site/pasted_address.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "quorvane/text/address.h"
#include "quorvane/text/ascii.h"

namespace quorvane {
namespace {

// Trims ASCII white space and the ideographic space U+3000 (the app's share text uses both).
std::string_view TrimSpaces(std::string_view text) {
  static constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  for (;;) {
    text = TrimAsciiSpaces(text);
    if (text.starts_with(kIdeographicSpace)) {
      text.remove_prefix(kIdeographicSpace.size());
    } else if (text.ends_with(kIdeographicSpace)) {
      text.remove_suffix(kIdeographicSpace.size());
    } else {
      return text;
    }
  }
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
  // Drops repeated characters as well, so "a.com/p)." becomes "a.com/p".
  static constexpr std::string_view kTrailing = ".,;:!?')]}";
  while (end > 0 && kTrailing.find(text[end - 1]) != std::string_view::npos) --end;
  return text.substr(0, end);
}

size_t FindScheme(std::string_view text) {
  const size_t plain = FindIgnoringAsciiCase(text, "http://");
  const size_t secure = FindIgnoringAsciiCase(text, "https://");
  // Returns whichever scheme appears first. If neither is found, both calls give npos, and
  // ReadPastedText tests for that.
  return std::min(plain, secure);
}

bool IsNoteId(std::string_view segment) {
  return segment.size() == 24 && std::all_of(segment.begin(), segment.end(), IsAsciiHexDigit);
}

// The site's domains; the short-link hosts among them.
constexpr std::string_view kSiteDomains[] = {"xiaohongshu.com", "rednote.com", "xhslink.com",
                                             "xhslink.cn"};
constexpr std::string_view kShortLinkDomains[] = {"xhslink.com", "xhslink.cn"};

bool IsWithinAny(std::string_view host, std::span<const std::string_view> domains) {
  return std::any_of(domains.begin(), domains.end(),
                     [host](std::string_view domain) { return IsHostWithin(host, domain); });
}

}  // namespace

std::string HostOfAddress(std::string_view address) {
  const AddressResult read = ParseWebAddress(address);
  if (!read.ok()) return {};
  return AsciiLowered(read.address.host);
}

bool IsSiteHost(std::string_view host) { return IsWithinAny(host, kSiteDomains); }

bool IsShortLinkHost(std::string_view host) { return IsWithinAny(host, kShortLinkDomains); }

std::string NoteIdOfAddress(std::string_view address) {
  const AddressResult read = ParseWebAddress(address);
  if (!read.ok() || !IsSiteHost(read.address.host)) return {};
  std::string_view path = read.address.path;
  if (path.ends_with('/')) path.remove_suffix(1);  // "/explore/<id>/" is the same page
  // Has room for only five segments, so a longer path is rejected before it can overflow the
  // array.
  std::array<std::string_view, 5> segments;
  size_t count = 0;
  while (!path.empty()) {
    if (path.front() != '/' || count == segments.size()) return {};
    path.remove_prefix(1);
    const size_t next = path.find('/');
    // Empty segments are kept, and the note-id check then rejects them, since an id needs exactly
    // 24 hex digits.
    segments[count++] = path.substr(0, next);
    path = next == std::string_view::npos ? std::string_view() : path.substr(next);
  }
  // For example, "/user/profile/u1/<24 hex>" has four segments and takes the id from the last one.
  const bool notePath =
      (count == 2 && segments[0] == "explore") ||
      (count == 3 && segments[0] == "discovery" && segments[1] == "item") ||
      (count == 4 && segments[0] == "user" && segments[1] == "profile" && !segments[2].empty());
  if (!notePath || !IsNoteId(segments[count - 1])) return {};
  return std::string(segments[count - 1]);
}

bool IsVerificationAddress(std::string_view address) {
  const AddressResult read = ParseWebAddress(address);
  if (!read.ok() || !IsSiteHost(read.address.host)) return false;
  if (read.address.path.starts_with("/website-login/captcha")) return true;
  const std::vector<QueryParameter> parameters =
      QueryParameters(read.address.query.value_or(std::string_view()));
  return std::any_of(parameters.begin(), parameters.end(), [](const QueryParameter& parameter) {
    return parameter.name == "verifyBiz" && parameter.value == "461";
  });
}

std::string ResolveLocation(std::string_view base, std::string_view location) {
  if (!ParseWebAddress(base).ok()) return {};
  // Only ASCII spaces are trimmed from the location before it is resolved against the base.
  std::optional<std::string> target = ResolveReference(base, TrimAsciiSpaces(location));
  if (!target || !ParseWebAddress(*target).ok()) return {};
  return std::move(*target);
}

PastedAddress ReadPastedText(std::string_view pastedUtf8) {
  // Keeps the whole pasted text, not only the address found in it.
  const PastedAddress other{PastedKind::kOther, std::string(pastedUtf8)};
  std::string candidate;
  const size_t scheme = FindScheme(pastedUtf8);
  if (scheme != std::string_view::npos) {
    candidate = CutCandidate(pastedUtf8.substr(scheme));
  } else {
    const std::string_view bare = CutCandidate(TrimSpaces(pastedUtf8));
    // Only a text that starts with the host itself: no credentials, no other scheme.
    const std::string_view authority = bare.substr(0, bare.find_first_of("/?#"));
    // The authority is the text before the first '/', '?' or '#'. A bare address whose authority
    // contains '@' is rejected.
    if (bare.empty() || authority.find_first_of("@") != std::string_view::npos) return other;
    candidate = "https://" + std::string(bare);
  }
  const std::string host = HostOfAddress(candidate);
  if (!IsSiteHost(host)) return other;
  // The note check comes first, so a note path on a short-link host counts as a note page.
  // Short-link domains are also site domains, so they get past the host check above.
  if (!NoteIdOfAddress(candidate).empty()) return {PastedKind::kNotePage, candidate};
  if (IsShortLinkHost(host)) return {PastedKind::kShortLink, candidate};
  return {PastedKind::kSitePage, candidate};
}

}  // namespace quorvane
