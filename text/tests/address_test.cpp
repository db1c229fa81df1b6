/*
 * Table-driven tests that pin down the address functions. Each test walks an array of rows, passes
 * each row's text to one function and compares every field with the row, and SCOPED_TRACE names
 * the input that failed. Optional parts are compared through Shown, so a part written empty ("")
 * is told apart from one not written ("-"). Faults are compared as words from FaultName, so a
 * mismatch prints both fault names rather than enum numbers. The rows cover ParseWebAddress, the
 * lower-level splitters, dot-segment removal, reference resolution, domain matching, query
 * splitting and the cases where CrackForPageFetch reads differently from ParseWebAddress.
 */
#include "quorvane/text/address.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// Gives each AddressFault a fixed word, so EXPECT_STREQ failures print readable names on both
// sides.
const char* FaultName(AddressFault fault) {
  switch (fault) {
    case AddressFault::kNone:
      return "none";
    case AddressFault::kNoScheme:
      return "no scheme";
    case AddressFault::kOtherScheme:
      return "other scheme";
    case AddressFault::kNoAuthority:
      return "no authority";
    case AddressFault::kBadUserInfo:
      return "bad user information";
    case AddressFault::kBadHost:
      return "bad host";
    case AddressFault::kBadPort:
      return "bad port";
  }
  // Reached only when the fault holds a value that no case names. It also means control never
  // leaves the function without a return value.
  return "?";
}

// "-" for a part that is not written.
std::string Shown(const std::optional<std::string_view>& part) {
  // A present but empty part becomes "", so the rows' "" and "-" tell a written empty query or
  // fragment from one that is absent.
  return part ? std::string(*part) : std::string("-");
}

