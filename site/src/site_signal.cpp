/*
 * Sorts a fetched answer from the site into one SiteSignal by numbered rules. Status codes and
 * verification headers come first, then a redirect's target or the fetched address itself, then
 * what the page and its note state show. ClassifySiteAnswer is the entry point: SignalOfAddress
 * reads a site address's first error_code through SiteSignalOfErrorCode and then its path, and
 * SignalOfPage reads the state the caller passed, or one parsed here with ReadNoteState.
 * kCodeSignals is the single table for codes from both addresses and states, and SiteSignalName
 * turns any result into a short stable word.
 */
#include "quorvane/site/site_signal.h"

#include <optional>

#include "quorvane/site/pasted_address.h"
#include "quorvane/text/address.h"
#include "quorvane/text/ascii.h"

namespace quorvane {
namespace {

// The site's codes, in redirects' error_code= and states' errorCode alike.
struct CodeSignal {
  std::int64_t code;
  SiteSignal signal;
};
// Searched in order by SiteSignalOfErrorCode, where the first match wins. Several codes may share
// a signal, as the two missing-note codes do, and any code not listed gives kNone.
constexpr CodeSignal kCodeSignals[] = {
    {300011, SiteSignal::kAccountAbnormal},  // the cookie's account
    {300012, SiteSignal::kIpBlocked},        // the visitor's address
    {300013, SiteSignal::kTooFrequent},      // requests too close together
    {300017, SiteSignal::kLinkExpired},      // a stale or mismatched xsec_token
    {300031, SiteSignal::kNoteNotViewable},  // the note kept from this visitor for now
    {-510000, SiteSignal::kNoteMissing},     // the state's codes for no such note
    {-510001, SiteSignal::kNoteMissing},
};

// The two texts the site is known by (UTF-8).
constexpr std::string_view kNotViewableText = "当前笔记暂时无法浏览";
// Compared for equality with the trimmed first title, so a title that merely contains this text
// does not match.
constexpr std::string_view kGenericTitle = "小红书 - 你的生活兴趣社区";

// Only these six ASCII bytes count as space. Bytes of a multibyte UTF-8 sequence are all 0x80 or
// above, so they are never trimmed.
bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Returns a view into the same buffer, so it lives only as long as that text. Text made only of
// spaces gives an empty view.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A decimal whole number with an optional '-', at most 18 digits; nothing else.
std::optional<std::int64_t> DecimalNumber(std::string_view text) {
  // A lone "-" is empty once the sign is removed and is refused below. A '+' sign is not accepted,
  // and a second '-' fails the digit test.
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  // Eighteen digits keep the value below 10^18, under the int64 limit of about 9.22e18, so the
  // loop cannot overflow. A nineteen-digit code is simply no number.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// Whether path is `base` or lies under it ("/404" holds "/404/sec_x", not "/4040").
bool PathIsOrUnder(std::string_view path, std::string_view base) {
  // The size test runs first, so path[base.size()] is read only when path is longer than base.
  return path.starts_with(base) && (path.size() == base.size() || path[base.size()] == '/');
}

// What an address on a site host says by itself (rule 2).
SiteSignal SignalOfAddress(std::string_view address) {
  // An address on any other host says nothing, so another site's /login path or error_code is
  // ignored.
  if (!IsSiteHost(HostOfAddress(address))) return SiteSignal::kNone;
  // A verification address outranks any error_code or path it also carries.
  if (IsVerificationAddress(address)) return SiteSignal::kVerification;
  const UriReference parts = SplitReference(address);
  SiteSignal coded = SiteSignal::kNone;
  for (const QueryParameter& parameter : QueryParameters(parts.query.value_or(""))) {
    if (parameter.name != "error_code") continue;
    // A missing value, a non-numeric one or an unlisted number leaves coded at kNone, and the path
    // checks below then decide.
    if (const auto code = DecimalNumber(parameter.value.value_or(""))) {
      coded = SiteSignalOfErrorCode(*code);
    }
    break;  // the first error_code decides
  }
  // A known code outranks the path: "/login?error_code=300013" reads as kTooFrequent, not
  // kLoginRequired.
  if (coded != SiteSignal::kNone) return coded;
  if (PathIsOrUnder(parts.path, "/login")) return SiteSignal::kLoginRequired;
  if (PathIsOrUnder(parts.path, "/404") || PathIsOrUnder(parts.path, "/website-login/error")) {
    return SiteSignal::kNoteMissing;
  }
  return SiteSignal::kNone;
}

// Whether a header line names the verification the site asks for (rule 1).
bool HasVerificationHeader(std::string_view lines) {
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    // When no '\n' is left, the rest becomes empty, which ends the walk after the last line.
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    const size_t colon = line.find(':');
    // Lines without a colon, such as a status line, are skipped.
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trim(line.substr(0, colon));
    // Both tests demand exactly ten characters, so together they amount to a case-insensitive
    // match of either whole name. "VerifyTypeX" fails on its size.
    const bool named = (name.size() == 10 && StartsWithIgnoringAsciiCase(name, "verifytype")) ||
                       (name.size() == 10 && StartsWithIgnoringAsciiCase(name, "verifyuuid"));
    // A header whose value is blank after trimming, trailing '\r' included, does not count.
    if (named && !Trim(line.substr(colon + 1)).empty()) return true;
  }
  return false;
}

// The text of the page's first <title> element, trimmed; empty when there is none.
std::string_view TitleOf(std::string_view page) {
  for (size_t at = page.find('<'); at != std::string_view::npos; at = page.find('<', at + 1)) {
    const std::string_view rest = page.substr(at + 1);
    // A tag that ends right after "title" is skipped, because reading rest[5] would go past the
    // end.
    if (!StartsWithIgnoringAsciiCase(rest, "title") || rest.size() == 5) continue;
    const char after = rest[5];
    if (after != '>' && !IsAsciiSpace(after)) continue;  // <titles> is another element
    // The opening tag ends at the first '>' after its '<', so any attributes are passed over. With
    // no '>' at all, the page has no readable title.
    const size_t open = page.find('>', at);
    if (open == std::string_view::npos) return {};
    const std::string_view text = page.substr(open + 1);
    // The first "</" followed by "title" in any letter case closes the element. Other closing tags
    // in between stay part of the text.
    for (size_t close = text.find("</"); close != std::string_view::npos;
         close = text.find("</", close + 1)) {
      if (StartsWithIgnoringAsciiCase(text.substr(close + 2), "title"))
        return Trim(text.substr(0, close));
    }
    // Only the first title start is used. Without a closing tag, no later title is tried.
    return {};
  }
  return {};
}

// True as soon as any display address of any picture is a placeholder. A state with no pictures
// gives false.
bool HasPlaceholderPicture(const NoteState& state) {
  for (const NotePicture& picture : state.pictures) {
    for (const std::string& address : picture.displayAddresses) {
      if (IsPlaceholderPicture(address)) return true;
    }
  }
  return false;
}

// Rules 3 to 5: what the page and its state say.
SiteSignal SignalOfPage(const SiteAnswer& answer, const NoteState& state) {
  // A listed state code decides before anything else in the page. An unlisted one, such as 12345,
  // falls through to the checks below.
  if (state.siteErrorCode) {
    const SiteSignal coded = SiteSignalOfErrorCode(*state.siteErrorCode);
    if (coded != SiteSignal::kNone) return coded;
  }
  if (state.missingReason == MissingReason::kSiteFailure ||
      state.missingReason == MissingReason::kEmptyNote) {
    return SiteSignal::kNoteMissing;
  }
  // A found note is fine unless its pictures are placeholders, which read as verification. The
  // page-text checks below never run for a found note.
  if (state.outcome == StateOutcome::kNote) {
    return HasPlaceholderPicture(state) ? SiteSignal::kVerification : SiteSignal::kNone;
  }
  // Searched across the raw page bytes, not only within the state.
  if (answer.page.find(kNotViewableText) != std::string_view::npos) {
    return SiteSignal::kNoteNotViewable;
  }
  if (TitleOf(answer.page) == kGenericTitle) return SiteSignal::kVerification;
  if (state.outcome == StateOutcome::kNoteMissing) return SiteSignal::kNoteMissing;
  // A 404 counts only for an address that carries a note id, so a 404 on another site path gives
  // kNone.
  if (answer.httpStatus == 404 && !NoteIdOfAddress(answer.address).empty()) {
    return SiteSignal::kNoteMissing;
  }
  return SiteSignal::kNone;
}

}  // namespace

SiteSignal SiteSignalOfErrorCode(std::int64_t code) {
  for (const CodeSignal& entry : kCodeSignals) {
    if (entry.code == code) return entry.signal;
  }
  return SiteSignal::kNone;
}

std::string_view SiteSignalName(SiteSignal signal) {
  switch (signal) {
    case SiteSignal::kNone:
      return "none";
    case SiteSignal::kLoginRequired:
      return "login_required";
    case SiteSignal::kNoteNotViewable:
      return "note_not_viewable";
    case SiteSignal::kNoteMissing:
      return "note_missing";
    case SiteSignal::kIpBlocked:
      return "ip_blocked";
    case SiteSignal::kTooFrequent:
      return "too_frequent";
    case SiteSignal::kAccountAbnormal:
      return "account_abnormal";
    case SiteSignal::kLinkExpired:
      return "link_expired";
    case SiteSignal::kVerification:
      return "verification";
  }
  // Reached only for a value outside the listed enumerators, such as a cast integer.
  return "none";
}

bool IsPlaceholderPicture(std::string_view address) {
  // A protocol-relative address is given an https: scheme so that its host can be read. Other
  // addresses are used as written.
  const std::string absolute =
      address.starts_with("//") ? "https:" + std::string(address) : std::string(address);
  // The host must match exactly and the path must start with /fe-platform/.
  return HostOfAddress(absolute) == "picasso-static.xiaohongshu.com" &&
         SplitReference(absolute).path.starts_with("/fe-platform/");
}

// Rule 1: these two statuses or a verification header outrank every other sign, a redirect
// included.
SiteSignal ClassifySiteAnswer(const SiteAnswer& answer) {
  if (answer.httpStatus == 461 || answer.httpStatus == 471 ||
      HasVerificationHeader(answer.headerLines)) {
    return SiteSignal::kVerification;
  }
  if (!answer.location.empty()) {
    // A relative Location is resolved against the fetched address. When that gives nothing, the
    // Location is tried as written.
    std::string target = ResolveLocation(answer.address, answer.location);
    if (target.empty()) target = answer.location;
    const SiteSignal redirect = SignalOfAddress(target);
    if (redirect != SiteSignal::kNone) return redirect;
    // A redirect's body is no page the visitor sees: the job follows it.
    return SignalOfAddress(answer.address);
  }
  // Rule 2 for the fetched address itself, applied before the page is looked at.
  const SiteSignal here = SignalOfAddress(answer.address);
  if (here != SiteSignal::kNone) return here;
  // A state the caller already parsed is reused, so the page is not parsed a second time.
  if (answer.state != nullptr) return SignalOfPage(answer, *answer.state);
  // Otherwise the page is parsed here, looking for the note id taken from the address.
  const NoteState state = ReadNoteState(answer.page, NoteIdOfAddress(answer.address));
  return SignalOfPage(answer, state);
}

}  // namespace quorvane
