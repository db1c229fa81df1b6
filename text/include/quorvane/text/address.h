// Addresses (URIs as RFC 3986 reads them) over UTF-8 text: reading one into its parts, resolving
// a reference (a redirect's Location) against the address it came from, removing dot segments,
// matching a host against a domain, and reading a query's parameters. The one set of rules for
// every address the program reads; the page fetch keeps its own older rule, by name, in
// CrackForPageFetch.
//
// The rules
//   - Parts are views into the text read: nothing is decoded, escaped or unescaped. A path, a
//     query or a fragment may hold any byte but the delimiter that ends it (spaces and
//     characters beyond ASCII included): escaping for the wire is the fetcher's business.
//   - A scheme is a letter followed by letters, digits, "+", "-" or "."; its letter case does
//     not count.
//   - The authority runs from "//" to the next "/", "?" or "#": [user information "@"] host
//     [":" port]. User information holds letters, digits, "-._~", %XX, "!$&'()*+,;=" and ":",
//     so an authority holds at most one "@".
//   - A host is an IPv6 literal in brackets ("[::1]", "[::ffff:127.0.0.1]"; no zone, no
//     "[v1.…]" literal), or a name or IPv4 address of letters, digits, "-._~", %XX and
//     "!$&'()*+,;=". A name beyond ASCII is written in its "xn--" form.
//   - A port is one to five decimal digits with a value from 1 to 65535. An empty port ("h:")
//     is the scheme's default, as if no ":" were written. Port 0 is refused: nothing can be
//     reached on it.
//
// Nothing here allocates except the functions that return a std::string or a std::vector, and
// nothing throws (an allocation that fails ends the program, as everywhere).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The five parts of a reference (RFC 3986 appendix B); a part not written is std::nullopt.
struct UriReference {
  std::optional<std::string_view> scheme;     // without its ":"
  std::optional<std::string_view> authority;  // without its "//"
  std::string_view path;                      // "" when none is written
  std::optional<std::string_view> query;      // without its "?"
  std::optional<std::string_view> fragment;   // without its "#"
};

// Any text is a reference, so this never fails and checks nothing but the scheme: a scheme is
// taken only when it follows the rule above and ends before the first "/", "?" or "#";
// otherwise the text is a relative reference ("d/e:f" is a path, so is "1a:b").
// "https://h:8080/a?q#f" -> {"https", "h:8080", "/a", "q", "f"}; "../x#y" -> path "../x", "y".
UriReference SplitReference(std::string_view text);

// Why a text is not the address asked for.
enum class AddressFault {
  kNone,
  kNoScheme,     // a relative reference, or the empty text
  kOtherScheme,  // ParseWebAddress: a scheme other than http and https
  kNoAuthority,  // ParseWebAddress: no "//" after the scheme ("http:h/a")
  kBadUserInfo,  // a byte user information may not hold ("a@b@h" has one "@" too many)
  kBadHost,      // a byte a host may not hold, a broken IPv6 literal; for ParseWebAddress also
                 // an empty host
  kBadPort,      // not decimal, more than five digits, 0, or above 65535
};

// An absolute address in parts, each a view into the text read.
struct Address {
  std::string_view scheme;  // as written ("HTTPS" stays "HTTPS")
  bool hasAuthority = false;
  std::optional<std::string_view> userInfo;  // without its "@"
  std::string_view host;                     // as written; "[::1]" keeps its brackets
  std::string_view port;                     // the digits as written; "" for the default
  std::string_view path;                     // "" or, with an authority, beginning with "/"
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

struct AddressResult {
  Address address;  // its parts as far as they were read; to be used only without a fault
  AddressFault fault = AddressFault::kNone;