// The parser keeps every part as written: the scheme's case ("HTTP"), the host's case
// ("Host.Example") and dot segments in the path ("/a/../b"). A "?" or "#" with nothing after it
// still yields a present, empty query or fragment.
TEST(ParseWebAddressTest, ReadsEachPart) {
  const struct {
    std::string_view text;
    const char* scheme;
    const char* userInfo;
    const char* host;
    // Port text is a plain string, "" when no port is written, unlike the optional user
    // information, query and fragment.
    const char* port;
    // What WebPortOf yields: the written port, or 443 for https and 80 for http when the port text
    // is empty.
    int32_t webPort;
    const char* path;
    const char* query;
    const char* fragment;
  } rows[] = {
      {"https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=AB=&x=1#c", "https",
       "-", "www.xiaohongshu.com", "", 443, "/explore/6757a1c2000000000203f4e5",
       "xsec_token=AB=&x=1", "c"},
      {"HTTP://u:p@Host.Example:8080/a/../b?q=1#f", "HTTP", "u:p", "Host.Example", "8080", 8080,
       "/a/../b", "q=1", "f"},
      {"http://h", "http", "-", "h", "", 80, "", "-", "-"},
      {"http://h?", "http", "-", "h", "", 80, "", "", "-"},
      {"http://h#", "http", "-", "h", "", 80, "", "-", ""},
      {"http://h/?#", "http", "-", "h", "", 80, "/", "", ""},
      // "?" in a fragment and "#"-less "?" after "?" belong to the part they stand in.
      {"http://h/p?a?b#c?d#e", "http", "-", "h", "", 80, "/p", "a?b", "c?d#e"},
      // Paths, queries and fragments hold any byte: nothing is escaped or checked.
      {"http://h/a b/%41/\xE4\xB8\xAD?\xE6\x96\x87 x", "http", "-", "h", "", 80,
       "/a b/%41/\xE4\xB8\xAD", "\xE6\x96\x87 x", "-"},
      // User information: RFC 3986's characters, an empty one included.
      {"http://@h/", "http", "", "h", "", 80, "/", "-", "-"},
      {"http://a%40b:c~!$&'()*+,;=:@h/", "http", "a%40b:c~!$&'()*+,;=:", "h", "", 80, "/", "-",
       "-"},
      // Hosts: names with RFC 3986's characters, IPv4 and IPv6.
      {"http://127.0.0.1:8080/x", "http", "-", "127.0.0.1", "8080", 8080, "/x", "-", "-"},
      {"http://a-b_c~d.%41!$&'()*+,;=/", "http", "-", "a-b_c~d.%41!$&'()*+,;=", "", 80, "/", "-",
       "-"},
      {"https://[::1]:8443/x", "https", "-", "[::1]", "8443", 8443, "/x", "-", "-"},
      {"http://[2001:DB8::7]/", "http", "-", "[2001:DB8::7]", "", 80, "/", "-", "-"},
      {"http://[::ffff:192.0.2.1]", "http", "-", "[::ffff:192.0.2.1]", "", 80, "", "-", "-"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    const AddressResult read = ParseWebAddress(row.text);
    // ASSERT ends the whole test at the first row that fails to parse, because the fields of a
    // failed read are not worth comparing.
    ASSERT_STREQ(FaultName(read.fault), "none");
    const Address& address = read.address;
    EXPECT_EQ(address.scheme, row.scheme);
    EXPECT_EQ(Shown(address.userInfo), row.userInfo);
    EXPECT_EQ(address.host, row.host);
    EXPECT_EQ(address.port, row.port);
    EXPECT_EQ(WebPortOf(address), row.webPort);
    EXPECT_EQ(address.path, row.path);
    EXPECT_EQ(Shown(address.query), row.query);
    EXPECT_EQ(Shown(address.fragment), row.fragment);
  }
}

// A port is one to five decimal digits with a value from 1 to 65535. Leading zeros are fine within
// five digits ("08080" reads 8080), but six digits are refused even when the value is small
// ("000080"). An empty port after ":" means the scheme's default, for bracketed hosts too.
TEST(ParseWebAddressTest, PortsFromOneTo65535OrTheDefault) {
  const struct {
    std::string_view text;
    AddressFault fault;
    int32_t webPort;  // when read
  } rows[] = {
      {"http://h:1/", AddressFault::kNone, 1},
      {"http://h:80/", AddressFault::kNone, 80},
      {"https://h:80/", AddressFault::kNone, 80},
      {"http://h:65535/", AddressFault::kNone, 65535},
      {"http://h:08080/", AddressFault::kNone, 8080},
      // An empty port is the scheme's default.
      {"http://h:/", AddressFault::kNone, 80},
      {"https://h:", AddressFault::kNone, 443},
      {"https://[::1]:/", AddressFault::kNone, 443},
      // Port 0, above 65535, more than five digits, or not decimal.
      {"http://h:0/", AddressFault::kBadPort, 0},
      {"http://h:00000/", AddressFault::kBadPort, 0},
      {"http://h:65536/", AddressFault::kBadPort, 0},
      {"http://h:99999/", AddressFault::kBadPort, 0},
      {"http://h:000080/", AddressFault::kBadPort, 0},
      {"http://h:123456/", AddressFault::kBadPort, 0},
      {"http://h:-1/", AddressFault::kBadPort, 0},
      {"http://h:+80/", AddressFault::kBadPort, 0},
      {"http://h:8a/", AddressFault::kBadPort, 0},
      {"http://h: 80/", AddressFault::kBadPort, 0},
      {"http://h:1:/", AddressFault::kBadPort, 0},
      {"http://[::1]:0/", AddressFault::kBadPort, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    const AddressResult read = ParseWebAddress(row.text);
    // Comparing fault names lets a wrong fault print both words, and kNone rows check that no
    // fault is reported.
    EXPECT_STREQ(FaultName(read.fault), FaultName(row.fault));
    // WebPortOf is asked only of addresses that parsed, so the 0 in refused rows is never
    // compared.
    if (read.ok()) {
      EXPECT_EQ(WebPortOf(read.address), row.webPort);
    }
  }
}

// value_or(0) folds a refusal into 0, which cannot be mistaken for an accepted port because 0
// itself is refused. The empty digit string is refused here, while an empty port in
// ParseWebAddress reads as the default.
TEST(PortNumberTest, OneToFiveDigitsFrom1To65535) {
  const struct {
    std::string_view digits;
    int32_t port;  // 0: refused
  } rows[] = {
      {"1", 1},     {"80", 80},   {"08080", 8080}, {"65535", 65535}, {"0", 0},
      {"00000", 0}, {"65536", 0}, {"99999", 0},    {"000080", 0},    {"", 0},
      {"8a", 0},    {"+80", 0},   {"-1", 0},       {" 80", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.digits));
    EXPECT_EQ(PortNumber(row.digits).value_or(0), row.port);
  }
}

// Covers each fault the parser reports. No scheme: empty text, no ":", a scheme-relative "//h", a
// leading space, or a scheme starting with a digit. Another scheme: anything but http or https,
// "httpx" included. No authority: the scheme is not followed by "//". A bad host: empty, or
// holding a space, a non-ASCII byte, a broken "%" escape or a quote. A second "@", a space or a
// bare "%" before the last "@" is reported as bad user information rather than a bad host.
TEST(ParseWebAddressTest, RefusesWhatIsNoWebAddress) {
  const struct {
    std::string_view text;
    AddressFault fault;
  } rows[] = {
      {"", AddressFault::kNoScheme},
      {"www.xiaohongshu.com/explore", AddressFault::kNoScheme},
      {"//h/a", AddressFault::kNoScheme},
      {"/a/b", AddressFault::kNoScheme},
      {" http://h/", AddressFault::kNoScheme},
      {"1http://h/", AddressFault::kNoScheme},
      {"ftp://h/", AddressFault::kOtherScheme},
      {"httpx://h/", AddressFault::kOtherScheme},
      {"file:///etc/passwd", AddressFault::kOtherScheme},
      {"javascript:alert(1)", AddressFault::kOtherScheme},
      {"http:", AddressFault::kNoAuthority},
      {"http:h/a", AddressFault::kNoAuthority},
      {"http:/h", AddressFault::kNoAuthority},
      {"https:relative", AddressFault::kNoAuthority},
      {"http://", AddressFault::kBadHost},
      {"http:///p", AddressFault::kBadHost},
      {"http://:80/", AddressFault::kBadHost},
      {"http://u@/p", AddressFault::kBadHost},
      {"http://ho st/", AddressFault::kBadHost},
      {"http://h\xC3\xA9.example/", AddressFault::kBadHost},
      {"http://h%4/", AddressFault::kBadHost},
      {"http://h%zz/", AddressFault::kBadHost},
      {"http://h\"/", AddressFault::kBadHost},
      {"http://a@b@h/p", AddressFault::kBadUserInfo},
      {"http://u s@h/p", AddressFault::kBadUserInfo},
      {"http://%@h/p", AddressFault::kBadUserInfo},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    // Only the fault is compared; the address of a refused text is not looked at.
    EXPECT_STREQ(FaultName(ParseWebAddress(row.text).fault), FaultName(row.fault));
  }
}

TEST(ParseWebAddressTest, Ipv6Literals) {
  const struct {
    std::string_view host;
    bool valid;
  } rows[] = {
      {"[::1]", true},
      {"[::]", true},
      {"[1:2:3:4:5:6:7:8]", true},
      {"[1::8]", true},
      {"[1:2:3:4:5:6:7::]", true},
      {"[::2:3:4:5:6:7:8]", true},
      {"[fe80::ABCD:ef01]", true},
      {"[::ffff:127.0.0.1]", true},
      {"[1:2:3:4:5:6:1.2.3.4]", true},
      {"[64:ff9b::255.255.255.255]", true},
      // Broken ones.
      {"[]", false},
      {"[:]", false},
      {"[:::]", false},
      {"[1:2:3:4:5:6:7]", false},          // seven pieces without "::"
      {"[1:2:3:4:5:6:7:8:9]", false},      // nine
      {"[1:2:3:4:5:6:7::8]", false},       // "::" must stand for at least one piece
      {"[1::2::3]", false},                // two "::"
      {"[:1::2]", false},                  // a leading single ":"
      {"[1::2:]", false},                  // a trailing single ":"
      {"[12345::]", false},                // a piece of five digits
      {"[g::1]", false},                   // not hex
      {"[1.2.3.4]", false},                // IPv4 alone is no IPv6 literal
      {"[1.2.3.4::]", false},              // IPv4 only at the end
      {"[::1.2.3]", false},                // three octets
      {"[::1.2.3.256]", false},            // an octet above 255
      {"[::1.2.3.04]", false},             // a leading zero
      {"[1:2:3:4:5:6:7:1.2.3.4]", false},  // nine pieces with the IPv4 tail
      {"[fe80::1%25eth0]", false},         // no zones
      {"[v1.x]", false},                   // no future literals
      {"[::1", false},                     // unclosed
      {"[::1]x", false},                   // something after the bracket but a port
      {"::1", false},                      // without brackets
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.host));
    const std::string text = "http://" + std::string(row.host) + "/";
    const AddressResult read = ParseWebAddress(text);
    // On a mismatch the fault name is streamed, showing which rule refused a literal that should
    // pass.
    EXPECT_EQ(read.ok(), row.valid) << FaultName(read.fault);
    if (read.ok()) {
      // The host is compared with the bracketed input as written, so accepted literals keep their
      // brackets and letter case and are not compressed.
      EXPECT_EQ(read.address.host, row.host);
    }
  }
}

