// What a user pastes: a note page address, a short link, the app's share text, or anything
// else. All text is UTF-8; nothing here touches the network.
//
// Rules, in order:
//   1. The first "http://" or "https://" (any letter case) in the text starts the candidate. It
//      ends at white space (ASCII or U+3000), at a control byte, at any non-ASCII character (a
//      full-width "，" glued to it), at '<', '>', '"', or at the end; trailing ASCII punctuation
//      (. , ; : ! ? ' ) ] } and the like) is removed.
//   2. Without a scheme: the text, trimmed of white space, taken when it starts with a site host
//      ("www.xiaohongshu.com/explore/…", "xhslink.com/m/…"); "https://" is put before it.
//   3. The candidate counts only when it is an http(s) address by the address module's rules
//      (quorvane/text/address.h: no port 0, one "@" at most) on one of the site's hosts
//      (IsSiteHost): then it is a note page (NoteIdOfAddress finds an id) or a short link (host
//      xhslink.com, xhslink.cn or a subdomain) or another site page. Everything else gives
//      kOther with the whole text unchanged (not trimmed): it goes to the page fetch as it is.
// Examples:
//   "  https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=A \n"
//       -> {kNotePage, "https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=A"}
//   "【猫】 😆 http://xhslink.com/m/7AbC，复制本条信息" -> {kShortLink, "http://xhslink.com/m/7AbC"}
//   "https://xhslink.cn/o/7AbC" -> {kShortLink, that address}
//   "www.rednote.com/explore/<id>" -> {kNotePage, "https://www.rednote.com/explore/<id>"}
//   "https://www.xiaohongshu.com/user/profile/5f00…" (no note id) -> {kSitePage, that address}
//   "http://127.0.0.1/page.html", "", "hello" -> {kOther, the text unchanged}
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

enum class PastedKind {
  kNotePage,   // an address on a site host with a note id in its path
  kShortLink,  // an address on xhslink.com or xhslink.cn (or a subdomain of one)
  kSitePage,   // another address on a site host (a profile, a search, the home page)
  kOther,      // not the site: the text as it was pasted
};

struct PastedAddress {
  PastedKind kind = PastedKind::kOther;
  std::string address;  // the address to fetch; for kOther the whole pasted text
};

PastedAddress ReadPastedText(std::string_view pastedUtf8);

// The host of an absolute http(s) address (ParseWebAddress of quorvane/text/address.h), lower
// case, without port or credentials; empty when the text is no such address.
// "https://User@WWW.Rednote.com:443/x" -> "www.rednote.com"; "https://h:0/" -> "".
std::string HostOfAddress(std::string_view address);

// Whether host (lower or any case) is xiaohongshu.com, rednote.com, xhslink.com, xhslink.cn or a
// name under one of them (IsHostWithin of quorvane/text/address.h).
// "xiaohongshu.com.evil.example" and "notxhslink.com" are not.
bool IsSiteHost(std::string_view host);
// Whether host is a short-link host: xhslink.com, xhslink.cn or a name under one of them.
bool IsShortLinkHost(std::string_view host);

// The note id (24 hex digits) of a note page address on a site host: the last segment of
// /explore/<id>, /discovery/item/<id> or /user/profile/<user>/<id> (query and fragment ignored,
// letter case of the id kept); empty for any other address.
std::string NoteIdOfAddress(std::string_view address);

// Whether an address is the site's verification page: a site host with a path starting with
// "/website-login/captcha", or any site address whose query holds "verifyBiz=461".
bool IsVerificationAddress(std::string_view address);

// Resolves a Location value, trimmed of ASCII white space, against the address it came from
// (ResolveReference of quorvane/text/address.h: absolute, scheme-relative "//h/p",
// absolute-path "/p" and relative forms). Empty when base is no absolute http(s) address or the
// result is not one.
std::string ResolveLocation(std::string_view base, std::string_view location);

}  // namespace quorvane
