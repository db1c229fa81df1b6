/*
 * Table-driven checks of the pasted-address helpers: ReadPastedText, which finds the first address
 * in pasted text and sorts it as a note page, a short link, another page of the site or anything
 * else; HostOfAddress; the site and short-link host tests; NoteIdOfAddress; IsVerificationAddress;
 * and ResolveLocation. Each test walks an array of rows, and SCOPED_TRACE names the input of the
 * failing row, so one bad row does not hide the others. Between them the rows pin down look-alike
 * hosts, malformed ports and credentials, missing schemes, surrounding punctuation and broken
 * bytes.
 */
#include "quorvane/site/pasted_address.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// Turns a PastedKind into a name so that a mismatch in EXPECT_STREQ prints readable words instead
// of an enumerator's number.
const char* KindName(PastedKind kind) {
  switch (kind) {
    case PastedKind::kNotePage:
      return "note page";
    case PastedKind::kShortLink:
      return "short link";
    case PastedKind::kSitePage:
      return "site page";
    case PastedKind::kOther:
      return "other";
  }
  // Reached only by a value that matches none of the four cases. It still returns a string that
  // can be compared, rather than leaving the function without a return value.
  return "?";
}

// A note page address with both query parameters. It is used both as input and as expected output,
// so every row built from it requires the query, including the '=' that ends the token value, to
// come back unchanged.
constexpr const char* kNote =
    "https://www.xiaohongshu.com/explore/"
    "6757a1c2000000000203f4e5?xsec_token=ABz0tok=&xsec_source=pc_feed";