// Without brackets the cut is at the first ":", so "h:1:2" gives host "h" and port "1:2". A
// bracketed host ends at its "]", which must be followed by nothing or by ":". The text inside the
// brackets is not checked here ("[]", "[anything]"). The result is empty only for an unclosed
// bracket or text after "]" other than a port, and an empty host is accepted. Port "-" means no
// ":", while "" means a ":" with nothing after it.
TEST(SplitHostAndPortTest, CutsOnlyAtThePortsColon) {
  const struct {
    std::string_view text;
    bool split;
    const char* host;
    const char* port;
  } rows[] = {
      {"h:80", true, "h", "80"},
      {"h", true, "h", "-"},
      {"h:", true, "h", ""},
      {"h:1:2", true, "h", "1:2"},  // checked by the caller, not here
      {":80", true, "", "80"},
      {"", true, "", "-"},
      {"[::1]:8080", true, "[::1]", "8080"},
      {"[::1]", true, "[::1]", "-"},
      {"[::1]:", true, "[::1]", ""},
      {"[]", true, "[]", "-"},
      {"[anything]:x", true, "[anything]", "x"},
      {"[::1", false, "", ""},
      {"[::1]x", false, "", ""},
      {"[::1]]:1", false, "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    const std::optional<HostAndPort> split = SplitHostAndPort(row.text);
    ASSERT_EQ(split.has_value(), row.split);
    if (split) {
      EXPECT_EQ(split->host, row.host);
      EXPECT_EQ(Shown(split->port), row.port);
    }
  }
}

TEST(ParseAddressTest, AnySchemeWithOrWithoutAuthority) {
  const struct {
    std::string_view text;
    const char* scheme;
    bool hasAuthority;
    const char* host;
    const char* path;
  } rows[] = {
      {"mailto:user@example.com", "mailto", false, "", "user@example.com"},
      {"file:///etc/hosts", "file", true, "", "/etc/hosts"},
      {"urn:isbn:0451450523", "urn", false, "", "isbn:0451450523"},
      {"g+.-9:x", "g+.-9", false, "", "x"},
      {"ftp://ftp.example/pub", "ftp", true, "ftp.example", "/pub"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    const AddressResult read = ParseAddress(row.text);
    ASSERT_TRUE(read.ok()) << FaultName(read.fault);
    EXPECT_EQ(read.address.scheme, row.scheme);
    EXPECT_EQ(read.address.hasAuthority, row.hasAuthority);
    EXPECT_EQ(read.address.host, row.host);
    EXPECT_EQ(read.address.path, row.path);
  }
  EXPECT_STREQ(FaultName(ParseAddress("ftp://h:0/").fault), "bad port");
  EXPECT_STREQ(FaultName(ParseAddress("x/y:z").fault), "no scheme");
}

// SplitReference never fails and validates nothing; it only cuts. A scheme is taken only when the
// text before the first ":" is a well-formed scheme and no "/", "?" or "#" comes earlier. An
// authority is taken only after a leading "//" and may be empty ("//" gives ""). The path is
// always present, possibly empty.
TEST(SplitReferenceTest, FiveParts) {
  const struct {
    std::string_view text;
    const char* scheme;
    const char* authority;
    const char* path;
    const char* query;
    const char* fragment;
  } rows[] = {
      {"https://h:8080/a?q#f", "https", "h:8080", "/a", "q", "f"},
      {"//h", "-", "h", "", "-", "-"},
      {"//", "-", "", "", "-", "-"},
      {"/a/b", "-", "-", "/a/b", "-", "-"},
      {"../x#y", "-", "-", "../x", "-", "y"},
      {"?", "-", "-", "", "", "-"},
      {"#", "-", "-", "", "-", ""},
      {"", "-", "-", "", "-", "-"},
      {"g:h", "g", "-", "h", "-", "-"},
      {"http:g", "http", "-", "g", "-", "-"},
      // A ":" after the first "/", "?" or "#", or after what is no scheme, is part of the path.
      {"d/e:f", "-", "-", "d/e:f", "-", "-"},
      {"?a:b", "-", "-", "", "a:b", "-"},
      {"1a:b", "-", "-", "1a:b", "-", "-"},
      {"a_b:c", "-", "-", "a_b:c", "-", "-"},
      {":x", "-", "-", ":x", "-", "-"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    const UriReference reference = SplitReference(row.text);
    EXPECT_EQ(Shown(reference.scheme), row.scheme);
    EXPECT_EQ(Shown(reference.authority), row.authority);
    EXPECT_EQ(reference.path, row.path);
    EXPECT_EQ(Shown(reference.query), row.query);
    EXPECT_EQ(Shown(reference.fragment), row.fragment);
  }
}

// Each "." segment is dropped, and each ".." drops the segment written before it but never climbs
// above the root ("/../../a" gives "/a"). A dot segment at the end leaves a trailing "/". Trace of
// "a/../b": "a" is moved to the output, "/../" becomes "/" and removes "a", then "/b" is appended,
// giving "/b". Empty segments count: in "/a//../b" the ".." removes the empty one, giving "/a/b".
TEST(RemoveDotSegmentsTest, EachRuleOfTheWalk) {
  const struct {
    std::string_view path;
    const char* result;
  } rows[] = {
      {"/a/b/c/./../../g", "/a/g"},     // RFC 3986's own example
      {"mid/content=5/../6", "mid/6"},  // and its second one
      {"/a/./b/../c", "/a/c"},
      {"/../x", "/x"},
      {"/../../a", "/a"},
      {"/a/b/..", "/a/"},
      {"/a/.", "/a/"},
      {"/.", "/"},
      {"/..", "/"},
      {".", ""},
      {"..", ""},
      {"../a", "a"},
      {"./a", "a"},
      // A relative path loses its first segment's place as RFC 3986's walk has it.
      {"a/../b", "/b"},
      {"a/../../b", "/b"},
      {"/a//../b", "/a/b"},
      {"/a/..//b", "//b"},
      {"/.../a/..b/.c", "/.../a/..b/.c"},    // only whole segments are dot segments
      {"/a%2E/%2E%2E/b", "/a%2E/%2E%2E/b"},  // escaped dots are not looked at
      {"", ""},
      {"/", "/"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.path));
    EXPECT_EQ(RemoveDotSegments(row.path), row.result);
  }
}

// A relative path is merged with the base path up to its last "/" and then has its dot segments
// removed. For example, "g;x=1/../y" becomes "/b/c/g;x=1/../y" and then "/b/c/y". The query and
// fragment of the reference are copied untouched, so their "/./" and "/../" stay. An empty
// reference keeps the base's query.
TEST(ResolveReferenceTest, TheExamplesOfRfc3986) {
  // Every row below resolves against this one base, whose merge directory is "/b/c/" and whose
  // query is "q".
  constexpr std::string_view kBase = "http://a/b/c/d;p?q";
  const struct {
    std::string_view reference;
    const char* target;
  } rows[] = {
      // Normal examples (section 5.4.1).
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      // Abnormal examples (section 5.4.2).
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},  // the strict reading
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.reference));
    const std::optional<std::string> target = ResolveReference(kBase, row.reference);
    // Against this base every reference must resolve, so a missing result stops the test before it
    // is dereferenced.
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(*target, row.target);
  }
}

