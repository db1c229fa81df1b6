/*
 * Tests IsMediaHost, which accepts the media domains and their subdomains, and HttpsMediaAddress,
 * which moves plain http addresses on those hosts to https. Each table row pairs an input with the
 * expected answer for one function.
 */
#include "quorvane/site/media_host.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// Matching ignores letter case and one trailing dot. A host must equal a domain or end in '.' plus
// that domain, so a leading dot, an empty label, a longer label ending in the name, or the name
// followed by more labels is refused.
TEST(IsMediaHostTest, TheThreeDomainsAndTheirSubdomains) {
  const struct {
    const char* host;
    bool media;
  } rows[] = {
      {"sns-webpic-qc.xhscdn.com", true},
      {"sns-video-bd.xhscdn.com", true},
      {"sns-bak-v8.xhscdn.com", true},
      {"xhscdn.com", true},
      {"ci.xiaohongshu.com", true},
      {"picasso-static.xiaohongshu.com", true},
      {"sns-web-i10.rednotecdn.com", true},
      {"i10.rednotecdn.com", true},
      {"I10.RedNoteCDN.com", true},
      {"i10.rednotecdn.com.", true},
      // Look-alikes and other hosts.
      {"evilxhscdn.com", false},
      {"xhscdn.com.example", false},
      {"xhscdn.com.evil.example", false},
      {".xhscdn.com", false},
      {"a..xhscdn.com", false},
      {"notrednotecdn.com", false},
      {"rednotecdn.co", false},
      {"xhslink.com", false},
      {"127.0.0.1", false},
      {"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.host);
    EXPECT_EQ(IsMediaHost(row.host), row.media);
  }
}

// Only the scheme changes, and host case, path, query and fragment are kept. An explicit :80 goes
// with the scheme. An address whose real host follows an '@' is left as written, as are other
// schemes and protocol-relative addresses.
TEST(HttpsMediaAddressTest, OnlyMediaHostsAreUpgraded) {
  const struct {
    const char* address;
    const char* fetched;
  } rows[] = {
      {"http://sns-webpic-qc.xhscdn.com/202612121200/0f1e/spectrum/1040g3k8tok!nd_dft_wlteh_webp_3",
       "https://sns-webpic-qc.xhscdn.com/202612121200/0f1e/spectrum/"
       "1040g3k8tok!nd_dft_wlteh_webp_3"},
      {"http://sns-video-bd.xhscdn.com/stream/1/a.mp4?sign=ab&t=6a24b010#x",
       "https://sns-video-bd.xhscdn.com/stream/1/a.mp4?sign=ab&t=6a24b010#x"},
      {"HTTP://SNS-BAK-V1.XHSCDN.COM/Stream/A.mp4", "https://SNS-BAK-V1.XHSCDN.COM/Stream/A.mp4"},
      {"http://i10.rednotecdn.com/a/b/c!s?src=A", "https://i10.rednotecdn.com/a/b/c!s?src=A"},
      {"http://ci.xiaohongshu.com", "https://ci.xiaohongshu.com"},
      {"http://ci.xiaohongshu.com?x", "https://ci.xiaohongshu.com?x"},
      // The plain port goes with the plain scheme; another port is kept as written.
      {"http://ci.xiaohongshu.com:80/tok", "https://ci.xiaohongshu.com/tok"},
      {"http://ci.xiaohongshu.com:8080/tok", "https://ci.xiaohongshu.com:8080/tok"},
      // Already https, not a media host, or no http(s) address: unchanged.
      {"https://sns-webpic-qc.xhscdn.com/a", "https://sns-webpic-qc.xhscdn.com/a"},
      {"HTTPS://ci.xiaohongshu.com/a", "HTTPS://ci.xiaohongshu.com/a"},
      {"http://evilxhscdn.com/a", "http://evilxhscdn.com/a"},
      {"http://xhscdn.com.example/a", "http://xhscdn.com.example/a"},
      {"http://ci.xiaohongshu.com@evil.example/a", "http://ci.xiaohongshu.com@evil.example/a"},
      {"http://127.0.0.1:8080/a.jpg", "http://127.0.0.1:8080/a.jpg"},
      {"ftp://ci.xiaohongshu.com/a", "ftp://ci.xiaohongshu.com/a"},
      {"//ci.xiaohongshu.com/a", "//ci.xiaohongshu.com/a"},
      {"", ""},
  };
  // Each row's address is converted on its own, and the empty address stays empty.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(HttpsMediaAddress(row.address), row.fetched);
  }
}

}  // namespace
}  // namespace quorvane