TEST(ReadPastedTextTest, FindsTheAddressInEachForm) {
  // The pasted text and the address are std::string, not const char*, so that rows can be built by
  // concatenating kNote with leading and trailing white space.
  const struct {
    std::string pasted;
    PastedKind kind;
    std::string address;  // for kOther: the pasted text itself
  } rows[] = {
      // A note page address as it is, or with white space and line breaks around it.
      {kNote, PastedKind::kNotePage, kNote},
      {std::string("  \t") + kNote + " \r\n", PastedKind::kNotePage, kNote},
      {std::string("\n\n") + kNote + "\n", PastedKind::kNotePage, kNote},
      {std::string("\xE3\x80\x80") + kNote + "\xE3\x80\x80", PastedKind::kNotePage, kNote},
      {"https://www.xiaohongshu.com/discovery/item/6757a1c2000000000203f4e5?xsec_token=A",
       PastedKind::kNotePage,
       "https://www.xiaohongshu.com/discovery/item/6757a1c2000000000203f4e5?xsec_token=A"},
      {"https://www.xiaohongshu.com/user/profile/5f0000000000000001c0ffee/"
       "6757a1c2000000000203f4e5?xsec_token=A",
       PastedKind::kNotePage,
       "https://www.xiaohongshu.com/user/profile/5f0000000000000001c0ffee/"
       "6757a1c2000000000203f4e5?xsec_token=A"},
      // A note opened from its author's profile, with the token the site adds.
      {"https://www.xiaohongshu.com/user/profile/5f0000000000000001c0ffee/"
       "6757a1c2000000000203f4e5?xsec_token=ABz0tok=&xsec_source=pc_user",
       PastedKind::kNotePage,
       "https://www.xiaohongshu.com/user/profile/5f0000000000000001c0ffee/"
       "6757a1c2000000000203f4e5?xsec_token=ABz0tok=&xsec_source=pc_user"},
      {"HTTPS://WWW.XIAOHONGSHU.COM/explore/6757A1C2000000000203F4E5", PastedKind::kNotePage,
       "HTTPS://WWW.XIAOHONGSHU.COM/explore/6757A1C2000000000203F4E5"},
      // The international domain.
      {"https://www.rednote.com/explore/6757a1c2000000000203f4e5?xsec_token=B",
       PastedKind::kNotePage,
       "https://www.rednote.com/explore/6757a1c2000000000203f4e5?xsec_token=B"},
      // Without a scheme: https is put before it.
      {"www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=C", PastedKind::kNotePage,
       "https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=C"},
      {" www.rednote.com/explore/6757a1c2000000000203f4e5\n", PastedKind::kNotePage,
       "https://www.rednote.com/explore/6757a1c2000000000203f4e5"},
      {"xhslink.com/m/7AbCdEfGh", PastedKind::kShortLink, "https://xhslink.com/m/7AbCdEfGh"},
      // Short links: bare code, /a/, /m/, /o/, http or https.
      {"http://xhslink.com/7AbCdEfGh", PastedKind::kShortLink, "http://xhslink.com/7AbCdEfGh"},
      {"http://xhslink.com/a/7AbCdEfGh", PastedKind::kShortLink, "http://xhslink.com/a/7AbCdEfGh"},
      {"https://xhslink.com/m/7AbCdEfGh", PastedKind::kShortLink,
       "https://xhslink.com/m/7AbCdEfGh"},
      {"https://xhslink.com/o/7AbCdEfGh", PastedKind::kShortLink,
       "https://xhslink.com/o/7AbCdEfGh"},
      // xhslink.cn is a short-link host too: bare code, /a/, /m/, /o/, http or https.
      {"http://xhslink.cn/7AbCdEfGh", PastedKind::kShortLink, "http://xhslink.cn/7AbCdEfGh"},
      {"https://xhslink.cn/7AbCdEfGh", PastedKind::kShortLink, "https://xhslink.cn/7AbCdEfGh"},
      {"http://xhslink.cn/a/7AbCdEfGh", PastedKind::kShortLink, "http://xhslink.cn/a/7AbCdEfGh"},
      {"https://xhslink.cn/m/7AbCdEfGh", PastedKind::kShortLink, "https://xhslink.cn/m/7AbCdEfGh"},
      {"http://xhslink.cn/o/7AbCdEfGh", PastedKind::kShortLink, "http://xhslink.cn/o/7AbCdEfGh"},
      {"https://XHSLINK.CN/o/7AbCdEfGh", PastedKind::kShortLink, "https://XHSLINK.CN/o/7AbCdEfGh"},
      {"xhslink.cn/m/7AbCdEfGh", PastedKind::kShortLink, "https://xhslink.cn/m/7AbCdEfGh"},
      {"【周末的猫 - 小桔子 | 小红书 - 你的生活兴趣社区】 😆 AbCdEfGhIjK 😆 "
       "https://xhslink.cn/o/7AbCdEfGh，复制本条信息，打开【小红书】App查看精彩内容！",
       PastedKind::kShortLink, "https://xhslink.cn/o/7AbCdEfGh"},
      // The app's share text: the address glued to a full-width comma, among emoji.
      {"【周末的猫 - 小桔子 | 小红书 - 你的生活兴趣社区】 😆 AbCdEfGhIjK 😆 "
       "http://xhslink.com/m/7AbCdEfGh，复制本条信息，打开【小红书】App查看精彩内容！",
       PastedKind::kShortLink, "http://xhslink.com/m/7AbCdEfGh"},
      {"看看😆http://xhslink.com/m/7AbCdEfGh😆", PastedKind::kShortLink,
       "http://xhslink.com/m/7AbCdEfGh"},
      {"猫 http://xhslink.com/m/7AbCdEfGh", PastedKind::kShortLink,
       "http://xhslink.com/m/7AbCdEfGh"},
      {"猫 http://xhslink.com/m/7AbCdEfGh\n下一行", PastedKind::kShortLink,
       "http://xhslink.com/m/7AbCdEfGh"},
      // Trailing sentence punctuation goes; the token's '=' stays.
      {"see http://xhslink.com/m/7AbCdEfGh.", PastedKind::kShortLink,
       "http://xhslink.com/m/7AbCdEfGh"},
      {"(http://xhslink.com/m/7AbCdEfGh),", PastedKind::kShortLink,
       "http://xhslink.com/m/7AbCdEfGh"},
      {"<https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=AB=>",
       PastedKind::kNotePage,
       "https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=AB="},
      // Two addresses: the first counts, whatever the second is.
      {"http://xhslink.com/m/First http://xhslink.com/m/Second", PastedKind::kShortLink,
       "http://xhslink.com/m/First"},
      {"https://example.com/a http://xhslink.com/m/Second", PastedKind::kOther,
       "https://example.com/a http://xhslink.com/m/Second"},
      // Other site pages: a profile without a note, a search, the home page.
      {"https://www.xiaohongshu.com/user/profile/5f0000000000000001c0ffee?tab=note",
       PastedKind::kSitePage,
       "https://www.xiaohongshu.com/user/profile/5f0000000000000001c0ffee?tab=note"},
      {"https://www.xiaohongshu.com/search_result?keyword=%E7%8C%AB", PastedKind::kSitePage,
       "https://www.xiaohongshu.com/search_result?keyword=%E7%8C%AB"},
      {"https://www.rednote.com/", PastedKind::kSitePage, "https://www.rednote.com/"},
      {"https://www.xiaohongshu.com/explore/6757a1c200000000", PastedKind::kSitePage,
       "https://www.xiaohongshu.com/explore/6757a1c200000000"},
      // Not the site: the text as it was pasted, not trimmed.
      {"http://127.0.0.1/page.html", PastedKind::kOther, "http://127.0.0.1/page.html"},
      {" http://127.0.0.1:8080/a.html\n", PastedKind::kOther, " http://127.0.0.1:8080/a.html\n"},
      {"", PastedKind::kOther, ""},
      {"hello", PastedKind::kOther, "hello"},
      {"  猫  ", PastedKind::kOther, "  猫  "},
      {"https://", PastedKind::kOther, "https://"},
      {"ftp://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5", PastedKind::kOther,
       "ftp://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5"},
      // Look-alike hosts.
      {"https://www.xiaohongshu.com.evil.example/explore/6757a1c2000000000203f4e5",
       PastedKind::kOther,
       "https://www.xiaohongshu.com.evil.example/explore/6757a1c2000000000203f4e5"},
      {"http://notxhslink.com/m/7AbC", PastedKind::kOther, "http://notxhslink.com/m/7AbC"},
      {"http://evilxhslink.cn/m/7AbC", PastedKind::kOther, "http://evilxhslink.cn/m/7AbC"},
      {"https://xhslink.cn.evil.example/m/7AbC", PastedKind::kOther,
       "https://xhslink.cn.evil.example/m/7AbC"},
      {"https://xhslink.co/m/7AbC", PastedKind::kOther, "https://xhslink.co/m/7AbC"},
      // An address the address module refuses is no site address: port 0, two "@".
      {"https://www.xiaohongshu.com:0/explore/6757a1c2000000000203f4e5", PastedKind::kOther,
       "https://www.xiaohongshu.com:0/explore/6757a1c2000000000203f4e5"},
      {"https://evil.example@x@www.xiaohongshu.com/explore/6757a1c2000000000203f4e5",
       PastedKind::kOther,
       "https://evil.example@x@www.xiaohongshu.com/explore/6757a1c2000000000203f4e5"},
      {"https://xiaohongshu.co/explore/6757a1c2000000000203f4e5", PastedKind::kOther,
       "https://xiaohongshu.co/explore/6757a1c2000000000203f4e5"},
      {"evil.example/www.xiaohongshu.com/explore/6757a1c2000000000203f4e5", PastedKind::kOther,
       "evil.example/www.xiaohongshu.com/explore/6757a1c2000000000203f4e5"},
      {"me@xhslink.com/m/7AbC", PastedKind::kOther, "me@xhslink.com/m/7AbC"},
      // A site host reached through credentials is still that host.
      {"https://user@www.xiaohongshu.com/explore/6757a1c2000000000203f4e5", PastedKind::kNotePage,
       "https://user@www.xiaohongshu.com/explore/6757a1c2000000000203f4e5"},
  };
  // Kinds are compared through their names, so a failure shows, for example, "site page" against
  // "note page". The address is checked on its own, because a right kind with a wrongly trimmed
  // address is still a failure.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pasted);
    const PastedAddress got = ReadPastedText(row.pasted);
    EXPECT_STREQ(KindName(got.kind), KindName(row.kind));
    EXPECT_EQ(got.address, row.address);
  }
}