TEST(ResolveReferenceTest, BasesAndRecomposition) {
  const struct {
    std::string_view base;
    std::string_view reference;
    const char* target;  // nullptr: no base to resolve against
  } rows[] = {
      // The scheme is written in lower case; the rest as written.
      {"HTTPS://H/a", "b", "https://H/b"},
      {"https://h/a", "HTTP://Other.Example/p?x", "http://Other.Example/p?x"},
      // A base with an authority and no path.
      {"http://host", "x", "http://host/x"},
      {"http://host?q", "", "http://host?q"},
      // The base's fragment is never used; its query only for an empty reference or a fragment.
      {"https://h/a?q#f", "#g", "https://h/a?q#g"},
      {"https://h/a?q#f", "", "https://h/a?q"},
      {"https://h/a?q#f", "b", "https://h/b"},
      // A base without an authority.
      {"mailto:a@b", "c@d", "mailto:c@d"},
      {"urn:a:b", "#x", "urn:a:b#x"},
      // A path that would read as an authority is kept a path.
      {"x:/a", "..//evil/p", "x:/.//evil/p"},
      // No scheme in the base.
      {"", "/x", nullptr},
      {"/a/b", "/x", nullptr},
      {"//h/a", "x", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.base) + " + " + std::string(row.reference));
    const std::optional<std::string> target = ResolveReference(row.base, row.reference);
    // A nullptr row requires an empty optional rather than some string.
    if (row.target == nullptr) {
      EXPECT_FALSE(target.has_value());
    } else {
      ASSERT_TRUE(target.has_value());
      EXPECT_EQ(*target, row.target);
    }
  }
}