  bool ok() const { return fault == AddressFault::kNone; }
};

// An absolute address of any scheme ("mailto:x", "file:///etc"), its authority checked by the
// rules above when it has one.
AddressResult ParseAddress(std::string_view text);

// An absolute http or https address with a host: what the program fetches.
// "HTTP://u@Host.Example:8080/a/../b?q=1#f" -> scheme "HTTP", user "u", host "Host.Example",
// port "8080", path "/a/../b" (as written), query "q=1", fragment "f".
AddressResult ParseWebAddress(std::string_view text);

// A host and its port as written in an authority without user information ("h:80", "[::1]:80").
struct HostAndPort {
  std::string_view host;                 // up to the first ":"; a "[…]" literal with its brackets
  std::optional<std::string_view> port;  // after the ":" ("" for "h:"); std::nullopt without one
};

// Cuts host from port and checks nothing else: std::nullopt only when a "[" is not closed or
// something other than ":port" follows its "]". "h:1:2" -> {"h", "1:2"}; "[::1]" -> {"[::1]"}.
std::optional<HostAndPort> SplitHostAndPort(std::string_view hostAndPort);

// Whether a parsed address's scheme is https (letter case ignored).
bool IsSecureScheme(const Address& address);

// The port a parsed web address is reached on: its own, else 443 for https and 80 for http.
int32_t WebPortOf(const Address& address);

// The value of a port written as one to five decimal digits, from 1 to 65535; std::nullopt for
// anything else ("", "0", "65536", "000080", "8a", "+80").
std::optional<int32_t> PortNumber(std::string_view digits);

// The path with its "." and ".." segments removed (RFC 3986 section 5.2.4), for any path:
// "/a/./b/../c" -> "/a/c", "/../x" -> "/x", "/a/b/.." -> "/a/", "../a" -> "a".
std::string RemoveDotSegments(std::string_view path);

// The target of reference resolved against base (RFC 3986 section 5.2, the strict form: a
// reference with a scheme is taken whole, "http:g" included), recomposed as section 5.3 does
// with the scheme in lower case, the path without dot segments and everything else as written.
// base must hold a scheme; its fragment is not used. std::nullopt when base holds no scheme.
// Schemes are not looked at otherwise: a caller that wants an http(s) address checks the
// result with ParseWebAddress.
// ("http://a/b/c/d;p?q", "../g") -> "http://a/b/g"; ("https://h/a?q#f", "#g") -> "https://h/a?q#g".
std::optional<std::string> ResolveReference(std::string_view base, std::string_view reference);

// Whether host is domain or a name under it: "www.xiaohongshu.com" and "XiaoHongShu.com." are
// within "xiaohongshu.com"; "evilxiaohongshu.com", "xiaohongshu.com.evil", ".xiaohongshu.com",
// "a..xiaohongshu.com", "a b.xiaohongshu.com" and "xiaohongshu.com:443" are not. Letter case does
// not count and one final "." of host (a name's absolute form) is ignored; every label of host
// must be non-empty and of letters, digits, "-" and "_". domain is a lower-case name without a
// final ".".
bool IsHostWithin(std::string_view host, std::string_view domain);

// One parameter of a query: "a=1" -> {"a", "1"}, "a=" -> {"a", ""}, "a" -> {"a", nullopt}.
struct QueryParameter {
  std::string_view name;
  std::optional<std::string_view> value;
};

// The parameters of a query (without its "?"), in order: split at "&", each at its first "=";
// empty pieces ("a&&b", a trailing "&") are skipped. Names and values as written: nothing is
// decoded and "+" stays "+".
std::vector<QueryParameter> QueryParameters(std::string_view query);

// ---- the page fetch's own rule ------------------------------------------------------------

// An address as the page fetch cracks it; views into the text cracked.
struct PageFetchAddress {
  bool secure = false;                // https
  std::string_view host;              // as written; "[::1]" keeps its brackets
  int32_t port = 0;                   // the explicit port or the scheme's default
  std::string_view path;              // "" when the address has none
  std::string_view extraInformation;  // "?a=1#top", or ""
};

// The page fetch's reading of an address, older and laxer than ParseWebAddress and kept byte for
// byte because its failure "701" and the page fetch's tests depend on it:
// "scheme://[user[:password]@]host[:port][path][extra]" with the scheme http or https in any
// letter case directly followed by "://"; the host up to the first "/", "?" or "#" after it,
// user information up to the authority's last "@" cut off and not looked at; the host any bytes
// but ":" (not empty), or an IPv6 literal up to the first "]" (only ":port" may follow it; "[]"
// is refused); the port empty or 0 for the scheme's default (80 or 443), otherwise at most five
// decimal digits up to 65535; the path from the first "/" after the host up to the extra
// information; the extra information from the first "?" or "#" after the host to the end.
// It reads bytes only, so it reads UTF-8 and code page 936 alike. std::nullopt for anything else.
std::optional<PageFetchAddress> CrackForPageFetch(std::string_view url);

}  // namespace quorvane