// Invalid UTF-8 lead bytes, NUL bytes and stray continuation bytes around a short link must
// neither hide it nor stick to it. Each row must still yield exactly the bare link and the
// short-link kind.
TEST(ReadPastedTextTest, BrokenUtf8AndControlBytesAreText) {
  // The explicit lengths keep the NUL bytes: without the 24, the second string would end at its
  // first byte and be empty. The counts are 2 leading bytes, a space, the 22 characters of the
  // link and 1 trailing byte for 26, and 1 + 22 + 1 for 24.
  const std::string rows[] = {
      std::string("\xFF\xFE http://xhslink.com/m/A\xC3", 26),
      std::string("\0http://xhslink.com/m/A\0", 24),
      std::string("http://xhslink.com/m/A\x80\x80"),
  };
  // SCOPED_TRACE prints the raw bytes of the failing row, which keeps the three rows apart in a
  // failure message.
  for (const std::string& row : rows) {
    SCOPED_TRACE(row);
    const PastedAddress got = ReadPastedText(row);
    // The kind must be exactly a short link, not merely some kind on the site, so stray bytes must
    // not shift the classification either.
    EXPECT_EQ(got.kind, PastedKind::kShortLink);
    EXPECT_EQ(got.address, "http://xhslink.com/m/A");
  }
}