// A host matches when it equals the domain or ends in "." plus the domain, with letters compared
// without case and at most one trailing dot. A name that merely ends in the domain's letters
// without a dot before them is refused, as is a different top level. The labels before the domain
// must not be empty. These rows accept letters, digits, "-" and "_", and refuse a space, "!", "%",
// "/" and "@". A port, a bracketed literal, two trailing dots and an empty host or domain never
// match.
TEST(IsHostWithinTest, TheDomainAndNamesUnderItOnly) {
  const struct {
    std::string_view host;
    std::string_view domain;
    bool within;
  } rows[] = {
      {"xiaohongshu.com", "xiaohongshu.com", true},
      {"www.xiaohongshu.com", "xiaohongshu.com", true},
      {"WWW.XiaoHongShu.COM", "xiaohongshu.com", true},
      {"a.b-c.d_e.xiaohongshu.com", "xiaohongshu.com", true},
      {"xiaohongshu.com.", "xiaohongshu.com", true},
      {"www.xhslink.cn.", "xhslink.cn", true},
      // Look-alikes.
      {"evilxiaohongshu.com", "xiaohongshu.com", false},
      {"xiaohongshu.com.evil", "xiaohongshu.com", false},
      {"xiaohongshu.com.evil.example", "xiaohongshu.com", false},
      {"www.xiaohongshu.co", "xiaohongshu.com", false},
      {"xiaohongshu.comm", "xiaohongshu.com", false},
      {"iaohongshu.com", "xiaohongshu.com", false},
      {"xhslink.com", "xhslink.cn", false},
      // Broken names before the domain.
      {".xiaohongshu.com", "xiaohongshu.com", false},
      {"a..xiaohongshu.com", "xiaohongshu.com", false},
      {"..xiaohongshu.com", "xiaohongshu.com", false},
      {"a b.xiaohongshu.com", "xiaohongshu.com", false},
      {"a!b.xiaohongshu.com", "xiaohongshu.com", false},
      {"a%2e.xiaohongshu.com", "xiaohongshu.com", false},
      {"a/.xiaohongshu.com", "xiaohongshu.com", false},
      {"u@xiaohongshu.com", "xiaohongshu.com", false},
      {"xiaohongshu.com..", "xiaohongshu.com", false},
      {"xiaohongshu.com:443", "xiaohongshu.com", false},
      {"[::1]", "xiaohongshu.com", false},
      {"", "xiaohongshu.com", false},
      {".", "xiaohongshu.com", false},
      {"xiaohongshu.com", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.host) + " in " + std::string(row.domain));
    EXPECT_EQ(IsHostWithin(row.host, row.domain), row.within);
  }
}

