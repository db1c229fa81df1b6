#include "quorvane/site/original_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(PictureTokenTest, EachDisplayAddressShape) {
  const struct {
    const char* display;
    const char* token;
  } rows[] = {
      // Tokens in a folder keep it.
      {"http://sns-webpic-qc.xhscdn.com/202612121200/0f1e2d3c4b5a69788796a5b4c3d2e1f0/"
       "notes_pre_post/1040g3k831pic0000001g5o0aaaaaaaaaaaaaaa1!nd_dft_wlteh_webp_3",
       "notes_pre_post/1040g3k831pic0000001g5o0aaaaaaaaaaaaaaa1"},
      {"http://sns-webpic-qc.xhscdn.com/202612121200/2f1e2d3c4b5a69788796a5b4c3d2e1f0/"
       "note_pre_post_uhdr/1040g3r831pic0000002g5o0aaaaaaaaaaaaaaa2!nd_dft_wlteh_webp_3",
       "note_pre_post_uhdr/1040g3r831pic0000002g5o0aaaaaaaaaaaaaaa2"},
      // Bare tokens: the signature and time before them are no folder.
      {"http://sns-webpic-qc.xhscdn.com/202612121200/aa00aa00aa00aa00aa00aa00aa00aa00/"
       "1040g2sg31feedfeedfeed05o0aaaaaaaaaaaaaaa!nc_n_webp_mw_1",
       "1040g2sg31feedfeedfeed05o0aaaaaaaaaaaaaaa"},
      {"https://sns-webpic-qc.xhscdn.com/202612121200/0f1e/1040g2sg31x", "1040g2sg31x"},
      // rednote's CDN with its query; a fragment; no style part.
      {"https://i10.rednotecdn.com/202612121200/0f1e/notes_pre_post/1040g3k8tok!nd_dft_wlteh_webp_3"
       "?src=A",
       "notes_pre_post/1040g3k8tok"},
      {"https://i10.rednotecdn.com/202612121200/0f1e/1040g3k8tok!nd?src=A#x", "1040g3k8tok"},
      {"HTTPS://CI.XIAOHONGSHU.COM/notes_pre_post/1040g3k8tok", "notes_pre_post/1040g3k8tok"},
      {"http://h/a/tok-en_1!s!t", "tok-en_1"},
      // A folder needs an underscore and only word bytes.
      {"http://h/t/folder/1040g", "1040g"},
      {"http://h/t/fol-der_x/1040g", "1040g"},
      // No token.
      {"http://sns-webpic-qc.xhscdn.com/1040g3k831pic", ""},  // too short a path
      {"http://sns-webpic-qc.xhscdn.com/", ""},
      {"http://sns-webpic-qc.xhscdn.com", ""},
      {"http://h/a/b/", ""},
      {"http://h/a/!style", ""},
      {"http://h/a/tok%20en!s", ""},
      {"http://h/a/tok.jpg", ""},
      {"ftp://h/a/1040g3k8!s", ""},
      {"//h/a/1040g3k8!s", ""},
      {"/a/1040g3k8!s", ""},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.display);
    EXPECT_EQ(PictureToken(row.display), row.token);
    EXPECT_EQ(OriginalPictureAddress(row.display),
              *row.token ? std::string("https://ci.xiaohongshu.com/") + row.token : "");
  }
}

TEST(OriginalVideoAddressTest, KeyCharacters) {
  const struct {
    const char* key;
    const char* address;
  } rows[] = {
      {"pre_post/1040g2t031video000001g5o0aaaaaaaaaaaaaaa5",
       "https://sns-video-bd.xhscdn.com/pre_post/1040g2t031video000001g5o0aaaaaaaaaaaaaaa5"},
      {"a-b.c_d", "https://sns-video-bd.xhscdn.com/a-b.c_d"},
      {"", ""},
      {"a b", ""},
      {"a?b", ""},
      {"a#b", ""},
      {"a%2Fb", ""},
      {"\xE7\x8C\xAB", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(OriginalVideoAddress(row.key), row.address);
  }
}

}  // namespace
}  // namespace quorvane