TEST(HostOfAddressTest, LowerCaseWithoutPortOrCredentials) {
  const struct {
    const char* address;
    const char* host;
  } rows[] = {
      {"https://User@WWW.Rednote.com:443/x", "www.rednote.com"},
      {"http://xhslink.com", "xhslink.com"},
      {"http://xhslink.com?x#y", "xhslink.com"},
      {"HTTP://a:b@Host.Example:8080", "host.example"},
      {"http://[::1]:8080/x", "[::1]"},
      {"http://127.0.0.1/page.html", "127.0.0.1"},
      // No absolute http(s) address.
      {"", ""},
      {"www.xiaohongshu.com/explore", ""},
      {"ftp://host/x", ""},
      {"https:///path", ""},
      {"https://host:80x/", ""},
      {"https://ho st/", ""},
      {"https://[::1/", ""},
      {"https://host:0/", ""},
      {"https://host:65536/", ""},
      {"https://user@/x", ""},
  };
  // Each address is checked under its own trace, so an empty result for a valid row and a
  // non-empty result for an invalid one are both reported by input.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(HostOfAddress(row.address), row.host);
  }
}

// Each row checks both predicates on one host. Every short-link host in the table is also a site
// host, so IsShortLinkHost picks out a subset. A domain counts only as itself or after a dot that
// ends a non-empty label, which rejects "notxhslink.com", ".xhslink.com" and "a..xhslink.com". One
// trailing dot is accepted, and letter case does not matter.
TEST(IsSiteHostTest, TheThreeDomainsAndTheirSubdomains) {
  const struct {
    const char* host;
    bool site;
    bool shortLink;
  } rows[] = {
      {"xiaohongshu.com", true, false},
      {"www.xiaohongshu.com", true, false},
      {"WWW.XiaoHongShu.COM", true, false},
      {"edith.xiaohongshu.com", true, false},
      {"www.rednote.com", true, false},
      {"rednote.com", true, false},
      {"xhslink.com", true, true},
      {"www.xhslink.com", true, true},
      {"xhslink.com.", true, true},
      {"xhslink.cn", true, true},
      {"www.XHSLINK.cn", true, true},
      // Look-alikes.
      {"xiaohongshu.com.evil.example", false, false},
      {"notxhslink.com", false, false},
      {"notxhslink.cn", false, false},
      {"xhslink.cn.evil", false, false},
      {"xhslink.com.cn", false, false},
      {"evilrednote.com", false, false},
      {".xhslink.com", false, false},
      {"a..xhslink.com", false, false},
      {"xiaohongshu.co", false, false},
      {"", false, false},
  };
  // Both calls get the same host, so a host that is a short link but not a site host would fail on
  // the first expectation.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.host);
    EXPECT_EQ(IsSiteHost(row.host), row.site);
    EXPECT_EQ(IsShortLinkHost(row.host), row.shortLink);
  }
}