// The query is cut at every "&" with empty pieces dropped ("a&&b&" gives a and b), and then each
// piece is cut at its first "=" only. So "xsec_token=ABz0tok=" keeps the trailing "=" in its
// value. Nothing is percent-decoded, "+" is kept, and repeated names stay in order.
TEST(QueryParametersTest, SplitAtAmpersandAndFirstEquals) {
  const struct {
    std::string_view query;
    const char* shown;  // name=value pairs joined by " | ", "name" alone without a value
  } rows[] = {
      {"xsec_token=ABz0tok=&xsec_source=pc_feed", "xsec_token=ABz0tok= | xsec_source=pc_feed"},
      {"a=1&b&c=", "a=1 | b | c="},
      {"a&&b&", "a | b"},
      {"=x", "=x"},
      {"k=%E7%8C%AB+x", "k=%E7%8C%AB+x"},
      {"verifyBiz=461&verifyBiz=1", "verifyBiz=461 | verifyBiz=1"},
      {"", ""},
      {"&", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.query));
    std::string shown;
    for (const QueryParameter& parameter : QueryParameters(row.query)) {
      if (!shown.empty()) shown += " | ";
      shown += parameter.name;
      // The value is optional, so "b" (no value) and "c=" (an empty value) print differently.
      if (parameter.value) {
        shown += '=';
        shown += *parameter.value;
      }
    }
    EXPECT_EQ(shown, row.shown);
  }
}