// The id is exactly 24 hexadecimal digits, kept in its pasted case, and it is the last path
// segment after "/explore/", "/discovery/item/" or "/user/profile/<user>/". One trailing slash is
// allowed but a further segment is not. The host only has to be a site host, so a short-link host
// with a note path still yields an id, while an address without a scheme yields nothing.
TEST(NoteIdOfAddressTest, TheThreeNotePaths) {
  const struct {
    const char* address;
    const char* id;
  } rows[] = {
      {"https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=A#c",
       "6757a1c2000000000203f4e5"},
      {"https://www.xiaohongshu.com/explore/6757A1C2000000000203F4E5/", "6757A1C2000000000203F4E5"},
      {"https://www.rednote.com/discovery/item/6757a1c2000000000203f4e5",
       "6757a1c2000000000203f4e5"},
      {"https://www.xiaohongshu.com/user/profile/5f0000000000000001c0ffee/6757a1c2000000000203f4e5",
       "6757a1c2000000000203f4e5"},
      {"https://www.xiaohongshu.com/user/profile/5f0000000000000001c0ffee/"
       "6757a1c2000000000203f4e5?xsec_token=ABz0tok=&xsec_source=pc_user",
       "6757a1c2000000000203f4e5"},
      {"https://xhslink.cn/explore/6757a1c2000000000203f4e5", "6757a1c2000000000203f4e5"},
      // Not a note page.
      {"https://www.xiaohongshu.com/user/profile/5f0000000000000001c0ffee", ""},
      {"https://www.xiaohongshu.com/explore", ""},
      {"https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e", ""},    // 23 digits
      {"https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5f", ""},  // 25 digits
      {"https://www.xiaohongshu.com/explore/6757a1c2000000000203f4eg", ""},
      {"https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5/x", ""},
      {"https://www.xiaohongshu.com/discovery/6757a1c2000000000203f4e5", ""},
      {"https://www.xiaohongshu.com/user/profile//6757a1c2000000000203f4e5", ""},
      {"https://www.xiaohongshu.com/search_result?id=6757a1c2000000000203f4e5", ""},
      {"https://example.com/explore/6757a1c2000000000203f4e5", ""},
      {"www.xiaohongshu.com/explore/6757a1c2000000000203f4e5", ""},
  };
  // An empty expected id means the address must not be read as a note page at all, not that the id
  // is merely shorter.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(NoteIdOfAddress(row.address), row.id);
  }
}