// The page fetch's rule against the one rule, on the addresses where they part: the page fetch
// keeps its own for its "701" and its tests; everything else follows ParseWebAddress.
TEST(CrackForPageFetchTest, WhereThePageFetchsRuleDiffers) {
  const struct {
    std::string_view url;
    bool pageFetchReads;
    int32_t pageFetchPort;
    bool webAddress;
  } rows[] = {
      {"http://h:0/p", true, 80, false},  // port 0: the default there, refused here
      {"http://h:00000/p", true, 80, false},
      {"https://h:0", true, 443, false},
      {"http://a@b@h/p", true, 80, false},      // user information up to the last "@"
      {"http://h\xD6\xD0/p", true, 80, false},  // any bytes in the host
      {"http://h%zz/p", true, 80, false},
      {"http://h:65535/", true, 65535, true},  // the same where both read it
      {"http://[::1]:8080/x", true, 8080, true},
      {"http://h:/p", true, 80, true},
      {"http://[v1.x]/", true, 80, false},
      {"http:/h", false, 0, false},  // both refuse
      {"http://h:99999/", false, 0, false},
      {"http://h:000000/", false, 0, false},
      {"http://[::1/", false, 0, false},
      {"http://[]/", false, 0, false},
      {"ftp://h/", false, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.url));
    const std::optional<PageFetchAddress> cracked = CrackForPageFetch(row.url);
    EXPECT_EQ(cracked.has_value(), row.pageFetchReads);
    if (cracked) {
      // The port is compared only when the page fetch read the URL; the 0 in the refused rows is
      // unused.
      EXPECT_EQ(cracked->port, row.pageFetchPort);
    }
    // Each row is also run through ParseWebAddress, so the table fixes where the two readings
    // agree as well as where they differ.
    EXPECT_EQ(ParseWebAddress(row.url).ok(), row.webAddress);
  }
}

}  // namespace
}  // namespace quorvane