// A verification page is either the path "/website-login/captcha" on a site host, with any query,
// or a page whose query has a parameter named exactly "verifyBiz" with the value exactly "461".
// The name is case-sensitive and must match whole, the value may carry no extra digits, a bare
// name without a value does not count, and the same text in the fragment is ignored. A path with
// no scheme and host gives false.
TEST(IsVerificationAddressTest, CaptchaPathOrVerifyBiz461) {
  const struct {
    const char* address;
    bool verification;
  } rows[] = {
      {"https://www.xiaohongshu.com/website-login/captcha?redirectPath=x&verifyBiz=461", true},
      {"https://www.xiaohongshu.com/website-login/captcha", true},
      {"https://www.rednote.com/website-login/captcha?x=1", true},
      {"https://www.xiaohongshu.com/explore?verifyBiz=461", true},
      {"https://www.xiaohongshu.com/x?a=1&verifyBiz=461&b=2#f", true},
      // Not it.
      {"https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=A", false},
      {"https://www.xiaohongshu.com/website-login/other", false},
      {"https://www.xiaohongshu.com/x?verifyBiz=4610", false},
      {"https://www.xiaohongshu.com/x?noverifyBiz=461", false},
      {"https://www.xiaohongshu.com/x?verifyBiz", false},
      {"https://www.xiaohongshu.com/x?verifybiz=461", false},
      {"https://www.xiaohongshu.com/x#verifyBiz=461", false},
      {"https://example.com/website-login/captcha?verifyBiz=461", false},
      {"/website-login/captcha", false},
      {"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(IsVerificationAddress(row.address), row.verification);
  }
}

// ResolveLocation builds the absolute address that a Location header points to, relative to the
// base it came with. It lower-cases the scheme but not the host, removes "." and ".." segments
// without climbing above the root, trims surrounding white space, and drops the base's fragment
// unless the reference is only a fragment. It returns an empty string when the result would not be
// http or https, when the authority is empty or has port 0, or when the base is not an absolute
// http or https address.
TEST(ResolveLocationTest, EachReferenceForm) {
  // The base has a three-segment path, a query and a fragment, so each row shows which parts a
  // reference keeps. For example, "../d" from "/a/b/c" drops "c" and "b" to give "/a/d", "?y=2"
  // keeps the path but replaces the query and drops the fragment, and "#g" keeps both path and
  // query.
  const char* base = "https://www.xiaohongshu.com/a/b/c?q=1#f";
  const struct {
    // The base is given per row so that some rows can use bases with a port, an upper-case scheme,
    // no path or no scheme.
    const char* base;
    const char* location;
    const char* resolved;
  } rows[] = {
      // Absolute.
      {base, "http://xhslink.com/m/X", "http://xhslink.com/m/X"},
      {base, "HTTPS://Other.Example/p?x", "https://Other.Example/p?x"},
      {base, "https://h/a/./b/../c", "https://h/a/c"},
      // Scheme-relative keeps the base's scheme.
      {base, "//www.rednote.com/explore/1", "https://www.rednote.com/explore/1"},
      {"http://a/b", "//c", "http://c"},
      // Absolute path.
      {base, "/explore/6757a1c2000000000203f4e5?xsec_token=A",
       "https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=A"},
      {base, "/website-login/captcha?verifyBiz=461",
       "https://www.xiaohongshu.com/website-login/captcha?verifyBiz=461"},
      {base, "/../x", "https://www.xiaohongshu.com/x"},
      // Relative.
      {base, "d", "https://www.xiaohongshu.com/a/b/d"},
      {base, "./d/", "https://www.xiaohongshu.com/a/b/d/"},
      {base, "../d", "https://www.xiaohongshu.com/a/d"},
      {base, "../../../../d", "https://www.xiaohongshu.com/d"},
      {base, "..", "https://www.xiaohongshu.com/a/"},
      {base, ".", "https://www.xiaohongshu.com/a/b/"},
      {base, "?y=2", "https://www.xiaohongshu.com/a/b/c?y=2"},
      {base, "#g", "https://www.xiaohongshu.com/a/b/c?q=1#g"},
      {base, "", "https://www.xiaohongshu.com/a/b/c?q=1"},
      {base, " /x \r\n", "https://www.xiaohongshu.com/x"},
      {"http://host", "x", "http://host/x"},
      {"http://host:8080/p", "q", "http://host:8080/q"},
      {"HTTP://host/p", "q", "http://host/q"},
      // Relative path with a colon after its first slash is no scheme.
      {base, "d/e:f", "https://www.xiaohongshu.com/a/b/d/e:f"},
      // Not http(s), or no base to resolve against.
      {base, "ftp://h/x", ""},
      {base, "javascript:alert(1)", ""},
      {base, "https:relative", ""},
      {base, "//", ""},
      {base, "//h:0/x", ""},
      {base, "//[::1]:8080/x", "https://[::1]:8080/x"},
      {"", "/x", ""},
      {"/a/b", "/x", ""},
      {"ftp://h/a", "/x", ""},
  };
  // The trace joins base and location with " + ", so a failure names both inputs of the row.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.base) + " + " + row.location);
    EXPECT_EQ(ResolveLocation(row.base, row.location), row.resolved);
  }
}

}  // namespace
}  // namespace quorvane
